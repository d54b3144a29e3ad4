#pragma once

#include <step_frame/d_abstract_step_command.h>

#include <utilities/processes/d_python_script.h>

#include <QFileInfo>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QTimer;

namespace ExternalDataStep {

/*!
 * "startStep" of the external-data step (stopped by "stopStep"): stores
 * the rows of an external data file in the sequence parameter "saveIn".
 *
 * The start asks the runner for the sequence parameters; their arrival
 * reports "stepStarted", fills the tags of "folder" and "fileName" and
 * takes the newest matching file of that folder. Without "preprocess" the
 * file is read as ';' text; with it, the script archive of "scriptsPath"
 * runs through DPythonScript on a copy "input_data.<suffix>" and its
 * "output_data.csv" is read. Each data line becomes a map from column
 * names (and the actions' labels of their "position") to texts.
 *
 * A success stores the rows and, 500 ms later, reports the actions and
 * "stepFinished". A failure is shown to the operator 500 ms after the
 * last one ("stepReturn" {"message", "isError": true}) with the actions
 * failed, and the step then waits for "skipStep" or "skipAction", which
 * stop the script and end it with "doneOk" false.
 *
 * Tag values come from outside the station (a scanned serial, say): a
 * value holding a path separator or a ".." component is refused, so that
 * the search stays in the configured folder.
 */
class DCmdStartStep : public DAbstractStepCommand
{
    Q_OBJECT

public:
    static const QString c_inputFileName;
    static const QString c_outputFileName;
    static const QString c_exceptionsFileName;
    static const QString c_customerConfigFileName;
    //! The time between the last outcome and the step's report, in ms.
    static constexpr int c_finishDelayMs = 500;
    //! The torque factor, in percent, when the customer's configuration gives none.
    static constexpr int c_defaultTorqueFactor = 80;

    explicit DCmdStartStep(const QVariantMap &parameters, QObject *parent = nullptr);
    explicit DCmdStartStep(QObject *parent = nullptr);
    ~DCmdStartStep() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;
    //! Stops the script and the finish timer, then the frame's finish.
    bool finishTheCommand(bool &done) override;

private:
    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);

    //! Makes the script runner for "preprocess"; false (reported) when that fails.
    bool setUpScript();
    /*!
     * \a text with its tags filled from \a params; false when a value that
     * fills one of them would lead out of the configured folder.
     */
    static bool fillTags(const QString &text, const QVariantMap &params, QString &filled);

    void onProcessingEntered();
    void onSuccessEntered();
    void onFailureEntered();
    void runPreprocessingScript();

    void onScriptProgress(int percentage);
    void onScriptError(DPythonScript::ErrorType errorType, const QString &text);
    void onScriptFinished(bool success);

    //! Reads the ';' text of \a path into the data rows; false (reported) when it cannot.
    bool parseCsvFile(const QString &path);
    void reportFailure(const QString &message, const QString &detail = QString());
    void onFinishTimeout();
    //! Stops a running script and keeps its signals from reaching the step any more.
    void releaseScript();

    QString m_saveIn;
    QString m_folder;
    QString m_fileName;
    int m_skippedLines = 0;
    int m_actionsCount = 0;
    QMap<int, QString> m_columnLabels;
    QFileInfo m_dataFile;
    QPointer<DPythonScript> m_script;
    QString m_exceptionsFilePath;
    QString m_customerConfigFilePath;
    QString m_outputPath;
    QVariantList m_dataRows;
    QString m_errorMessage;
    QPointer<QTimer> m_finishTimer;
};

} // namespace ExternalDataStep
