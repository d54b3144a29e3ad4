/*
 * Supplies the building blocks for mounting network shares: argument lists for the mount and
 * unmount programs, checks on the values that go into them, and the test for a usable network. The
 * command methods only build lists and run nothing, and they do not check their arguments, so
 * callers apply the isValid methods first. The excluded address and the network override are
 * shared by the whole process and guarded by one mutex.
 */
#include <utilities/network/network_share_system.h>

#include <utilities/storage/d_mount_table.h>

#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>

#include <algorithm>

namespace {

// Guards the two settings below; hold it only to copy or assign them.
QMutex s_settingsMutex;
QString s_excludedLocalAddress;
std::function<bool()> s_usableNetworkOverride;

bool hasControlCharacter(const QString &text)
{
    // Covers line breaks, tabs and the null character.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool startsLikeAnOption(const QString &text)
{
    // A leading dash would make a command-line program read the value as an option.
    return text.startsWith(QLatin1Char('-'));
}

} // namespace

QStringList NetworkShareSystem::mountCommand(const QString &address, const QString &sharePath,
                                             const QString &mountPoint, const QString &credentialsPath)
{
    return { QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("cifs"),
        QStringLiteral("//%1/%2").arg(address, sharePath), mountPoint, QStringLiteral("-o"),
        QStringLiteral("credentials=") + credentialsPath };
}

QStringList NetworkShareSystem::umountCommand(const QString &mountPoint)
{
    // With -l the mount point is detached at once and the rest is cleaned up when it is no longer
    // in use, so a silent server need not answer first.
    return { QStringLiteral("umount"), QStringLiteral("-l"), mountPoint };
}

QString NetworkShareSystem::pingProgram()
{
    return QStringLiteral("ping");
}

bool NetworkShareSystem::isActiveMountPoint(const QString &path)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::isActiveMountPoint(path);
}

bool NetworkShareSystem::usableNetwork()
{
    std::function<bool()> answer;
    {
        QMutexLocker locker(&s_settingsMutex);
        // Copied under the lock and called after its release, so an override may itself use the
        // setters here without a deadlock.
        answer = s_usableNetworkOverride;
    }
    if (answer)
        return answer();
    return checkNetworkInterface(systemInterfaces(), excludedLocalAddress());
}

bool NetworkShareSystem::checkNetworkInterface(const QList<InterfaceRecord> &interfaces,
                                               const QString &excludedLocalAddress)
{
    // One address is enough: the interface must be up, must not be loopback, and must have an IPv4
    // address other than the excluded one. An interface with just the excluded address does not
    // count.
    for (const InterfaceRecord &interface : interfaces) {
        if (!interface.up || interface.loopback)
            continue;
        for (const QString &address : interface.ipv4Addresses) {
            if (address != excludedLocalAddress)
                return true;
        }
    }
    return false;
}

QList<NetworkShareSystem::InterfaceRecord> NetworkShareSystem::systemInterfaces()
{
    QList<InterfaceRecord> records;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        InterfaceRecord record;
        record.up = interface.flags().testFlag(QNetworkInterface::IsUp);
        record.loopback = interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        const QList<QNetworkAddressEntry> entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            // Other protocols are dropped, so an interface with IPv6 alone ends up with no address
            // and does not count as usable.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                record.ipv4Addresses.append(entry.ip().toString());
        }
        records.append(record);
    }
    return records;
}

QString NetworkShareSystem::excludedLocalAddress()
{
    QMutexLocker locker(&s_settingsMutex);
    // An empty setting means the default, so setting an empty address restores it.
    return s_excludedLocalAddress.isEmpty() ? QString::fromLatin1(DefaultExcludedLocalAddress)
                                            : s_excludedLocalAddress;
}

void NetworkShareSystem::setExcludedLocalAddress(const QString &address)
{
    QMutexLocker locker(&s_settingsMutex);
    s_excludedLocalAddress = address;
}

void NetworkShareSystem::setUsableNetworkOverride(std::function<bool()> answer)
{
    QMutexLocker locker(&s_settingsMutex);
    s_usableNetworkOverride = std::move(answer);
}

bool NetworkShareSystem::isValidHost(const QString &host)
{
    // White space is refused here, whereas a share path may hold spaces.
    return !host.isEmpty() && !startsLikeAnOption(host) && !hasControlCharacter(host)
        && std::none_of(host.cbegin(), host.cend(), [](QChar c) { return c.isSpace(); });
}

bool NetworkShareSystem::isValidSharePath(const QString &sharePath)
{
    return !sharePath.isEmpty() && !startsLikeAnOption(sharePath) && !hasControlCharacter(sharePath);
}

bool NetworkShareSystem::isValidMountPoint(const QString &mountPoint)
{
    // QDir would also take a resource path (":/…") as absolute.
    return mountPoint.startsWith(QLatin1Char('/')) && !hasControlCharacter(mountPoint);
}

bool NetworkShareSystem::isValidAccountField(const QString &field)
{
    // The credentials file has one entry per line, so a line break would end the value early and
    // begin another entry. An empty field passes.
    return std::none_of(field.cbegin(), field.cend(),
        [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0); });
}
