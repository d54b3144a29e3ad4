/*
 * Two commands that each send one text frame to the camera and turn the sensor's answer into a
 * single result. Both executeTheCommand() methods pass commandExecute() before they send, and hand
 * over receiveAnswer() as the callback that publishes the result later.
 */
#include <camera_tool/d_camera_program_commands.h>

#include <camera_tool/d_camera_frames.h>

namespace CameraTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_prog = QStringLiteral("prog");

} // namespace

DCameraSetProgram::DCameraSetProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("setProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Set current tool program"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Program number"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Job done"), false);
}

DCameraSetProgram::~DCameraSetProgram() = default;

bool DCameraSetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    const uint program = getParameterValue(c_program).toUInt();
    // Stored before the frame goes out, because receiveAnswer() holds the sensor's text against
    // this number.
    m_program = int(program);
    return sendFrame(*this, frameOf(program), DReplyCallback(this, &DCameraSetProgram::receiveAnswer)) != 0;
}

// A reply that isLastReply() recognises is consumed without a result, so "doneOk" keeps what an
// earlier answer set.
bool DCameraSetProgram::receiveAnswer(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (isLastReply(reply))
        return true;
    commandUpdateResult(c_doneOk, takes(answerText(reply), m_program));
    return true;
}

DCameraGetProgram::DCameraGetProgram(const QString &frame, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getProgram"), parameters, parent)
    , m_frame(frame)
{
    setDescription(QStringLiteral("Get current tool program"));
    declareAResult(c_prog, QStringLiteral("int"), QStringLiteral("Prog number"), false);
}

DCameraGetProgram::~DCameraGetProgram() = default;

bool DCameraGetProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The frame was fixed at construction, since this command has no parameter to build it from; a
    // 0 from sendFrame() makes the start fail.
    return sendFrame(*this, m_frame, DReplyCallback(this, &DCameraGetProgram::receiveAnswer)) != 0;
}

bool DCameraGetProgram::receiveAnswer(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (isLastReply(reply))
        return true;
    commandUpdateResult(c_prog, programOf(answerText(reply)));
    return true;
}

} // namespace CameraTool
