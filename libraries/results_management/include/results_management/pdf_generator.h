#pragma once

#include <results_management/resultslib_global.h>

#include <utilities/kernel/d_object.h>

#include <QPointer>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QSqlDatabase;
class QTimer;
class ReportEngine;

/*!
 * The report of one results file: a report engine with its template, data
 * sources and variables, rendered into a PDF file and, on demand, printed.
 *
 * Each results database handler owns one generator, so what a generator
 * holds always belongs to one run. Data sources are read when they are
 * added, not when the report is rendered: the handler's connection closes
 * shortly after its last use.
 *
 * A rendering is watched: generate() starts a watchdog of printWatchdogMs
 * that every finished page re-arms and the end of the rendering stops;
 * when it expires the rendering is cancelled. The watchdog runs on the
 * generator's thread, which must run an event loop.
 *
 * The paper copy is a PDF of the report handed to the print system ("lp"),
 * bounded and followed on workers; the generator's thread never waits on
 * the print system, and no printer of the toolkit is made (it would ask
 * the print server, with no bound, as it is made).
 *
 * Use a generator on the thread it lives on.
 */
class RESULTSLIB_EXPORT PDFGenerator : public DObject
{
    Q_OBJECT

public:
    //! How long a rendering may go without finishing a page before it is cancelled.
    static constexpr int printWatchdogMs = 10000;

    explicit PDFGenerator(QObject *parent = nullptr);
    ~PDFGenerator() override;

    //! There is no template designer on the station; the engine only logs that.
    void openDesigner();

    //! Loads the template file \a path; a failed load keeps the template held before.
    bool loadTemplateFromFile(const QString &path);
    bool loadTemplateFromString(const QString &templateText);
    bool loadTemplateFromByteArray(const QByteArray &templateData);
    //! Why the engine's last load or render failed.
    QString lastError() const;

    //! Hands the rows of \a model to the engine as the data source \a name; the model stays the caller's.
    bool addDataModel(const QString &name, QAbstractItemModel *model);
    /*!
     * Runs \a sql on \a connection into a query model owned by the
     * generator and adds it as the data source \a name. A query that fails
     * or cannot run is not added, so the result tells whether the source
     * holds the query's rows.
     */
    bool addQueryModel(const QString &name, const QString &sql, const QSqlDatabase &connection);
    void setReportVariable(const QString &name, const QVariant &value);

    /*!
     * Renders the report into \a outputPath; the result is that of the PDF
     * alone. With a \a printerName a paper copy of the same pages goes to
     * that printer, in addition to the PDF, never instead of it: even when
     * the PDF could not be written there, the copy is rendered for the
     * print system alone. The copy is handed over and followed off this
     * thread, and what becomes of it is logged (a printer the print system
     * does not know: "ERROR: printer is not valid") and, when it did not
     * print or waits at its printer, said on the message bar in the
     * operator's words. Both are in the station's current language
     * (LanguagesManagement) where the template has a translation into it.
     */
    bool generate(const QString &outputPath, const QString &printerName);

    //! The page count the engine announced for the current or last print.
    int pageCount() const { return m_pageCount; }
    //! Whether the print watchdog is counting.
    bool isWatchdogRunning() const;

signals:
    void printedToPDF(const QString &fileName);

public slots:
    //! Cancels a print that has started; otherwise only stops the watchdog.
    void cancelPrinting();
    void printingStarted(int pageCount);
    void pagePrintingFinished(int pageNumber);
    void printingFinished();

private:
    //! Logs the missing engine; true when the engine is there.
    bool hasEngine() const;
    void onDestructionTimeout();
    //! Sends a paper copy of the report \a outputPath (\a written: whether that file was made) to \a printerName.
    void sendPaperCopy(const QString &outputPath, bool written, const QString &printerName);

    QPointer<ReportEngine> m_reportEngine;
    QPointer<QTimer> m_destructionTimer;
    int m_pageCount = 0;
    //! While the report is painted into its PDF file (not its paper copy).
    bool m_writingPdf = false;
};
