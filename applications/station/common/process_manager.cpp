#include <station/common/process_manager.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/processes/optional_commands.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTextDecoder>

#include <memory>

namespace {

// How long the destructor waits for a killed command to be reaped.
constexpr int c_reapTimeoutMs = 2000;

} // namespace

ProcessManager::ProcessManager(QObject *parent)
    : QObject(parent)
{
}

ProcessManager::~ProcessManager()
{
    const QList<QProcess *> processes = findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly);
    for (QProcess *process : processes) {
        // Nothing may reach the signals of a manager that is going away.
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(c_reapTimeoutMs);
        }
    }
}

bool ProcessManager::isRunning() const
{
    return m_current && m_current->state() != QProcess::NotRunning;
}

void ProcessManager::clearProcess() { }

void ProcessManager::reportFailedStart(const QString &command, const QString &errorText)
{
    // A feature's command this machine lacks was told once at start.
    if (OptionalCommands::isMissing(command))
        D_LOG(debug) << "VERBOSE: not on this machine:" << command;
    else
        D_LOG(warning) << "WARNING: cannot start the command" << command << ":" << errorText;
    emit processFailedToStart(command + QStringLiteral(": ") + errorText);
}

void ProcessManager::runProcess(const QString &command, const QStringList &args)
{
    if (command.trimmed().isEmpty())
        return;

    // A bare name is looked up on the PATH, and only there: left to the
    // start, a name found nowhere would be run from the current folder.
    QString program = command;
    if (!command.contains(QLatin1Char('/'))) {
        program = QStandardPaths::findExecutable(command);
        if (program.isEmpty()) {
            m_current.clear();
            // Told from the event loop, as a start that fails later would be.
            QMetaObject::invokeMethod(
                this, [this, command] { reportFailedStart(command, QStringLiteral("not found on the PATH")); },
                Qt::QueuedConnection);
            return;
        }
    }

    auto *process = new QProcess(this);
    process->setStandardErrorFile(QProcess::nullDevice());
    m_current = process;

    // Kept per command, so that a character split between two deliveries
    // is decoded whole.
    auto decoder = std::shared_ptr<QTextDecoder>(QTextCodec::codecForName("UTF-8")->makeDecoder());
    const auto deliverOutput = [this, process, decoder] {
        const QByteArray bytes = process->readAllStandardOutput();
        if (bytes.isEmpty())
            return;
        const int zero = bytes.indexOf('\0');
        emit processReturn(decoder->toUnicode(zero < 0 ? bytes : bytes.left(zero)));
    };

    connect(process, &QProcess::readyReadStandardOutput, this, deliverOutput);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        [this, process, deliverOutput](int exitCode) {
            const QPointer<QProcess> guard(process);
            deliverOutput();
            emit processEnded(exitCode);
            if (guard)
                guard->deleteLater();
        });
    connect(process, &QProcess::errorOccurred, this, [this, process, command](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        reportFailedStart(command, process->errorString());
    });

    process->start(program, args, QIODevice::ReadWrite);
}

void ProcessManager::writeInProcess(const QString &input)
{
    if (isRunning())
        m_current->write(input.toLatin1());
}

void ProcessManager::stopProcess()
{
    if (!isRunning())
        return;
    m_current->kill();
    m_current.clear();
}
