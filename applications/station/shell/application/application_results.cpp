// The results files of finished runs: the requests of the screens and the
// sequencer's answers go to the results controller, whose outcomes the
// Application passes on.
#include <station/shell/application/application_p.h>
#include <station/results/results_controller.h>

// Links signal to signal, so the arguments pass through untouched. Call it once, after the results
// controller is made: the connections are not unique, and a second call would make each outcome
// reach the screens twice.
void ApplicationPrivate::relayResultsController()
{
    ResultsController *results = resultsController;
    QObject::connect(results, &ResultsController::sigReportExamplePreviewDone, q,
        &Application::sigReportExamplePreviewDone);
    QObject::connect(results, &ResultsController::pdfGenerationStarted, q, &Application::pdfGenerationStarted);
    QObject::connect(results, &ResultsController::pdfGenerationCompleted, q, &Application::pdfGenerationCompleted);
    QObject::connect(results, &ResultsController::reportTemplateRetrieved, q, &Application::reportTemplateRetrieved);
    QObject::connect(results, &ResultsController::pdfReportDeleted, q, &Application::pdfReportDeleted);
    QObject::connect(results, &ResultsController::resultsDatabaseDeleted, q, &Application::resultsDatabaseDeleted);
}

void Application::refreshReportList()
{
    d->resultsController->refreshReportList();
}

// Returns no result: the outcome comes later through pdfGenerationStarted() and
// pdfGenerationCompleted(), relayed above.
void Application::generatePdfFromResultFile(const QString &resultFileName, const QString &templateName)
{
    d->resultsController->generatePdfFromResultFile(resultFileName, templateName);
}

void Application::deletePdfReport(const QString &pdfFileName)
{
    d->resultsController->deletePdfReport(pdfFileName);
}

void Application::deleteResultsDatabase(const QString &dbFileName, bool alsoDeleteAssociated)
{
    d->resultsController->deleteResultsDatabase(dbFileName, alsoDeleteAssociated);
}

// Unlike the requests around it, this one answers at once, through its return value.
QStringList Application::getAssociatedResultFiles(const QString &dbFileName) const
{
    return d->resultsController->getAssociatedResultFiles(dbFileName);
}

void Application::generateReportExamplePreview(const QString &templateFileName)
{
    d->resultsController->generateReportExamplePreview(templateFileName);
}

// The opposite direction: an answer comes in here, is handed to the controller, and what the
// controller then signals leaves through the relayed signals. Emitting a signal of the Application
// here as well would report the outcome twice.
void Application::sltPdfGeneratedFromResultFile(bool success, const QString &message, const QString &fileName)
{
    d->resultsController->sltPdfGeneratedFromResultFile(success, message, fileName);
}

void Application::sltBuildReportExamplePreviewDone(bool doneOk, const QString &filePath)
{
    d->resultsController->sltBuildReportExamplePreviewDone(doneOk, filePath);
}
