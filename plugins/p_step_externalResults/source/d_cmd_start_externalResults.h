#pragma once

#include <step_frame/d_abstract_step_command.h>

#include <QMap>
#include <QPointer>
#include <QScopedPointer>
#include <QString>
#include <QVariantMap>

class DHttpClient;
class QTemporaryDir;
class QTimer;

namespace ExternalResultsStep {

/*!
 * "startStep" of the external-results step (stopped by "stopStep"): brings
 * the status ("OK", "NOK", "PENDING") and the report PDF of another run,
 * named by "sequenceId", "sequenceName" and "serialNumber", into the
 * current run. The status goes to the sequence parameter "saveIn"; the
 * report is placed as "<pdfReportsDirectorySavePath>/<resultsFileBaseName>/
 * <stepExecOrder>.pdf".
 *
 * The start asks for the sequence parameters; their arrival picks the
 * source by "resultLocationType":
 * - "folder": the status letter of the newest results database of the run
 *   in "rawResultLocation", the greatest matching report PDF in
 *   "resultLocation";
 * - "socket": the station at "targetIp", asked "checkStatus" and then
 *   "getResultfile" on its service "api_server". A failed status request
 *   is asked again up to ten times, one second apart.
 *
 * The fetched report waits in a temporary file of the command's own until
 * PsProcessData places it; one second later the step reports its actions
 * and "stepFinished". Any failure reports the actions as failed at once and
 * leaves the chart where it failed; a skip then ends the step with doneOk
 * false, from any state.
 */
class DCmdStartExternalResults : public DAbstractStepCommand
{
    Q_OBJECT

public:
    explicit DCmdStartExternalResults(const QVariantMap &parameters, QObject *parent = nullptr);
    explicit DCmdStartExternalResults(QObject *parent = nullptr);
    ~DCmdStartExternalResults() override;

    QSharedPointer<ICommand> clone(const QVariantMap &parameters) override;
    bool executeTheCommand() override;

private:
    enum class Request { None, Status, File };

    /*!
     * The wildcard-free pattern of a report or results file name:
     * "<serial>_<id>_<any>_<name>.<extension>", each value matched as
     * written (letter case ignored), an empty one matching any text.
     */
    static QString fileNamePattern(const QString &serialNumber, const QString &sequenceId,
                                   const QString &sequenceName, const QString &extension);

    void cmdRcvSeqParameters(const QVariantMap &data);
    void cmdSkip(const QVariantMap &data);

    void onFolderTargetEntered();
    //! The greatest name in \a folder matching the run's pattern with \a extension; empty with \a error when none.
    QString findResultFile(const QString &folder, const QString &extension, QString &error) const;
    void onProcessDataEntered();
    void stepDone();

    void onHalvoTargetEntered();
    void sendStatusRequest();
    void onReply(Request request, bool ok, const QVariantMap &data);
    void processStatusReply(const QVariantMap &reply);
    void processFileReply(const QVariantMap &reply);
    //! Reports \a error (logged and sent as "stepReturn") and fails the step.
    void fail(const QString &error, bool shown = true);

    //! Takes the status letter \a letter; false (and nothing stored) when it has no text.
    bool takeStatusLetter(const QString &letter);
    void sendStepStartedEvent();
    void sendMessage(const QString &message);
    //! The action events of every action, once.
    void actionFinished();
    QString notFoundText(const QString &folder) const;
    QVariantMap requestQuery() const;
    static bool removeExistingFile(const QString &path);

    QString m_saveIn;
    QString m_resultLocationType;
    bool m_importAndMerge = false;
    bool m_pdfWanted = false;
    QString m_sequenceId;
    QString m_sequenceName;
    QString m_serialNumber;
    QString m_resultsFileBaseName;
    QString m_pdfReportsDirectorySavePath;
    QString m_sequenceStatus;
    bool m_actionsReported = false;
    QMap<QString, QString> m_statusTexts;

    QScopedPointer<QTemporaryDir> m_tempDir;
    QString m_tempPdf;
    QTimer *m_finishTimer = nullptr;

    QPointer<DHttpClient> m_http;
    QMap<int, QString> m_errorTexts;
    QString m_targetIp;
    int m_retriesLeft = 10;
    Request m_outstanding = Request::None;
    QTimer *m_retryTimer = nullptr;
};

} // namespace ExternalResultsStep
