/*
 * Replaces program 15 with fixed trigger values, or writes the saved program back when resetMode
 * is set. The work is a chain of single-register exchanges: step sends one, rplStep checks its
 * reply, advances m_index and calls step again. Without a saved program the chain first reads the
 * old registers, stores them as a plugin property and only then writes. That property outlives the
 * single run and decides how the next one starts.
 */
#include "d_cmd_setTriggerProgram.h"

#include "d_quendo_identity.h"
#include "d_quendo_register.h"
#include <utilities/logging/d_utilities_log.h>
#include "p_device_quendo.h"

namespace QuendoDevice {

namespace {

const QString c_values = QStringLiteral("values");
const QString c_doneOk = QStringLiteral("doneOk");
const QString c_backupProperty = QStringLiteral("triggerBackupRegister");

// Program 15 is the one the controller keeps free for the trigger.
constexpr int c_triggerProgramIndex = 14;
// Written in this order to consecutive registers from m_baseRegister on. The length also sets how
// many registers are read for the backup.
const QVariantList c_triggerValues = { 1, 100, 0, 1, 0, 3 };

} // namespace

DCmdSetTriggerProgram::DCmdSetTriggerProgram(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("SetTriggerProgram"), parameters, parent)
{
    setDescription(QStringLiteral("Set the tightening program by its number"));
    declareAParameter(QStringLiteral("resetMode"), QStringLiteral("bool"), QStringLiteral("Reset program 15"), false);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("lock done"));
}

DCmdSetTriggerProgram::DCmdSetTriggerProgram(QObject *parent)
    : DCmdSetTriggerProgram(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetTriggerProgram::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetTriggerProgram>(new DCmdSetTriggerProgram(parameters, parent()));
}

bool DCmdSetTriggerProgram::executeTheCommand()
{
    if (!commandExecute())
        return false;
    m_plugin = qobject_cast<PDeviceQuendo *>(parent());
    if (!m_plugin)
        return false;

    m_suffix.clear();
    const DQuendoIdentity identity = DQuendoIdentity::of(*m_plugin);
    if (!identity.known)
        D_LOG(critical) << "ERROR: software Version number is not found. using version 1";
    else if (identity.generation > 1)
        m_suffix = QLatin1Char('V') + QString::number(identity.generation);

    // A block shorter than the six trigger registers, or one beyond the
    // register space, would overwrite another program.
    const QString channelId = QStringLiteral("currentPreset") + m_suffix;
    bool sized = false;
    const qint64 size
        = getInfoFromChannel(channelId, QStringLiteral("size"), QMetaType::UnknownType, QVariant()).toLongLong(&sized);
    // Computed in 64 bits so that an oversized block is caught before the narrowing to quint16. A
    // size of 20 puts the trigger values in registers 281 to 286. The largest size that passes is
    // 4680, ending at 65526; 4681 would end at 65540.
    const qint64 lastRegister = size * c_triggerProgramIndex + c_triggerValues.size();
    if (!sized || size < c_triggerValues.size() || lastRegister > 0xFFFF) {
        D_LOG(critical) << "ERROR: DCmdSetTriggerProgram: channel" << channelId
                        << "has no program size that holds the trigger program";
        return false;
    }
    // Fourteen blocks precede program 15, and numbering starts at 1: size 20 gives 20 * 14 + 1 =
    // 281.
    m_baseRegister = quint16(size * c_triggerProgramIndex + 1);

    // A non-empty list means that the real program is saved here and the controller may hold the
    // trigger values.
    const QVariantList kept = m_plugin->getProperty(c_backupProperty, nullptr).toList();
    if (getParameterValue(QStringLiteral("resetMode"), QVariant()).toBool()) {
        if (kept.isEmpty()) {
            D_LOG(critical) << "ERROR: DCmdSetTriggerProgram: no saved program 15 to write back";
            return false;
        }
        m_values = kept;
        m_restoring = true;
        // Writing back needs no read phase, so step goes straight to its write part.
        m_writing = true;
    } else {
        m_values = c_triggerValues;
        // Values still waiting to be written back are the real program: a
        // second backup would only save the trigger values over them.
        m_writing = !kept.isEmpty();
    }
    // Index and id must be reset before step: the index selects the first register, and id 0
    // stands for no exchange sent yet.
    m_index = 0;
    m_instructionId = 0;
    return step();
}

quint16 DCmdSetTriggerProgram::currentRegister() const
{
    return quint16(m_baseRegister + m_index);
}

quint64 DCmdSetTriggerProgram::exchange(const QString &name, const QString &registerType, QVariantMap entries)
{
    // The register types of program 15 are fixed; only its place comes from the channels.
    DQuendoRegister target;
    target.address = currentRegister();
    target.registerType = registerType;
    // Each exchange covers one register, which is why m_index moves by one per reply.
    entries.insert(QStringLiteral("dataSize"), 1);
    return target.sendToDriver(*this, name, entries, DReplyCallback(this, &DCmdSetTriggerProgram::rplStep));
}

bool DCmdSetTriggerProgram::step()
{
    if (!m_writing) {
        // In the read phase m_values only gives the count; its contents are not sent until the
        // write phase.
        if (m_index < m_values.size()) {
            const quint64 id = exchange(QStringLiteral("read"), QStringLiteral("holdingRegisters"), {});
            return sent(id) || fail(QStringLiteral("the read could not be sent"));
        }
        // The backup is stored after the last read and before the first write, so the old program
        // is kept even if a later write fails.
        if (m_plugin)
            m_plugin->setProperty(c_backupProperty, m_readValues, true);
        m_writing = true;
        // The same call goes on to send the first write, because no further reply is due that
        // would restart the chain.
        m_index = 0;
    }
    if (m_index < m_values.size()) {
        const quint64 id = exchange(QStringLiteral("write"), QStringLiteral("singleRegister"),
            { { QStringLiteral("data"), m_values.at(m_index) } });
        return sent(id) || fail(QStringLiteral("the write could not be sent"));
    }
    // Written back: nothing is waiting any more, the next run saves afresh.
    if (m_restoring && m_plugin)
        m_plugin->setProperty(c_backupProperty, QVariantList(), true);
    // Reached only after every write was acknowledged. A restore that fails earlier leaves the
    // saved values in place, so it can be run again.
    return commandUpdateResults({ { c_doneOk, true } });
}

bool DCmdSetTriggerProgram::rplStep(quint64 instructionId, const QVariantMap &reply)
{
    // A reply to another exchange must not advance m_index, or a register would be skipped; it is
    // logged and the chain keeps waiting.
    if (instructionId != m_instructionId) {
        D_LOG(critical) << "Unexpected instruction ID received:" << instructionId << "Expected:" << m_instructionId;
        return true;
    }
    const QVariantList values = reply.value(c_values).toList();
    if (values.isEmpty())
        return fail(QStringLiteral("no value came back"));
    // Zero is a refusal only for a write. In a read it is an ordinary register value and belongs
    // in the backup.
    if (m_writing && values.first().toUInt() == 0)
        return fail(QStringLiteral("the controller refused the write"));
    m_readValues.append(int(values.first().toUInt()));
    ++m_index;
    return step();
}

bool DCmdSetTriggerProgram::sent(quint64 instructionId)
{
    // On 0 the previous id is kept, since fail uses it to tell whether an exchange had already
    // taken place.
    if (instructionId == 0)
        return false;
    m_instructionId = instructionId;
    return true;
}

bool DCmdSetTriggerProgram::fail(const QString &reason)
{
    D_LOG(critical) << "ERROR: DCmdSetTriggerProgram: register" << currentRegister() << ":" << reason;
    // Still in the reply of the last exchange, the command ends with it;
    // before the first one, it refuses to start.
    if (getInstruction(m_instructionId))
        return commandUpdateResults({ { c_doneOk, false } });
    return false;
}

} // namespace QuendoDevice
