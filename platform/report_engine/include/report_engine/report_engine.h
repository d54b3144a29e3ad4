#pragma once

#include <report_engine/report_engine_global.h>

#include <QObject>
#include <QPageLayout>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class ReportDataManager;
struct ReportTemplate;

/*!
 * Renders the station's report templates into PDF files and onto printers.
 *
 * \section format Templates
 * A template is an XML file with the extension ".lrxml", of this station's
 * own format (the README of this library describes it): the page, a page
 * header and footer, an optional report header and footer, and detail bands
 * repeated once per row of a data source, with text, image, line and
 * rectangle items. Texts and image paths take placeholders:
 *
 * - $D{source.column}: a cell of a data source; inside a detail band the
 *   row being printed, elsewhere the source's first row;
 * - $D{source(key).column}: the cell of the row whose first column holds
 *   \e key, as $D{sequence_data(JOB_NAME).value};
 * - $V{name}: a report variable;
 * - $P{page} and $P{pageCount}: the page number (from 1) and the number of pages.
 *
 * A placeholder that names nothing known renders empty and is logged once
 * per loaded template. Substituted values are never read again for
 * placeholders.
 *
 * \section languages Languages
 * A template may carry its texts in other languages (a "translation"
 * element per language, see the README). setReportLanguage() chooses the
 * language reports are printed in: the template's texts in that language
 * where it has them, as written elsewhere. Values from the data sources
 * and variables are printed as they are, except the codes a translation
 * names for one placeholder (the run status "DONE" of $V{sequence_status}
 * printed "Terminé"); what the data sources hold never changes.
 *
 * \section output Output
 * printToPDF() and printReport() render synchronously on the calling
 * thread and emit, on that thread, printingStarted(), one
 * pagePrintingFinished() per page, printingFinished() and, for a PDF file
 * written whole, printedToPDF(). cancelPrinting() may be called from any
 * thread, or from a slot of those signals; it is honoured after the page
 * being painted.
 */
class REPORT_ENGINE_EXPORT ReportEngine : public QObject
{
    Q_OBJECT

public:
    //! The resource path of the station's default report template.
    static QString defaultTemplatePath();

    explicit ReportEngine(QObject *parent = nullptr);
    ~ReportEngine() override;

    /*!
     * Loads the template file \a fileName. A template that cannot be read
     * leaves the one held before in place and gives false, with the reason
     * in lastError(). Relative image paths of the template are taken from
     * the template's folder. \a previewOnChange is accepted for the
     * callers' sake and ignored: there is no designer preview to refresh.
     */
    bool loadFromFile(const QString &fileName, bool previewOnChange = false);
    //! As loadFromFile(), from the template's text.
    bool loadFromString(const QString &templateText);
    //! As loadFromFile(), from the template's UTF-8 bytes.
    bool loadFromByteArray(const QByteArray &templateData);

    //! Why the last load or print failed; empty after a success.
    QString lastError() const { return m_lastError; }
    /*!
     * The page the loaded template is laid out on (size, orientation,
     * margins), which its PDF files keep; Qt's default layout without a
     * template.
     */
    QPageLayout pageLayout() const;

    //! There is no template designer on the station: logs a warning and returns.
    void designReport();

    /*!
     * Prints the following reports in \a languageCode ("fr_FR", "fr"): the
     * template's translation into that language, or into another country's
     * form of it, where the template has one; its own texts otherwise, and
     * with an empty code. The recorded values a text shows as "label:
     * value" pairs are written as the language writes numbers ("Couple :
     * 4,50" in French); the data and the variables keep their own form.
     */
    void setReportLanguage(const QString &languageCode) { m_reportLanguage = languageCode; }
    QString reportLanguage() const { return m_reportLanguage; }

    //! The data sources and variables of the report; owned by the engine.
    ReportDataManager *dataManager() const { return m_dataManager; }

    /*!
     * Renders the loaded template into the PDF file \a fileName. True only
     * when every page was painted and the complete, non-empty file is in
     * place; otherwise false with lastError(), and no file of that render
     * is left behind (a file already at \a fileName stays as it was).
     * Without a loaded template nothing is written and the result is false.
     */
    bool printToPDF(const QString &fileName);

    /*!
     * Paints the same pages as printToPDF() on \a printer, whose page
     * layout is set from the template. False for a null or invalid
     * printer, without a template, or when the print was cancelled.
     */
    bool printReport(QPrinter *printer);

public slots:
    //! Ends the current print after its current page; the print then gives false.
    void cancelPrinting();

signals:
    void printingStarted(int pageCount);
    //! \a pageNumber counts from 1.
    void pagePrintingFinished(int pageNumber);
    void printingFinished();
    void printedToPDF(const QString &fileName);

private:
    bool load(const QByteArray &templateData, const QString &baseDirectory, const QString &origin);
    bool render(QPagedPaintDevice &device, const std::function<void()> &abortDevice);
    void reportUnknown(const QString &placeholder);
    bool fail(const QString &error);

    ReportDataManager *m_dataManager = nullptr;
    std::shared_ptr<const ReportTemplate> m_template;
    QString m_lastError;
    QString m_reportLanguage;
    QSet<QString> m_reportedUnknown;
    std::atomic<bool> m_cancelRequested { false };
    bool m_printing = false;
};
