/*
 * Finds TCP ports that a test can listen on, and tells which ports this process listens on
 * already. Free ports are found by listening on random picks below the range the system hands out
 * itself. The listening ports come from matching the inodes of the process's own sockets with the
 * kernel's socket tables.
 */
#include <test_support/free_ports.h>

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QTcpServer>

#include <dirent.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace StationTest {

namespace {

//! The first port the system hands out for port 0 (ip_local_port_range).
quint16 firstEphemeralPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int first = QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt(&ok);
        // The lower bound keeps the range of picks from being empty: the smallest accepted value,
        // 2049, still gives a floor of 1024. Anything else falls back to 32768.
        if (ok && first > 2048 && first <= 65535)
            return quint16(first);
    }
    return 32768;
}

//! The inodes of this process's sockets, as the socket tables name them.
QSet<QByteArray> ownSocketInodes()
{
    QSet<QByteArray> inodes;
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return inodes;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray path = QByteArrayLiteral("/proc/self/fd/") + entry->d_name;
        char target[64];
        // readlink() doesn't terminate the text, so its length has to bound it. Entries that are
        // no links, such as "." and "..", fail here and are skipped.
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        // For the 14 characters of "socket:[12345]", mid(8, 5) leaves the bare inode.
        const QByteArray text(target, int(length));
        // "socket:[12345]"
        if (text.startsWith("socket:[") && text.endsWith(']'))
            inodes.insert(text.mid(8, text.size() - 9));
    }
    ::closedir(folder);
    return inodes;
}

} // namespace

QList<quint16> freeStationPorts(int count)
{
    // The pick is random so that two tests starting together do not pick
    // the same ones; every probe listens until all are found.
    const quint16 ceiling = firstEphemeralPort();
    // A ceiling of 32768 gives a floor of 16384. bounded() leaves out its upper end, so the picks
    // run from 16384 to 32767.
    const quint16 floor = quint16(qMax(1024, ceiling / 2));
    std::vector<std::unique_ptr<QTcpServer>> probes;
    QList<quint16> ports;
    for (int attempt = 0; ports.size() < count && attempt < 1000; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(int(floor), int(ceiling)));
        if (ports.contains(port))
            continue;
        auto probe = std::make_unique<QTcpServer>();
        if (!probe->listen(QHostAddress::AnyIPv4, port))
            continue;
        ports.append(port);
        probes.push_back(std::move(probe));
    }
    // All or nothing: too few ports after 1000 attempts give an empty list. The probes close on
    // return, so nothing holds the ports from then on.
    return ports.size() == count ? ports : QList<quint16>();
}

quint16 freeStationPort()
{
    // Gives 0 when no port was found.
    return freeStationPorts(1).value(0);
}

QList<quint16> listeningTcpPorts()
{
    const QSet<QByteArray> inodes = ownSocketInodes();
    QList<quint16> ports;
    for (const char *table : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode …"
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // State 0A is a listening socket. The tables list the sockets of other processes too,
            // hence the check of the inode.
            if (fields.size() < 10 || fields.at(3) != "0A" || !inodes.contains(fields.at(9)))
                continue;
            const QByteArray &local = fields.at(1);
            bool ok = false;
            // The port is hexadecimal after the last colon: "0100007F:1F90" gives 8080.
            const quint16 port = quint16(local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16));
            if (ok && !ports.contains(port))
                ports.append(port);
        }
    }
    return ports;
}

} // namespace StationTest
