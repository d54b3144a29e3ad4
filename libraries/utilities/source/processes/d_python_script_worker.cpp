#include "d_python_script_worker.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/processes/d_python_script.h>

#include <QRegularExpression>

namespace {

const QLatin1String c_program("python3");

// "[TAG]:payload"; only the tags of the protocol make a protocol line.
const QRegularExpression &protocolLine()
{
    static const QRegularExpression expression(QStringLiteral("^\\[(\\w*)\\]:(.*)"));
    return expression;
}

QString decodeLine(const QByteArray &line)
{
    const int zero = line.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? line : line.left(zero)).trimmed();
}

} // namespace

DPythonScriptWorker::DPythonScriptWorker(QObject *parent)
    : QObject(parent)
{
}

DPythonScriptWorker::~DPythonScriptWorker()
{
    // The runner's destructor kills a child that still runs.
    delete m_process;
}

QStringList DPythonScriptWorker::argumentsFor(
    const QString &scriptFilePath, const QString &commandName, const QVariantMap &parameters)
{
    QStringList arguments { scriptFilePath };
    if (!commandName.isEmpty())
        arguments << QStringLiteral("--command") << commandName;
    // QVariantMap iterates in ascending key order.
    for (auto value = parameters.constBegin(); value != parameters.constEnd(); ++value)
        arguments << QStringLiteral("--%1").arg(value.key()) << value->toString();
    return arguments;
}

void DPythonScriptWorker::runScriptCommand(
    const QString &scriptFilePath, const QString &commandName, const QVariantMap &parameters)
{
    m_scriptFilePath = scriptFilePath;
    m_commandName = commandName;
    m_parameters = parameters;
    executeScript();
}

void DPythonScriptWorker::executeScript()
{
    delete m_process;
    m_process = new DProcessRunner(this);
    m_stopRequested = false;
    m_finishReported = false;
    m_output.clear();
    m_error.clear();
    m_definitions.clear();
    connect(m_process, &DProcessRunner::standardOutputLine, this, &DPythonScriptWorker::onOutputLine);
    connect(m_process, &DProcessRunner::finished, this, &DPythonScriptWorker::onProcessFinished);

    emit executionStarted();
    // A failed start is reported through finished() from the event loop.
    m_process->start(c_program, argumentsFor(m_scriptFilePath, m_commandName, m_parameters));
}

void DPythonScriptWorker::stopExecution()
{
    m_stopRequested = true;
    if (!m_process || !m_process->isRunning())
        return;
    m_process->stop(StopGraceMs);
    m_process->waitForFinished(StopGraceMs + 1000);
}

void DPythonScriptWorker::onOutputLine(const QByteArray &bytes)
{
    const QString line = decodeLine(bytes);
    // The rest a script leaves without a line end is its output whatever it
    // says, so that a protocol line cut short is not lost from the output.
    if (parseOutputLine(line) && m_process->lineTerminated())
        return;
    if (!m_output.isEmpty())
        m_output += QLatin1Char('\n');
    m_output += line;
    emit outputReceived(line);
}

bool DPythonScriptWorker::parseOutputLine(const QString &line)
{
    const QRegularExpressionMatch match = protocolLine().match(line);
    if (!match.hasMatch())
        return false;
    const QString tag = match.captured(1);
    const QString payload = match.captured(2).trimmed();
    if (tag == QLatin1String("INFO") || tag == QLatin1String("WARNING") || tag == QLatin1String("DEBUG")) {
        emit logProduced(line);
    } else if (tag == QLatin1String("ERROR")) {
        emit errorReceived(line);
    } else if (tag == QLatin1String("PARAM_DEF")) {
        m_definitions << payload;
    } else if (tag == QLatin1String("PARAM_DEF_END")) {
        emit parametersReceived(m_definitions);
        m_definitions.clear();
    } else if (tag == QLatin1String("outProgress")) {
        bool isInteger = false;
        const int percentage = payload.toInt(&isInteger);
        if (!isInteger || percentage < 0 || percentage > 100)
            return false;
        emit progressChanged(percentage);
    } else {
        return false;
    }
    return true;
}

void DPythonScriptWorker::onProcessFinished(const DProcessResult &result)
{
    const QString error = QString::fromUtf8(result.standardError);
    if (!error.isEmpty()) {
        m_error += error;
        emit errorReceived(error);
    }

    // A start that failed or did not come in time is a failed start alike.
    QProcess::ProcessError processError = result.processError;
    if (result.status == DProcessResult::FailedToStart)
        processError = QProcess::FailedToStart;
    else if (result.status == DProcessResult::TimedOut)
        processError = QProcess::Timedout;
    else if (result.exitStatus == QProcess::CrashExit)
        processError = QProcess::Crashed;

    if (processError != QProcess::UnknownError) {
        const QString failure = DPythonScript::processErrorText(processError);
        D_LOG(critical) << "Worker: Process error:" << failure;
        m_output.clear();
        finishRun(false, failure);
        return;
    }
    finishRun(result.succeeded() && !m_stopRequested, m_error);
}

void DPythonScriptWorker::finishRun(bool success, const QString &error)
{
    if (m_finishReported)
        return;
    m_finishReported = true;
    emit executionFinished(success, m_commandName, m_output, error);
}
