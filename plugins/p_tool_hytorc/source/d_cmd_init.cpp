#include "d_cmd_init.h"

#include <utilities/logging/d_utilities_log.h>

#include <utility>

namespace HytorcTool {

namespace {

const QString c_doneOk = QStringLiteral("doneOk");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
constexpr int c_deviceTimeoutMs = 4000;
// A Bluetooth connection to a real tool takes 10 to 15 s, and the device
// answers it once, at its end: nothing keeps a one-shot order alive meanwhile.
constexpr int c_bluetoothConnectionTimeoutMs = 30000;

struct Step
{
    const char *instruction;
    //! The reply's flag that tells the step succeeded.
    const QString &flag;
    //! How long the step's answer is awaited.
    int timeoutMs;
};

// The device's commands answer with "doneOk" or with "cmd_success"; each
// step reads the flag its command sets.
const Step c_steps[] = {
    { "checkSerialId", c_doneOk, c_deviceTimeoutMs },
    { "searchAndConnect", c_doneOk, c_bluetoothConnectionTimeoutMs },
    { "setPingInterval", c_doneOk, c_deviceTimeoutMs },
    { "getToolInfo", c_cmdSuccess, c_deviceTimeoutMs },
    { "listProgram", c_cmdSuccess, c_deviceTimeoutMs },
    { "setLock", c_doneOk, c_deviceTimeoutMs },
    { "setKeepAliveFonction", c_doneOk, c_deviceTimeoutMs },
};
constexpr int c_stepCount = int(sizeof(c_steps) / sizeof(c_steps[0]));
constexpr int c_checkAddress = 0;
constexpr int c_keepAlive = c_stepCount - 1;

QVariantMap stepParameters(int step)
{
    switch (step) {
    case 2:
        return { { QStringLiteral("interval"), 125 } };
    case 5:
        return { { QStringLiteral("lock"), true } };
    case c_keepAlive:
        return { { QStringLiteral("frame"), QStringLiteral("GET STATE BATTERY\r\n") } };
    default:
        return {};
    }
}

} // namespace

DCmdInit::DCmdInit(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("init"), parameters, parent)
{
    setDescription(QStringLiteral("Initialization of HYTORC tool with performance tracking"));
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Initialization sequence finished"), false);
}

DCmdInit::DCmdInit(QObject *parent)
    : DCmdInit(QVariantMap(), parent)
{
}

DCmdInit::~DCmdInit() = default;

QSharedPointer<ICommand> DCmdInit::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdInit>(new DCmdInit(parameters, parent()));
}

bool DCmdInit::executeTheCommand()
{
    const bool started = commandExecute();
    // Nothing sent is nothing that could ever end the run.
    return sendStep(c_checkAddress) && started;
}

bool DCmdInit::sendStep(int step)
{
    m_step = step;
    m_pendingId = addInstruction(QStringLiteral("device"), QString::fromLatin1(c_steps[step].instruction),
        stepParameters(step), c_steps[step].timeoutMs, DReplyCallback(this, &DCmdInit::receiveStepReply));
    if (m_pendingId == 0)
        m_step = -1;
    return m_pendingId != 0;
}

bool DCmdInit::receiveStepReply(quint64 instructionId, const QVariantMap &reply)
{
    // Only the answer of the step under way moves the chain: a repeat of an
    // earlier answer must not send its next instruction a second time.
    if (m_step < 0 || instructionId != m_pendingId)
        return true;
    const int step = std::exchange(m_step, -1);
    m_pendingId = 0;
    const bool succeeded = reply.value(c_steps[step].flag).toBool();

    if (step == c_checkAddress) {
        if (!succeeded || reply.value(QStringLiteral("serialId")).toString().isEmpty()) {
            D_PLAIN_LOG(info) << "ERROR: Tool Hytorc " << toolName() << " does not have a mac adress";
            // Nothing was connected: the wrench is not ready.
            commandUpdateResult(c_doneOk, false);
            return true;
        }
        D_PLAIN_LOG(info) << "Tool Hytorc " << toolName() << " starting initialization...";
    } else if (!succeeded) {
        // The wrench is connected and locked by then; only its link is not
        // kept alive, which leaves the outcome open rather than failed.
        if (step != c_keepAlive) {
            D_PLAIN_LOG(info) << "Tool Hytorc" << toolName() << " connection failed";
            commandUpdateResult(c_doneOk, false);
        }
        return true;
    } else if (step == c_keepAlive) {
        D_PLAIN_LOG(info) << "Tool Hytorc" << toolName() << " ready to use";
        commandUpdateResult(c_doneOk, true);
        return true;
    }
    sendStep(step + 1);
    return true;
}

QString DCmdInit::toolName()
{
    return getParametersSection(QStringLiteral("name")).toString();
}

} // namespace HytorcTool
