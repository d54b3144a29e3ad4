/*
 * Runs a private cupsd and drives it with the CUPS command line tools. start() makes the folder
 * and the silent port once, then startOnce() writes the configuration, launches the server through
 * unshare and sh, and polls it with lpstat. The queue methods go through run(), which points each
 * tool at this server, while the read-back methods parse the files cupsd and cups-pdf leave below
 * m_root. m_root and m_port outlive stop() and kill(), so a later start() finds the same address
 * and queues. Commands need a started server, since the address is built from m_port.
 */
#include <test_support/cups/cups_server.h>

#include <test_support/environment_guard.h>

#include <test_support/closed_tcp_port.h>
#include <test_support/free_ports.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace StationTest {

namespace {

const QString c_pdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString c_pdfModel = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// Where cups-pdf reads its settings, whatever its queue: the server's own
// folder stands there inside cupsd's mount namespace.
const QString c_cupsSettingsFolder = QStringLiteral("/etc/cups");

// Replaces the whole file, so a restart leaves nothing of the earlier text; a short write counts
// as failure.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// A file that cannot be opened reads as empty text, so the log readers simply find nothing before
// cupsd has written anything.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The process ids whose parent is \a parent, read from /proc.
QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(pid));
        // "pid (name) state ppid …": the name may hold blanks and parentheses.
        const int nameEnd = stat.lastIndexOf(QLatin1Char(')'));
        // The process may have ended since the folder was listed; its stat then reads as empty and
        // has no parenthesis.
        if (nameEnd < 0)
            continue;
        // Skips the parenthesis and the blank after it. For "42 (a) b) S 7 …" the last parenthesis
        // is at index 8, the rest starts with "S 7", and field 1 is the parent, 7.
        const QStringList fields = stat.mid(nameEnd + 2).split(QLatin1Char(' '));
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}

} // namespace

CupsServer::CupsServer()
{
    // Errors of unshare, sh and mount land in the same buffer as those of cupsd, and startOnce()
    // quotes that buffer when the server does not come up.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
}

CupsServer::~CupsServer()
{
    // The process must end while all members still exist: m_output, which the readyRead handler
    // fills, is destroyed before m_process.
    stop();
}

QString CupsServer::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("cupsd of a test needs root here: it runs its filters as \"lp\" and cups-pdf as root");
    for (const char *program : { "cupsd", "lp", "lpstat", "lpadmin", "unshare", "mount" }) {
        // The second search covers a PATH without the sbin folders, where cupsd and lpadmin
        // usually live. run() looks programs up the same way.
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()
            && QStandardPaths::findExecutable(QString::fromLatin1(program), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") }).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/install-deps installs cups)").arg(QLatin1String(program));
    }
    if (!QFileInfo::exists(c_pdfBackend) || !QFileInfo::exists(c_pdfModel))
        return QStringLiteral("cups-pdf is not installed (scripts/install-deps installs printer-driver-cups-pdf)");
    // Being root is not enough, for example in a container without the right to mount, so the
    // namespace options of startOnce() are tried on a harmless program.
    QProcess probe;
    probe.start(QStringLiteral("unshare"), { QStringLiteral("--mount"), QStringLiteral("--propagation"),
        QStringLiteral("private"), QStringLiteral("true") });
    if (!probe.waitForFinished(c_eventuallyMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("no private mount namespace for cupsd here (unshare --mount fails)");
    return QString();
}

QString CupsServer::serverAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString CupsServer::outputFolder() const
{
    return m_root + QStringLiteral("/out");
}

bool CupsServer::writeConfiguration()
{
    // mkpath() also succeeds for a folder that exists, so a restart passes through here without
    // losing spool, logs or queues.
    for (const char *folder : { "etc", "etc/ppd", "spool", "cache", "state", "tmp", "log", "out" }) {
        if (!QDir(m_root).mkpath(QString::fromLatin1(folder))) {
            m_error = QStringLiteral("cannot make %1 in %2").arg(QLatin1String(folder), m_root);
            return false;
        }
    }
    // The filters run as "lp": they must reach the spool and their
    // temporary folder through the server's folder.
    QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Set explicitly because the umask limits the modes mkpath() gives. Filters running as "lp"
    // have to create files in tmp.
    const QFileDevice::Permissions everybody = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile::setPermissions(m_root + QStringLiteral("/tmp"), everybody);
    QFile::setPermissions(outputFolder(), everybody);

    QByteArray files;
    QTextStream filesOut(&files);
    // ServerRoot is the folder startOnce() mounts over /etc/cups. lpadmin's queues are saved
    // there, beside the three files written here, which is why rewriting those on a restart keeps
    // the queues.
    filesOut << "ServerRoot " << m_root << "/etc\n"
             << "RequestRoot " << m_root << "/spool\n"
             << "CacheDir " << m_root << "/cache\n"
             << "StateDir " << m_root << "/state\n"
             << "TempDir " << m_root << "/tmp\n"
             << "AccessLog " << m_root << "/log/access_log\n"
             << "ErrorLog " << m_root << "/log/error_log\n"
             << "PageLog " << m_root << "/log/page_log\n"
             << "ServerBin /usr/lib/cups\n"
             << "DataDir /usr/share/cups\n";
    // The stream buffers its text; without the flush the byte array could still be incomplete when
    // it is written to disk. The same holds for the two streams below.
    filesOut.flush();

    QByteArray server;
    QTextStream serverOut(&server);
    // Several read-back methods rest on these settings: jobOptions() needs the debug level for the
    // argv lines, and receivedDocument() needs the job files to be preserved. With no
    // authentication asked for, lpadmin works without a password.
    serverOut << "Listen 127.0.0.1:" << m_port << "\n"
              << "LogLevel debug\n"
              << "Browsing No\n"
              << "WebInterface No\n"
              << "DefaultAuthType None\n"
              << "PreserveJobFiles Yes\n"
              << "PreserveJobHistory Yes\n"
              << "MaxJobs 0\n"
              // Queues are written at once: a killed server comes back with them.
              << "DirtyCleanInterval 0\n"
              << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    serverOut.flush();

    QByteArray pdf;
    QTextStream pdfOut(&pdf);
    // Named and anonymous users share one folder without a level per user, because printedFiles()
    // does not look into subfolders. Label 1 puts the job number into each file name, so two jobs
    // with the same title do not overwrite each other.
    pdfOut << "Out " << outputFolder() << "\n"
           << "AnonDirName " << outputFolder() << "\n"
           << "UserUMask 0000\n"
           << "Grp root\n"
           << "Label 1\n";
    pdfOut.flush();

    const QString etc = m_root + QStringLiteral("/etc/");
    if (!writeFile(etc + QStringLiteral("cups-files.conf"), files)
        || !writeFile(etc + QStringLiteral("cupsd.conf"), server)
        || !writeFile(etc + QStringLiteral("cups-pdf.conf"), pdf)) {
        m_error = QStringLiteral("cannot write the configuration in %1").arg(etc);
        return false;
    }
    return true;
}

// Does nothing when cupsd already runs. A frozen server counts as running too, because SIGSTOP
// does not change the state QProcess reports.
bool CupsServer::start()
{
    if (isRunning())
        return true;
    if (!m_dir) {
        // Not under the test's own temporary folder: that one is closed to
        // the "lp" account the filters run as.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/station-cups-XXXXXX"));
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("cannot make the server's folder: ") + m_dir->errorString();
            return false;
        }
        m_root = m_dir->path();
        m_silentPort = std::make_unique<ClosedTcpPort>();
    }
    // Read before the loop, which itself changes m_port. A restart keeps its port, as clients may
    // hold the address, and gets one attempt; a first start gets up to five, each with a newly
    // chosen port, since another program can take a port before cupsd binds it.
    const bool portKnown = m_port != 0;
    for (int attempt = 0; attempt < (portKnown ? 1 : 5); ++attempt) {
        if (!portKnown)
            m_port = freeStationPort();
        // A port of 0 means none was found; it uses up the attempt without launching anything.
        if (m_port != 0 && startOnce())
            return true;
    }
    return false;
}

bool CupsServer::startOnce()
{
    // run() sets the text again on failure, even for a single failed poll, so it only means
    // something after a call that returned false.
    m_error.clear();
    if (!writeConfiguration())
        return false;
    const QString etc = m_root + QStringLiteral("/etc");
    // mount --bind makes the server's folder the /etc/cups of cupsd and its
    // children only; exec keeps cupsd the process we started.
    const QString script = QStringLiteral("mount --bind \"$1\" \"$2\" && exec cupsd -f -c \"$1/cupsd.conf\" -s \"$1/cups-files.conf\"");
    m_output.clear();
    // After the script, sh takes its arguments in order: "cupsd-of-test" is $0, the server's
    // folder $1 and /etc/cups $2. Private propagation keeps the bind mount from showing up in the
    // machine's own namespace.
    m_process.start(QStringLiteral("unshare"),
        { QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
            QStringLiteral("-c"), script, QStringLiteral("cupsd-of-test"), etc, c_cupsSettingsFolder });
    // This only proves that unshare was launched. A failed mount or a rejected configuration shows
    // later, as a process that ends during waitUntilAnswering().
    if (!m_process.waitForStarted(c_eventuallyMs)) {
        m_error = QStringLiteral("cupsd did not start: ") + m_process.errorString();
        return false;
    }
    if (!waitUntilAnswering()) {
        m_error = QStringLiteral("cupsd did not come up: ") + QString::fromLocal8Bit(m_output) + QLatin1Char('\n')
            + log().right(2000);
        stop();
        return false;
    }
    m_frozen = false;
    return true;
}

// The condition also turns true when the process has ended, which leaves the wait at once instead
// of using up its time; the final isRunning() then makes the result false.
bool CupsServer::waitUntilAnswering()
{
    return waitUntil([this] {
        if (!isRunning())
            return true;
        QString output;
        // The text is checked besides the exit code: "scheduler is not running" does not contain
        // the phrase.
        return run(QStringLiteral("lpstat"), { QStringLiteral("-r") }, &output)
            && output.contains(QLatin1String("scheduler is running"));
    }) && isRunning();
}

// Walks the process tree level by level, so filters started by other children of cupsd are found
// too. The list is a snapshot: processes started afterwards are not in it.
QList<qint64> CupsServer::descendants() const
{
    QList<qint64> found;
    QList<qint64> pending { m_process.processId() };
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeFirst();
        // The id is 0 when no process runs. Children of 0 would include the system's init process,
        // and the callers kill whatever is listed.
        if (pid <= 0)
            continue;
        const QList<qint64> children = childrenOf(pid);
        found += children;
        pending += children;
    }
    return found;
}

// Call it once the process has ended: it collects the output still unread and forgets the frozen
// state, so the next server starts with neither.
void CupsServer::reap()
{
    m_output += m_process.readAll();
    m_frozen = false;
}

void CupsServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A stopped process does not act on SIGTERM until it is continued, so the wait below would run
    // out.
    if (m_frozen)
        thaw();
    // Taken before cupsd ends: orphans get another parent and could no longer be found through its
    // id.
    const QList<qint64> children = descendants();
    m_process.terminate();
    if (!m_process.waitForFinished(c_eventuallyMs)) {
        m_process.kill();
        m_process.waitForFinished(c_eventuallyMs);
    }
    // A backend that keeps trying a dead printer outlives its server.
    for (const qint64 pid : children)
        ::kill(pid_t(pid), SIGKILL);
    reap();
}

// Needs no thaw, as SIGKILL also ends a stopped process. cupsd goes first, so it cannot react to
// the death of its children. Inside this class the system call has to be written ::kill, because
// this method hides it.
void CupsServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    const QList<qint64> children = descendants();
    m_process.kill();
    for (const qint64 pid : children)
        ::kill(pid_t(pid), SIGKILL);
    m_process.waitForFinished(c_eventuallyMs);
    reap();
}

bool CupsServer::freeze()
{
    // isRunning() has to come first: the id of a process that is not running is 0, and ::kill with
    // 0 signals the caller's whole process group. thaw() relies on the same order.
    if (!isRunning() || ::kill(pid_t(m_process.processId()), SIGSTOP) != 0)
        return false;
    // Tells stop() to thaw first. Only cupsd itself is stopped; filters and backends already
    // started carry on.
    m_frozen = true;
    return true;
}

bool CupsServer::thaw()
{
    if (!isRunning() || ::kill(pid_t(m_process.processId()), SIGCONT) != 0)
        return false;
    m_frozen = false;
    return true;
}

bool CupsServer::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; the environment of the test process stays as it is.
    environment.insert(QStringLiteral("CUPS_SERVER"), serverAddress());
    process.setProcessEnvironment(environment);
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(program, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    process.start(path.isEmpty() ? program : path, arguments);
    const bool ended = process.waitForFinished(c_eventuallyMs);
    const QString standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString standardError = QString::fromLocal8Bit(process.readAllStandardError());
    // Filled before the checks below, so a caller also gets the partial output of a command that
    // failed or was cut off.
    if (output)
        *output = standardOutput;
    // Reached, for example, when a command waits on a frozen server: it is killed after the time
    // limit, so no client stays behind.
    if (!ended) {
        process.kill();
        process.waitForFinished(c_eventuallyMs);
        m_error = QStringLiteral("%1 did not end").arg(program);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2 failed: %3%4")
                      .arg(program, arguments.join(QLatin1Char(' ')), standardError, process.errorString());
        return false;
    }
    return true;
}

bool CupsServer::addPdfQueue(const QString &name)
{
    // The place of -E matters: after -p it enables the queue and makes it accept jobs, while
    // before it would ask for encryption.
    return run(QStringLiteral("lpadmin"),
        { QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
            c_pdfModel, QStringLiteral("-E") });
}

bool CupsServer::addSilentQueue(const QString &name)
{
    // The port object exists only after the first start(), and holds 0 when its bind failed.
    if (!m_silentPort || m_silentPort->port() == 0) {
        m_error = QStringLiteral("no closed port for the silent queue");
        return false;
    }
    return run(QStringLiteral("lpadmin"),
        { QStringLiteral("-p"), name, QStringLiteral("-v"),
            QStringLiteral("socket://127.0.0.1:%1").arg(m_silentPort->port()), QStringLiteral("-E") });
}

bool CupsServer::setDefault(const QString &name)
{
    return run(QStringLiteral("lpadmin"), { QStringLiteral("-d"), name });
}

// Refuses new jobs while those already queued still print; disable() is the reverse, taking jobs
// but holding them back.
bool CupsServer::reject(const QString &name, const QString &reason)
{
    return run(QStringLiteral("cupsreject"), { QStringLiteral("-r"), reason, name });
}

bool CupsServer::accept(const QString &name)
{
    return run(QStringLiteral("cupsaccept"), { name });
}

bool CupsServer::disable(const QString &name, const QString &reason)
{
    return run(QStringLiteral("cupsdisable"), { QStringLiteral("-r"), reason, name });
}

bool CupsServer::enable(const QString &name)
{
    return run(QStringLiteral("cupsenable"), { name });
}

bool CupsServer::removeQueue(const QString &name)
{
    return run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), name });
}

QStringList CupsServer::printedFiles() const
{
    QDir folder(outputFolder());
    QStringList files;
    // QDir::Time sorts newest first, so Reversed gives the oldest first.
    const QFileInfoList entries
        = folder.entryInfoList({ QStringLiteral("*.pdf") }, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries)
        files << entry.absoluteFilePath();
    return files;
}

QString CupsServer::printedTitle(int jobId) const
{
    // CUPS's own format: "queue user job [time] total pages billing host
    // title media sides", the title being the one field that holds blanks.
    static const QRegularExpression entry(QStringLiteral(
        "^(\\S+) (\\S+) (\\d+) \\[[^\\]]*\\] (\\S+) (\\S+) (\\S+) (\\S+) (.*) (\\S+) (\\S+)$"));
    const QStringList lines = readText(m_root + QStringLiteral("/log/page_log")).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // In "Labels lp 7 [time] total 1 - localhost My label A6 one-sided" the greedy eighth
        // group leaves the last two words to media and sides and captures "My label".
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch() && match.captured(3).toInt() == jobId)
            return match.captured(8);
    }
    return QString();
}

QStringList CupsServer::jobOptions(int jobId) const
{
    // "[Job 7] argv[5]=\"media=Custom.100x50mm orientation-requested=4 …\""
    const QRegularExpression line(QStringLiteral("\\[Job %1\\] argv\\[5\\]=\"([^\"]*)\"").arg(jobId));
    // The first matching line of the log wins. The closing bracket in the pattern keeps job 7 from
    // matching job 70.
    const QRegularExpressionMatch match = line.match(log());
    if (!match.hasMatch())
        return {};
    return match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString CupsServer::receivedDocument(int jobId) const
{
    // The number is padded to five digits: job 7 gives "d00007-001". The suffix picks the first
    // document of the job.
    const QString path = m_root + QStringLiteral("/spool/d%1-001").arg(jobId, 5, 10, QLatin1Char('0'));
    return QFileInfo::exists(path) ? path : QString();
}

QString CupsServer::log() const
{
    return readText(m_root + QStringLiteral("/log/error_log"));
}

ReachablePrintServer::ReachablePrintServer(const QStringList &pdfQueues, const QString &defaultQueue)
{
    skipReason = CupsServer::unavailableReason();
    if (!skipReason.isEmpty())
        return;
    // Each later step runs only if those before it succeeded, so errorString() still holds the
    // first failure.
    bool made = cups.start();
    for (const QString &queue : pdfQueues)
        made = made && cups.addPdfQueue(queue);
    if (made && !defaultQueue.isEmpty())
        made = cups.setDefault(defaultQueue);
    if (!made)
        failure = cups.errorString();
    // Set even after a failure, so print commands do not fall back to the machine's server. As a
    // later member, the guard is destroyed before cups stops.
    server = std::make_unique<EnvironmentGuard>("CUPS_SERVER", cups.serverAddress().toUtf8());
}

// Defined here because the header only declares EnvironmentGuard, and unique_ptr needs the
// complete type to delete it.
ReachablePrintServer::~ReachablePrintServer() = default;

} // namespace StationTest
