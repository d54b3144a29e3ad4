/*
 * Renders a report template to a PDF through one ReportEngine and, when a printer is named, passes
 * a separate copy of the pages on for paper. Template, data models and variables go into the
 * engine first; generate() then prints what the engine holds. The engine's signals come back to
 * the slots here, which note the page count and serve a watchdog timer: generate() starts it, a
 * finished page restarts it, the end of printing stops it, and its timeout cancels the engine's
 * printing.
 */
#include <results_management/pdf_generator.h>

#include "report_paper_copy.h"

#include <report_engine/report_data_manager.h>
#include <report_engine/report_engine.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_stop_point.h>
#include <utilities/ui/languages_management.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryFile>
#include <QTimer>

PDFGenerator::PDFGenerator(QObject *parent)
    : DObject(parent)
    , m_reportEngine(new ReportEngine(this))
{
    connect(m_reportEngine, &ReportEngine::printedToPDF, this, &PDFGenerator::printedToPDF);
    connect(m_reportEngine, &ReportEngine::printingStarted, this, &PDFGenerator::printingStarted);
    connect(m_reportEngine, &ReportEngine::pagePrintingFinished, this, &PDFGenerator::pagePrintingFinished);
    connect(m_reportEngine, &ReportEngine::printingFinished, this, &PDFGenerator::printingFinished);

    m_destructionTimer = new QTimer(this);
    if (m_destructionTimer) {
        // One timeout gives one cancel; the timer then stays inactive until generate() starts it
        // again.
        m_destructionTimer->setSingleShot(true);
        m_destructionTimer->setInterval(printWatchdogMs);
        connect(m_destructionTimer, &QTimer::timeout, this, &PDFGenerator::onDestructionTimeout);
    } else {
        D_PLAIN_LOG(warning) << "ERROR: Failure to allocate destructionTimer pointer";
    }
}

PDFGenerator::~PDFGenerator() = default;

// Logs a null engine on each call, so that callers need only return their own failure value:
// false, an empty text or nothing.
bool PDFGenerator::hasEngine() const
{
    if (m_reportEngine)
        return true;
    D_LOG(critical) << "ERROR: PDFGenerator m_reportEngine is null";
    return false;
}

void PDFGenerator::openDesigner()
{
    if (hasEngine())
        m_reportEngine->designReport();
}

bool PDFGenerator::loadTemplateFromFile(const QString &path)
{
    return hasEngine() && m_reportEngine->loadFromFile(path, false);
}

bool PDFGenerator::loadTemplateFromString(const QString &templateText)
{
    return hasEngine() && m_reportEngine->loadFromString(templateText);
}

bool PDFGenerator::loadTemplateFromByteArray(const QByteArray &templateData)
{
    return hasEngine() && m_reportEngine->loadFromByteArray(templateData);
}

QString PDFGenerator::lastError() const
{
    return hasEngine() ? m_reportEngine->lastError() : QString();
}

bool PDFGenerator::addDataModel(const QString &name, QAbstractItemModel *model)
{
    return hasEngine() && m_reportEngine->dataManager()->addModel(name, model, false);
}

bool PDFGenerator::addQueryModel(const QString &name, const QString &sql, const QSqlDatabase &connection)
{
    // The generator is the model's parent, so the model is still there when a later generate()
    // reads its rows.
    auto *model = new QSqlQueryModel(this);
    model->setQuery(sql, connection);
    // A query that never ran, on a connection that is not open, leaves no
    // error behind; as a source it would only show an empty table.
    return model->query().isActive() && addDataModel(name, model);
}

void PDFGenerator::setReportVariable(const QString &name, const QVariant &value)
{
    if (hasEngine())
        m_reportEngine->dataManager()->setReportVariable(name, value);
}

// The result tells only whether the PDF was written: a paper copy that fails is logged and does
// not change it.
bool PDFGenerator::generate(const QString &outputPath, const QString &printerName)
{
    if (!hasEngine())
        return false;

    if (m_destructionTimer) {
        // A watchdog already running keeps its remaining time; a call to generate() does not
        // extend it, a finished page does.
        if (!m_destructionTimer->isActive())
            m_destructionTimer->start();
    } else {
        D_PLAIN_LOG(warning) << "ERROR: DestructionTimer not available";
    }

    // The report speaks the station's language, as its screens do, where the template has it.
    m_reportEngine->setReportLanguage(LanguagesManagement::getCurrentLanguageCode());
    // The flag covers this rendering alone, so that pagePrintingFinished() can tell a page of the
    // PDF from one rendered again in sendPaperCopy().
    m_writingPdf = true;
    const bool written = m_reportEngine->printToPDF(outputPath);
    m_writingPdf = false;
    if (!printerName.isEmpty())
        sendPaperCopy(outputPath, written, printerName);
    return written;
}

void PDFGenerator::sendPaperCopy(const QString &outputPath, bool written, const QString &printerName)
{
    // The copy has a file of its own: the report's is appended to, copied
    // and synchronised while the print system reads the copy, and it goes
    // once the print system has it.
    const QString folder = privateRuntimeFolder();
    // Without a private runtime folder the copy goes to the system's temporary folder; Qt replaces
    // the XXXXXX to make the name unique.
    QTemporaryFile spool(QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("report-copy-XXXXXX.pdf")));
    // The file must outlive this function, because the print job reads it after the QTemporaryFile
    // object is gone. From here on it is either removed on failure or handed to
    // ReportPaperCopy::send().
    spool.setAutoRemove(false);
    if (!spool.open()) {
        D_LOG(critical) << "ERROR: no paper copy of the report" << qUtf8Printable(outputPath)
                        << ": its file cannot be made:" << qUtf8Printable(spool.errorString());
        return;
    }
    const QString spoolFile = spool.fileName();
    // The same pages as the PDF; rendered anew for the paper alone when the PDF could not be written.
    QString failure;
    if (written) {
        QFile report(outputPath);
        // Every byte has to arrive: for a report of 5000 bytes, a write that returns 4096 or -1
        // counts as a failure. The flush brings out an error that buffering would still hide.
        if (!report.open(QIODevice::ReadOnly) || spool.write(report.readAll()) != report.size() || !spool.flush())
            failure = report.errorString() + QLatin1Char(' ') + spool.errorString();
        spool.close();
    } else {
        // Closing keeps the file under its name, and the engine then writes to that path itself.
        spool.close();
        if (!m_reportEngine->printToPDF(spoolFile))
            failure = m_reportEngine->lastError();
    }
    if (!failure.isEmpty()) {
        D_LOG(critical) << "ERROR: no paper copy of the report" << qUtf8Printable(outputPath) << "for printer"
                        << qUtf8Printable(printerName) << ":" << qUtf8Printable(failure);
        QFile::remove(spoolFile);
        return;
    }
    // The orientation is asked of the engine after rendering, and becomes an option of the print
    // job.
    const bool landscape = m_reportEngine->pageLayout().orientation() == QPageLayout::Landscape;
    ReportPaperCopy::send(spoolFile, outputPath, printerName, landscape);
}

bool PDFGenerator::isWatchdogRunning() const
{
    return m_destructionTimer && m_destructionTimer->isActive();
}

void PDFGenerator::cancelPrinting()
{
    if (!hasEngine())
        return;
    // A count above zero means that the engine has announced a start; before that, only the
    // watchdog has to be stopped.
    if (m_pageCount > 0)
        m_reportEngine->cancelPrinting();
    else
        printingFinished();
}

void PDFGenerator::printingStarted(int pageCount)
{
    m_pageCount = pageCount;
}

void PDFGenerator::pagePrintingFinished(int pageNumber)
{
    if (m_writingPdf && pageNumber == 1)
        StationStopPoint::reached("reportPagePrinted");
    // Starting an active timer begins its full interval again, so the limit applies to the wait
    // for the next page and not to the whole report. An inactive timer stays off: a page that
    // finishes after the timeout does not arm it again.
    if (m_destructionTimer && m_destructionTimer->isActive())
        m_destructionTimer->start();
}

void PDFGenerator::printingFinished()
{
    if (m_destructionTimer && m_destructionTimer->isActive())
        m_destructionTimer->stop();
}

// Nothing is deleted here: the engine is only asked to cancel, and both it and the generator
// remain for the next report.
void PDFGenerator::onDestructionTimeout()
{
    if (m_reportEngine)
        m_reportEngine->cancelPrinting();
}
