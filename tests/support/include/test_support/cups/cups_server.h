#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace StationTest {

class ClosedTcpPort;
class EnvironmentGuard;

/*!
 * Debian's cupsd for one test: a print server of its own on a free
 * 127.0.0.1 port, with its configuration, spool, logs and queues in a
 * folder of its own, never the machine's CUPS.
 *
 * \code
 * StationTest::CupsServer cups;
 * if (!CupsServer::unavailableReason().isEmpty())
 *     QSKIP(qPrintable(CupsServer::unavailableReason()));
 * QVERIFY2(cups.start(), qPrintable(cups.errorString()));
 * QVERIFY(cups.addPdfQueue("Labels"));
 * EnvironmentGuard server("CUPS_SERVER", cups.serverAddress().toUtf8());
 * … lp, lpstat and the code under test now reach this server …
 * QVERIFY(waitUntil([&] { return !cups.printedFiles().isEmpty(); }));
 * \endcode
 *
 * cupsd runs in a mount namespace of its own, where the server's folder
 * stands for /etc/cups: the PDF printer (cups-pdf, which reads its
 * settings from that path alone) then writes into outputFolder(), and
 * nothing of the machine's is read or changed.
 *
 * A PDF queue prints through cups-pdf; a silent queue sends to a TCP port
 * where nothing answers, so its jobs stay "processing" with the backend's
 * reason. The server can be frozen (SIGSTOP: it accepts connections and
 * answers nothing), thawed, stopped and killed; start() after stop() or
 * kill() brings it back on the same port with the same queues.
 *
 * What the server received and did is read back from its files: the job
 * titles and pages from its page log, the options every job was printed
 * with from its debug log, the documents it kept in its spool folder.
 */
class CupsServer
{
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;

    /*!
     * Empty when a cupsd of a test can run on this machine; else why not
     * (not root, a program or cups-pdf missing, no private mount), for
     * QSKIP.
     */
    static QString unavailableReason();

    //! Starts cupsd and waits until it answers; false with errorString() otherwise.
    bool start();
    //! Ends cupsd (SIGTERM, thawing it first) and waits for it and its filters.
    void stop();
    //! Kills cupsd and everything it started (SIGKILL), as a crash would.
    void kill();
    //! SIGSTOP: the server still takes connections and never answers.
    bool freeze();
    //! SIGCONT after freeze().
    bool thaw();
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

    quint16 port() const { return m_port; }
    //! "127.0.0.1:<port>", the value of CUPS_SERVER for clients of this server.
    QString serverAddress() const;
    QString errorString() const { return m_error; }

    //! A queue printing through cups-pdf into outputFolder(), enabled and accepting.
    bool addPdfQueue(const QString &name);
    //! A queue whose device (a socket printer on a port where nothing listens) never answers.
    bool addSilentQueue(const QString &name);
    //! Makes \a name the server's default destination.
    bool setDefault(const QString &name);
    bool reject(const QString &name, const QString &reason);
    bool accept(const QString &name);
    bool disable(const QString &name, const QString &reason);
    bool enable(const QString &name);
    //! Removes the queue \a name.
    bool removeQueue(const QString &name);

    /*!
     * Runs the CUPS command \a program (lpstat, lpadmin, cancel…) against
     * this server and answers its standard output; false, with the
     * command's own text in errorString(), when it did not succeed.
     */
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);

    //! The folder cups-pdf writes the printed PDF files into.
    QString outputFolder() const;
    //! The PDF files cups-pdf has written so far, oldest first.
    QStringList printedFiles() const;
    //! The title the job \a jobId was printed with, from the page log; empty before it printed.
    QString printedTitle(int jobId) const;
    /*!
     * The options the server handed its filters for the job \a jobId
     * ("media=…", "orientation-requested=…", …), from its debug log;
     * empty before the job was started.
     */
    QStringList jobOptions(int jobId) const;
    //! The document of the job \a jobId as the server received it (its spool copy); empty when none.
    QString receivedDocument(int jobId) const;
    //! The server's error log so far.
    QString log() const;

private:
    bool writeConfiguration();
    bool startOnce();
    bool waitUntilAnswering();
    QList<qint64> descendants() const;
    void reap();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
    std::unique_ptr<ClosedTcpPort> m_silentPort;
    bool m_frozen = false;
    QString m_error;
};

/*!
 * A CupsServer for one test case, started with the cups-pdf queues \a
 * pdfQueues (\a defaultQueue the default destination, when given) and
 * reached by every print command of the process through CUPS_SERVER for as
 * long as it lives; or the reason the case must skip, or why it fails.
 *
 * \code
 * ReachablePrintServer print({ "Labels" }, "Labels");
 * if (!print.skipReason.isEmpty())
 *     QSKIP(qPrintable(print.skipReason));
 * QVERIFY2(print.failure.isEmpty(), qPrintable(print.failure));
 * \endcode
 */
struct ReachablePrintServer
{
    explicit ReachablePrintServer(const QStringList &pdfQueues, const QString &defaultQueue = QString());
    ~ReachablePrintServer();
    ReachablePrintServer(const ReachablePrintServer &) = delete;
    ReachablePrintServer &operator=(const ReachablePrintServer &) = delete;

    CupsServer cups;
    std::unique_ptr<EnvironmentGuard> server;
    QString skipReason;
    QString failure;
};

} // namespace StationTest
