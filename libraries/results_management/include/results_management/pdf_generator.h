#pragma once

#include <results_management/resultslib_global.h>

#include <utilities/kernel/d_object.h>

#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QPrinter;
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
 * A print is watched: generate() starts a watchdog of printWatchdogMs that
 * every finished page re-arms and the end of the print stops; when it
 * expires the print is cancelled. The watchdog runs on the generator's
 * thread, which must run an event loop.
 *
 * Use a generator on the thread it lives on.
 */
class RESULTSLIB_EXPORT PDFGenerator : public DObject
{
    Q_OBJECT

public:
    //! How long a print may go without finishing a page before it is cancelled.
    static constexpr int printWatchdogMs = 10000;

    /*!
     * Makes the printer for a printer name. The station's factory gives a
     * screen-resolution QPrinter set to that name; tests hand in one that
     * writes a PDF file instead of reaching a print server.
     */
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>(const QString &printerName)>;

    explicit PDFGenerator(QObject *parent = nullptr);
    ~PDFGenerator() override;

    //! Installs the factory of every generator's printers; an empty one restores the station's.
    static void setPrinterFactory(PrinterFactory factory);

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
     * alone. With a \a printerName the report is first printed on that
     * printer when it is valid ("ERROR: printer is not valid" otherwise), in
     * addition to the PDF, never instead of it. Both are in the station's
     * current language (LanguagesManagement) where the template has a
     * translation into it.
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
    void printOn(const QString &printerName);

    QPointer<ReportEngine> m_reportEngine;
    QPointer<QTimer> m_destructionTimer;
    int m_pageCount = 0;
    //! While the report is painted into its PDF file (not onto paper).
    bool m_writingPdf = false;
};
