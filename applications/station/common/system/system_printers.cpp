/*
 * Keeps the lists of installed and detected printers, asks CUPS about them, and prints files and
 * test pages. System's methods work on the state held by SystemPrinters. Calls to the print system
 * that may block run on a worker through runOffTheWindow(), and their answers change the lists and
 * the operator's message back on the object's own thread. Detection is a chain of process signals:
 * start, text in pieces, end. refreshQueues() ties CUPS queues to installed printers by name, so
 * the name must be the same on both sides.
 */
#include <station/common/system/system.h>
#include <station/common/system/system_printers_p.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/processes/optional_commands.h>
#include <station/common/system/print_job.h>
#include <station/common/process_manager.h>

#include <utilities/kernel/station_timings.h>
#include <utilities/printing/d_print_job_watch.h>
#include <utilities/ui/user_text.h>

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include <QHostAddress>
#include <QJsonArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

// The configuration section "printers" holds the list and the default under these keys; its other
// keys are carried from a load to the next save.
const QString c_printersKey = QStringLiteral("printers");
const QString c_listKey = QStringLiteral("list");
const QString c_defaultPrinterKey = QStringLiteral("default_printer");

// The print system's commands (CUPS).
const QString c_detectionCommand = QStringLiteral("lpinfo");
// The backends that look for network printers stop after that many seconds.
const QStringList c_detectionArguments { QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("-v") };
const QString c_defaultQueryCommand = QStringLiteral("lpstat");
// How long a spooled file may take to print before it is said to wait.
constexpr StationTiming c_spooledFilePrintedWithin { "system.spooledFile.printedWithin", DPrintJobWatch::DefaultWaitBoundMs };
const QStringList c_defaultQueryArguments { QStringLiteral("-d") };

bool isIpAddress(const QString &text)
{
    // Takes IPv6 as well as IPv4, unlike the stricter test below.
    QHostAddress address;
    return address.setAddress(text);
}

bool isIpv4Address(const QString &text)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    QHostAddress address;
    return dotted.match(text).hasMatch() && address.setAddress(text)
        && address.protocol() == QAbstractSocket::IPv4Protocol;
}

QVariantMap addressMap(const Printer &printer)
{
    return { { QStringLiteral("address"), printer.address() }, { QStringLiteral("protocol"), printer.protocol() },
        { QStringLiteral("port"), printer.port() } };
}

// Runs \a work on a worker and hands its result to \a done on \a context's
// thread; a context gone meanwhile gets nothing.
template<typename Result, typename Work, typename Done>
void runOffTheWindow(QObject *context, Work work, Done done)
{
    // A child of the context, so it dies with it and the answer is then dropped. The work itself
    // may still be running at that moment, so it must hold copies and not touch the context.
    auto *answer = new QFutureWatcher<Result>(context);
    QObject::connect(answer, &QFutureWatcherBase::finished, context, [answer, done] {
        // Deletion waits for the event loop, so the result can still be read on the next line.
        answer->deleteLater();
        done(answer->result());
    });
    // Set after the connection, so that work which ends at once is not missed.
    answer->setFuture(QtConcurrent::run(work));
}

// The device of a queue: a socket printer's address gets its port when it names none.
QString deviceOf(const Printer &printer)
{
    const QString address = printer.address();
    if (!address.startsWith(QLatin1String("socket://")) || printer.port() <= 0)
        return address;
    const QUrl url(address, QUrl::StrictMode);
    // A port written in the address wins over the printer's own port field.
    if (!url.isValid() || url.port() >= 0)
        return address;
    QString withPort = address;
    if (withPort.endsWith(QLatin1Char('/')))
        withPort.chop(1);
    return withPort + QLatin1Char(':') + QString::number(printer.port());
}

} // namespace

TestPageGeometry TestPageGeometry::forDpi(int dpi)
{
    // At 300 dpi, 300 * 5 / 25.4 is 59.06, so the letters are 59 pixels high. At 96 dpi the result
    // would be 19, and the lower bound makes it 20.
    TestPageGeometry geometry;
    // 5 mm: a size read at arm's length.
    geometry.pixelSize = qMax(20, int(std::lround(dpi * 5 / 25.4)));
    // One and a half letter heights, cut to a whole number: 59 gives 88. The baselines then start
    // at 118 and go on with 206 and 294.
    geometry.lineStep = int(1.5 * geometry.pixelSize);
    for (int line = 0; line < LineCount; ++line)
        geometry.baselines << 2 * geometry.pixelSize + line * geometry.lineStep;
    return geometry;
}

SystemPrinters::SystemPrinters(System *q)
    : q(q)
    , detection(new ProcessManager(this))
    , defaultQuery(new ProcessManager(this))
{
    Printer::registerClass();
    connect(detection, &ProcessManager::processReturn, this, &SystemPrinters::slotPrinterDectionProcessReturn);
    connect(detection, &ProcessManager::processEnded, this, &SystemPrinters::slotPrinterDetectionProcessEnded);
    connect(detection, &ProcessManager::processFailedToStart, this,
        &SystemPrinters::slotPrinterDetectionFailedToStart);
    connect(defaultQuery, &ProcessManager::processReturn, this,
        &SystemPrinters::slotPrinterShowCurrentProcessReturn);
    connect(defaultQuery, &ProcessManager::processEnded, this, &SystemPrinters::slotPrinterShowCurrentProcessEnded);
    // Bounds a detection that hangs. With a call time of 10000 ms it fires after 3 * 10000 + 5000,
    // that is 35000 ms.
    detectionWatchdog = new QTimer(this);
    detectionWatchdog->setSingleShot(true);
    connect(detectionWatchdog, &QTimer::timeout, this, [this] {
        if (!detectionRunning)
            return;
        D_LOG(critical) << "ERROR: System: the printer detection did not end within"
                        << 3 * printSystemCallMs + 5000 << "ms";
        // Set before the process is stopped, so that the slot for its end reports a print system
        // that does not answer and not just a bad exit code.
        detectionTimedOut = true;
        detection->stopProcess();
    });
}

// The print jobs and spooler runs are children: they end (bounded) with us.
SystemPrinters::~SystemPrinters() = default;

QStringList SystemPrinters::hostsFromPrinterListing(const QString &text)
{
    static const QRegularExpression ipInText(QStringLiteral("\\b(?:\\d{1,3}\\.){3}\\d{1,3}\\b"));
    QStringList hosts;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Starts at 1 because the first line holds the column titles.
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Two blanks part the name from the port, so a name may hold single blanks. A line without
        // them has no port column and is skipped.
        const int nameEnd = line.indexOf(QLatin1String("  "));
        if (nameEnd < 0)
            continue;
        const QString portText = line.mid(nameEnd).trimmed();
        if (isIpAddress(portText)) {
            hosts << portText;
            continue;
        }
        if (portText.startsWith(QLatin1String("USB")))
            continue;
        const QRegularExpressionMatch match = ipInText.match(portText);
        if (match.hasMatch() && isIpAddress(match.captured()))
            hosts << match.captured();
    }
    return hosts;
}

QStringList SystemPrinters::hostsFromDeviceListing(const QString &text)
{
    QStringList hosts;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        const int classEnd = line.indexOf(QLatin1Char(' '));
        if (classEnd < 0)
            continue;
        const QString deviceClass = line.left(classEnd);
        const QString uri = line.mid(classEnd).trimmed();
        if (deviceClass != QLatin1String("network") || uri.startsWith(QLatin1String("usb:")))
            continue;
        // Only the host is kept, without scheme or port. A line that names just a backend, such as
        // "network lpd", has no host and falls out at the next test, as does a host given by name.
        const QString host = QUrl(uri, QUrl::StrictMode).host();
        if (isIpv4Address(host))
            hosts << host;
    }
    return hosts;
}

QString SystemPrinters::defaultPrinterFromAnswer(const QString &text, const QString &current)
{
    // "system default destination: Office" gives "Office". An answer without a colon names no
    // printer, and the present value stays.
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return current;
    return text.mid(colon + 1).simplified();
}

void SystemPrinters::queryDefaultPrinter()
{
    // Returns at once; the answer arrives in slotPrinterShowCurrentProcessReturn().
    defaultQuery->runProcess(c_defaultQueryCommand, c_defaultQueryArguments);
}

void SystemPrinters::startDetection()
{
    // One detection at a time: a second request is ignored, as it would empty the list and the
    // text buffer under the first. The process is asked as well, because it may outlive the flag.
    if (detectionRunning || detection->isRunning())
        return;
    netPrinters.clear();
    pendingDetectionText.clear();
    detectionRunning = true;
    detectionTimedOut = false;
    Q_EMIT q->sigPrintersChanged();
    // Started before the process, so that a failure to start, however early it is reported, finds
    // the timer running and stops it.
    detectionWatchdog->start(3 * printSystemCallMs + 5000);
    detection->runProcess(c_detectionCommand, c_detectionArguments);
}

void SystemPrinters::addDetectedHosts(const QStringList &hosts)
{
    // lpinfo gives no name for the station to use, so it stays empty until the printer is
    // installed. Port 0 means not set, and deviceOf() then adds none.
    for (const QString &host : hosts)
        netPrinters.append(QSharedPointer<Printer>::create(QString(), QStringLiteral("socket://") + host, 0));
}

void SystemPrinters::slotPrinterDectionProcessReturn(const QString &output)
{
    // A delivery may end inside a line: the rest waits for the next one.
    pendingDetectionText += output;
    const int lastLineEnd = pendingDetectionText.lastIndexOf(QLatin1Char('\n'));
    if (lastLineEnd < 0)
        return;
    const QString complete = pendingDetectionText.left(lastLineEnd + 1);
    pendingDetectionText.remove(0, lastLineEnd + 1);
    addDetectedHosts(hostsFromDeviceListing(complete));
    Q_EMIT q->sigPrintersChanged();
}

void SystemPrinters::slotPrinterDetectionProcessEnded(int exitCode)
{
    // An empty list then says nothing by itself: the print system may be
    // down, which the operator is told.
    detectionWatchdog->stop();
    // Asked first: a process that was stopped may also end with a bad code, and the question to
    // the print system below would be needless.
    if (detectionTimedOut) {
        DPrintProblem problem;
        problem.kind = DPrintProblem::NotAnswering;
        setMessage(problem.operatorText(), true);
    } else if (exitCode != 0) {
        D_LOG(warning) << "WARNING: System: the printer detection ended with code" << exitCode;
        // The exit code does not tell why it failed, so a worker asks whether the print system
        // answers at all, and the message follows from that. It may arrive after this slot has
        // finished.
        const int callMs = printSystemCallMs;
        runOffTheWindow<bool>(
            this, [callMs] { return DPrintSystem(callMs).isAnswering(); },
            [this](bool answering) {
                DPrintProblem problem;
                problem.kind = answering ? DPrintProblem::Failed : DPrintProblem::NotAnswering;
                setMessage(problem.operatorText(), true);
            });
    }
    // The last line may have come without a line end, and is still in the buffer.
    if (!pendingDetectionText.isEmpty()) {
        addDetectedHosts(hostsFromDeviceListing(pendingDetectionText));
        pendingDetectionText.clear();
    }
    if (detection->isRunning())
        detection->stopProcess();
    // Cleared before the signal, so that a listener that reads isPrinterDetectionRunning() already
    // sees the end.
    detectionRunning = false;
    Q_EMIT q->sigPrintersChanged();
}

void SystemPrinters::slotPrinterDetectionFailedToStart(const QString &errorText)
{
    // Without CUPS there is nothing to detect, which the start-up told once.
    detectionWatchdog->stop();
    if (!OptionalCommands::isMissing(c_detectionCommand))
        D_LOG(critical) << "ERROR: System: the printer detection cannot start:" << qUtf8Printable(errorText);
    DPrintProblem problem;
    problem.kind = DPrintProblem::NotInstalled;
    setMessage(problem.operatorText(), true);
    pendingDetectionText.clear();
    // Reset here as well, since startDetection() does nothing while the flag is set.
    detectionRunning = false;
    Q_EMIT q->sigPrintersChanged();
}

void SystemPrinters::slotPrinterShowCurrentProcessEnded(int exitCode)
{
    Q_UNUSED(exitCode)
}

void SystemPrinters::slotPrinterShowCurrentProcessReturn(const QString &output)
{
    // The present default goes in as the fallback, so an answer that names none does not erase it.
    defaultPrinter = defaultPrinterFromAnswer(output, defaultPrinter);
    Q_EMIT q->sigPrintersChanged();
}

void SystemPrinters::printTestPage(const Printer &printer)
{
    // Not the toolkit's own printer: it asks CUPS as it is made, unbounded.
    const int dpi = printer.dpi() > 0 ? printer.dpi() : 300;
    // Automatic removal is off because the worker still needs the file after this method has
    // returned. From here on each way out that leaves a file behind has to remove it or hand it
    // on.
    QTemporaryFile spoolFile(QDir::tempPath() + QStringLiteral("/test-page-XXXXXX.pdf"));
    spoolFile.setAutoRemove(false);
    std::unique_ptr<QPdfWriter> writer;
    QPagedPaintDevice *device = testPagePrinter;
    // Without a printer set by setTestPagePrinter(), the page is painted into a PDF file that is
    // then given to CUPS.
    if (!device) {
        if (!spoolFile.open()) {
            D_LOG(critical) << "ERROR: System::testPrinterByName: cannot write the test page in" << QDir::tempPath();
            return;
        }
        // Opened only to create the file and settle its unique name; the writer opens it again by
        // that name.
        spoolFile.close();
        writer = std::make_unique<QPdfWriter>(spoolFile.fileName());
        writer->setResolution(dpi);
        writer->setTitle(printer.name() + QStringLiteral(" test page"));
        device = writer.get();
    } else if (printer.dpi() > 0) {
        testPagePrinter->setResolution(printer.dpi());
    }
    // In millimetres. When width or height is zero or less the size counts as empty, and the
    // device keeps its own page size.
    const QSizeF pageSize(printer.getWidth(), printer.getHeight());
    if (!pageSize.isEmpty())
        device->setPageSize(QPageSize(pageSize, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(device)) {
        D_LOG(critical) << "ERROR: System::testPrinterByName: Failed to begin painting on printer"
                        << qUtf8Printable(printer.name());
        QFile::remove(spoolFile.fileName());
        return;
    }
    // The lines are measured at the device's own resolution.
    const TestPageGeometry geometry = TestPageGeometry::forDpi(painter.device()->logicalDpiY());
    QFont font = painter.font();
    font.setPixelSize(geometry.pixelSize);
    painter.setFont(font);
    const QStringList lines {
        QStringLiteral("Test page :"),
        QStringLiteral("Printer name: ") + printer.name(),
        QStringLiteral("Printer adress: ") + printer.address(),
        QStringLiteral("Printer port: ") + QString::number(printer.port()),
        QStringLiteral("Dimensions: %1x%2 mm (%3 DPI)")
            .arg(printer.getWidth())
            .arg(printer.getHeight())
            .arg(printer.dpi()),
    };
    // Each line of text takes the baseline of the same index, so LineCount must not be smaller
    // than the number of lines here, or at() goes past the end.
    for (int line = 0; line < lines.size(); ++line)
        painter.drawText(QPoint(TestPageGeometry::TextX, geometry.baselines.at(line)), lines.at(line));
    painter.end();
    // A printer that was set from outside has received the page by painting; there is no file to
    // submit.
    if (!writer)
        return;
    // Destroying the writer closes the PDF, so that the worker submits a complete file.
    writer.reset();

    const QString file = spoolFile.fileName();
    const QString name = printer.name();
    const int callMs = printSystemCallMs;
    runOffTheWindow<DPrintSystem::Submission>(
        this,
        [file, name, callMs] {
            const DPrintSystem::Submission job
                = DPrintSystem(callMs).submit(name, file, name + QStringLiteral(" test page"));
            // Removed once submit() has returned, whether the job was accepted or not; no other
            // code does it.
            QFile::remove(file);
            return job;
        },
        [this, name](const DPrintSystem::Submission &job) {
            // The log gets the command's own words, the operator a text made for the screen.
            if (!job.accepted()) {
                D_LOG(critical) << "ERROR: System::testPrinterByName: the test page of" << qUtf8Printable(name)
                                << "was not printed:" << qUtf8Printable(job.problem.commandText);
                setMessage(job.problem.operatorText(), true);
                return;
            }
            //% "The test page was sent to printer @1"
            setMessage(qtTrId("ConfigurationPrinter_test_page_sent").replace(QLatin1String("@1"), name), false);
            // One watch serves all test pages and is connected once; connecting at each page would
            // repeat every message. The handlers therefore ask the watch for its printer instead
            // of capturing a name.
            if (!testPageWatch) {
                testPageWatch = new DPrintJobWatch(this);
                connect(testPageWatch, &DPrintJobWatch::printed, this, [this] {
                    //% "The test page has been printed on printer @1"
                    setMessage(qtTrId("ConfigurationPrinter_test_page_printed")
                                   .replace(QLatin1String("@1"), testPageWatch->printer()),
                        false);
                });
                connect(testPageWatch, &DPrintJobWatch::notPrinted, this,
                    [this](const DPrintProblem &problem) { setMessage(problem.operatorText(), true); });
                connect(testPageWatch, &DPrintJobWatch::stillWaiting, this, [this](const QString &reason) {
                    //% "The test page is waiting at printer @1"
                    QString message = qtTrId("ConfigurationPrinter_test_page_waiting")
                                          .replace(QLatin1String("@1"), testPageWatch->printer());
                    if (!reason.isEmpty())
                        message += QStringLiteral(": ") + reason;
                    setMessage(message, true);
                });
            }
            // Set again for each page, because setPrintSystemCallTimeout() may have changed the
            // limit since the watch was made.
            testPageWatch->setPrintSystem(DPrintSystem(printSystemCallMs));
            testPageWatch->watch(job.printer, job.jobId);
        });
}

void SystemPrinters::setMessage(const QString &message, bool error)
{
    // A repeated message sends no signal; the same text with another error state does.
    if (message == printSystemMessage && error == printSystemError)
        return;
    printSystemMessage = message;
    printSystemError = error;
    Q_EMIT q->sigPrintSystemMessageChanged();
}

void SystemPrinters::refreshQueues()
{
    // Read here and captured as a number, so that the worker does not touch this object. The
    // method returns before the states are up to date; sigPrintersChanged tells when they are.
    const int callMs = printSystemCallMs;
    runOffTheWindow<DPrintSystem::Queues>(
        this, [callMs] { return DPrintSystem(callMs).queues(); },
        [this](const DPrintSystem::Queues &answer) { queuesAnswered(answer); });
}

void SystemPrinters::queuesAnswered(const DPrintSystem::Queues &answer)
{
    // Without an answer the queue states stay as they were: a print system that is down does not
    // make printers "missing".
    if (!answer.problem.isNone()) {
        D_LOG(critical) << "ERROR: System: the print queues cannot be listed:"
                        << qUtf8Printable(answer.problem.commandText);
        setMessage(answer.problem.operatorText(), true);
        return;
    }
    if (printSystemError)
        setMessage(QString(), false);
    QStringList known;
    for (const QSharedPointer<Printer> &printer : qAsConst(printers.m_items)) {
        if (!printer)
            continue;
        known << printer->name();
        // Assumed missing until a queue of the same name is found below. printerHasQueue() reads
        // this state.
        printer->setQueueState(QStringLiteral("missing"));
        for (const DPrintQueue &queue : answer.queues) {
            if (queue.name == printer->name())
                printer->setQueueState(queue.stateName(), queue.reason);
        }
    }
    // The queues the print system has, the station's list did not.
    for (const DPrintQueue &queue : answer.queues) {
        // Names already listed were updated above; adding them here would list a printer twice
        // after each refresh.
        if (known.contains(queue.name))
            continue;
        // The queue's device serves as the address and the port stays 0, since a port is part of
        // the device text.
        auto printer = QSharedPointer<Printer>::create(queue.name, queue.device, 0);
        printer->setQueueState(queue.stateName(), queue.reason);
        printers.append(printer);
    }
    // An answer that names no default leaves the earlier one in place.
    if (!answer.defaultPrinter.isEmpty())
        defaultPrinter = answer.defaultPrinter;
    Q_EMIT q->sigPrintersChanged();
}

void SystemPrinters::createQueue(const Printer &printer)
{
    // Name and device are copied, because the printer may be changed or removed while the worker
    // runs.
    const QString name = printer.name();
    const QString device = deviceOf(printer);
    const int callMs = printSystemCallMs;
    runOffTheWindow<DPrintProblem>(
        this, [name, device, callMs] { return DPrintSystem(callMs).createQueue(name, device); },
        [this, name, device](const DPrintProblem &problem) {
            if (!problem.isNone()) {
                D_LOG(critical) << "ERROR: System: the print queue" << qUtf8Printable(name) << "for"
                                << qUtf8Printable(device) << "cannot be made:" << qUtf8Printable(problem.commandText);
                //% "The printer @1 is listed, but it has no print queue"
                setMessage(qtTrId("ConfigurationPrinter_no_queue_made").replace(QLatin1String("@1"), name)
                        + QStringLiteral(": ") + problem.operatorText(),
                    true);
            } else {
                D_LOG(info) << "INFO: System: print queue" << qUtf8Printable(name) << "made for" << qUtf8Printable(device);
                //% "The print queue of printer @1 is ready"
                setMessage(qtTrId("ConfigurationPrinter_queue_made").replace(QLatin1String("@1"), name), false);
            }
            // Asked after success and failure alike, so that the state shown comes from CUPS and
            // is not assumed from the outcome.
            refreshQueues();
        });
}

void SystemPrinters::printSpooled(const Printer &printer, const QString &fileName)
{
    if (fileName.isEmpty()) {
        D_LOG(critical) << "ERROR: System: no file to print on printer" << qUtf8Printable(printer.name());
        return;
    }
    // Made absolute, so that the path does not depend on the directory in which it is later
    // opened, and so that the log names the file in full. The operator sees only the file name,
    // which is also the job's title.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const QString name = printer.name();
    const QString title = QFileInfo(path).fileName();
    // One watch per file, followed until it printed, did not, or is said to wait.
    auto *job = new DPrintJobWatch(this);
    job->setPrintSystem(DPrintSystem(printSystemCallMs));
    // Acceptance is only logged: the watch goes on until one of the three outcomes below, each of
    // which deletes it.
    connect(job, &DPrintJobWatch::accepted, this, [this, path](const QString &queue, int jobId) {
        D_LOG(debug) << "System: sent" << qUtf8Printable(path) << "to printer" << qUtf8Printable(queue) << "as job"
                     << jobId;
    });
    connect(job, &DPrintJobWatch::printed, this, [this, job, path, title] {
        D_LOG(info) << "INFO: System:" << qUtf8Printable(path) << "has printed on printer" << qUtf8Printable(job->printer());
        //% "The file %1 has been printed on printer %2"
        setMessage(UserText::filled(QT_TRID_NOOP("ConfigurationPrinter_file_printed"), { title, job->printer() }), false);
        job->deleteLater();
    });
    // The name given by the caller is used here and not the watch's printer, as the failure may
    // come before any queue has accepted the file.
    connect(job, &DPrintJobWatch::notPrinted, this, [this, job, path, name, title](const DPrintProblem &problem) {
        D_LOG(critical) << "ERROR: System: printing" << qUtf8Printable(path) << "on printer" << qUtf8Printable(name)
                        << "failed:" << qUtf8Printable(problem.commandText);
        //% "The file %1 was not printed"
        setMessage(UserText::filled(QT_TRID_NOOP("ConfigurationPrinter_file_not_printed"), { title })
                + QStringLiteral(": ") + problem.operatorText(),
            true);
        job->deleteLater();
    });
    connect(job, &DPrintJobWatch::stillWaiting, this, [this, job, title](const QString &reason) {
        //% "The file %1 is waiting at printer %2"
        QString message = UserText::filled(QT_TRID_NOOP("ConfigurationPrinter_file_waiting"), { title, job->printer() });
        if (!reason.isEmpty())
            message += QStringLiteral(": ") + reason;
        setMessage(message, true);
        // It stays queued, and prints once its printer does.
        job->stop();
        job->deleteLater();
    });
    // Submitted after the connections are made, so that no outcome is missed. The last argument
    // bounds the wait, after which the file is said to be waiting.
    job->submit(name, path, title, QStringList(), c_spooledFilePrintedWithin.ms());
}

// System's printer section ------------------------------------------------

OLM_Printer *System::netPrinters() const { return &m_printers->netPrinters; }
// Points at a member of SystemPrinters, as does netPrinters(): the caller does not own the list
// and must not delete it.
OLM_Printer *System::printers() const { return &m_printers->printers; }
bool System::isPrinterDetectionRunning() const { return m_printers->detectionRunning; }
QString System::getDefaultPrinter() const { return m_printers->defaultPrinter; }

void System::listNetworkPrinters()
{
    // Two separate questions: the detection fills the list of network printers, the refresh
    // updates the installed ones. Both return at once, and the refresh is made even when a
    // detection is already running.
    m_printers->startDetection();
    m_printers->refreshQueues();
}

void System::refreshPrintQueues() { m_printers->refreshQueues(); }

bool System::printerHasQueue(const QString &name) const
{
    for (const QSharedPointer<Printer> &printer : qAsConst(m_printers->printers.m_items)) {
        // The first printer of that name decides. A name that is not in the list has no queue, as
        // far as the station knows.
        if (printer && printer->name() == name)
            return printer->queueState() != QLatin1String("missing");
    }
    return false;
}

QString System::printSystemMessage() const { return m_printers->printSystemMessage; }
bool System::printSystemError() const { return m_printers->printSystemError; }

void System::printFile(const QString &printerAlias, const QString &fileName)
{
    // A copy of the list, so that a change made to it during the loop does not disturb the
    // iteration. The loop goes on after a match, so each printer of that name gets the file.
    const QList<QSharedPointer<Printer>> installed = m_printers->printers.m_items;
    for (const QSharedPointer<Printer> &printer : installed) {
        if (!printer || printer->name() != printerAlias)
            continue;
        // A raw printer is sent the file over the network by a PrintJob, past CUPS; the others go
        // through their queue.
        if (printer->isRaw())
            printRaw(printer->address(), printer->port(), fileName);
        else
            m_printers->printSpooled(*printer, fileName);
    }
}

void System::testPrinterByName(const QString &printerName)
{
    for (const QSharedPointer<Printer> &printer : qAsConst(m_printers->printers.m_items)) {
        // Stops at the first match, so one page is printed even if two printers share the name.
        if (printer && printer->name() == printerName) {
            m_printers->printTestPage(*printer);
            return;
        }
    }
}

bool System::isValidPrinterAddress(const QString &address) const
{
    if (address.isEmpty())
        return false;
    // Refused before anything else, since blanks and control characters have no place in an
    // address with or without a scheme.
    for (const QChar character : address) {
        if (character.isSpace() || character.category() == QChar::Other_Control)
            return false;
    }
    const int separator = address.indexOf(QLatin1String("://"));
    if (separator < 0)
        return true;
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$"));
    const QString protocol = address.left(separator);
    const QString rest = address.mid(separator + 3);
    if (!scheme.match(protocol).hasMatch() || rest.isEmpty())
        return false;
    // For other schemes, such as "ipp", only the scheme's form and a rest that is not empty are
    // asked for.
    if (protocol != QLatin1String("socket"))
        return true;
    // A host name or an IPv4 address, and perhaps a port.
    static const QRegularExpression socketTarget(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
        "(?::\\d{1,5})?/?$"));
    return socketTarget.match(rest).hasMatch();
}

bool System::installNewPrinter(const QString &name, const QString &address, int port)
{
    if (!isValidPrinterAddress(address)) {
        D_LOG(critical) << "ERROR: Cannot install printer: invalid address" << address;
        return false;
    }
    const auto printer = QSharedPointer<Printer>::create(name, address, port);
    // Listed and signalled before the queue exists; true therefore means that the printer is in
    // the list, and the outcome of the queue follows as a message.
    m_printers->printers.append(printer);
    Q_EMIT sigPrintersChanged();
    m_printers->createQueue(*printer);
    return true;
}

bool System::addPrinter(const QString &originalAddress, const QString &name, const QString &address, int port,
    int width, int height, int dpi, const QString &tracking, bool addPrinter, int index)
{
    // The flag addPrinter also settles what happens below: true installs the printer and makes its
    // queue, false changes an entry where it stands.
    const OLM_Printer &list = m_printers->listFor(addPrinter);
    // The printer the dialog opened: the one at its index when it still
    // has the address the dialog read, else the first with that address.
    // Addresses are compared whole: "socket://10.0.0.5" is not
    // "socket://10.0.0.50".
    QSharedPointer<Printer> printer;
    if (index >= 0 && index < list.m_items.size()) {
        const QSharedPointer<Printer> &candidate = list.m_items.at(index);
        if (candidate && candidate->address() == originalAddress)
            printer = candidate;
    } else if (index < 0) {
        // Reached only with a negative index. An index from zero up that is past the end, or whose
        // printer has another address by now, leaves the pointer null and is refused below.
        for (const QSharedPointer<Printer> &candidate : list.m_items) {
            if (candidate && candidate->address() == originalAddress) {
                printer = candidate;
                break;
            }
        }
    }
    if (!printer || !isValidPrinterAddress(address)) {
        D_LOG(critical) << "ERROR: Cannot add printer";
        return false;
    }
    // A detected printer installed once already sits in the installed list:
    // installing it again makes a printer of its own, so that the first one
    // keeps its name and settings.
    if (addPrinter && m_printers->printers.m_items.contains(printer))
        printer = QSharedPointer<Printer>::create(printer->name(), printer->address(), printer->port());
    // The lists hold shared pointers, so these setters change the very printer that the list
    // shows, unless a new one was made above. The checks had to come first, as nothing is undone
    // afterwards.
    printer->setAddress(address);
    printer->setPort(port);
    printer->setName(name);
    printer->setDpi(dpi);
    // After the resolution: the millimetres become dots at the new one.
    printer->setHeight(height);
    printer->setWidth(width);
    printer->setTracking(tracking);
    // Only an installation adds an entry and asks for a queue; an edit has already reached the
    // list through the pointer.
    if (addPrinter) {
        m_printers->printers.append(printer);
        m_printers->createQueue(*printer);
    }
    return true;
}

void System::deletePrinter(int index)
{
    if (index < 0 || index >= m_printers->printers.length()) {
        D_LOG(critical) << "ERROR: printer index is incorrect";
        return;
    }
    // Takes the printer off the station's list only; no command goes to the print system.
    m_printers->printers.removeAt(index);
    Q_EMIT sigPrintersChanged();
}

QVariantMap System::getPrinterFromIndex(int index) const
{
    const OLM_Printer &list = m_printers->netPrinters;
    // The index counts in the list of detected printers, not in the installed one. Out of range
    // gives an empty map.
    if (index < 0 || index >= list.length())
        return {};
    const QSharedPointer<Printer> &printer = list.m_items.at(index);
    if (!printer) {
        D_LOG(critical) << "ERROR: System::getPrinterFromIndex: Printer pointer is null at index" << index;
        return {};
    }
    return addressMap(*printer);
}

QVariantMap System::getPrinterFromAddress(const QString &address) const
{
    const OLM_Printer &list = m_printers->netPrinters;
    for (int i = 0; i < list.length(); ++i) {
        const QSharedPointer<Printer> &printer = list.m_items.at(i);
        if (!printer) {
            D_LOG(critical) << "ERROR: System::getPrinterFromAddress: Printer pointer is null at index" << i;
            continue;
        }
        if (printer->address().contains(address))
            return addressMap(*printer);
    }
    return {};
}

QVariantMap System::getInstalledPrinterParameters(const QString &printerName) const
{
    const OLM_Printer &list = m_printers->printers;
    // The exact name first: "Zebra" must not get the sizes of "Zebra2".
    QSharedPointer<Printer> found;
    for (int i = 0; i < list.length(); ++i) {
        const QSharedPointer<Printer> &printer = list.m_items.at(i);
        if (!printer) {
            D_LOG(critical) << "ERROR: System::getInstalledPrinterParameters: Printer pointer is null at index" << i;
            continue;
        }
        // With "Zebra2" before "Zebra" in the list, asking for "Zebra" first remembers "Zebra2"
        // and then replaces it with the exact match. Asking for "Zeb" gives "Zebra2", the first
        // name that contains it.
        if (printer->name() == printerName) {
            found = printer;
            break;
        }
        if (!found && printer->name().contains(printerName))
            found = printer;
    }
    if (!found)
        return {};
    QVariantMap parameters = addressMap(*found);
    // Height and width are given in dots here, while addPrinter() takes them in millimetres.
    parameters.insert(QStringLiteral("height"), found->heightDots());
    parameters.insert(QStringLiteral("width"), found->widthDots());
    parameters.insert(QStringLiteral("dpi"), found->dpi());
    return parameters;
}

QStringList System::listPrinterNames() const
{
    // The empty first entry shifts the others: a name at index 0 in listKnownPrinterNames() is at
    // index 1 here.
    return QStringList { QString() } + listKnownPrinterNames();
}

QStringList System::listKnownPrinterNames() const
{
    QStringList names;
    for (const QSharedPointer<Printer> &printer : qAsConst(m_printers->printers.m_items)) {
        if (!printer) {
            D_LOG(critical) << "ERROR: System::listKnownPrinterNames: Printer pointer is null";
            // A null entry leaves no gap, so from there on a name's position is no longer the
            // printer's index in the list.
            continue;
        }
        names << printer->name();
    }
    return names;
}

void System::loadPrintersSettings(const QSharedPointer<QJsonObject> &configuration)
{
    // With no configuration, or one without this section, the present list stays; the signal is
    // sent either way.
    if (configuration && configuration->contains(c_printersKey)) {
        QJsonObject section = configuration->value(c_printersKey).toObject();
        QList<QSharedPointer<Printer>> installed;
        const QJsonArray list = section.value(c_listKey).toArray();
        for (const QJsonValue &entry : list) {
            if (entry.isObject())
                installed << QSharedPointer<Printer>::create(entry.toObject());
        }
        m_printers->printers.setItems(installed);
        // The two keys written anew by getPrintersSettings() are taken out and the rest is kept,
        // so that a later save does not lose keys this code does not know.
        section.remove(c_listKey);
        section.remove(c_defaultPrinterKey);
        m_printers->otherSectionKeys = section;
    }
    Q_EMIT sigPrintersChanged();
}

void System::savePrintersSettings(QJsonObject &configuration) const
{
    configuration.insert(c_printersKey, getPrintersSettings());
}

QJsonObject System::getPrintersSettings() const
{
    QJsonObject section = m_printers->otherSectionKeys;
    // A fixed text, whatever defaultPrinter holds: the name in use is asked of the print system
    // and not read from the configuration.
    section.insert(c_defaultPrinterKey, QStringLiteral("default"));
    QJsonArray list;
    for (const QSharedPointer<Printer> &printer : qAsConst(m_printers->printers.m_items)) {
        if (printer)
            list.append(printer->toJson());
    }
    section.insert(c_listKey, list);
    return section;
}

void System::clearPrinters()
{
    // The kept keys go together with the printers, or the next save would write those of the
    // former configuration.
    m_printers->printers.clear();
    m_printers->otherSectionKeys = QJsonObject();
}

void System::printRaw(const QString &address, int port, const QString &fileName)
{
    const QString host = PrintJob::hostOfAddress(address);
    // The job is a thread of its own and a child of SystemPrinters, so it cannot outlive the
    // printer section.
    auto *job = new PrintJob(host, port, fileName, m_printers.get(), m_printers->rawPrintTimeoutMs);
    connect(job, &PrintJob::resultReady, this, [this, host, port, fileName](const QString &result) {
        // "Done" is the one text that means success. An empty result is logged as "no file", but
        // the signal below passes it on unchanged.
        if (result == QLatin1String("Done")) {
            D_LOG(debug) << "System: raw print of" << qUtf8Printable(fileName) << "to" << qUtf8Printable(host)
                        << "port" << port << ": Done";
        } else {
            D_LOG(critical) << "ERROR: System: raw print of" << qUtf8Printable(fileName) << "to"
                            << qUtf8Printable(host) << "port" << port << ":"
                            << qUtf8Printable(result.isEmpty() ? QStringLiteral("no file") : result);
        }
        Q_EMIT sigRawPrintFinished(result);
    });
    // The job lives until it has reported; the destructor of a job still
    // running waits for it, which its time-out bounds.
    connect(job, &QThread::finished, job, &QObject::deleteLater);
    // Started last, when both connections stand, so that even a job that ends at once is reported
    // and deleted.
    job->start();
}

// The pointer is only stored, so the printer must live as long as test pages may be printed on it.
// A null pointer brings back the way through a PDF and CUPS.
void System::setTestPagePrinter(QPrinter *printer) { m_printers->testPagePrinter = printer; }

// Counts for jobs made from now on; each one receives the limit when it is created.
void System::setRawPrintTimeout(int timeoutMs) { m_printers->rawPrintTimeoutMs = timeoutMs; }

// Calls already running keep the limit they were started with. The bound of the detection grows
// with it too, being three times this value plus 5000 ms.
void System::setPrintSystemCallTimeout(int timeoutMs) { m_printers->printSystemCallMs = timeoutMs; }
