/*
 * Follows one paper copy from its submission until its outcome is known. send() creates an object
 * that looks after itself: its watch reports by signals, an accepted job is only logged, and each
 * of the three ends (printed, not printed, still waiting) logs its outcome and schedules the
 * object's deletion.
 */
#include "report_paper_copy.h"

#include <utilities/logging/d_utilities_log.h>
#include <utilities/ui/user_text.h>

#include <QFileInfo>

void ReportPaperCopy::send(const QString &spoolFile, const QString &reportPath, const QString &printerName, bool landscape)
{
    auto *copy = new ReportPaperCopy(reportPath, printerName);
    // The constructor has already connected the signals, so a refusal reported during submit()
    // still reaches its slot.
    copy->m_watch.submit(printerName, spoolFile, DPrintSystem::reportJobTitle(reportPath),
        DPrintSystem::documentOptions(landscape), PrintedWithinTiming.ms(), DPrintJobWatch::RemoveFile);
}

ReportPaperCopy::ReportPaperCopy(const QString &reportPath, const QString &printerName)
    : m_reportPath(reportPath)
    , m_printerName(printerName)
{
    m_watch.setPrintSystem(DPrintSystem(CallTiming.ms()));
    connect(&m_watch, &DPrintJobWatch::accepted, this, [this](const QString &printer, int jobId) {
        D_LOG(info) << "INFO: the paper copy of the report" << qUtf8Printable(m_reportPath) << "is job" << jobId
                    << "of printer" << qUtf8Printable(printer);
    });
    connect(&m_watch, &DPrintJobWatch::printed, this, [this] {
        D_LOG(info) << "INFO: the paper copy of the report" << qUtf8Printable(m_reportPath) << "has printed on printer"
                    << qUtf8Printable(m_watch.printer());
        // The deletion is deferred because the signal comes from m_watch, a member: deleting at
        // once would destroy the sender while it is still emitting.
        deleteLater();
    });
    connect(&m_watch, &DPrintJobWatch::notPrinted, this, &ReportPaperCopy::notPrinted);
    connect(&m_watch, &DPrintJobWatch::stillWaiting, this, &ReportPaperCopy::stillWaiting);
}

QString ReportPaperCopy::reportName() const
{
    const QString title = DPrintSystem::reportJobTitle(m_reportPath);
    // The suffix " report" has 7 characters, so the title "Run 12 report" gives "Run 12"; a title
    // without it gives way to the report's file name.
    return title.endsWith(QLatin1String(" report")) ? title.chopped(7) : QFileInfo(m_reportPath).fileName();
}

void ReportPaperCopy::notPrinted(const DPrintProblem &problem)
{
    if (problem.kind == DPrintProblem::UnknownPrinter || problem.kind == DPrintProblem::NoDefaultPrinter)
        D_PLAIN_LOG(warning) << "ERROR: printer is not valid";
    // This entry carries the print command's text; the one below carries the user text, with the
    // operator's reason when there is one.
    D_LOG(critical) << "ERROR: the paper copy of the report" << qUtf8Printable(m_reportPath) << "was not printed on printer"
                    << qUtf8Printable(m_printerName) << ":" << qUtf8Printable(problem.commandText);
    //% "The paper copy of the report of %1 was not printed"
    QString text = UserText::filled(QT_TRID_NOOP("PDFGenerator_paper_copy_not_printed"), { reportName() });
    const QString reason = problem.operatorText();
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    D_LOG(critical) << "CRITICAL:" << qUtf8Printable(text);
    deleteLater();
}

void ReportPaperCopy::stillWaiting(const QString &reason)
{
    //% "The paper copy of the report of %1 is waiting at printer %2"
    QString text = UserText::filled(QT_TRID_NOOP("PDFGenerator_paper_copy_waiting"), { reportName(), m_watch.printer() });
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    D_LOG(critical) << "CRITICAL:" << qUtf8Printable(text);
    // The job stays queued: it prints once its printer does.
    m_watch.stop();
    // With the watch stopped and the object gone, a later printing of the job is no longer logged
    // here.
    deleteLater();
}
