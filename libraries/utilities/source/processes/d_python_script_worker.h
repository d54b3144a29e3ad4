#pragma once

#include <utilities/processes/d_process_runner.h>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

/*!
 * Runs one command of a station script at a time in a "python3" child and
 * turns what the script writes into signals.
 *
 * The script is started with its path, then "--command" and the command
 * name, then "--<tag>" and the value's text for every value in ascending
 * order of the tags; an argument list, never a shell line. Its standard
 * output is read line by line as the script protocol: "[INFO]:",
 * "[WARNING]:", "[DEBUG]:", "[ERROR]:", "[PARAM_DEF]:", "[PARAM_DEF_END]:"
 * and "[outProgress]:" lines; every other line is plain output. Its whole
 * standard error becomes the run's error text.
 *
 * The worker lives on the thread of its script runner's worker and is
 * reached only through queued calls, so it keeps no lock: all its state is
 * touched by that thread alone.
 */
class DPythonScriptWorker : public QObject
{
    Q_OBJECT

public:
    //! How long a stop lets the script end by itself before it is killed.
    static constexpr int StopGraceMs = 3000;

    explicit DPythonScriptWorker(QObject *parent = nullptr);
    ~DPythonScriptWorker() override;

    //! The command line of a run, without the program.
    static QStringList argumentsFor(
        const QString &scriptFilePath, const QString &commandName, const QVariantMap &parameters);

public slots:
    void runScriptCommand(const QString &scriptFilePath, const QString &commandName, const QVariantMap &parameters);
    void executeScript();
    /*!
     * Asks the running script to end, kills it after StopGraceMs, and
     * returns once its end has been reported: a stopped run always fails.
     */
    void stopExecution();

signals:
    void executionStarted();
    //! Once per run; \a output holds the plain output lines, \a error the standard error or the failure.
    void executionFinished(bool success, QString commandName, QString output, QString error);
    //! The definition texts collected up to a "[PARAM_DEF_END]:" line.
    void parametersReceived(QStringList parameters);
    void outputReceived(QString output);
    void errorReceived(QString error);
    void progressChanged(int percentage);
    void logProduced(QString message);

private:
    void onOutputLine(const QByteArray &line);
    void onProcessFinished(const DProcessResult &result);
    //! Applies a protocol line; false when \a line is plain output.
    bool parseOutputLine(const QString &line);
    void finishRun(bool success, const QString &error);

    DProcessRunner *m_process = nullptr;
    QString m_scriptFilePath;
    QVariantMap m_parameters;
    QString m_commandName;
    bool m_stopRequested = false;
    bool m_finishReported = true;
    QString m_output;
    QString m_error;
    QStringList m_definitions;
};
