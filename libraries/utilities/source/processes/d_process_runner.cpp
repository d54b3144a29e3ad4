#include <utilities/processes/d_process_runner.h>

#include <utilities/logging/d_utilities_log.h>

#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// How long a killed child may take to be reaped before we stop waiting.
constexpr int c_killWaitMs = 3000;

// The PATH lookup a shell would make, minus the empty entries, which would
// make the current folder a search folder.
QString findOnPath(const QString &program, const QString &path)
{
    const QStringList folders = path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(program, folders);
}

QString startFailure(const QString &program, const QString &reason)
{
    return QStringLiteral("Failed to start \"%1\": %2").arg(program, reason);
}

DProcessResult notStarted(const QString &errorText, QProcess::ProcessError error)
{
    DProcessResult result;
    result.processError = error;
    result.errorText = errorText;
    return result;
}

int remainingMs(const QDeadlineTimer &deadline)
{
    const qint64 remaining = deadline.remainingTime();
    return remaining < 0 ? -1 : int(std::min<qint64>(remaining, std::numeric_limits<int>::max()));
}

void stripLineEnd(QByteArray &line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
}

// The result of a child that has ended: by itself (Finished), or TimedOut or Stopped by us.
DProcessResult endedResult(QProcess &process, const QString &program, DProcessResult::Status ending, int timeoutMs)
{
    DProcessResult result;
    result.exitCode = process.exitCode();
    result.exitStatus = process.exitStatus();
    result.standardError = process.readAllStandardError();
    switch (ending) {
    case DProcessResult::TimedOut:
        result.status = DProcessResult::TimedOut;
        result.errorText
            = QStringLiteral("\"%1\" did not finish within %2 ms and was killed").arg(program).arg(timeoutMs);
        break;
    case DProcessResult::Stopped:
        result.status = DProcessResult::Stopped;
        result.errorText = QStringLiteral("\"%1\" was stopped").arg(program);
        break;
    default:
        if (result.exitStatus == QProcess::CrashExit) {
            result.status = DProcessResult::Crashed;
            result.processError = QProcess::Crashed;
            result.errorText = QStringLiteral("\"%1\" crashed").arg(program);
        } else {
            result.status = DProcessResult::Finished;
            if (result.exitCode != 0)
                result.errorText = QStringLiteral("\"%1\" exited with code %2").arg(program).arg(result.exitCode);
        }
        break;
    }
    return result;
}

} // namespace

DProcessRunner::DProcessRunner(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<DProcessResult>();
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &DProcessRunner::enforceDeadlines);
}

DProcessRunner::~DProcessRunner()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    m_process->kill();
    m_process->waitForFinished(c_killWaitMs);
    if (m_processSignalDepth > 0) {
        // Destroyed by a receiver of a line: the process is still inside the
        // signal that delivered it, so it may only go once that returns.
        m_process->setParent(nullptr);
        m_process->deleteLater();
    }
}

void DProcessRunner::setWorkingDirectory(const QString &directory)
{
    m_workingDirectory = directory;
}

void DProcessRunner::setExtraEnvironment(const QProcessEnvironment &variables)
{
    m_extraEnvironment = variables;
}

void DProcessRunner::setStartTimeout(int timeoutMs)
{
    m_startTimeoutMs = timeoutMs;
}

DProcessResult DProcessRunner::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    const QString notFound = prepare(process, program, arguments);
    if (!notFound.isEmpty())
        return notStarted(notFound, QProcess::FailedToStart);

    process.start();
    if (!process.waitForStarted(m_startTimeoutMs))
        return notStarted(startFailure(program, process.errorString()), process.error());

    const QDeadlineTimer deadline(timeoutMs);
    DProcessResult::Status ending = DProcessResult::Finished;
    if (!process.waitForFinished(remainingMs(deadline)) && process.state() != QProcess::NotRunning) {
        ending = DProcessResult::TimedOut;
        process.kill();
        process.waitForFinished(c_killWaitMs);
    }
    DProcessResult result = endedResult(process, program, ending, timeoutMs);
    result.standardOutput = process.readAllStandardOutput();
    return result;
}

bool DProcessRunner::start(const QString &program, const QStringList &arguments, int timeoutMs)
{
    if (m_process) {
        D_LOG(critical) << "ERROR: cannot start" << program << "while" << m_program << "still runs";
        return false;
    }

    auto *process = new QProcess(this);
    std::optional<DProcessResult> failure;
    const QString notFound = prepare(*process, program, arguments);
    if (!notFound.isEmpty()) {
        failure = notStarted(notFound, QProcess::FailedToStart);
    } else {
        connect(process, &QProcess::readyReadStandardOutput, this, &DProcessRunner::emitLines);
        connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &DProcessRunner::onFinished);
        process->start();
        if (!process->waitForStarted(m_startTimeoutMs))
            failure = notStarted(startFailure(program, process->errorString()), process->error());
    }
    if (failure) {
        delete process;
        // Owed, not emitted: start() never re-enters its caller. The event
        // loop pays it, or waitForFinished() when it comes first.
        m_startFailures.append(*failure);
        QMetaObject::invokeMethod(this, &DProcessRunner::emitStartFailures, Qt::QueuedConnection);
        return false;
    }

    m_process = process;
    m_program = program;
    m_timeoutMs = timeoutMs;
    m_ending = DProcessResult::Finished;
    m_timeoutDeadline = QDeadlineTimer(timeoutMs);
    m_killDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    armDeadlineTimer();
    return true;
}

qint64 DProcessRunner::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void DProcessRunner::stop(int graceMs)
{
    if (!m_process)
        return;
    if (m_ending == DProcessResult::Finished)
        m_ending = DProcessResult::Stopped;
    m_process->terminate();
    m_killDeadline = std::min(m_killDeadline, QDeadlineTimer(std::max(graceMs, 0)));
    enforceDeadlines();
}

bool DProcessRunner::waitForFinished(int timeoutMs)
{
    if (!m_startFailures.isEmpty()) {
        const QPointer<DProcessRunner> alive(this);
        emitStartFailures();
        if (!alive)
            return true;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (QProcess *process = m_process) {
        // No event loop serves the deadline timer here, so wake up for it.
        const QDeadlineTimer wake = std::min({ deadline, m_timeoutDeadline, m_killDeadline });
        process->waitForFinished(remainingMs(wake));
        if (!m_process)
            break;
        enforceDeadlines();
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

QString DProcessRunner::prepare(QProcess &process, const QString &program, const QStringList &arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(m_extraEnvironment);

    QString executable = program;
    if (!program.contains(QLatin1Char('/'))) {
        const QString path = environment.value(QStringLiteral("PATH"));
        executable = findOnPath(program, path);
        if (executable.isEmpty())
            return startFailure(program, QStringLiteral("not found on PATH \"%1\"").arg(path));
    }

    process.setProgram(executable);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_workingDirectory);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    return QString();
}

void DProcessRunner::emitLines()
{
    const QPointer<DProcessRunner> alive(this);
    ++m_processSignalDepth;
    while (m_process && m_process->canReadLine()) {
        QByteArray line = m_process->readLine();
        stripLineEnd(line);
        emit standardOutputLine(line);
        if (!alive)
            return;
    }
    --m_processSignalDepth;
}

void DProcessRunner::onFinished()
{
    const QPointer<DProcessRunner> alive(this);
    QProcess *process = m_process;
    emitLines();
    if (!alive)
        return;
    QByteArray rest = process->readAllStandardOutput();
    if (!rest.isEmpty()) {
        stripLineEnd(rest);
        ++m_processSignalDepth;
        m_lineTerminated = false;
        emit standardOutputLine(rest);
        if (!alive)
            return;
        m_lineTerminated = true;
        --m_processSignalDepth;
    }

    const DProcessResult result = endedResult(*process, m_program, m_ending, m_timeoutMs);
    m_process = nullptr;
    m_deadlineTimer.stop();
    m_timeoutDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    m_killDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    // We are inside the process's own signal, possibly inside its waitForFinished().
    process->disconnect(this);
    process->deleteLater();
    emit finished(result);
}

void DProcessRunner::enforceDeadlines()
{
    if (!m_process)
        return;
    if (m_timeoutDeadline.hasExpired()) {
        if (m_ending == DProcessResult::Finished)
            m_ending = DProcessResult::TimedOut;
        m_timeoutDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
        m_process->kill();
    }
    if (m_killDeadline.hasExpired()) {
        m_killDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
        m_process->kill();
    }
    armDeadlineTimer();
}

void DProcessRunner::emitStartFailures()
{
    const QPointer<DProcessRunner> alive(this);
    while (alive && !m_startFailures.isEmpty())
        emit finished(m_startFailures.takeFirst());
}

void DProcessRunner::armDeadlineTimer()
{
    const QDeadlineTimer next = std::min(m_timeoutDeadline, m_killDeadline);
    if (next.isForever())
        m_deadlineTimer.stop();
    else
        m_deadlineTimer.start(remainingMs(next));
}
