#include "d_cmd_getProgram.h"

#include <d_camera_frames.h>
#include <d_utilities_log.h>

#include <QStringList>

namespace KeyenceCameraTool {

DCmdGetProgram::DCmdGetProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Get current tool program"));
    declareAResult(QStringLiteral("prog"), QStringLiteral("int"), QStringLiteral("Prog number"), false);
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

bool DCmdGetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const quint64 id
        = CameraTool::sendFrame(*this, QStringLiteral("PR"), DReplyCallback(this, &DCmdGetProgram::receiveAnswer));
    return id != 0;
}

int DCmdGetProgram::programOf(const QString &text, bool *read)
{
    const QStringList fields = text.split(QLatin1Char(','));
    const bool isProgram = text.startsWith(QLatin1String("PR")) && fields.size() == 2;
    if (read)
        *read = isProgram;
    if (!isProgram)
        return -1;
    // Leading zeros are the sensor's way of writing it ("PR,007").
    return fields.at(1).toInt();
}

bool DCmdGetProgram::receiveAnswer(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (CameraTool::isLastReply(reply))
        return true;
    const QString text = CameraTool::answerText(reply);
    bool read = false;
    const int program = programOf(text, &read);
    if (!read)
        (D_LOG(critical)).noquote() << "ERROR: Keyence camera 'getProgram' failed: " + text;
    commandUpdateResult(QStringLiteral("prog"), program);
    return true;
}

} // namespace KeyenceCameraTool
