#include "d_cmd_setProgram.h"

#include "d_haitor_program.h"
#include "p_device_haitor.h"

namespace HaitorDevice {

namespace {
const QString c_progId = QStringLiteral("progId");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_presetData = QStringLiteral("presetData");
const QString c_currentProgId = QStringLiteral("currentProgId");
const QString c_currentRecord = QStringLiteral("TR:C");
const QString c_nextRecord = QStringLiteral("TR:N");
const QString c_idle = QStringLiteral("IDLE");
} // namespace

DCmdSetProgram::DCmdSetProgram(const QVariantMap &parameters, QObject *parent)
    : DHaitorLinkCommand(QStringLiteral("setProgram"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Set current program by ID on haitor device"));
    declareAParameter(c_progId, QStringLiteral("int"), QStringLiteral("Program ID to select (starts at 1)"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Command success status"), false);
    declareAResult(c_presetData, QStringLiteral("varM"), QStringLiteral("Program parameters map"));
}

DCmdSetProgram::DCmdSetProgram(QObject *parent)
    : DCmdSetProgram(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetProgram>(new DCmdSetProgram(parameters, parent()));
}

bool DCmdSetProgram::executeTheCommand()
{
    PDeviceHaitor *device = plugin();
    if (!commandExecute() || !device)
        return false;
    m_target = getParameterValue(c_progId).toInt();
    const int count = device->getProperty(QStringLiteral("programListCount")).toInt();
    if (m_target < 1 || m_target > count) {
        commandUpdateResult(c_cmdSuccess, false);
        endRun(false);
        return true;
    }
    if (m_target == device->getProperty(c_currentProgId).toInt()) {
        return addInstruction(QStringLiteral("myself"), QStringLiteral("setLock"), { { QStringLiteral("lock"), false } },
                   ownTimeoutMs(), DReplyCallback(this, &DCmdSetProgram::onUnlocked))
            != 0;
    }
    resetLink();
    m_stepsTaken = 0;
    subscribe();
    sendWrenchFrame(c_idle);
    return true;
}

bool DCmdSetProgram::takeLine(const QString &line)
{
    const QString last = lastSentWrenchFrame();
    if (line.isEmpty() || line == last)
        return true;
    if (last == c_currentRecord && line.contains(QLatin1String("TRQ"))) {
        const QString body = line.startsWith(QLatin1String("OK:")) ? line.mid(3) : line;
        endWith(true, HaitorProgram::presetOf(HaitorProgram::parseRecord(body), HaitorProgram::PresetRule::Selection));
        return false;
    }
    if (line.startsWith(QLatin1String("OK")) && (last == c_idle || last == c_nextRecord)) {
        if (m_stepsTaken >= m_target - 1) {
            sendWrenchFrame(c_currentRecord);
        } else {
            ++m_stepsTaken;
            sendWrenchFrame(c_nextRecord);
        }
    }
    return true;
}

bool DCmdSetProgram::onUnlocked(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (runEnded())
        return true;
    if (!reply.value(c_cmdSuccess).toBool()) {
        // A wrench left locked cannot run the program: the caller must hear it.
        commandUpdateResult(c_cmdSuccess, false);
        endRun(true);
        return true;
    }
    return addInstruction(QStringLiteral("myself"), QStringLiteral("getPresetData"), { { c_progId, m_target } },
               ownTimeoutMs(), DReplyCallback(this, &DCmdSetProgram::onPreset))
        != 0;
}

bool DCmdSetProgram::onPreset(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (runEnded() || !reply.contains(c_presetData))
        return true;
    endWith(reply.value(c_cmdSuccess).toBool(), reply.value(c_presetData).toMap());
    return true;
}

void DCmdSetProgram::endWith(bool success, const QVariantMap &preset)
{
    if (success)
        plugin()->setProperty(c_currentProgId, m_target, true);
    commandUpdateResults({ { c_presetData, preset }, { c_cmdSuccess, success } });
    endRun(true);
}

} // namespace HaitorDevice
