/*
 * Loads report templates and paints them onto a PDF file or a printer. The load functions all end
 * in load(), which swaps in a new template only after it was read successfully. Both print
 * functions check their preconditions and then share render(), which translates, lays out and
 * paints, emitting the progress signals on the way. Failures go through fail(), which records the
 * text that lastError() returns. Slots run in the middle of a print, so m_printing refuses a
 * nested one.
 */
#include <report_engine/report_engine.h>

#include <report_engine/report_data_manager.h>
#include "report_layout.h"
#include "report_log.h"
#include "report_page_painter.h"
#include "report_template.h"
#include "report_template_reader.h"
#include "report_text_expander.h"
#include "report_translation.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcReportEngine, "station.reportengine")

namespace {

// Puts a finished report in place. A write that failed while the last
// buffered bytes went out (a full disk) leaves the target as it was: the
// flush is checked before the commit, whose own close would not say so.
bool commitReport(QSaveFile &file)
{
    if (!file.flush()) {
        file.cancelWriting();
        file.commit(); // drops the new file
        return false;
    }
    return file.commit();
}

// Templates are small; a file far beyond this is no template and is not read into memory.
constexpr qint64 c_largestTemplateSize = 16 * 1024 * 1024;
// Fine enough for print, small enough to keep reports light.
constexpr int c_pdfResolution = 300;

//! Clears a flag when the scope ends, however it ends.
class FlagGuard
{
public:
    // The end of the scope sets the flag to false, not to its earlier value, so guards on one flag
    // must not be nested. The print functions test m_printing before render() creates one.
    explicit FlagGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &m_flag;
};

} // namespace

QString ReportEngine::defaultTemplatePath()
{
    return QStringLiteral(":/reportengine/templates/default_report.lrxml");
}

ReportEngine::ReportEngine(QObject *parent) : QObject(parent), m_dataManager(new ReportDataManager(this)) {}

ReportEngine::~ReportEngine() = default;

bool ReportEngine::loadFromFile(const QString &fileName, bool previewOnChange)
{
    Q_UNUSED(previewOnChange)
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open the report template %1: %2").arg(fileName, file.errorString()));
    if (file.size() > c_largestTemplateSize)
        return fail(QStringLiteral("The report template %1 is too large (%2 bytes)").arg(fileName).arg(file.size()));
    // The read has its own bound because the file may have grown since size() was asked: at most
    // 16777217 bytes are requested.
    const QByteArray data = file.read(c_largestTemplateSize + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read the report template %1: %2").arg(fileName, file.errorString()));
    return load(data, QFileInfo(fileName).absolutePath(), fileName);
}

bool ReportEngine::loadFromString(const QString &templateText)
{
    return load(templateText.toUtf8(), QString(), QStringLiteral("text"));
}

QPageLayout ReportEngine::pageLayout() const
{
    return m_template ? m_template->pageLayout() : QPageLayout();
}

bool ReportEngine::loadFromByteArray(const QByteArray &templateData)
{
    return load(templateData, QString(), QStringLiteral("data"));
}

bool ReportEngine::load(const QByteArray &templateData, const QString &baseDirectory, const QString &origin)
{
    ReportTemplateReader reader(templateData);
    std::optional<ReportTemplate> report = reader.read();
    // Returning here leaves m_template untouched, so the template held before can still be
    // printed.
    if (!report)
        return fail(QStringLiteral("The report template %1 is not valid: %2").arg(origin, reader.errorString()));
    report->baseDirectory = baseDirectory;
    // A new object replaces the shared pointer instead of changing the old template, which a
    // running render() may still hold.
    m_template = std::make_shared<const ReportTemplate>(std::move(*report));
    // Names already logged for the previous template may be logged again for this one.
    m_reportedUnknown.clear();
    m_lastError.clear();
    return true;
}

void ReportEngine::designReport()
{
    qCWarning(lcReportEngine) << "WARNING: there is no report designer on this station; edit the template file instead";
}

bool ReportEngine::printToPDF(const QString &fileName)
{
    if (!m_template)
        return fail(QStringLiteral("No report template is loaded"));
    // Reached when a slot of the progress signals asks for another print while render() is still
    // on the stack.
    if (m_printing)
        return fail(QStringLiteral("A report is being printed already"));

    // The report is written beside its target and put in place only when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot write the report %1: %2").arg(fileName, file.errorString()));

    bool painted = false;
    {
        // The writer lives in its own block so that it is destroyed, and done with the file,
        // before the file is committed or discarded.
        QPdfWriter writer(&file);
        writer.setResolution(c_pdfResolution);
        writer.setCreator(QStringLiteral("Station report engine"));
        writer.setTitle(QFileInfo(fileName).completeBaseName());
        painted = render(writer, {});
    }
    // render() has already set lastError(), so the reason is kept by returning plain false.
    if (!painted) {
        file.cancelWriting();
        return false;
    }
    if (!commitReport(file))
        return fail(QStringLiteral("Cannot write the report %1: %2").arg(fileName, file.errorString()));
    if (QFileInfo(fileName).size() <= 0) {
        QFile::remove(fileName);
        return fail(QStringLiteral("The report %1 came out empty").arg(fileName));
    }
    // render() has returned by now and m_printing is clear, so a slot of this signal can start the
    // next print.
    emit printedToPDF(fileName);
    return true;
}

bool ReportEngine::printReport(QPrinter *printer)
{
    if (!printer || !printer->isValid())
        return fail(QStringLiteral("The printer is not valid"));
    if (!m_template)
        return fail(QStringLiteral("No report template is loaded"));
    if (m_printing)
        return fail(QStringLiteral("A report is being printed already"));
    // Only a printer gets an abort function; a cancelled PDF is dropped by printToPDF() through
    // its save file.
    return render(*printer, [printer] { printer->abort(); });
}

void ReportEngine::cancelPrinting()
{
    // Only raises the flag; render() looks at it after each page, which is why it is atomic and
    // may be set from another thread.
    m_cancelRequested = true;
}

bool ReportEngine::render(QPagedPaintDevice &device, const std::function<void()> &abortDevice)
{
    const FlagGuard printing(m_printing);
    // Held for the whole print: a template loaded from a slot of our own signals waits for the next one.
    std::shared_ptr<const ReportTemplate> report = m_template;
    // The translation goes into a copy made for this print. The loaded template keeps its own
    // texts, so a later print can use another language.
    if (!report->translations.isEmpty())
        report = std::make_shared<const ReportTemplate>(ReportTranslation::translated(*report, m_reportLanguage));
    const QHash<QString, ReportTable> tables = m_dataManager->tables();
    const ReportTextExpander expander(
        tables, m_dataManager->variables(), [this](const QString &placeholder) { reportUnknown(placeholder); },
        report->valueTexts);

    // All pages are laid out before the first is painted, since the page count is needed by
    // printingStarted() and by the painter on page 1.
    const QVector<ReportPageContent> pages = layoutReport(*report, tables, [this](const QString &source) {
        reportUnknown(QStringLiteral("data source ") + source);
    });

    // Set before painting begins, so that the first page already has the template's size and
    // margins.
    if (!device.setPageLayout(report->pageLayout()))
        return fail(QStringLiteral("The output device does not take the page layout of the template"));
    m_cancelRequested = false;

    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("Cannot start painting the report"));

    // The report's language writes its numbers; without one, as they are recorded.
    const QLocale language = m_reportLanguage.isEmpty() ? QLocale::c() : QLocale(m_reportLanguage);
    ReportPagePainter pagePainter(
        painter, device, expander, report->baseDirectory,
        [this](const QString &path) { reportUnknown(QStringLiteral("image ") + path); }, language);

    emit printingStarted(pages.size());
    bool cancelled = false;
    bool paged = true;
    for (int index = 0; index < pages.size(); ++index) {
        // begin() has opened the first page, so a new one is requested only between pages: three
        // pages take two calls.
        if (index > 0 && !device.newPage()) {
            paged = false;
            break;
        }
        pagePainter.paint(pages.at(index), index + 1, pages.size());
        emit pagePrintingFinished(index + 1);
        // Tested after the signal, so a cancel from its slot stops before the next page. A cancel
        // on the last page still makes the print fail.
        if (m_cancelRequested) {
            cancelled = true;
            break;
        }
    }
    // The abort has to come before painter.end(), while the print job is still open.
    if (cancelled && abortDevice)
        abortDevice();
    const bool ended = painter.end();
    // Also emitted for a cancelled or failed print, so it does not mean success. m_printing is
    // still set here, and a print started from a slot is refused.
    emit printingFinished();

    if (cancelled)
        return fail(QStringLiteral("The print was cancelled"));
    if (!paged || !ended)
        return fail(QStringLiteral("Painting the report failed"));
    // For a PDF this is not yet the final word: printToPDF() sets an error again if the file
    // cannot be put in place.
    m_lastError.clear();
    return true;
}

void ReportEngine::reportUnknown(const QString &placeholder)
{
    // Placeholders, data sources and images share this set; the prefixes "data source " and "image
    // " keep equal names apart.
    if (m_reportedUnknown.contains(placeholder))
        return;
    m_reportedUnknown.insert(placeholder);
    qCWarning(lcReportEngine) << "WARNING: Report: unknown" << placeholder << "renders empty";
}

// Returns false in every case, so that callers can record the error and leave in one statement.
bool ReportEngine::fail(const QString &error)
{
    m_lastError = error;
    qCWarning(lcReportEngine) << "ERROR: Report:" << error;
    return false;
}
