#include "d_cmd_getProgram.h"

#include "baumer_camera_readers.h"

#include <d_camera_frames.h>
#include <d_utilities_log.h>

namespace BaumerCameraTool {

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
        = CameraTool::sendFrame(*this, QStringLiteral("GS"), DReplyCallback(this, &DCmdGetProgram::receiveAnswer));
    return id != 0;
}

bool DCmdGetProgram::receiveAnswer(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (CameraTool::isLastReply(reply))
        return true;
    const QString text = CameraTool::answerText(reply);
    const QVariantMap status = parseStatusResponse(text);
    int program = -1;
    if (status.contains(QStringLiteral("task")))
        program = status.value(QStringLiteral("task")).toInt();
    else
        (D_LOG(critical)).noquote() << "ERROR: Baumer camera 'getProgram' failed: " + text;
    commandUpdateResults({ { QStringLiteral("prog"), program } });
    return true;
}

} // namespace BaumerCameraTool
