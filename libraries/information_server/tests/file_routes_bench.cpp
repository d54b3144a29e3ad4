/*
 * Sets up a station for tests of the file routes: a services bench, a sequencer bench that writes
 * sequence files, and one ResultsServer working on a sequences folder. initialise() must succeed
 * first, since writeSequence() uses the sequencer bench it creates; it ends in reset(), which
 * empties the folder. startStation() then replaces the running server. The remaining functions
 * look at the disk directly or build the raw bytes of requests and expected replies.
 */
#include "file_routes_bench.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace HttpApiTest {

bool FileRoutesBench::initialise(QString *error)
{
    if (!m_services.initialise(error))
        return false;
    m_sequencer = std::make_unique<StationTest::SequencerBench>();
    if (!m_sequencer->isValid()) {
        *error = QStringLiteral("the sequencer bench could not be set up");
        return false;
    }
    return reset();
}

bool FileRoutesBench::reset()
{
    // The server goes before its folder is removed, so it can't work on files that are
    // disappearing.
    m_station.reset();
    QDir sequences(sequencesPath());
    return m_services.reset() && sequences.removeRecursively() && QDir().mkpath(sequences.path());
}

// The bench keeps ownership: the pointer is valid until the next startStation() or reset(). A
// failed start returns null and leaves no station, as the previous one is already gone.
ResultsServer *FileRoutesBench::startStation(const QVariantMap &parameters,
                                             const StationTest::TestCertificates *certificates)
{
    m_station.reset();
    m_port = freePort();
    const bool configured = certificates ? m_services.configureMutualTlsServer(m_port, *certificates)
                                         : m_services.configurePlainServer(m_port);
    if (!m_port || !configured)
        return nullptr;
    QVariantMap map = parameters;
    // Replaces any sequences folder given by the caller.
    map.insert(QStringLiteral("sequencesDirectoryPath"), sequencesPath());
    m_station = std::make_unique<ResultsServer>(map, false, nullptr);
    // The spy must exist before the start, and no event loop runs in between: only a signal
    // emitted during the call itself counts.
    QSignalSpy ready(m_station.get(), &ResultsServer::sigServerReady);
    m_station->sltStartServer();
    if (ready.count() != 1)
        m_station.reset();
    return m_station.get();
}

QString FileRoutesBench::writeSequence(const QString &sequenceId, int version, const QString &name) const
{
    const QString baseName = m_sequencer->writeSequence(
        sequenceId, version, name, StationTest::SequencerBench::linearSequence(sequenceId, name, {{}}));
    return baseName.isEmpty() ? QString() : baseName + QStringLiteral(".seq");
}

QStringList FileRoutesBench::entries(const QString &folder)
{
    QStringList names;
    // Hidden entries are listed too, so a leftover temporary file shows up.
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos)
        names.append(info.isDir() ? info.fileName() + QLatin1Char('/') : info.fileName());
    return names;
}

QByteArray FileRoutesBench::readFile(const QString &path)
{
    QFile file(path);
    // The marker tells a file that can't be opened from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool FileRoutesBench::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Each line in extraHeaders must bring its own CRLF. Three bytes of content give "Content-Length:
// 3".
QByteArray fileReply(const QByteArray &fileName, const QByteArray &bytes, const QByteArray &extraHeaders)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes.size())
           + "\r\nContent-Disposition: attachment; filename=\"" + fileName
           + "\"\r\nContent-Type: application/octet-stream\r\n" + extraHeaders + "Connection: close\r\n\r\n" + bytes;
}

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &headers,
                   const QByteArray &body)
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: station\r\n" + headers;
    if (!body.isEmpty())
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}

} // namespace HttpApiTest
