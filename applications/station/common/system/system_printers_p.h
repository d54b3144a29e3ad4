#pragma once

#include <station/common/system/print_job.h>
#include <station/common/system/printer.h>

#include <utilities/printing/d_print_system.h>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DPrintJobWatch;
class QTimer;
class ProcessManager;
class QPrinter;
class System;

/*!
 * Where the test page puts its lines, for a resolution: the font's pixel
 * size, the step between two lines and the five baselines, all in device
 * pixels, the lines starting at x = TextX.
 */
struct TestPageGeometry
{
    static constexpr int TextX = 10;
    static constexpr int LineCount = 5;

    int pixelSize = 0;
    int lineStep = 0;
    QList<int> baselines;

    /*!
     * The lines at \a dpi: 5 mm high at least (20 pixels at the lowest),
     * so that the page reads at arm's length whatever the resolution.
     */
    static TestPageGeometry forDpi(int dpi);
};

// The printer side of System: the detected and installed lists, the
// detection and default-printer commands, printing and the test page.
class SystemPrinters : public QObject
{
    Q_OBJECT

public:
    explicit SystemPrinters(System *q);
    ~SystemPrinters() override;

    /*!
     * The hosts of a printer listing in the form of a Windows "wmic printer
     * get Name,PortName": a header line, then per line a name column ended
     * by two blanks and a port text; USB ports and ports without an IP
     * address give none.
     */
    static QStringList hostsFromPrinterListing(const QString &text);
    /*!
     * The IPv4 hosts of the network devices in a CUPS "lpinfo -v" listing
     * ("network socket://10.0.0.5:9100"); USB and other direct devices,
     * and network devices without an IPv4 host, give none.
     */
    static QStringList hostsFromDeviceListing(const QString &text);
    //! The default printer's name in an "lpstat -d" answer; \a current when the text names none.
    static QString defaultPrinterFromAnswer(const QString &text, const QString &current);

    //! Asks the print system for its default printer; the answer comes later.
    void queryDefaultPrinter();
    void startDetection();
    //! The list addPrinter() changes: the detected one to install, the installed one to edit.
    OLM_Printer &listFor(bool install) { return install ? netPrinters : printers; }

    /*!
     * Paints the test page of \a printer on the printer handed in for
     * tests, else into a PDF handed to the print system titled "<printer>
     * test page" and followed until it printed; printSystemMessage says
     * how it went.
     */
    void printTestPage(const Printer &printer);
    //! Asks the print system for its queues on a worker; their answer updates the installed list.
    void refreshQueues();
    //! Creates the queue of \a printer on a worker, then asks for the queues again.
    void createQueue(const Printer &printer);
    void setMessage(const QString &message, bool error);
    /*!
     * Hands \a fileName to the print queue of \a printer, titled with the
     * file's name, and follows the job (DPrintJobWatch): whether it
     * printed, was refused or lost, or still waits at its printer once the
     * wait bound has passed is logged and said in printSystemMessage.
     */
    void printSpooled(const Printer &printer, const QString &fileName);

    System *const q;
    OLM_Printer netPrinters;
    OLM_Printer printers;
    bool detectionRunning = false;
    QString defaultPrinter;
    // What the last section read held besides the list, carried to the saved one.
    QJsonObject otherSectionKeys;
    ProcessManager *detection = nullptr;
    ProcessManager *defaultQuery = nullptr;
    // A line of the detection output still waiting for its end.
    QString pendingDetectionText;
    // A PDF printer that tests hand in; the test page then goes to it.
    QPrinter *testPagePrinter = nullptr;
    int rawPrintTimeoutMs = PrintJob::DefaultTimeoutMs;
    //! The bound of every call into the print system.
    int printSystemCallMs = DPrintSystem::DefaultCallTimeoutMs;
    QString printSystemMessage;
    bool printSystemError = false;
    DPrintJobWatch *testPageWatch = nullptr;
    //! Ends a detection the print system keeps waiting: three call bounds.
    QTimer *detectionWatchdog = nullptr;
    bool detectionTimedOut = false;

private:
    void queuesAnswered(const DPrintSystem::Queues &answer);
    void addDetectedHosts(const QStringList &hosts);
    void slotPrinterDetectionProcessEnded(int exitCode);
    void slotPrinterDectionProcessReturn(const QString &output);
    void slotPrinterDetectionFailedToStart(const QString &errorText);
    void slotPrinterShowCurrentProcessEnded(int exitCode);
    void slotPrinterShowCurrentProcessReturn(const QString &output);
};
