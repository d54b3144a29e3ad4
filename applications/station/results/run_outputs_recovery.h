#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace StationApplication {

/*!
 * Finishes the outputs of the runs that were closed without them.
 *
 * A run counts as closed once its results database is named done ("_O")
 * or failed ("_K"); its CSV results file and its PDF report are written
 * after that, and a station stopped in between (a power cut, a kill) left
 * a closed run without them, which it never offers again. At start the
 * station looks for such runs among its latest ones and makes what they
 * lack, one run at a time, with the report template the run recorded: the
 * CSV file always, the PDF report when the template is among the
 * station's. A run whose CSV file is there and whose template is not
 * never had a report to make and is left alone.
 *
 * The class only decides and orders; the station's own ways ask the
 * template a run recorded and make a run's outputs, and their answers are
 * handed back to templateRetrieved() and outputsMade(). Before each run it
 * asks whether it may go on (no production run holds the results manager);
 * when it may not, it stops and says so in finished().
 */
class RunOutputsRecovery : public QObject
{
    Q_OBJECT

public:
    //! A closed run whose CSV file or PDF report is missing.
    struct ClosedRun
    {
        //! Its results database's file name.
        QString fileName;
        //! When its results database was last written, at its close.
        QDateTime closedAt;
        bool csvMissing = false;
    };

    //! Asks for the template name the results database \a resultFileName recorded.
    using TemplateRequest = std::function<void(const QString &resultFileName)>;
    /*!
     * Makes the CSV file and the PDF report of \a resultFileName with the
     * template \a templateName, which may be missing: the CSV file is
     * written all the same.
     */
    using Generation = std::function<void(const QString &resultFileName, const QString &templateName)>;
    //! Whether the recovery may take up its next run now.
    using Permission = std::function<bool()>;

    //! How many of the latest closed runs are looked at: a stop leaves at most the last few without outputs.
    static constexpr int c_latestRuns = 50;

    RunOutputsRecovery(
        TemplateRequest askTemplate, Generation makeOutputs, Permission mayGoOn, QObject *parent = nullptr);

    /*!
     * Among the \a latest closed runs of \a databasesFolder (the latest
     * closed first), those whose CSV file (in \a csvFolder) or PDF report
     * (in \a reportsFolder) is missing. Each file is looked at through the
     * folder probe, within its bound: one whose folder does not answer is
     * not counted as missing. The listing of \a databasesFolder is not
     * bounded: callers on the window's thread run it on a worker.
     */
    static QList<ClosedRun> runsLackingOutputs(const QString &databasesFolder, const QString &csvFolder,
        const QString &reportsFolder, int latest = c_latestRuns);

    /*!
     * Finishes \a runs, one after the other; \a templatesFolder holds the
     * station's templates. finished() tells the end.
     */
    void start(const QList<ClosedRun> &runs, const QString &templatesFolder);
    bool isRunning() const { return !m_current.fileName.isEmpty(); }

public Q_SLOTS:
    //! The answer to the template request for \a resultFileName.
    void templateRetrieved(const QString &resultFileName, const QString &templateName);
    //! The end of the outputs of the current run.
    void outputsMade(bool success, const QString &message, const QString &fileName);

Q_SIGNALS:
    /*!
     * Every run was taken up: \a finished of them have their outputs,
     * \a failed have not. With \a postponed, the recovery stopped before
     * the runs left, which it was not allowed to take up.
     */
    void finished(int finished, int failed, bool postponed);

private:
    void next();

    TemplateRequest m_askTemplate;
    Generation m_makeOutputs;
    Permission m_mayGoOn;
    QList<ClosedRun> m_waiting;
    ClosedRun m_current;
    QString m_templatesFolder;
    int m_finished = 0;
    int m_failed = 0;
};

} // namespace StationApplication
