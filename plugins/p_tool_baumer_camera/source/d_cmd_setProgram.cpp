#include "d_cmd_setProgram.h"

#include "baumer_camera_readers.h"

#include <d_camera_frames.h>
#include <d_utilities_log.h>

namespace BaumerCameraTool {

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

QString DCmdSetProgram::frameOf(uint program)
{
    return QStringLiteral("SJ") + QString::number(program, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

bool DCmdSetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const uint program = getParameterValue(QStringLiteral("program")).toUInt();
    m_program = int(program);
    const quint64 id = CameraTool::sendFrame(*this, frameOf(program), DReplyCallback(this, &DCmdSetProgram::receiveAnswer));
    return id != 0;
}

bool DCmdSetProgram::receiveAnswer(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (CameraTool::isLastReply(reply))
        return true;
    const QVariantMap status = parseStatusResponse(CameraTool::answerText(reply));
    // The sensor answers with the task it runs now: the job is taken only when that is the one asked for.
    const int task = status.value(QStringLiteral("task"), 0).toInt();
    const bool accepted = !status.contains(QStringLiteral("error")) && task == m_program;
    if (task != m_program)
        (D_LOG(info)).noquote() << "[Verisens camera] ERROR: cannot select program: " + QString::number(m_program)
                + QStringLiteral(", current program: ") + QString::number(task);
    commandUpdateResults({ { QStringLiteral("doneOk"), accepted } });
    return true;
}

} // namespace BaumerCameraTool
