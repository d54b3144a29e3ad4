#include "d_cmd_setProgram.h"

#include <d_camera_frames.h>

namespace KeyenceCameraTool {

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Set current tool program"));
    declareAParameter(QStringLiteral("program"), QStringLiteral("ui16"), QStringLiteral("Program number"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

DCmdSetProgram::~DCmdSetProgram() = default;

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

bool DCmdSetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const uint program = getParameterValue(QStringLiteral("program")).toUInt();
    const quint64 id = CameraTool::sendFrame(*this, QStringLiteral("PW,%1").arg(program),
        DReplyCallback(this, &DCmdSetProgram::receiveAnswer));
    return id != 0;
}

bool DCmdSetProgram::receiveAnswer(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    // The sensor echoes the command it took; an error answer begins with "ER".
    commandUpdateResult(QStringLiteral("doneOk"), CameraTool::answerText(reply).startsWith(QLatin1String("PW")));
    return true;
}

} // namespace KeyenceCameraTool
