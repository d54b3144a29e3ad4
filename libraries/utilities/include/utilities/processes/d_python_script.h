#pragma once

#include <utilities/utilslib_global.h>

#include <QDebug>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class DPythonScriptWorker;
class QTemporaryDir;
class QThread;
class QTimer;

//! One parameter definition that a script declares.
struct UTILSLIB_EXPORT ScriptParameter
{
    //! The parameter's name; its value reaches the script after "--" + tag.
    QString tag;
    //! Invalid when the definition has no default, otherwise a string.
    QVariant defaultValue;
    //! A regular expression the value's text must contain a match of; may be empty.
    QString validator;
    //! "string", "number", "json" or "filePath".
    QString valueType;
    QString visibility;
    //! "input", "output" or "command".
    QString parameterType;
};

UTILSLIB_EXPORT QDebug operator<<(QDebug debug, const ScriptParameter &parameter);

//! One queued request to the script.
struct UTILSLIB_EXPORT ScriptCommand
{
    //! "get_parameters" or "execute".
    QString name;
    QVariantMap parameters;
    //! True for the request of the parameter definitions.
    bool isParameterRequest = false;
};

/*!
 * Runs one station script: a Python 3 program "script.py" that lies in a
 * folder, or that a sequence carries in a script archive (a zip file whose
 * suffix is "script", in any case).
 *
 * Setting the path checks the script at once, unpacks an archive into an
 * extraction folder of its own, writes the station's utilities module
 * "d_python_utils.py" beside the script, and then asks the script for its
 * parameter definitions. executeScript() runs it with values: defaults of
 * the input parameters are filled in, relative "filePath" values of an
 * archive script are made absolute within its extraction folder, and every
 * value is checked against its definition before the run starts.
 *
 * \code
 * auto *script = new DPythonScript(this);
 * script->setScriptPath(archivePath);
 * if (!script->isValid())
 *     return fail(script->errorMessage());
 * connect(script, &DPythonScript::executionFinished, this, &Step::onScriptDone);
 * script->executeScript({ { "count", "12" } });
 * \endcode
 *
 * The interpreter runs as a "python3" child process started from the search
 * path, driven by a worker on a thread that the runner starts with its
 * first command and ends when it is destroyed. The runner itself lives on
 * its caller's thread: its state changes there only, through queued
 * notifications of the worker. Commands run one at a time in the order
 * queued.
 *
 * Failures are reported by errorOccurred() with a user text (translation
 * identifiers with "@1" and "@2" filled in) and stay readable through
 * errorMessage().
 */
class UTILSLIB_EXPORT DPythonScript : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString scriptPath READ scriptPath WRITE setScriptPath NOTIFY scriptPathChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY validityChanged)
    Q_PROPERTY(bool isExecuting READ isExecuting NOTIFY executionStateChanged)
    Q_PROPERTY(QVariantList parameters READ parameters NOTIFY parametersChanged)

public:
    static const QString c_scriptFileName;
    static const QString c_utilsFileName;
    static const QString c_utilsResourcePath;
    //! Delay in milliseconds before a command queued behind a run is tried.
    static constexpr int c_commandQueueDelay = 100;

    enum ExecutionState {
        Idle = 0,
        LoadingParameters = 1,
        Executing = 2,
        Stopping = 3,
    };
    Q_ENUM(ExecutionState)

    //! The numbers are part of the interface: QML and errorOccurred() carry them.
    enum ErrorType {
        NoError = 0,
        FileNotFound = 2,
        ValidationError = 4,
        ExecutionError = 5,
        ThreadError = 6, //!< declared for QML; never reported
        ArchiveError = 7,
        ScriptNotFound = 8,
    };
    Q_ENUM(ErrorType)

    explicit DPythonScript(QObject *parent = nullptr);
    //! Stops a running script, ends the worker thread and removes what the runner wrote.
    ~DPythonScript() override;

    /*!
     * The user text a run ends with when the interpreter's process fails
     * with \a error: it did not start, crashed, timed out, or could not be
     * read or written; any other error reads as unknown.
     */
    static QString processErrorText(QProcess::ProcessError error);

    QString scriptPath() const { return m_scriptPath; }
    bool isValid() const { return m_isValid; }
    bool isExecuting() const { return m_state == Executing; }
    ExecutionState executionState() const { return m_state; }
    //! One map per definition with "tag", "validator", "valueType", "visibility", "parameterType" and, when given, "defaultValue".
    QVariantList parameters() const { return m_parameters; }
    QList<ScriptParameter> parameterDefinitions() const { return m_definitions; }
    //! The folder an archive was unpacked into; empty for a folder script.
    QString extractionDirectory() const { return m_extractionDirectory; }
    //! The absolute path of the "script.py" that the interpreter runs.
    QString scriptFilePath() const { return m_scriptFilePath; }
    ErrorType errorType() const { return m_errorType; }
    QString errorMessage() const { return m_errorMessage; }

    void queueCommand(const ScriptCommand &command);
    void processNextCommand();
    void startScriptCommand(const QString &scriptFilePath, const QString &commandName, const QVariantMap &parameters);
    //! Puts the request for the parameter definitions at the head of the queue, once per valid path.
    void loadParametersImmediately();
    void parseParameterDefinitions(const QStringList &definitions);
    QVariantList parametersToVariantList() const;
    //! \a values plus the defaults of the input parameters they lack.
    QVariantMap applyDefaultValues(const QVariantMap &values) const;
    //! \a values with relative "filePath" values made absolute within the extraction folder.
    QVariantMap resolveFilePaths(const QVariantMap &values) const;
    bool openScriptFile(const QString &archivePath, const QString &extractionDir);
    bool validateScriptFromDirectory(const QString &dirPath);
    bool extractUtilsResource(const QString &dirPath);
    void cleanupUtilsResource();
    void cleanupTempDir();
    void cleanupWorker();
    void setError(ErrorType type, const QString &message);
    void clearError();

public slots:
    void setScriptPath(const QString &path);
    void executeScript(const QVariantMap &parameters);
    void executeScript();
    void stopExecution();
    //! Whether \a value suits the first definition of \a tag; true when the script declared none.
    bool validateParameter(const QString &tag, const QVariant &value) const;

signals:
    void scriptPathChanged();
    void validityChanged();
    void executionStateChanged();
    void parametersChanged();
    void errorOccurred(DPythonScript::ErrorType errorType, QString message);
    void executionStarted();
    //! An "execute" run has ended; never emitted for the parameter request.
    void executionFinished(bool success, QString output);
    //! An output line of the script that is not a protocol line.
    void outputReceived(QString output);
    void progressChanged(int percentage);
    void parametersReceived(QVariantList parameters);
    void sigRunScriptCommand(QString scriptFilePath, QString commandName, QVariantMap parameters);
    void sigStopScriptExecution();

private slots:
    void onWorkerExecutionStarted();
    void onWorkerExecutionFinished(bool success, QString commandName, QString output, QString error);
    void onWorkerParametersReceived(QStringList parameters);
    void onWorkerOutputReceived(QString output);
    void onWorkerProgressChanged(int percentage);
    void onWorkerLogProduced(QString message);
    void onCommandQueueTimer();

private:
    void setState(ExecutionState state);
    bool openPath(const QString &path);
    const ScriptParameter *definition(const QString &tag) const;
    bool usesDefinitions() const { return m_hasDefinitions && m_parametersLoaded; }

    QString m_scriptPath;
    bool m_isValid = false;
    ExecutionState m_state = Idle;
    QString m_extractionDirectory;
    QString m_scriptFilePath;
    QString m_utilsFilePath;
    QVariantList m_parameters;
    QList<ScriptParameter> m_definitions;
    ErrorType m_errorType = NoError;
    QString m_errorMessage;
    bool m_hasDefinitions = false;
    bool m_parametersLoaded = false;
    QStringList m_receivedDefinitions;
    QList<ScriptCommand> m_commandQueue;
    QPointer<QTimer> m_queueTimer;
    QPointer<QThread> m_workerThread;
    QPointer<DPythonScriptWorker> m_worker;
    std::unique_ptr<QTemporaryDir> m_temporaryDir;
};
