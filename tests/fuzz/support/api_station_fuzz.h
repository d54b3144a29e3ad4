#pragma once

// The station's HTTP API (ResultsServer, service "api_server") as the
// targets of its requests meet it: one worker with the real route table,
// its detached information server holding a run status, and the folders
// its routes read and write, under one scratch folder. A request is served
// on an in-process connection (in_process_socket.h), handed to the worker
// as its own listener hands over an accepted connection, TLS already
// undone; each segment goes straight to the worker's reading.

#include "fuzz_files.h"
#include "fuzz_stream.h"
#include "fuzz_target.h"
#include "in_process_socket.h"
#include "peer_segments.h"

#include <comm/d_connection_manager.h>
#include <information_server/d_information_server.h>
#include <information_server/results_server_worker.h>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace StationFuzz {

class ApiStation
{
public:
    //! The sequences listed on a fresh folder (base names; each file holds its base name).
    static QStringList stockSequences()
    {
        return {QStringLiteral("SEQ1_1_Name_V"), QStringLiteral("SEQ1_2_Name_V"), QStringLiteral("SEQ2_1_Door_T")};
    }

    //! Makes the worker with its folders under \a root (created).
    explicit ApiStation(const QString &root)
        : m_root(root)
    {
        QDir().mkpath(servicesPath());
        writeFile(servicesPath() + QStringLiteral("/config_api_server.json"),
                  QJsonDocument::fromVariant(QVariantMap{{"customizeService", true}, {"tlsMode", 0}, {"port", 8080}})
                      .toJson());
        DConnectionManager::instance()->setConfigurationBasePath(servicesPath());
        resetFolders();

        QVariantMap printer;
        printer.insert(QStringLiteral("ip"), QStringLiteral("10.0.0.5"));
        printer.insert(QStringLiteral("port"), 9100);
        QVariantMap parameters;
        parameters.insert(QStringLiteral("appName"), QStringLiteral("Station 7"));
        parameters.insert(QStringLiteral("version"), QStringLiteral("2.4.1"));
        parameters.insert(QStringLiteral("sequencesDirectoryPath"), sequencesPath());
        parameters.insert(QStringLiteral("elementsFilePath"), path(QStringLiteral("elements.json")));
        parameters.insert(QStringLiteral("printers"), QVariantMap{{QStringLiteral("Label"), printer}});
        parameters.insert(QStringLiteral("databasesDirectoryLoadPath"), path(QStringLiteral("results")));
        parameters.insert(QStringLiteral("pdfReportsDirectoryLoadPath"), path(QStringLiteral("reports")));
        // Without a plug-in manager the information server stays detached:
        // no bus, no workers of its own, its status set below.
        m_information = std::make_unique<DInformationServer>(QVariantMap());
        m_information->cmdUpdateStatus(QUuid(), QStringLiteral("updateStatus"),
                                       {{"sequenceStatus", 0}, {"sequenceName", "SEQ1_2_Name_V"}, {"stepIndex", 3}});
        QCoreApplication::processEvents();
        m_server = std::make_unique<ResultsServer>(parameters, false, m_information.get());
        // Without its service configuration the worker has no routes, and every request would get 404.
        const QByteArray reply = serve({QByteArrayLiteral("GET /getStatus HTTP/1.1\r\n\r\n")});
        if (!reply.startsWith("HTTP/1.1 200 OK")) {
            std::fprintf(stderr, "the API station does not answer: %s\n", reply.constData());
            std::abort();
        }
    }

    //! The station of the process, made under scratchFolder() on the first call (from LLVMFuzzerInitialize).
    static ApiStation &shared()
    {
        static std::unique_ptr<ApiStation> station;
        if (!station) {
            silenceQtLogLines();
            preferMemoryTemporaryLocation();
            ensureApplication();
            station = std::make_unique<ApiStation>(scratchFolder());
        }
        return *station;
    }

    /*!
     * One input: serves the connection of \a segments, checks the reply and
     * the folders (see checkReply() and checkConfinement()), and puts the
     * folders back, so that each input meets the same station.
     */
    void serveAndCheck(const QList<QByteArray> &segments)
    {
        checkReply(serve(segments));
        // Most requests change no file: the folders are walked only when
        // the signature of their directories and stock files moved, and
        // every c_walkEvery inputs all the same, should two changes have
        // fallen in one tick of the file system's clock.
        const QByteArray signature = treeSignature();
        if (signature == m_signature && ++m_unwalked < c_walkEvery)
            return;
        m_unwalked = 0;
        checkConfinement();
        // Only the sequences folder is written by a route.
        if (sequencesChanged())
            resetFolders();
        m_signature = treeSignature();
    }

    ResultsServer &server() { return *m_server; }

    //! \a name in the station's folder.
    QString path(const QString &name) const { return m_root + QLatin1Char('/') + name; }
    QString sequencesPath() const { return path(QStringLiteral("sequences")); }
    QString servicesPath() const { return path(QStringLiteral("services")); }

    //! Puts back the files the routes read: the stock sequences, the element file, results and reports.
    void resetFolders()
    {
        for (const QString &folder : {sequencesPath(), path(QStringLiteral("results")), path(QStringLiteral("reports"))}) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        for (const QString &baseName : stockSequences())
            writeFile(sequencesPath() + QLatin1Char('/') + baseName + QStringLiteral(".seq"), baseName.toUtf8());
        writeFile(path(QStringLiteral("elements.json")), "{\"elements\":[]}");
        for (const char *run : {"SN1_SEQ1_1_door_O", "SN1_SEQ1_2_door_O", "SN2_SEQ1_1_door_P", "SN3_SEQ1_1_door_K"})
            writeFile(path(QStringLiteral("results/") + QLatin1String(run) + QStringLiteral(".sqlite")), {});
        for (const char *report : {"SN1_SEQ1_1_door.pdf", "SN1_SEQ1_2_door.pdf", "SN3_SEQ1_1_door.pdf"})
            writeFile(path(QStringLiteral("reports/") + QLatin1String(report)), "%PDF-1.4 report");
    }

    /*!
     * Serves one connection on which the peer sends \a segments, then hangs
     * up; what the worker answered (its start).
     */
    QByteArray serve(const QList<QByteArray> &segments)
    {
        QByteArray reply;
        // The worker deletes the connection once it is disconnected, as its listener's.
        const QPointer<InProcessSocket> connection = new InProcessSocket;
        connection->keepWrittenIn(&reply);
        m_server->serveConnection(connection);
        for (const QByteArray &segment : segments) {
            if (!connection || connection->state() != QAbstractSocket::ConnectedState)
                break;
            connection->feed(segment);
            // The peer takes every reply as it comes, so that a worker waiting for that goes on.
            if (connection)
                connection->takeWritten();
            deliverPostedEvents();
        }
        if (connection) {
            connection->hangUp();
            deliverPostedEvents();
        }
        delete connection.data();
        dropSingleShotTimers();
        return reply;
    }

    /*!
     * Deletes the single-shot timers left with the event dispatcher (a
     * deadline set for a connection): in the station each goes once it
     * comes due, its connection long gone; here none ever comes due, and
     * thousands of them would slow every timer started after.
     */
    static void dropSingleShotTimers()
    {
        QAbstractEventDispatcher *const dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            return;
        const QObjectList children = dispatcher->children();
        for (QObject *child : children) {
            if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") == 0)
                delete child;
        }
    }

    /*!
     * Aborts when a file or folder exists under the root that no route may
     * make: uploads go to the sequences folder and its "exportsElements"
     * folder only, as plain names.
     */
    void checkConfinement() const
    {

        const QString sequences = sequencesPath() + QLatin1Char('/');
        const QString exports = sequences + QStringLiteral("exportsElements/");
        QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.startsWith(sequences))
                continue;
            const QString rest = path.mid(sequences.size());
            const bool plainSequence = !rest.contains(QLatin1Char('/'));
            const bool plainExport = path.startsWith(exports) && !path.mid(exports.size()).contains(QLatin1Char('/'));
            if (!plainSequence && !plainExport) {
                std::fprintf(stderr, "a request made %s\n", qPrintable(path));
                std::abort();
            }
        }
        for (const QString &entry : QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            static const QStringList known{"services", "sequences", "results", "reports", "elements.json"};
            if (!known.contains(entry)) {
                std::fprintf(stderr, "a request made %s in the station folder\n", qPrintable(entry));
                std::abort();
            }
        }
    }

    //! Aborts unless \a reply is empty or starts with a status line.
    static void checkReply(const QByteArray &reply)
    {
        if (!reply.isEmpty() && !reply.startsWith("HTTP/1.1 ")) {
            std::fprintf(stderr, "reply without a status line: %s\n", reply.left(80).toHex().constData());
            std::abort();
        }
    }

private:
    //! Whether the sequences folder holds anything but the stock sequences, each as it was written.
    bool sequencesChanged() const
    {
        const QFileInfoList entries = QDir(sequencesPath()).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        const QStringList stock = stockSequences();
        if (entries.size() != stock.size())
            return true;
        for (const QFileInfo &entry : entries) {
            const QString baseName = entry.completeBaseName();
            if (!entry.isFile() || !stock.contains(baseName) || entry.suffix() != QLatin1String("seq")
                || entry.size() != baseName.size())
                return true;
        }
        return false;
    }

    //! Inputs served at most between two walks of the folders.
    static constexpr int c_walkEvery = 64;

    /*!
     * What a created, removed or rewritten entry changes: the modification
     * time, size and link count of each folder (an entry made anywhere
     * changes its folder's, and a new folder its parent's) and of each
     * stock sequence file. Taken after every input, so it only calls
     * stat() on paths encoded once.
     */
    QByteArray treeSignature() const
    {
        if (m_watched.empty()) {
            m_watched.push_back(QFile::encodeName(m_root));
            for (const char *folder : {"services", "sequences", "sequences/exportsElements", "results", "reports"})
                m_watched.push_back(QFile::encodeName(path(QLatin1String(folder))));
            for (const QString &baseName : stockSequences())
                m_watched.push_back(QFile::encodeName(sequencesPath() + QLatin1Char('/') + baseName + QStringLiteral(".seq")));
        }
        struct Entry
        {
            qint64 seconds;
            qint64 nanoseconds;
            qint64 size;
            qint64 links;
        };
        QByteArray signature(int(m_watched.size() * sizeof(Entry)), '\0');
        Entry *entry = reinterpret_cast<Entry *>(signature.data());
        for (const QByteArray &watched : m_watched) {
            struct stat status {};
            // A missing entry reads as all zero.
            if (::stat(watched.constData(), &status) == 0)
                *entry = {qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), qint64(status.st_size),
                          qint64(status.st_nlink)};
            ++entry;
        }
        return signature;
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
    }

    QString m_root;
    //! The paths treeSignature() looks at, encoded for stat().
    mutable std::vector<QByteArray> m_watched;
    QByteArray m_signature;
    int m_unwalked = 0;
    std::unique_ptr<DInformationServer> m_information;
    std::unique_ptr<ResultsServer> m_server;
};

} // namespace StationFuzz
