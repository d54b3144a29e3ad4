/*
 * Asks the camera for its current program with "PR" and reads the number from the reply, with -1
 * for a reply of another form.
 */
#include "d_cmd_getProgram.h"

#include <utilities/logging/d_utilities_log.h>

#include <QStringList>

namespace KeyenceCameraTool {

DCmdGetProgram::DCmdGetProgram(const QVariantMap &parameters, QObject *parent)
    : DCameraGetProgram(QStringLiteral("PR"), parameters, parent)
{
}

DCmdGetProgram::DCmdGetProgram(QObject *parent)
    : DCmdGetProgram(QVariantMap(), parent)
{
}

DCmdGetProgram::~DCmdGetProgram() = default;

QSharedPointer<ICommand> DCmdGetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetProgram>(new DCmdGetProgram(parameters, parent()));
}

int DCmdGetProgram::programOf(const QString &answer) const
{
    const QStringList fields = answer.split(QLatin1Char(','));
    // Exactly two fields are accepted: "PR,007" gives 7, while "PR" alone or "PR,1,2" is logged
    // with its full text and gives -1.
    if (!answer.startsWith(QLatin1String("PR")) || fields.size() != 2) {
        D_LOG(critical).noquote() << "ERROR: Keyence camera 'getProgram' failed: " + answer;
        return -1;
    }
    // Leading zeros are the sensor's way of writing it ("PR,007"); no number reads as 0.
    return fields.at(1).toInt();
}

} // namespace KeyenceCameraTool
