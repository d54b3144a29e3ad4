#include <results_management/pdf_generator.h>

#include <utilities/tools/d_stop_point.h>

#include <report_engine/report_data_manager.h>
#include <report_engine/report_engine.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/languages_management.h>

#include <QMutex>
#include <QMutexLocker>
#include <QPrinter>
#include <utilities/printing/d_print_system.h>

#include <algorithm>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTimer>

namespace {

/*
 * Qt does not refuse a name the printing system does not know: it keeps the
 * printer it had (a PDF printer without file when there is no default
 * printer) or falls back to the default one, and calls that valid. A paper
 * copy must reach the printer asked for or none at all.
 */
std::unique_ptr<QPrinter> makeStationPrinter(const QString &printerName)
{
    // The toolkit asks CUPS for its printers as a QPrinter is made, without
    // a time-out: a print server that froze would hold this thread, and the
    // run's results with it. The print system is asked first, bounded.
    const DPrintSystem::Queues answer = DPrintSystem().queues();
    const bool known = std::any_of(answer.queues.cbegin(), answer.queues.cend(),
        [&printerName](const DPrintQueue &queue) { return queue.name == printerName; });
    if (!answer.problem.isNone() || !known) {
        D_PLAIN_LOG(warning) << "ERROR: printer" << printerName << "cannot be reached:"
                             << qUtf8Printable(answer.problem.isNone() ? QStringLiteral("no such queue")
                                                                       : answer.problem.commandText);
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    printer->setPrinterName(printerName);
    if (printer->outputFormat() != QPrinter::NativeFormat || printer->printerName() != printerName)
        return nullptr;
    return printer;
}

// Generators live on the results thread; the factory is installed from
// another (a test's main thread), hence the lock.
QMutex &printerFactoryMutex()
{
    static QMutex mutex;
    return mutex;
}

PDFGenerator::PrinterFactory &printerFactory()
{
    static PDFGenerator::PrinterFactory factory;
    return factory;
}

std::unique_ptr<QPrinter> makePrinter(const QString &printerName)
{
    PDFGenerator::PrinterFactory factory;
    {
        QMutexLocker lock(&printerFactoryMutex());
        factory = printerFactory();
    }
    return factory ? factory(printerName) : makeStationPrinter(printerName);
}

} // namespace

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
        m_destructionTimer->setSingleShot(true);
        m_destructionTimer->setInterval(printWatchdogMs);
        connect(m_destructionTimer, &QTimer::timeout, this, &PDFGenerator::onDestructionTimeout);
    } else {
        D_PLAIN_LOG(warning) << "ERROR: Failure to allocate destructionTimer pointer";
    }
}

PDFGenerator::~PDFGenerator() = default;

void PDFGenerator::setPrinterFactory(PrinterFactory factory)
{
    QMutexLocker lock(&printerFactoryMutex());
    printerFactory() = std::move(factory);
}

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

bool PDFGenerator::generate(const QString &outputPath, const QString &printerName)
{
    if (!hasEngine())
        return false;

    if (m_destructionTimer) {
        if (!m_destructionTimer->isActive())
            m_destructionTimer->start();
    } else {
        D_PLAIN_LOG(warning) << "ERROR: DestructionTimer not available";
    }

    // The report speaks the station's language, as its screens do, where the template has it.
    m_reportEngine->setReportLanguage(LanguagesManagement::getCurrentLanguageCode());
    if (!printerName.isEmpty())
        printOn(printerName);
    m_writingPdf = true;
    const bool written = m_reportEngine->printToPDF(outputPath);
    m_writingPdf = false;
    return written;
}

void PDFGenerator::printOn(const QString &printerName)
{
    const std::unique_ptr<QPrinter> printer = makePrinter(printerName);
    if (!printer || !printer->isValid()) {
        D_PLAIN_LOG(warning) << "ERROR: printer is not valid";
        return;
    }
    // A paper copy that fails leaves the PDF to tell the outcome.
    m_reportEngine->printReport(printer.get());
}

bool PDFGenerator::isWatchdogRunning() const
{
    return m_destructionTimer && m_destructionTimer->isActive();
}

void PDFGenerator::cancelPrinting()
{
    if (!hasEngine())
        return;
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
    if (m_destructionTimer && m_destructionTimer->isActive())
        m_destructionTimer->start();
}

void PDFGenerator::printingFinished()
{
    if (m_destructionTimer && m_destructionTimer->isActive())
        m_destructionTimer->stop();
}

void PDFGenerator::onDestructionTimeout()
{
    if (m_reportEngine)
        m_reportEngine->cancelPrinting();
}
