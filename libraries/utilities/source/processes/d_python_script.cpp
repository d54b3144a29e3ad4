#include <utilities/processes/d_python_script.h>
#include <utilities/json/json_tools.h>

#include "d_python_script_worker.h"
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/io/zip_archive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

const QString DPythonScript::c_scriptFileName = QStringLiteral("script.py");
const QString DPythonScript::c_utilsFileName = QStringLiteral("d_python_utils.py");
const QString DPythonScript::c_utilsResourcePath = QStringLiteral(":/d_python_utils.py");

namespace {

const QLatin1String c_getParameters("get_parameters");
const QLatin1String c_execute("execute");
const QLatin1String c_archiveSuffix("script");

// A translated user text with its "@1" and "@2" filled in.
QString userText(const char *id, const QString &first = QString(), const QString &second = QString())
{
    QString text = qtTrId(id);
    text.replace(QLatin1String("@1"), first);
    text.replace(QLatin1String("@2"), second);
    return text;
}

bool isArchivePath(const QFileInfo &info)
{
    return info.isFile() && info.suffix().compare(c_archiveSuffix, Qt::CaseInsensitive) == 0;
}

std::string toStdPath(const QString &path)
{
    return path.toUtf8().toStdString();
}

QString stringValue(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

} // namespace

QDebug operator<<(QDebug debug, const ScriptParameter &parameter)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "ScriptParameter(tag=" << parameter.tag << ", defaultValue=" << parameter.defaultValue
                    << ", validator=" << parameter.validator << ", valueType=" << parameter.valueType
                    << ", visibility=" << parameter.visibility << ", parameterType=" << parameter.parameterType
                    << ")";
    return debug;
}

DPythonScript::DPythonScript(QObject *parent)
    : QObject(parent)
    , m_queueTimer(new QTimer(this))
{
    qRegisterMetaType<DPythonScript::ErrorType>();
    m_queueTimer->setSingleShot(true);
    connect(m_queueTimer, &QTimer::timeout, this, &DPythonScript::onCommandQueueTimer);
}

DPythonScript::~DPythonScript()
{
    cleanupWorker();
    cleanupTempDir();
}

QString DPythonScript::processErrorText(QProcess::ProcessError error)
{
    switch (error) {
    case QProcess::FailedToStart:
        //% "The Python interpreter could not be started"
        return qtTrId("DPythonScript_Failed_to_start_Python_process");
    case QProcess::Crashed:
        //% "The Python script crashed"
        return qtTrId("DPythonScript_Python_process_crashed");
    case QProcess::Timedout:
        //% "The Python script did not finish in time"
        return qtTrId("DPythonScript_Python_process_timed_out");
    case QProcess::ReadError:
        //% "The output of the Python script could not be read"
        return qtTrId("DPythonScript_Read_error_from_Python_process");
    case QProcess::WriteError:
        //% "The input of the Python script could not be written"
        return qtTrId("DPythonScript_Write_error_to_Python_process");
    default:
        //% "The Python script failed with an unknown error"
        return qtTrId("DPythonScript_Unknown_Python_process_error");
    }
}

void DPythonScript::setScriptPath(const QString &path)
{
    if (path == m_scriptPath)
        return;

    if (m_state == Executing) {
        setState(Stopping);
        emit sigStopScriptExecution();
    }
    m_queueTimer->stop();
    m_commandQueue.clear();
    cleanupTempDir();

    m_scriptPath = path;
    m_extractionDirectory.clear();
    m_scriptFilePath.clear();
    m_isValid = false;
    m_parameters.clear();
    m_definitions.clear();
    m_receivedDefinitions.clear();
    clearError();
    m_hasDefinitions = false;
    m_parametersLoaded = false;
    emit scriptPathChanged();

    if (!path.isEmpty() && openPath(path)) {
        m_isValid = true;
        clearError();
        loadParametersImmediately();
    }
    emit validityChanged();
}

bool DPythonScript::openPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        //% "Script not found: @1"
        setError(FileNotFound, userText(QT_TRID_NOOP("DPythonScript_Script_path_not_found_@1"), path));
        return false;
    }
    if (isArchivePath(info)) {
        QString extractionDir;
        const QString temporaryLocation = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        if (isFileInDirectoryTree(temporaryLocation, info.absoluteFilePath())) {
            extractionDir = info.absolutePath();
        } else {
            m_temporaryDir = std::make_unique<QTemporaryDir>();
            if (!m_temporaryDir->isValid()) {
                m_temporaryDir.reset();
                //% "Cannot create a temporary folder for the script"
                setError(ArchiveError, userText(QT_TRID_NOOP("DPythonScript_Failed_to_create_temporary_directory")));
                return false;
            }
            extractionDir = m_temporaryDir->path();
        }
        if (!openScriptFile(info.absoluteFilePath(), extractionDir))
            return false;
        m_extractionDirectory = extractionDir;
        return true;
    }
    if (!info.isDir()) {
        //% "Invalid script path: it must name a script file or a folder"
        setError(
            FileNotFound, userText(QT_TRID_NOOP("DPythonScript_Invalid_script_path_must_be_script_file_or_directory")));
        return false;
    }
    return validateScriptFromDirectory(path);
}

bool DPythonScript::openScriptFile(const QString &archivePath, const QString &extractionDir)
{
    if (!isFileInDirectoryTree(extractionDir, archivePath)) {
        QDir folder(extractionDir);
        if (folder.exists())
            folder.removeRecursively();
        QDir().mkpath(extractionDir);
    }

    const QFileInfo archive(archivePath);
    if (!isArchivePath(archive)) {
        //% "The script file is invalid"
        setError(FileNotFound, userText(QT_TRID_NOOP("DPythonScript_Script_file_is_invalid")));
        return false;
    }

    Zip zip;
    if (!zip.Open(toStdPath(archive.absoluteFilePath()), true)) {
        //% "Cannot open the script archive"
        setError(ArchiveError, userText(QT_TRID_NOOP("DPythonScript_Cannot_open_script_file_archive")));
        return false;
    }
    if (!zip.contains(toStdPath(c_scriptFileName))) {
        zip.Close();
        //% "The file @1 is not in the script archive"
        setError(ArchiveError,
            userText(QT_TRID_NOOP("DPythonScript_File_@1_not_found_in_script_archive"), c_scriptFileName));
        return false;
    }
    const QString scriptFilePath = QDir(extractionDir).absoluteFilePath(c_scriptFileName);
    if (!zip.extractFile(toStdPath(c_scriptFileName), toStdPath(scriptFilePath))) {
        zip.Close();
        setError(ArchiveError,
            //% "Cannot extract @1 from the archive @2"
            userText(
                QT_TRID_NOOP("FileSystem_Failed_to_extract_@1_from_archive_@2"), c_scriptFileName, archive.fileName()));
        return false;
    }
    if (!extractUtilsResource(extractionDir)) {
        zip.Close();
        //% "Cannot extract the resource @1"
        setError(ArchiveError, userText(QT_TRID_NOOP("DPythonScript_Failed_to_extract_@1_resource"), c_utilsFileName));
        return false;
    }
    m_scriptFilePath = scriptFilePath;
    zip.Close();
    return true;
}

bool DPythonScript::validateScriptFromDirectory(const QString &dirPath)
{
    const QDir folder(dirPath);
    if (!folder.exists()) {
        setError(FileNotFound, QStringLiteral("Directory does not exist"));
        return false;
    }
    if (!QFileInfo(folder.filePath(c_scriptFileName)).isFile()) {
        //% "The file @1 is not in the folder @2"
        setError(ScriptNotFound,
            userText(QT_TRID_NOOP("FileSystem_File_@1_not_found_in_directory_@2"), c_scriptFileName, dirPath));
        return false;
    }
    if (!extractUtilsResource(dirPath)) {
        setError(ArchiveError, userText(QT_TRID_NOOP("DPythonScript_Failed_to_extract_@1_resource"), c_utilsFileName));
        return false;
    }
    m_scriptFilePath = folder.absoluteFilePath(c_scriptFileName);
    return true;
}

bool DPythonScript::extractUtilsResource(const QString &dirPath)
{
    QFile resource(c_utilsResourcePath);
    if (!resource.exists()) {
        D_LOG(critical) << "ERROR:" << c_utilsFileName << "resource not found at" << c_utilsResourcePath;
        return false;
    }
    if (!resource.open(QIODevice::ReadOnly | QIODevice::Text)) {
        D_LOG(critical) << "ERROR: Failed to open" << c_utilsFileName << "resource";
        return false;
    }
    const QByteArray text = resource.readAll();
    resource.close();
    if (text.isEmpty()) {
        D_LOG(critical) << "ERROR:" << c_utilsFileName << "resource is empty";
        return false;
    }

    const QString target = QDir(dirPath).absoluteFilePath(c_utilsFileName);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text) != text.size()
        || !commitSaveFile(file)) {
        file.cancelWriting();
        D_LOG(critical) << "Failed to create" << c_utilsFileName << "at" << target;
        return false;
    }
    m_utilsFilePath = target;
    return true;
}

void DPythonScript::cleanupUtilsResource()
{
    if (!m_utilsFilePath.isEmpty() && QFile::exists(m_utilsFilePath) && !QFile::remove(m_utilsFilePath))
        D_LOG(critical) << "Failed to remove extracted" << c_utilsFileName << ":" << m_utilsFilePath;
    m_utilsFilePath.clear();
}

void DPythonScript::cleanupTempDir()
{
    cleanupUtilsResource();
    m_temporaryDir.reset();
}

void DPythonScript::loadParametersImmediately()
{
    if (!m_isValid || m_parametersLoaded)
        return;
    m_commandQueue.prepend(ScriptCommand { QString(c_getParameters), QVariantMap(), true });
    if (m_state == Idle)
        processNextCommand();
}

void DPythonScript::executeScript()
{
    executeScript(QVariantMap());
}

void DPythonScript::executeScript(const QVariantMap &parameters)
{
    if (!m_isValid) {
        //% "Cannot run the script:"
        const QString cannotRun = userText(QT_TRID_NOOP("DPythonScript_Cannot_execute_script_"));
        //% "the script is not valid"
        const QString notValid = userText(QT_TRID_NOOP("DPythonScript_script_is_not_valid"));
        setError(ValidationError, cannotRun + QLatin1Char(' ') + notValid);
        return;
    }
    queueCommand(ScriptCommand { QString(c_execute), parameters, false });
}

void DPythonScript::queueCommand(const ScriptCommand &command)
{
    if (command.isParameterRequest && m_parametersLoaded)
        return;
    m_commandQueue.append(command);
    if (m_state == Idle)
        processNextCommand();
    else if (!m_queueTimer->isActive())
        m_queueTimer->start(c_commandQueueDelay);
}

void DPythonScript::onCommandQueueTimer()
{
    processNextCommand();
}

void DPythonScript::processNextCommand()
{
    m_queueTimer->stop();
    if (m_state != Idle || m_commandQueue.isEmpty())
        return;

    const ScriptCommand command = m_commandQueue.takeFirst();
    if (command.isParameterRequest) {
        setState(LoadingParameters);
        startScriptCommand(m_scriptFilePath, command.name, command.parameters);
        return;
    }

    const QVariantMap values = resolveFilePaths(applyDefaultValues(command.parameters));
    if (usesDefinitions()) {
        for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
            if (!validateParameter(value.key(), value.value())) {
                //% "The parameter @1 is not valid"
                setError(ValidationError,
                    userText(QT_TRID_NOOP("DPythonScript_Parameter_validation_failed_for_@1"), value.key()));
                return;
            }
        }
    }
    setState(Executing);
    startScriptCommand(m_scriptFilePath, command.name, values);
}

QVariantMap DPythonScript::applyDefaultValues(const QVariantMap &values) const
{
    if (!usesDefinitions())
        return values;
    QVariantMap completed = values;
    for (const ScriptParameter &definition : m_definitions) {
        if (definition.parameterType == QLatin1String("input") && definition.defaultValue.isValid()
            && !completed.contains(definition.tag))
            completed.insert(definition.tag, definition.defaultValue);
    }
    return completed;
}

QVariantMap DPythonScript::resolveFilePaths(const QVariantMap &values) const
{
    if (!usesDefinitions() || m_extractionDirectory.isEmpty())
        return values;
    QVariantMap resolved = values;
    const QDir folder(m_extractionDirectory);
    for (const ScriptParameter &definition : m_definitions) {
        if (definition.valueType != QLatin1String("filePath") || !resolved.contains(definition.tag))
            continue;
        const QString text = resolved.value(definition.tag).toString();
        if (!text.isEmpty() && QDir::isRelativePath(text))
            resolved.insert(definition.tag, QDir::cleanPath(folder.absoluteFilePath(text)));
    }
    return resolved;
}

const ScriptParameter *DPythonScript::definition(const QString &tag) const
{
    for (const ScriptParameter &definition : m_definitions) {
        if (definition.tag == tag)
            return &definition;
    }
    return nullptr;
}

bool DPythonScript::validateParameter(const QString &tag, const QVariant &value) const
{
    if (!m_hasDefinitions)
        return true;
    const ScriptParameter *declared = definition(tag);
    if (!declared)
        return false;
    const QString text = value.toString();
    if (!declared->validator.isEmpty()) {
        const QRegularExpression validator(declared->validator);
        if (!validator.isValid() || !validator.match(text).hasMatch())
            return false;
    }
    if (declared->valueType == QLatin1String("number")) {
        bool isNumber = false;
        value.toDouble(&isNumber);
        return isNumber;
    }
    if (declared->valueType == QLatin1String("json")) {
        QJsonParseError error;
        JsonTools::parseDocument(text.toUtf8(), &error);
        return error.error == QJsonParseError::NoError;
    }
    return true;
}

void DPythonScript::startScriptCommand(
    const QString &scriptFilePath, const QString &commandName, const QVariantMap &parameters)
{
    if (!m_workerThread) {
        m_workerThread = new QThread;
        m_worker = new DPythonScriptWorker;
        const auto queued = Qt::QueuedConnection;
        connect(m_worker, &DPythonScriptWorker::executionStarted, this, &DPythonScript::onWorkerExecutionStarted,
            queued);
        connect(m_worker, &DPythonScriptWorker::executionFinished, this, &DPythonScript::onWorkerExecutionFinished,
            queued);
        connect(m_worker, &DPythonScriptWorker::parametersReceived, this,
            &DPythonScript::onWorkerParametersReceived, queued);
        connect(m_worker, &DPythonScriptWorker::outputReceived, this, &DPythonScript::onWorkerOutputReceived, queued);
        connect(m_worker, &DPythonScriptWorker::progressChanged, this, &DPythonScript::onWorkerProgressChanged,
            queued);
        connect(m_worker, &DPythonScriptWorker::logProduced, this, &DPythonScript::onWorkerLogProduced, queued);
        connect(this, &DPythonScript::sigRunScriptCommand, m_worker, &DPythonScriptWorker::runScriptCommand, queued);
        connect(this, &DPythonScript::sigStopScriptExecution, m_worker, &DPythonScriptWorker::stopExecution, queued);
        connect(m_workerThread, &QThread::finished, m_worker, &QObject::deleteLater);
        m_worker->moveToThread(m_workerThread);
        m_workerThread->start(QThread::InheritPriority);
    }
    setState(Executing);
    emit sigRunScriptCommand(scriptFilePath, commandName, parameters);
}

void DPythonScript::stopExecution()
{
    if (m_state != Executing)
        return;
    setState(Stopping);
    emit sigStopScriptExecution();
}

void DPythonScript::onWorkerExecutionStarted()
{
    // Definitions are the answer of the run that delivers them: what a
    // former run (of a former script, stopped by a path change) sent must
    // not stand for this one's.
    m_receivedDefinitions.clear();
    emit executionStarted();
    emit progressChanged(0);
}

void DPythonScript::onWorkerExecutionFinished(bool success, QString commandName, QString output, QString error)
{
    setState(Idle);
    if (commandName == c_getParameters) {
        if (success && !m_receivedDefinitions.isEmpty()) {
            m_hasDefinitions = true;
            m_parametersLoaded = true;
            parseParameterDefinitions(m_receivedDefinitions);
            emit parametersReceived(parametersToVariantList());
        } else {
            m_hasDefinitions = false;
            m_parametersLoaded = true;
        }
    } else {
        // A receiver may delete the runner once its run has ended.
        const QPointer<DPythonScript> alive(this);
        if (success) {
            clearError();
            emit progressChanged(100);
        } else {
            D_LOG(critical) << "Script error with command" << commandName << ":" << error;
            //% "The script failed: @1"
            setError(ExecutionError, userText(QT_TRID_NOOP("DPythonScript_Script_execution_failed_@1"), error));
        }
        if (!alive)
            return;
        emit executionFinished(success, output);
        if (!alive)
            return;
    }
    processNextCommand();
}

void DPythonScript::onWorkerParametersReceived(QStringList parameters)
{
    m_receivedDefinitions = parameters;
}

void DPythonScript::onWorkerOutputReceived(QString output)
{
    emit outputReceived(output);
}

void DPythonScript::onWorkerProgressChanged(int percentage)
{
    emit progressChanged(percentage);
}

void DPythonScript::onWorkerLogProduced(QString message)
{
    // The script's own log lines are for its author; the station keeps none of them.
    Q_UNUSED(message)
}

void DPythonScript::parseParameterDefinitions(const QStringList &definitions)
{
    m_definitions.clear();
    for (const QString &text : definitions) {
        const QJsonDocument document = JsonTools::parseDocument(text.toUtf8());
        if (!document.isObject())
            continue;
        const QJsonObject object = document.object();
        ScriptParameter parameter;
        parameter.tag = stringValue(object, QStringLiteral("tag"));
        if (object.contains(QLatin1String("defaultValue")))
            parameter.defaultValue = stringValue(object, QStringLiteral("defaultValue"));
        parameter.validator = stringValue(object, QStringLiteral("validator"));
        parameter.valueType = stringValue(object, QStringLiteral("valueType"));
        parameter.visibility = stringValue(object, QStringLiteral("visibility"));
        parameter.parameterType = stringValue(object, QStringLiteral("parameterType"));
        m_definitions.append(parameter);
    }
    m_parameters = parametersToVariantList();
    emit parametersChanged();
}

QVariantList DPythonScript::parametersToVariantList() const
{
    QVariantList list;
    for (const ScriptParameter &parameter : m_definitions) {
        QVariantMap map { { QStringLiteral("tag"), parameter.tag }, { QStringLiteral("validator"), parameter.validator },
            { QStringLiteral("valueType"), parameter.valueType }, { QStringLiteral("visibility"), parameter.visibility },
            { QStringLiteral("parameterType"), parameter.parameterType } };
        if (parameter.defaultValue.isValid())
            map.insert(QStringLiteral("defaultValue"), parameter.defaultValue);
        list.append(map);
    }
    return list;
}

void DPythonScript::cleanupWorker()
{
    if (!m_workerThread)
        return;
    if (m_worker) {
        if (m_state == Executing || m_state == Stopping) {
            QMetaObject::invokeMethod(m_worker, &DPythonScriptWorker::stopExecution, Qt::BlockingQueuedConnection);
            m_state = Idle;
        }
        disconnect(m_worker, nullptr, this, nullptr);
        disconnect(this, nullptr, m_worker, nullptr);
    }
    m_workerThread->quit();
    if (!m_workerThread->wait(3000)) {
        D_LOG(critical) << "DPythonScript::cleanupWorker: worker thread did not quit in time, terminating";
        m_workerThread->terminate();
        m_workerThread->wait(1000);
    }
    // The worker goes with its thread's end; a thread that would not end is
    // left to the event loop rather than destroyed while it runs.
    if (m_workerThread->isFinished())
        delete m_workerThread;
    else
        m_workerThread->deleteLater();
    m_workerThread = nullptr;
}

void DPythonScript::setError(ErrorType type, const QString &message)
{
    m_errorType = type;
    m_errorMessage = message;
    D_LOG(critical) << "ERROR: Python script error:" << message;
    emit errorOccurred(type, message);
}

void DPythonScript::clearError()
{
    m_errorType = NoError;
    m_errorMessage.clear();
}

void DPythonScript::setState(ExecutionState state)
{
    m_state = state;
    emit executionStateChanged();
}
