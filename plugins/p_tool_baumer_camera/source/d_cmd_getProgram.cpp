/*
 * Asks for the sensor's active task: the base class gets the frame "GS", and programOf() reads the
 * number from the answer through parseStatusResponse().
 */
#include "d_cmd_getProgram.h"

#include "baumer_camera_readers.h"

#include <utilities/logging/d_utilities_log.h>

namespace BaumerCameraTool {

DCmdGetProgram::DCmdGetProgram(const QVariantMap &parameters, QObject *parent)
    : DCameraGetProgram(QStringLiteral("GS"), parameters, parent)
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
    const QVariantMap status = parseStatusResponse(answer);
    // The key is tested, not its value, since 0 is a valid task: "RS0089000A" gives 10, "OK" gives
    // -1.
    if (!status.contains(QStringLiteral("task"))) {
        D_LOG(critical).noquote() << "ERROR: Baumer camera 'getProgram' failed: " + answer;
        return -1;
    }
    return status.value(QStringLiteral("task")).toInt();
}

} // namespace BaumerCameraTool
