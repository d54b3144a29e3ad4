/*
 * Reads the active connections from nmcli into two maps keyed by connection name, and writes
 * changed settings back. listConnections() fills the maps; the getters for address, mask, gateway
 * and DHCP answer from them without running a command. A change takes two steps:
 * saveNetworkSettings() only records it, and applyNetworkSettings() later passes each record to
 * setSettings() under one time budget. setSettings() refuses a name the maps do not hold, so the
 * connections must have been read first.
 */
#include <station/common/system/system.h>
#include <station/common/system/system_platform_p.h>

#include <station/common/system/platform_text_rules.h>

#include <utilities/logging/d_utilities_log.h>

#include <QHostAddress>
#include <QNetworkInterface>
#include <QScopeGuard>

namespace {

const QString c_nmcli = QStringLiteral("nmcli");

// The device types whose connections the network page shows.
const QStringList c_shownDeviceTypes { QStringLiteral("ethernet"), QStringLiteral("wifi") };

// The value of a "FIELD:value" line of a terse "show" answer, or a null text.
QString terseValue(const QString &line, const QString &field)
{
    const QStringList fields = PlatformTextRules::terseFields(line);
    if (fields.size() < 2 || fields.first() != field)
        return QString();
    // Joined again, because a value that itself holds colons was split with the rest.
    return fields.mid(1).join(QLatin1Char(':'));
}

// nmcli writes "--" for a value that is not set.
QString setValue(const QString &value) { return value == QLatin1String("--") ? QString() : value; }

} // namespace

// Reading -----------------------------------------------------------------

void System::listConnections()
{
    // Emptied before the question, so a connection that has gone does not linger, and a failed
    // nmcli leaves both maps empty.
    m_platform->interfaceDevices.clear();
    m_platform->interfaceSettings.clear();

    bool ok = false;
    const QByteArray devices = m_platform->runCommand(c_nmcli,
        { QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("DEVICE,TYPE,STATE,CONNECTION"),
            QStringLiteral("device") },
        SystemPlatform::c_queryTimeoutMs, &ok);
    if (!ok)
        return;
    const QStringList lines = QString::fromUtf8(devices).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Only the line end goes: a connection's name may begin or end with a blank.
        const QStringList fields
            = PlatformTextRules::terseFields(line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
        // "eth0:ethernet:connected:Office" gives the four fields asked for: the device is eth0 and
        // the connection Office.
        if (fields.size() < 4)
            continue;
        const QString device = fields.at(0);
        const QString connection = setValue(fields.at(3));
        if (device.isEmpty() || connection.isEmpty() || !c_shownDeviceTypes.contains(fields.at(1)))
            continue;
        getSettings(device, connection);
    }
    D_LOG(debug) << "[System] Network interfaces:" << m_platform->interfaceDevices.keys();
}

void System::getSettings(const QString &device, const QString &connection)
{
    NetSettings settings;
    m_platform->readDeviceAddresses(device, settings);
    getDhcpProps(connection, settings);
    // Both maps use the connection's name as key: nmcli modifies connections, not devices, and
    // callers pass this name as the interface name. The device name serves to read the addresses.
    m_platform->interfaceDevices.insert(connection, device);
    m_platform->interfaceSettings.insert(connection, settings);
}

void System::getDhcpProps(const QString &connection, NetSettings &settings) const
{
    settings.dhcp = m_platform->readDhcpMethod(connection);
}

void SystemPlatform::readDeviceAddresses(const QString &device, System::NetSettings &settings) const
{
    const QStringList addressLines = QString::fromUtf8(runCommand(c_nmcli,
        { QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("IP4.ADDRESS,IP4.GATEWAY"),
            QStringLiteral("device"), QStringLiteral("show"), device }))
                                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : addressLines) {
        const QString trimmed = line.trimmed();
        // The first address is the interface's own; the others are aliases.
        const QString address = terseValue(trimmed, QStringLiteral("IP4.ADDRESS[1]"));
        if (!address.isNull()) {
            const QString ip = address.section(QLatin1Char('/'), 0, 0);
            bool prefixOk = false;
            const int prefix = address.section(QLatin1Char('/'), 1, 1).toInt(&prefixOk);
            // Both or neither: without a numeric prefix the address is not stored either, so ip
            // and mask belong together.
            if (PlatformTextRules::isIPv4Address(ip) && prefixOk) {
                settings.ip = ip;
                settings.mask = PlatformTextRules::maskOfPrefixLength(prefix);
            }
            continue;
        }
        const QString gateway = setValue(terseValue(trimmed, QStringLiteral("IP4.GATEWAY")));
        if (PlatformTextRules::isIPv4Address(gateway))
            settings.gateway = gateway;
    }
}

bool SystemPlatform::readDhcpMethod(const QString &connection) const
{
    const QStringList methodLines = QString::fromUtf8(runCommand(c_nmcli,
        { QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("ipv4.method"), QStringLiteral("connection"),
            QStringLiteral("show"), connection }))
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : methodLines) {
        // nmcli's word for DHCP is auto; another method, or the empty answer of a failed run, ends
        // as false.
        if (terseValue(line.trimmed(), QStringLiteral("ipv4.method")) == QLatin1String("auto"))
            return true;
    }
    return false;
}

QStringList System::getNetworkInterfaces() const { return m_platform->interfaceDevices.keys(); }

QString System::getIPFromInterface(const QString &interfaceName) const
{
    // value() gives default-constructed settings for an unknown name and adds no entry; the three
    // getters below rely on the same.
    return m_platform->interfaceSettings.value(interfaceName).ip;
}

QString System::getMaskFromInterface(const QString &interfaceName) const
{
    return m_platform->interfaceSettings.value(interfaceName).mask;
}

QString System::getGatewayFromInterface(const QString &interfaceName) const
{
    return m_platform->interfaceSettings.value(interfaceName).gateway;
}

bool System::getDhcpFromInterface(const QString &interfaceName) const
{
    return m_platform->interfaceSettings.value(interfaceName).dhcp;
}

QString System::getMacFromInterface(const QString &interfaceName) const
{
    const auto settings = m_platform->interfaceSettings.constFind(interfaceName);
    // Without an address there is nothing to look for, as the search below finds the hardware by
    // it.
    if (settings == m_platform->interfaceSettings.constEnd() || settings->ip.isEmpty())
        return QString();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            // The maps hold no hardware address, so the interface that carries the stored IP is
            // searched. If that address has changed since the last reading, no interface matches
            // and the result is empty.
            if (entry.ip().toString() == settings->ip)
                return interface.hardwareAddress();
        }
    }
    return QString();
}

// Pending settings --------------------------------------------------------

void System::saveNetworkSettings(const QString &interfaceName, const QString &ip, const QString &mask,
    const QString &gateway, bool dhcp)
{
    // Nothing is checked here; setSettings() does that when the record is applied. Saving the same
    // interface again replaces the earlier record.
    m_platform->pendingSettings.insert(interfaceName,
        QVariantMap { { QStringLiteral("ip"), ip }, { QStringLiteral("mask"), mask },
            { QStringLiteral("gateway"), gateway }, { QStringLiteral("dhcp"), dhcp } });
}

void System::resetNetworkSettings()
{
    m_platform->pendingSettings.clear();
    m_platform->pendingHostname.clear();
}

void System::applyNetworkSettings()
{
    // Bounded as a whole: this runs within the shutdown.
    m_platform->budget.setRemainingTime(m_platform->applyBudgetMs);
    // runCommand() cuts each wait to what is left: with the default 10000 ms, if the first
    // commands took 7000 the rest share 3000. The guard lifts the limit on every way out, since
    // later commands would not be started once the budget has passed.
    const auto unbounded = qScopeGuard([this] { m_platform->budget = QDeadlineTimer(QDeadlineTimer::Forever); });

    // Copied and cleared before the loop, so that a second call does not apply the records again;
    // one that fails is not kept for another try.
    const QMap<QString, QVariantMap> pending = m_platform->pendingSettings;
    m_platform->pendingSettings.clear();
    for (auto settings = pending.cbegin(); settings != pending.cend(); ++settings) {
        setSettings(settings.key(), settings->value(QStringLiteral("ip")).toString(),
            settings->value(QStringLiteral("mask")).toString(), settings->value(QStringLiteral("gateway")).toString(),
            settings->value(QStringLiteral("dhcp")).toBool());
    }

    // The host name comes last and has what time the network settings left.
    if (!m_platform->pendingHostname.isEmpty()) {
        const QString hostname = m_platform->pendingHostname;
        m_platform->pendingHostname.clear();
        setHostname(hostname);
    }
}

bool System::setSettings(
    const QString &interfaceName, const QString &ip, const QString &mask, const QString &gateway, bool dhcp)
{
    if (!m_platform->interfaceDevices.contains(interfaceName)) {
        D_LOG(critical) << "ERROR: [System] Network settings of an unknown interface ignored:" << interfaceName;
        return false;
    }
    const NetSettings current = m_platform->interfaceSettings.value(interfaceName);
    // With DHCP on both sides the address fields are not compared, as they come from the lease.
    // Leaving unchanged settings alone spares the connection a new activation.
    if (dhcp == current.dhcp && (dhcp || (ip == current.ip && mask == current.mask && gateway == current.gateway))) {
        D_LOG(debug) << "[System] Network settings of" << interfaceName << "unchanged";
        return true;
    }

    QStringList arguments { QStringLiteral("connection"), QStringLiteral("modify"), interfaceName };
    if (dhcp) {
        // The static address and gateway would stay beside the leased ones.
        arguments << QStringLiteral("ipv4.method") << QStringLiteral("auto") << QStringLiteral("ipv4.addresses")
                  << QString() << QStringLiteral("ipv4.gateway") << QString();
    } else {
        const int prefix = PlatformTextRules::prefixLengthOfMask(mask);
        if (!PlatformTextRules::isIPv4Address(ip) || prefix <= 0
            || !(gateway.isEmpty() || PlatformTextRules::isIPv4Address(gateway))) {
            D_LOG(critical) << "ERROR: [System] Invalid network settings of" << interfaceName << "ignored: ip" << ip
                            << "mask" << mask << "gateway" << gateway;
            return false;
        }
        arguments << QStringLiteral("ipv4.method") << QStringLiteral("manual") << QStringLiteral("ipv4.addresses")
                  << ip + QLatin1Char('/') + QString::number(prefix) << QStringLiteral("ipv4.gateway") << gateway;
    }

    bool ok = false;
    // modify changes the stored connection and up puts it into force, so the second runs only
    // after the first succeeded. When either fails the map keeps the old values, and the same
    // settings are not taken for unchanged at the next try.
    m_platform->runCommand(c_nmcli, arguments, SystemPlatform::c_queryTimeoutMs, &ok);
    if (!ok)
        return false;
    m_platform->runCommand(c_nmcli, { QStringLiteral("connection"), QStringLiteral("up"), interfaceName },
        SystemPlatform::c_activationTimeoutMs, &ok);
    if (!ok)
        return false;
    D_LOG(debug) << "[System] Network settings of" << interfaceName << "applied";
    // A leased address is known only once the service is read again.
    NetSettings applied = current;
    // Under DHCP the copy keeps the former address, mask and gateway until listConnections() reads
    // the lease.
    applied.dhcp = dhcp;
    if (!dhcp) {
        applied.ip = ip;
        applied.mask = mask;
        applied.gateway = gateway;
    }
    m_platform->interfaceSettings.insert(interfaceName, applied);
    return true;
}
