/*
 * Reads the module's identity with three independent driver reads and publishes it as one result.
 * Each reply handler checks the reply, decodes its own block, raises its own flag and calls
 * completeWhenDecoded(), which publishes only when all three flags are up. The members hold the
 * partial results between replies, so executeTheCommand() resets them before anything is sent.
 */
#include "d_cmd_getInfo.h"
#include "d_moxa_identity.h"

#include <utilities/logging/d_utilities_log.h>

namespace MoxaIoLogicDevice {

namespace {

const QString c_values = QStringLiteral("values");
constexpr int c_readTimeoutMs = 3000;

//! Why a reply holds no register values.
enum class ValuesFault { None, Missing, NotAList };

// Fills the list only when it answers None; on a fault the caller's list stays as it was. Telling
// a missing entry from one of another type lets each handler log the exact reason.
ValuesFault registerValues(const QVariantMap &reply, QVariantList &values)
{
    if (!reply.contains(c_values))
        return ValuesFault::Missing;
    const QVariant entry = reply.value(c_values);
    // The type must be exactly a variant list. toList() alone would turn any other type into an
    // empty or converted list, and the fault would go unnoticed.
    if (entry.userType() != QMetaType::QVariantList)
        return ValuesFault::NotAList;
    values = entry.toList();
    return ValuesFault::None;
}

} // namespace

DCmdGetInfo::DCmdGetInfo(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("getInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get the connected device information"));
    declareAResult(QStringLiteral("deviceInformation"), QStringLiteral("vart"), QStringLiteral("Return device information"));
}

DCmdGetInfo::DCmdGetInfo(QObject *parent)
    : DCmdGetInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetInfo>(new DCmdGetInfo(parameters, parent()));
}

bool DCmdGetInfo::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // Texts and flags are reset before the first read goes out. A flag left up from an earlier run
    // would let the result go out with a block that this run has not read.
    m_modelName.clear();
    m_version.clear();
    m_build.clear();
    m_macAddress.clear();
    m_modelNameDecoded = m_firmwareDecoded = m_macAddressDecoded = false;

    // Sends one read of count input registers from address and binds its reply to the given
    // handler. It returns what addInstruction returns, where 0 counts as not sent.
    const auto read = [this](int address, int count, bool (DCmdGetInfo::*handler)(quint64, const QVariantMap &)) {
        const QVariantMap parameters { { QStringLiteral("register"), address },
            { QStringLiteral("registerType"), QStringLiteral("inputRegisters") },
            { QStringLiteral("dataSize"), count } };
        return addInstruction(QStringLiteral("driver"), QStringLiteral("read"), parameters, c_readTimeoutMs,
            DReplyCallback(this, handler));
    };
    // All three go out together: none waits for another's reply.
    const bool sent = read(5000, 10, &DCmdGetInfo::rplModelName) != 0
        && read(5029, 4, &DCmdGetInfo::rplFirmwareInfo) != 0 && read(5024, 3, &DCmdGetInfo::rplMacAddress) != 0;
    return sent;
}

bool DCmdGetInfo::rplModelName(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    switch (registerValues(reply, values)) {
    case ValuesFault::Missing:
        D_LOG(critical) << "DCmdGetInfo::rplModelName : reply does not contain values";
        return false;
    case ValuesFault::NotAList:
        D_LOG(critical) << "DCmdGetInfo::rplModelName : reply values are not a list";
        return false;
    case ValuesFault::None:
        break;
    }
    // This decode reports no failure, so any list of values counts as the model name being in.
    m_modelName = decodeModelName(values);
    m_modelNameDecoded = true;
    return completeWhenDecoded();
}

bool DCmdGetInfo::rplFirmwareInfo(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    switch (registerValues(reply, values)) {
    case ValuesFault::Missing:
        D_LOG(critical) << "DCmdGetInfo::rplFirmwareInfo : reply does not contain values";
        return false;
    case ValuesFault::NotAList:
        D_LOG(critical) << "DCmdGetInfo::rplFirmwareInfo : reply values are not a list";
        return false;
    case ValuesFault::None:
        break;
    }
    // Decoded into a local first, so version and build change only when the decode succeeds.
    FirmwareInfo firmware;
    if (!decodeFirmware(values, &firmware)) {
        D_LOG(critical) << "DCmdGetInfo::rplFirmwareInfo : expected 4 words, got" << values.size();
        return false;
    }
    m_version = firmware.version;
    m_build = firmware.build;
    m_firmwareDecoded = true;
    return completeWhenDecoded();
}

bool DCmdGetInfo::rplMacAddress(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    QVariantList values;
    switch (registerValues(reply, values)) {
    case ValuesFault::Missing:
        D_LOG(critical) << "DCmdGetInfo::rplMacAddress : reply does not contain values";
        return false;
    case ValuesFault::NotAList:
        D_LOG(critical) << "DCmdGetInfo::rplMacAddress : reply values are not a list";
        return false;
    case ValuesFault::None:
        break;
    }
    // The decode writes straight into the member, but the flag below goes up only on success, so a
    // failed decode is never published.
    if (!decodeMacAddress(values, &m_macAddress)) {
        D_LOG(critical) << "DCmdGetInfo::rplMacAddress : expected 3 words, got" << values.size();
        return false;
    }
    m_macAddressDecoded = true;
    return completeWhenDecoded();
}

bool DCmdGetInfo::completeWhenDecoded()
{
    // Waiting for the other blocks is no failure: the reply was good, so the handler gets true. If
    // one block fails to decode, its flag stays down and the result is not published.
    if (!m_modelNameDecoded || !m_firmwareDecoded || !m_macAddressDecoded)
        return true;
    // With version "V3.2.1" and build "Build20032122" the text is "V3.2.1 Build20032122"; without
    // a build it is "V3.2.1", with no trailing space.
    const QString softwareVersion = m_build.isEmpty() ? m_version : m_version + QLatin1Char(' ') + m_build;
    const QVariantMap information { { QStringLiteral("modelName"), m_modelName },
        { QStringLiteral("softwareVersion"), softwareVersion }, { QStringLiteral("serialNumber"), QString() },
        { QStringLiteral("macAddress"), m_macAddress } };
    return commandUpdateResult(QStringLiteral("deviceInformation"), information);
}

} // namespace MoxaIoLogicDevice
