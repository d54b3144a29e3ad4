#pragma once

#include <utilities/kernel/station_timings.h>
#include <utilities/printing/d_print_job_watch.h>
#include <utilities/printing/d_print_system.h>

#include <QObject>
#include <QString>

/*!
 * The paper copy of one report: a PDF file of it handed to the print
 * system and followed (DPrintJobWatch), every call on a worker and
 * bounded, so that a print server that froze or went away never holds the
 * thread that writes the run's outputs.
 *
 * What becomes of the copy is logged, with the print system's own words
 * where it refused it; a copy that did not print, or still waits at its
 * printer once its bound has passed, is also said in the operator's words
 * on the message bar. The job stays in the queue of a printer it waits at.
 *
 * A copy owns itself and goes once it printed, failed or was said to wait.
 * It is made on a thread that runs an event loop.
 */
class ReportPaperCopy : public QObject
{
    Q_OBJECT

public:
    //! The bound of each call into the print system.
    static constexpr StationTiming CallTiming { "report.paperCopy.call", DPrintSystem::DefaultCallTimeoutMs };
    //! How long an accepted copy may take to print before it is said to wait.
    static constexpr StationTiming PrintedWithinTiming { "report.paperCopy.printedWithin",
        DPrintJobWatch::DefaultWaitBoundMs };

    /*!
     * Sends \a spoolFile, a PDF of the report \a reportPath that is removed
     * once the print system has it (or refused it), to the printer \a
     * printerName, titled "<serial> report" and fitted to the paper, a \a
     * landscape report on a landscape page.
     */
    static void send(const QString &spoolFile, const QString &reportPath, const QString &printerName, bool landscape);

private:
    ReportPaperCopy(const QString &reportPath, const QString &printerName);

    void notPrinted(const DPrintProblem &problem);
    void stillWaiting(const QString &reason);
    //! The serial number the report is of, else its file name: how the operator knows the copy.
    QString reportName() const;

    QString m_reportPath;
    QString m_printerName;
    DPrintJobWatch m_watch;
};
