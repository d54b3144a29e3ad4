#include <camera_tool/d_cmd_startTightening.h>

#include <camera_tool/d_camera_frames.h>
#include <camera_tool/d_camera_lock.h>

#include <plugins_management/plugin/d_abstract_plugin.h>

namespace CameraTool {

namespace {

const QString c_program = QStringLiteral("program");
const QString c_lockingParameter = QStringLiteral("locking");
const QString c_presetData = QStringLiteral("presetData");
const QString c_lockingData = QStringLiteral("lockingData");
constexpr int c_looseningLocked = 2;
constexpr int c_failedPreset = -1;

} // namespace

DCmdStartTightening::DCmdStartTightening(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startTightening"), parameters, parent)
{
    setDescription(QStringLiteral("Start polling current point state"));
    declareAParameter(c_program, QStringLiteral("ui16"), QStringLiteral("Tightening program"), QString(QLatin1String("")));
    declareAParameter(c_lockingParameter, QStringLiteral("ui16"), QStringLiteral("Locking state"), QVariant(c_looseningLocked));
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Preset data from Quendo"));
    declareAResult(c_lockingData, QStringLiteral("varM"), QStringLiteral("Locking data from Quendo"));
}

DCmdStartTightening::DCmdStartTightening(QObject *parent)
    : DCmdStartTightening(QVariantMap(), parent)
{
}

DCmdStartTightening::~DCmdStartTightening() = default;

QSharedPointer<ICommand> DCmdStartTightening::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdStartTightening>(new DCmdStartTightening(parameters, parent()));
}

bool DCmdStartTightening::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // No program, or no number, selects program 0: the sensor says whether it has one.
    m_program = int(getParameterValue(c_program).toUInt());
    const quint64 id = addInstruction(QStringLiteral("myself"), QStringLiteral("setProgram"),
        QVariantMap { { c_program, m_program } }, c_cameraTimeoutMs,
        DReplyCallback(this, &DCmdStartTightening::receiveProgram));
    return id != 0;
}

bool DCmdStartTightening::receiveProgram(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    auto *tool = qobject_cast<DAbstractPlugin *>(parent());
    // A late answer, after the caller was told the start failed, must not free the tool.
    if (m_released || m_ended || !tool)
        return true;
    if (!reply.value(QStringLiteral("doneOk")).toBool()) {
        // The sensor answered but did not take the program: the tool locks as it finishes, and the
        // caller must not take it as free.
        bool done = false;
        commandFinishUndone(done);
        return true;
    }
    m_released = true;
    // Released before the caller hears of it: its next question finds the tool as reported.
    release(*tool, m_program);
    commandUpdateResult(c_lockingData,
        QVariantMap { { QStringLiteral("lockStatus"), QStringLiteral("unlocked") },
            { QStringLiteral("fasteningLocked"), false }, { QStringLiteral("looseningLocked"), true } });
    commandUpdateResult(c_presetData, QVariantMap());
    return true;
}

bool DCmdStartTightening::finishTheCommand(bool &done)
{
    // Whatever kept the program from being confirmed (no answer, a failed
    // send, a refusal), the sensor's judgements must not pass.
    if (!m_released && !m_ended) {
        if (auto *tool = qobject_cast<DAbstractPlugin *>(parent()))
            lock(*tool, c_failedPreset);
    }
    m_ended = true;
    return commandFinish(done);
}

} // namespace CameraTool
