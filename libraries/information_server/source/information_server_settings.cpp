/*
 * Holds the information server's limits and timeouts and fills them from two sources: the
 * station's settings file and a section of the system configuration. Both go through one table
 * that pairs a key with its setter, so a setting missing there is read from neither. The setters
 * ignore zero and negative numbers, hence a missing or unusable entry leaves the value that was
 * there before. The station's settings sit in one shared cache, from which callers get copies, and
 * withOverrides() lays a section's values over a copy of its own object.
 */
#include <information_server/information_server_settings.h>

#include <utilities/configuration/station_settings_file.h>

#include <limits>
#include <vector>

namespace {

// Looks up the file name at each call, so no path is kept here.
InformationServerSettings readStationFile()
{
    return InformationServerSettings::readFile(InformationServerSettings::fileName());
}

// Read by the workers on their own threads.
StationSettingsFile::Cache<InformationServerSettings> s_station(&readStationFile);

//! One setting: its key and how a positive number is stored.
struct Setting
{
    // Refers to the static key defined further down instead of copying it, so the key must outlive
    // the table; a temporary string would dangle.
    const QString &key;
    // A plain function pointer: the setter is a template argument of the functions below, so
    // setters of int and of qint64 share one signature.
    void (*apply)(InformationServerSettings &settings, qint64 value);
};

//! Narrows \a value for a setter of milliseconds or counts; too large a number is no setting.
template <void (InformationServerSettings::*setter)(int)>
void applyInt(InformationServerSettings &settings, qint64 value)
{
    // Without this check the cast would wrap: 4294967297 would be stored as 1. Anything above
    // 2147483647 leaves the setting at its earlier value instead.
    if (value <= std::numeric_limits<int>::max())
        (settings.*setter)(int(value));
}

// Needs no range check, as these setters take the full qint64.
template <void (InformationServerSettings::*setter)(qint64)>
void applyBytes(InformationServerSettings &settings, qint64 value)
{
    (settings.*setter)(value);
}

// The one list that readFile() and withOverrides() go through, built at the first call, which the
// language guards against several threads. A new setting needs its line here, with applyBytes for
// a setter of qint64 and applyInt for one of int; the wrong one does not compile.
const std::vector<Setting> &settingsTable()
{
    using S = InformationServerSettings;
    // A vector: QList would want its items assignable, which a reference member is not.
    static const std::vector<Setting> table {
        { S::c_keyMaxRequestBodySize, &applyBytes<&S::setMaxRequestBodySize> },
        { S::c_keyMaxElementsBodySize, &applyBytes<&S::setMaxElementsBodySize> },
        { S::c_keyMaxCommandBodySize, &applyBytes<&S::setMaxCommandBodySize> },
        { S::c_keyMaxConcurrentUploads, &applyInt<&S::setMaxConcurrentUploads> },
        { S::c_keyRequestIdleTimeoutMs, &applyInt<&S::setRequestIdleTimeoutMs> },
        { S::c_keyRequestTimeoutMs, &applyInt<&S::setRequestTimeoutMs> },
        { S::c_keyMaxApiConnections, &applyInt<&S::setMaxApiConnections> },
        { S::c_keyHandshakeTimeoutMs, &applyInt<&S::setHandshakeTimeoutMs> },
        { S::c_keyHandshakeReplacementAgeMs, &applyInt<&S::setHandshakeReplacementAgeMs> },
        { S::c_keyTlsHelloTimeoutMs, &applyInt<&S::setTlsHelloTimeoutMs> },
        { S::c_keyMaxModbusConnections, &applyInt<&S::setMaxModbusConnections> },
        { S::c_keyModbusIdleTimeoutMs, &applyInt<&S::setModbusIdleTimeoutMs> },
        { S::c_keyModbusMaxUnsentBytes, &applyBytes<&S::setModbusMaxUnsentBytes> },
        { S::c_keyModbusUnsentTimeoutMs, &applyInt<&S::setModbusUnsentTimeoutMs> },
        { S::c_keyMaxUnsentReplyBytes, &applyBytes<&S::setMaxUnsentReplyBytes> },
        { S::c_keyWarningBurst, &applyInt<&S::setWarningBurst> },
        { S::c_keyWarningWindowMs, &applyInt<&S::setWarningWindowMs> },
        { S::c_keyListenBacklog, &applyInt<&S::setListenBacklog> },
        { S::c_keyApiReplacementAgeMs, &applyInt<&S::setApiReplacementAgeMs> },
        { S::c_keyListenRetryMs, &applyInt<&S::setListenRetryMs> },
        { S::c_keyMaxJsonBodySize, &applyBytes<&S::setMaxJsonBodySize> },
    };
    return table;
}

//! \a value as a positive whole number of the system configuration; 0 for anything else.
qint64 positiveNumber(const QVariant &value)
{
    // The stored type decides, not whether the value could be converted: the text "5000" and the
    // flag true both give 0, as does a missing key, whose variant is invalid.
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        break;
    default:
        return 0; // texts and flags are no numbers here
    }
    // Double holds whole numbers exactly up to 2^53, just above the 9.0e15 allowed below, so no
    // accepted number is rounded.
    const double number = value.toDouble();
    // The range is tested first, so the cast in the last test cannot overflow. That test drops
    // fractions: 2.5 becomes 2, which differs, and gives 0, while 3000.0 passes as 3000.
    if (number < 1 || number > 9.0e15 || number != double(qint64(number)))
        return 0;
    return qint64(number);
}

} // namespace

// Used with each key when the file is read; withOverrides() gets its section already picked out
// and does not need it.
const QString InformationServerSettings::c_group = QStringLiteral("informationServer");
// These texts are the names in the file and in the configuration section alike. After a change,
// entries under the old name are no longer looked up, and the earlier value stays without a
// message from here.
const QString InformationServerSettings::c_keyMaxRequestBodySize = QStringLiteral("maxRequestBodySize");
const QString InformationServerSettings::c_keyMaxElementsBodySize = QStringLiteral("maxElementsBodySize");
const QString InformationServerSettings::c_keyMaxCommandBodySize = QStringLiteral("maxCommandBodySize");
const QString InformationServerSettings::c_keyMaxConcurrentUploads = QStringLiteral("maxConcurrentUploads");
const QString InformationServerSettings::c_keyRequestIdleTimeoutMs = QStringLiteral("requestIdleTimeoutMs");
const QString InformationServerSettings::c_keyRequestTimeoutMs = QStringLiteral("requestTimeoutMs");
const QString InformationServerSettings::c_keyMaxApiConnections = QStringLiteral("maxApiConnections");
const QString InformationServerSettings::c_keyHandshakeTimeoutMs = QStringLiteral("handshakeTimeoutMs");
const QString InformationServerSettings::c_keyHandshakeReplacementAgeMs = QStringLiteral("handshakeReplacementAgeMs");
const QString InformationServerSettings::c_keyTlsHelloTimeoutMs = QStringLiteral("tlsHelloTimeoutMs");
const QString InformationServerSettings::c_keyMaxModbusConnections = QStringLiteral("maxModbusConnections");
const QString InformationServerSettings::c_keyModbusIdleTimeoutMs = QStringLiteral("modbusIdleTimeoutMs");
const QString InformationServerSettings::c_keyModbusMaxUnsentBytes = QStringLiteral("modbusMaxUnsentBytes");
const QString InformationServerSettings::c_keyModbusUnsentTimeoutMs = QStringLiteral("modbusUnsentTimeoutMs");
const QString InformationServerSettings::c_keyMaxUnsentReplyBytes = QStringLiteral("maxUnsentReplyBytes");
const QString InformationServerSettings::c_keyWarningBurst = QStringLiteral("warningBurst");
const QString InformationServerSettings::c_keyWarningWindowMs = QStringLiteral("warningWindowMs");
const QString InformationServerSettings::c_keyListenBacklog = QStringLiteral("listenBacklog");
const QString InformationServerSettings::c_keyApiReplacementAgeMs = QStringLiteral("apiReplacementAgeMs");
const QString InformationServerSettings::c_keyListenRetryMs = QStringLiteral("listenRetryMs");
const QString InformationServerSettings::c_keyMaxJsonBodySize = QStringLiteral("maxJsonBodySize");

QString InformationServerSettings::fileName()
{
    return StationSettingsFile::systemFileName(QStringLiteral("information_server"));
}

// Starts from a default-constructed object and changes just what the file supplies, so a file
// without usable entries yields the defaults.
InformationServerSettings InformationServerSettings::readFile(const QString &filePath)
{
    InformationServerSettings settings;
    for (const Setting &setting : settingsTable()) {
        const std::optional<quint64> value = StationSettingsFile::readUInt64(filePath, c_group, setting.key);
        // A number above the qint64 maximum would turn negative in the cast, so it is skipped like
        // a missing one. A zero gets through here and is ignored by the setter.
        if (value && *value <= quint64(std::numeric_limits<qint64>::max()))
            setting.apply(settings, qint64(*value));
    }
    return settings;
}

// Returns a copy: ModbusServer, which takes one in its constructor, keeps those values until
// setLimits() gives it others.
InformationServerSettings InformationServerSettings::station()
{
    return s_station.value();
}

// Acts on the cache behind station(), not on copies taken earlier.
void InformationServerSettings::overrideStation(const InformationServerSettings &settings)
{
    s_station.replace(settings);
}

// Leaves this object as it is. The section may be incomplete: with just "warningBurst" = 10 in it,
// the other settings keep this object's values.
InformationServerSettings InformationServerSettings::withOverrides(const QVariantMap &section) const
{
    InformationServerSettings settings = *this;
    for (const Setting &setting : settingsTable()) {
        // 0 means missing as well as unusable, so a section cannot switch a limit off by setting
        // it to zero.
        if (const qint64 value = positiveNumber(section.value(setting.key)))
            setting.apply(settings, value);
    }
    return settings;
}

// Method and path must match exactly; other requests, a GET to an upload path included, get the
// command bound. Unless the body is a file, the JSON bound caps the result: with 50 MB for
// elements and 8 MB for JSON, a POST to /uploadElements may bring 50 MB as a file but 8 MB as a
// document.
qint64 InformationServerSettings::maxBodySize(const QString &method, const QString &path, bool isFile) const
{
    qint64 bound = m_maxCommandBodySize;
    if (method == QLatin1String("POST") && path == QLatin1String("/uploadSequence"))
        bound = m_maxRequestBodySize;
    else if (method == QLatin1String("POST") && path == QLatin1String("/uploadElements"))
        bound = m_maxElementsBodySize;
    // A document is parsed whole, with several times its size in memory.
    return isFile ? bound : qMin(bound, m_maxJsonBodySize);
}

namespace {

// Zero or a negative number leaves the earlier value, so a limit can be changed but not removed. T
// is deduced from both arguments, so a member and its setter's parameter must have the same type.
template <typename T>
void setPositive(T &member, T value)
{
    if (value > 0)
        member = value;
}

} // namespace

// None of these setters reports an ignored value; a caller that must know has to read the setting
// back.
void InformationServerSettings::setMaxRequestBodySize(qint64 bytes) { setPositive(m_maxRequestBodySize, bytes); }
void InformationServerSettings::setMaxElementsBodySize(qint64 bytes) { setPositive(m_maxElementsBodySize, bytes); }
void InformationServerSettings::setMaxCommandBodySize(qint64 bytes) { setPositive(m_maxCommandBodySize, bytes); }
void InformationServerSettings::setMaxConcurrentUploads(int count) { setPositive(m_maxConcurrentUploads, count); }
void InformationServerSettings::setRequestIdleTimeoutMs(int ms) { setPositive(m_requestIdleTimeoutMs, ms); }
void InformationServerSettings::setRequestTimeoutMs(int ms) { setPositive(m_requestTimeoutMs, ms); }
void InformationServerSettings::setMaxApiConnections(int count) { setPositive(m_maxApiConnections, count); }
void InformationServerSettings::setHandshakeTimeoutMs(int ms) { setPositive(m_handshakeTimeoutMs, ms); }
void InformationServerSettings::setHandshakeReplacementAgeMs(int ms) { setPositive(m_handshakeReplacementAgeMs, ms); }
void InformationServerSettings::setTlsHelloTimeoutMs(int ms) { setPositive(m_tlsHelloTimeoutMs, ms); }
void InformationServerSettings::setMaxModbusConnections(int count) { setPositive(m_maxModbusConnections, count); }
void InformationServerSettings::setModbusIdleTimeoutMs(int ms) { setPositive(m_modbusIdleTimeoutMs, ms); }
void InformationServerSettings::setModbusMaxUnsentBytes(qint64 bytes) { setPositive(m_modbusMaxUnsentBytes, bytes); }
void InformationServerSettings::setModbusUnsentTimeoutMs(int ms) { setPositive(m_modbusUnsentTimeoutMs, ms); }
void InformationServerSettings::setMaxUnsentReplyBytes(qint64 bytes) { setPositive(m_maxUnsentReplyBytes, bytes); }
void InformationServerSettings::setWarningBurst(int count) { setPositive(m_warningBurst, count); }
void InformationServerSettings::setWarningWindowMs(int ms) { setPositive(m_warningWindowMs, ms); }
void InformationServerSettings::setListenBacklog(int count) { setPositive(m_listenBacklog, count); }
void InformationServerSettings::setApiReplacementAgeMs(int ms) { setPositive(m_apiReplacementAgeMs, ms); }
void InformationServerSettings::setListenRetryMs(int ms) { setPositive(m_listenRetryMs, ms); }
void InformationServerSettings::setMaxJsonBodySize(qint64 bytes) { setPositive(m_maxJsonBodySize, bytes); }
