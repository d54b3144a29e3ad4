// How the application ends the program: the closing line and security
// events, the services asked to stop in turn under the close timer, the
// clean-up and the end of the event loop. Each case runs in a process of
// its own, over a station of its own.
#include "application_station.h"

#include "log_capture.h"
#include "system/system.h"
#include "wait_helpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using ApplicationTest::ApplicationStation;
using ApplicationTest::runUntilTheApplicationQuits;

namespace {

// Counting this line tells whether the clean-up ran: 1 after a restart, 0 when quitting with no
// closing mode. It must match the logged text exactly.
const QString c_cleanupLine = QStringLiteral("=== NETTOYAGE AVEC PROCESS EVENTS ===");

// The messages of the lines holding \a needle.
QStringList messagesWith(const StationTest::LogCapture &log, const QString &needle)
{
    // Keeps the log's order and its repeats, so comparing with a one-entry list proves both the
    // wording and that the line came once.
    QStringList messages;
    const QList<StationTest::LogCapture::Line> lines = log.linesContaining(needle);
    for (const StationTest::LogCapture::Line &line : lines)
        messages.append(line.message());
    return messages;
}

// The first match decides, counted from 0; an absent line gives -1, which is smaller than any real
// index.
int indexOfLine(const StationTest::LogCapture &log, const QString &needle)
{
    const QList<StationTest::LogCapture::Line> lines = log.lines();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).text.contains(needle))
            return i;
    }
    return -1;
}

} // namespace

// Qt Test runs init() and cleanup() around each case, so a case starts with a new station, log
// capture and application.
class TestApplicationShutdown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void quitToRestartTheApplication();
    void rebootAfterTheHardFlagRestartsTheSystem();
    void changedAndResetConfigurationIsOneModification();
    void quitWithoutClosingModeOnlyLogs();
    void servicesAreAskedInTurn();
    void unexpectedStopIsReported();

private:
    std::unique_ptr<ApplicationStation> m_station;
    std::unique_ptr<StationTest::LogCapture> m_log;
    // Not deleted here: the station makes the application, and this pointer is only valid while
    // the station lives.
    Application *m_application = nullptr;
};

// The capture is set up before the application is made, so lines logged during its construction
// are held too.
void TestApplicationShutdown::init()
{
    m_station = std::make_unique<ApplicationStation>();
    QVERIFY(m_station->isValid());
    m_log = std::make_unique<StationTest::LogCapture>(true);
    m_application = m_station->makeApplication();
}

// Undoes init() in reverse: the borrowed pointer is dropped first, then the capture, and the
// station goes last.
void TestApplicationShutdown::cleanup()
{
    m_application = nullptr;
    m_log.reset();
    m_station.reset();
}

// A soft reboot must name the application, not the system, in its closing line, and must log the
// quit before the clean-up.
void TestApplicationShutdown::quitToRestartTheApplication()
{
    // A zero timer fires once the event loop runs, so the quit happens inside the loop it has to
    // end.
    QTimer::singleShot(0, m_application, [this] { m_application->quitApplication(System::CeCmSoftReboot); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);

    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION to restart application ------") });
    QCOMPARE(m_log->count(c_cleanupLine), 1);
    QVERIFY(indexOfLine(*m_log, QStringLiteral("Quit application")) < indexOfLine(*m_log, c_cleanupLine));

    // The security log is polled because its line may arrive after the loop has ended.
    QVERIFY(StationTest::waitUntil([&] { return m_station->securityLog().contains("Quit application"); }));
    const QByteArray securityLine = m_station->securityLog();
    QVERIFY2(securityLine.contains("<14>") && securityLine.contains("APPLICATION"), securityLine.constData());
}

// doReboot() takes no mode: the flag set beforehand is what turns the restart into one of the
// system.
void TestApplicationShutdown::rebootAfterTheHardFlagRestartsTheSystem()
{
    m_application->setNextRebootHardOne();
    QTimer::singleShot(0, m_application, [this] { m_application->doReboot(); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);
    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION to restart system ------") });
}

// With both flags set the log gets the "modified" line alone; the "reseted" one is left out,
// although its flag is still true.
void TestApplicationShutdown::changedAndResetConfigurationIsOneModification()
{
    m_application->setConfigChanged();
    m_application->setConfigReseted();
    QVERIFY(m_application->configChanged());
    QVERIFY(m_application->configReseted());

    // Called directly, without an event loop, because this mode does not go on to end the program.
    m_application->quitApplication(System::CeCmNothing);
    QCOMPARE(m_log->count(QStringLiteral("Configuration modified")), 1);
    QCOMPARE(m_log->count(QStringLiteral("Configuration reseted")), 0);
    QVERIFY(indexOfLine(*m_log, QStringLiteral("Configuration modified"))
        < indexOfLine(*m_log, QStringLiteral("Quit application")));
}

// A service is registered on purpose: that it is not asked to stop shows that CeCmNothing ends
// after the log lines.
void TestApplicationShutdown::quitWithoutClosingModeOnlyLogs()
{
    m_application->addServiceToStopBeforeQuit(QUuid::createUuid());
    QSignalSpy stopRequests(m_application, &Application::sigStopService);

    m_application->quitApplication(System::CeCmNothing);

    QCOMPARE(messagesWith(*m_log, QStringLiteral("CLOSING APPLICATION")),
        QStringList { QStringLiteral("VERBOSE: ------ CLOSING APPLICATION ------") });
    QCOMPARE(m_log->count(QStringLiteral("Quit application")), 1);
    QCOMPARE(stopRequests.count(), 0);
    QCOMPARE(m_log->count(c_cleanupLine), 0);
}

// One service answers and one stays silent, which covers both ways on: the next request follows an
// answer, and the clean-up follows a timeout.
void TestApplicationShutdown::servicesAreAskedInTurn()
{
    const QUuid answering = QUuid::createUuid();
    const QUuid silent = QUuid::createUuid();
    m_application->addServiceToStopBeforeQuit(answering);
    m_application->addServiceToStopBeforeQuit(silent);

    QList<QUuid> asked;
    QElapsedTimer sinceSilentAsked;
    // Connected before the quit starts, so the first request is seen. The lambdas may hold
    // references to locals because the loop runs within this function.
    connect(m_application, &Application::sigStopService, this, [&](const QUuid &service) {
        asked.append(service);
        if (service == answering) {
            // Answers from the event loop rather than inside the signal, so the application has
            // finished asking before it hears back.
            QTimer::singleShot(0, m_application,
                [&] { m_application->sltServiceStopped(answering, QStringLiteral("Answering"), false); });
        } else {
            sinceSilentAsked.start();
        }
    });

    QTimer::singleShot(0, m_application, [this] { m_application->quitApplication(System::CeCmSoftReboot); });
    QCOMPARE(runUntilTheApplicationQuits(), 0);

    // Order matters: the second service is asked only after the first, in the order they were
    // registered.
    QCOMPARE(asked, (QList<QUuid> { answering, silent }));
    // The number in the line is what remains: two registered, one stopped, 1 left.
    QCOMPARE(m_log->count(QStringLiteral("Service Answering %1 stopped, 1 leaved").arg(answering.toString())), 1);
    QCOMPARE(m_log->count(c_cleanupLine), 1);
    // The silent one had its close timer's time before the clean-up went on without it.
    QVERIFY(sinceSilentAsked.isValid());
    // A lower bound only, so a slow machine cannot fail the case; the measured time is printed if
    // it does fail.
    QVERIFY2(sinceSilentAsked.elapsed() >= 200, qPrintable(QString::number(sinceSilentAsked.elapsed())));
}

// The last argument of the report separates the two kinds of stop: true raises the signal and the
// "unexpectedly" line, false only logs.
void TestApplicationShutdown::unexpectedStopIsReported()
{
    const QUuid broker = QUuid::createUuid();
    const QUuid recorder = QUuid::createUuid();
    m_application->addServiceToStopBeforeQuit(broker);
    m_application->addServiceToStopBeforeQuit(recorder);
    QSignalSpy unexpected(m_application, &Application::serviceStoppedUnexpectedly);
    QSignalSpy stopRequests(m_application, &Application::sigStopService);

    m_application->sltServiceStopped(broker, QStringLiteral("Broker"), true);
    QCOMPARE(unexpected.count(), 1);
    QCOMPARE(unexpected.first().first().toString(), QStringLiteral("Broker"));
    QCOMPARE(m_log->count(QStringLiteral("Service Broker %1 stopped unexpectedly").arg(broker.toString())), 1);

    // It left the list: a second report finds nothing.
    m_application->sltServiceStopped(broker, QStringLiteral("Broker"), true);
    QCOMPARE(unexpected.count(), 1);

    // An expected stop is logged, while the count of unexpected ones stays at 1.
    m_application->sltServiceStopped(recorder, QStringLiteral("Recorder"), false);
    QCOMPARE(unexpected.count(), 1);
    QCOMPARE(m_log->count(QStringLiteral("Service Recorder %1 stopped").arg(recorder.toString())), 1);
    // Nothing is closing: nobody was asked to stop.
    QCOMPARE(stopRequests.count(), 0);
    // Both services are gone by now, yet an empty list alone must not start the clean-up.
    QCOMPARE(m_log->count(c_cleanupLine), 0);
}

// Supplies main() with the Qt application object; the generated moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestApplicationShutdown)
#include "tst_application_shutdown.moc"
