/*
 * Drives WindowsShareManager through its life against fake mount, umount and ping programs and a
 * mount table of their own. A manager checks the network, pings the server, tries to mount up to
 * three times, then watches the mounted share with health pings until it is unmounted or lost.
 * Tests steer the fakes through FAKE_ environment variables and read back the commands they were
 * given. A Recorder notes the signals in order, while init() and cleanup() surround each test with
 * a fresh log and a check that neither the password nor its file was left behind.
 */
#include <utilities/storage/d_mount_table.h>
#include <utilities/storage/directory.h>
#include "fake_share_programs.h"
#include <test_support/log_capture.h>
#include <utilities/network/network_share_system.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>
#include <utilities/network/windows_share_manager.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include <cerrno>
#include <csignal>

using StationTest::LogCapture;
using StationTest::waitUntil;
using Status = WindowsShareManager::EnWindowsShareManagerStatus;

namespace {

const QString c_address = QStringLiteral("127.0.0.2");
const QString c_password = QStringLiteral("Pa55-wörd#Secret");
// Its ASCII end, found even where a log escapes the rest.
const QString c_passwordTail = QStringLiteral("rd#Secret");
// Appears in the status texts. The credentials file is named after the mount point's folder
// instead.
const QString c_alias = QStringLiteral("Plant");
// Sets the pace of the network checks and of the Directory's reports. Waits for something that
// must not happen are multiples of it, such as 3 * 200 = 600 ms.
constexpr int c_pollingMs = 200;
// Long enough that a timer never fires while a test looks.
constexpr int c_neverMs = 3600000;

// Everything a manager tells its owner, in order, as text.
class Recorder : public QObject
{
public:
    // Connects at construction, so it hears only what follows. Tests make it after
    // mountedManager() when the first mount is of no interest, and before start() when the whole
    // sequence counts. Being the context object, it takes its connections with it when it ends.
    explicit Recorder(WindowsShareManager *manager)
        : m_manager(manager)
    {
        connect(manager, &WindowsShareManager::statusChanged, this, [this] {
            // The status is read back from the manager while the signal is being delivered, so
            // each entry is the status of that moment. A queued connection could record a later
            // one.
            statuses.append(m_manager->status());
            messages.append(m_manager->statusMessage());
            events.append(QStringLiteral("status %1").arg(m_manager->status()));
        });
        connect(manager, &WindowsShareManager::connectionChanged, this, [this](const QString &point, bool connected) {
            // The bool is written as 1 or 0, so a mounted share reads "connection <folder> 1".
            events.append(QStringLiteral("connection %1 %2").arg(point).arg(connected));
        });
        connect(manager, &WindowsShareManager::serverDetectionStarted, this,
            [this] { events.append(QStringLiteral("detection")); });
        connect(manager, &WindowsShareManager::serverDetectionRetrying, this,
            [this](int delay) { events.append(QStringLiteral("retrying %1").arg(delay)); });
        connect(manager, &WindowsShareManager::serverResponded, this,
            [this] { events.append(QStringLiteral("responded")); });
        connect(manager, &WindowsShareManager::mountAttemptStarted, this, [this](int attempt, int max) {
            events.append(QStringLiteral("attempt %1/%2").arg(attempt).arg(max));
        });
        connect(manager, &WindowsShareManager::mountAttemptFailed, this,
            [this](int attempt, int max, const QString &reason) {
                events.append(QStringLiteral("failed %1/%2 %3").arg(attempt).arg(max).arg(reason));
            });
        connect(manager, &WindowsShareManager::permanentMountFailure, this,
            [this](const QString &reason) { events.append(QStringLiteral("permanent ") + reason); });
    }

    // Filters by the first word of an event and keeps the order, so one kind of signal can be
    // compared without the others that fall between.
    QStringList eventsStartingWith(const QString &prefix) const
    {
        QStringList result;
        for (const QString &event : events) {
            if (event.startsWith(prefix))
                result.append(event);
        }
        return result;
    }

    QList<int> statuses;
    QStringList messages;
    QStringList events;

private:
    WindowsShareManager *m_manager;
};

// Detection and retries take 50 ms, while the health timer is set to an hour. Health pings
// therefore run only when a test calls the slot by name or sets a shorter period.
WindowsShareManager::Timings quickTimings()
{
    WindowsShareManager::Timings timings;
    timings.pingIntervalsMs = { 50 };
    timings.mountRetryDelayMs = 50;
    timings.healthyCheckPeriodMs = c_neverMs;
    timings.suspectCheckPeriodMs = c_neverMs;
    return timings;
}

// Turns the enumerators into the ints that Recorder keeps, so that whole sequences can be compared
// at once.
QList<int> statusesOf(std::initializer_list<Status> statuses)
{
    QList<int> result;
    for (Status status : statuses)
        result.append(status);
    return result;
}

} // namespace

// The fakes and the translation last for the whole run, the captured log for one test. Each test
// makes its own manager, which is destroyed before cleanup() looks at what is left.
class TestWindowsShareManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void mountReachesMountedWithAPrivateCredentialsFile();
    void umountRemovesTheMountPoint();
    void failedMountIsRetriedThenPermanent();
    void failedMountLeavingTheFolderIsNotMounted();
    void missingMountProgramCountsAsAFailedAttempt();
    void errorOutputSetsTheErrorStatus();
    void errorOutputNeverShowsThePassword();
    void refusedFieldsRunNoCommand_data();
    void refusedFieldsRunNoCommand();
    void emptyShareStaysInDetection();
    void retryConnectionRestartsDetection();
    void cancellingAMountCommandStopsItsRetries_data();
    void cancellingAMountCommandStopsItsRetries();
    void cancelRetryBeforeTheDirectoryAnswersRunsNoCommand();
    void umountBeforeTheDirectoryAnswersRunsNoCommand();
    void networkGate_data();
    void networkGate();
    void announcedPingDelays();
    void answeredHealthPingAfterFourFailuresKeepsTheMount();
    void fifthFailedHealthPingUnmounts();
    void hangingUmountIsKilled();
    void missingUmountProgramEndsInTheErrorStatus();
    void unmountWhileTheMountCommandIsStillRunning();
    void mountAttemptOnAStillMountedShareEndsMounted();
    void lostMountIsMountedAgain();
    void staleMountIsUnmountedLazily();
    void destroyingAMountedManagerUnmounts();
    void destroyingTheManagerDuringAMountEndsIt();
    void orphanMountPoint();

private:
    std::unique_ptr<WindowsShareManager> makeManager(const QString &sharePath = QStringLiteral("plant"),
        const QString &mountPoint = QString(), const QString &password = c_password);
    //! A manager whose first failed attempt waits for a retry that never comes.
    std::unique_ptr<WindowsShareManager> makeManagerWithoutRetry();
    //! A manager whose share is mounted, health pings left to the test.
    std::unique_ptr<WindowsShareManager> mountedManager();
    QStringList credentialsFilesLeft() const;

    // Also holds the folder that contains the mount points and the table, so it must outlive every
    // manager.
    std::unique_ptr<FakeSharePrograms> m_fakes;
    std::unique_ptr<LogCapture> m_log;
    QTranslator m_translator;
    QString m_mountPoint;
};

void TestWindowsShareManager::initTestCase()
{
    // Comes first: the table path and the mount point below are taken from this object.
    m_fakes = std::make_unique<FakeSharePrograms>();
    // Nothing here may ever reach the real mount programs.
    QVERIFY(m_fakes->isActive());
    setMountTablePath(m_fakes->mountTablePath());
    // The space in the folder name shows whether the path reaches the programs as a single
    // argument.
    m_mountPoint = m_fakes->folder() + QStringLiteral("/shares/Plant share");
    // The status texts compared below are worded by this translation. If it cannot be loaded, the
    // run ends here rather than in many failed comparisons.
    QVERIFY(m_translator.load(
        StationTest::buildPath(QStringLiteral(STATION_TEST_TRANSLATIONS_FOLDER "/windows_share_manager_messages.qm"))));
    QCoreApplication::installTranslator(&m_translator);
}

void TestWindowsShareManager::init()
{
    QVERIFY(m_fakes->isActive());
    m_fakes->reset();
    // A test may leave its mount folder behind, while others check that no folder exists.
    QDir(m_fakes->folder() + QStringLiteral("/shares")).removeRecursively();
    // Makes the network check independent of the machine the tests run on.
    NetworkShareSystem::setUsableNetworkOverride([] { return true; });
    m_log = std::make_unique<LogCapture>();
}

// Runs after the test function has returned and its managers are gone, so the log also holds what
// their destructors wrote.
void TestWindowsShareManager::cleanup()
{
    // The account never leaves its file: no log line shows the password.
    for (const LogCapture::Line &line : m_log->lines())
        QVERIFY2(!line.text.contains(c_password) && !line.text.contains(c_passwordTail), qPrintable(line.text));
    m_log.reset();
    // Covers each way out of a mount: success, failure, cancelling and destruction must all remove
    // the credentials file.
    QVERIFY(credentialsFilesLeft().isEmpty());
    // An empty function takes the override away, along with whatever it captured from the finished
    // test.
    NetworkShareSystem::setUsableNetworkOverride({});
}

void TestWindowsShareManager::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
    // Lets go of the fake table's path before the fakes themselves are destroyed.
    setMountTablePath(QString());
    m_fakes.reset();
}

// A null mount point stands for the common one. The test is for null and not for empty, so a
// caller can still pass an empty path on purpose.
std::unique_ptr<WindowsShareManager> TestWindowsShareManager::makeManager(
    const QString &sharePath, const QString &mountPoint, const QString &password)
{
    auto manager = std::make_unique<WindowsShareManager>(c_address, QStringLiteral("PLANT"),
        QStringLiteral("station7"), password, sharePath, mountPoint.isNull() ? m_mountPoint : mountPoint, c_alias,
        c_pollingMs);
    manager->setTimings(quickTimings());
    return manager;
}

// With the retry an hour away, the manager stays in the retrying status after its first failure,
// and a test can look at it without a second attempt getting in between.
std::unique_ptr<WindowsShareManager> TestWindowsShareManager::makeManagerWithoutRetry()
{
    auto manager = makeManager();
    WindowsShareManager::Timings timings = quickTimings();
    timings.mountRetryDelayMs = c_neverMs;
    manager->setTimings(timings);
    return manager;
}

// Waits through detection and mounting, and returns null when the share does not get mounted in
// time, so callers must check the pointer before using it.
std::unique_ptr<WindowsShareManager> TestWindowsShareManager::mountedManager()
{
    auto manager = makeManager();
    manager->start();
    if (!waitUntil([&] { return manager->status() == WindowsShareManager::CeWsmsMounted; }))
        return nullptr;
    return manager;
}

// Looks in the user's runtime folder, hidden files included, since that is where the manager
// writes the account for the mount program.
QStringList TestWindowsShareManager::credentialsFilesLeft() const
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).entryList({ QStringLiteral("*credentials*") }, QDir::Files | QDir::Hidden);
}

// Follows one successful mount from start to end: the statuses, the single command, the file that
// carried the account and its removal afterwards.
void TestWindowsShareManager::mountReachesMountedWithAPrivateCredentialsFile()
{
    auto manager = makeManager();
    Recorder recorder(manager.get());
    manager->start();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsMounted, StationTest::c_eventuallyMs);

    // The whole list is compared, so an extra or repeated status would fail as well.
    QCOMPARE(recorder.statuses,
        statusesOf({ WindowsShareManager::CeWsmsDetectingServer, WindowsShareManager::CeWsmsMounting,
            WindowsShareManager::CeWsmsMounted }));
    QCOMPARE(recorder.eventsStartingWith("attempt"), QStringList { "attempt 1/3" });
    QCOMPARE(recorder.eventsStartingWith("connection"), QStringList { "connection " + m_mountPoint + " 1" });
    QCOMPARE(manager->statusMessage(), QStringLiteral("Mount point Plant mounted"));
    QVERIFY(isActiveMountPoint(m_mountPoint));

    // The account went through a file only its owner can read, named on the command line in its place.
    const QStringList mounts = m_fakes->calls(QStringLiteral("mount"));
    QCOMPARE(mounts.size(), 1);
    QVERIFY(!mounts.first().contains(c_password));
    const QStringList seen = m_fakes->credentialsSeen();
    // Five lines: the path of the file, its mode, then the user name, password and domain found in
    // it.
    QCOMPARE(seen.size(), 5);
    // Drops the five characters in front of the path.
    const QString credentials = seen.at(0).mid(5);
    // The fake writes each argument in brackets. The space of "Plant share" stays within one pair,
    // so the path was passed whole.
    QCOMPARE(mounts.first(),
        QStringLiteral("mount [-t] [cifs] [//127.0.0.2/plant] [%1] [-o] [credentials=%2]").arg(m_mountPoint, credentials));
    QCOMPARE(seen.mid(1), (QStringList { "mode 600", "username=station7", "password=" + c_password, "domain=PLANT" }));
    QCOMPARE(QFileInfo(credentials).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // The name comes from the mount point's last folder, with the space of "Plant share" turned
    // into an underscore.
    QVERIFY(QFileInfo(credentials).fileName().startsWith(QStringLiteral("Plant_share_credentials.")));
    // The fake read the file while it ran; once the share is mounted the file must be gone.
    QVERIFY(!QFileInfo::exists(credentials));

    // A later report of the Directory changes nothing.
    QVERIFY(!waitUntil([&] { return recorder.eventsStartingWith("connection").size() > 1; }, 2 * c_pollingMs));
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsMounted);
    for (const QString &text : recorder.events + recorder.messages)
        QVERIFY2(!text.contains(c_password) && !text.contains(c_passwordTail), qPrintable(text));
}

// Covers a full cycle on one manager: unmount, a second unmount with nothing to do, and a new
// mount.
void TestWindowsShareManager::umountRemovesTheMountPoint()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    Recorder recorder(manager.get());

    // The Recorder was made on a mounted share, so the lists below start with the unmount.
    manager->umountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsUnmounted, StationTest::c_eventuallyMs);
    QCOMPARE(recorder.statuses, statusesOf({ WindowsShareManager::CeWsmsUnmounting, WindowsShareManager::CeWsmsUnmounted }));
    QCOMPARE(recorder.eventsStartingWith("connection"), QStringList { "connection " + m_mountPoint + " 0" });
    // The -l option asks for a lazy unmount, which detaches the folder even while it is in use.
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")), QStringList { "umount [-l] [" + m_mountPoint + "]" });
    QVERIFY(!QFileInfo::exists(m_mountPoint));
    QVERIFY(!isActiveMountPoint(m_mountPoint));

    // Nothing mounted: nothing to run.
    manager->umountWindowsShare();
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")).size(), 1);

    // The same manager mounts again, with a new Directory.
    manager->mountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsMounted, StationTest::c_eventuallyMs);
    // The log line shows that the Directory dropped by the unmount was built again; without one,
    // the new attempt would have nothing to report on its folder.
    QVERIFY(m_log->contains(QStringLiteral("[WSM] Re-creating Directory after unmount cycle for")));
}

// Three attempts fail with the same exit code, then the manager gives up. The last wait, 4 * 50 =
// 200 ms, leaves room for several retries that must not come.
void TestWindowsShareManager::failedMountIsRetriedThenPermanent()
{
    qputenv("FAKE_MOUNT_EXIT", "32");
    auto manager = makeManager();
    Recorder recorder(manager.get());
    // Made before start(), so the signal cannot be missed.
    QSignalSpy permanent(manager.get(), &WindowsShareManager::permanentMountFailure);
    manager->start();
    QVERIFY(permanent.wait());

    // Every attempt ran the command, although the Directory answered first only once.
    QCOMPARE(m_fakes->calls(QStringLiteral("mount")).size(), 3);
    QCOMPARE(recorder.eventsStartingWith("failed"),
        (QStringList { "failed 1/3 Mount failed with exit code 32", "failed 2/3 Mount failed with exit code 32",
            "failed 3/3 Mount failed with exit code 32" }));
    // Seven statuses: detection, three mounts with a retry status between each two, and the
    // permanent error in place of a third retry status.
    QCOMPARE(recorder.statuses,
        statusesOf({ WindowsShareManager::CeWsmsDetectingServer, WindowsShareManager::CeWsmsMounting,
            WindowsShareManager::CeWsmsRetryingMount, WindowsShareManager::CeWsmsMounting,
            WindowsShareManager::CeWsmsRetryingMount, WindowsShareManager::CeWsmsMounting,
            WindowsShareManager::CeWsmsPermanentError }));
    // The number is the mount program's exit code.
    QCOMPARE(manager->statusMessage(), QStringLiteral("Mount point Plant: permanent error 32"));
    QCOMPARE(permanent.first().first().toString(), QStringLiteral("Mount failed with exit code 32"));
    QVERIFY(m_log->contains(QStringLiteral("[WSM] Maximum mount attempts reached (")));
    QVERIFY(recorder.eventsStartingWith("connection").isEmpty());

    // Waits for the operator.
    QVERIFY(!waitUntil([&] { return m_fakes->calls(QStringLiteral("mount")).size() > 3; },
        4 * quickTimings().mountRetryDelayMs));
}

// A folder that exists is not a share that is mounted. The mount makes the folder before running
// its command, so after a failure the Directory reports it as present, and the manager must still
// not call it mounted.
void TestWindowsShareManager::failedMountLeavingTheFolderIsNotMounted()
{
    qputenv("FAKE_MOUNT_EXIT", "32");
    auto manager = makeManagerWithoutRetry();
    Recorder recorder(manager.get());
    QSignalSpy failed(manager.get(), &WindowsShareManager::mountAttemptFailed);
    QSignalSpy detection(manager.get(), &WindowsShareManager::serverDetectionStarted);
    manager->start();
    // Waits for detection because the Directory is looked up among the manager's children next,
    // and the spy on it must be ready before the mount attempt.
    QVERIFY(detection.wait());
    auto *directory = manager->findChild<Directory *>();
    QVERIFY(directory);
    QSignalSpy reports(directory, &Directory::directoryMountingChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), StationTest::c_eventuallyMs);

    // The folder made for the mount is there, and the Directory finds it.
    QVERIFY(QFileInfo(m_mountPoint).isDir());
    // Makes sure the misleading report really came; without it the checks that follow would prove
    // nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.last().first().toBool(), StationTest::c_eventuallyMs);
    QVERIFY(!waitUntil([&] { return manager->status() == WindowsShareManager::CeWsmsMounted; }, 3 * c_pollingMs));
    QVERIFY(recorder.eventsStartingWith("connection").isEmpty());
    // The failed attempt decides the status, whatever the Directory says about the folder.
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsRetryingMount);
}

// A program that cannot be started must go through the same count of attempts as one that fails.
// Otherwise the manager would wait for an end that does not come.
void TestWindowsShareManager::missingMountProgramCountsAsAFailedAttempt()
{
    QVERIFY(QFile::rename(m_fakes->bin() + "/mount", m_fakes->bin() + "/mount.off"));
    // Saved because PATH belongs to the whole process and the later tests need it again.
    const QByteArray path = qgetenv("PATH");
    // The fake folder alone: the real mount must not take the fake's place.
    qputenv("PATH", QFile::encodeName(m_fakes->bin()));
    auto manager = makeManager();
    Recorder recorder(manager.get());
    QSignalSpy permanent(manager.get(), &WindowsShareManager::permanentMountFailure);
    manager->start();
    // The result is kept and checked only after PATH and the program are restored. A failing
    // QVERIFY returns at once and would leave both changed for the tests that follow.
    const bool ended = permanent.wait();
    qputenv("PATH", path);
    QVERIFY(QFile::rename(m_fakes->bin() + "/mount.off", m_fakes->bin() + "/mount"));
    QVERIFY(ended);

    QCOMPARE(recorder.eventsStartingWith("failed"),
        (QStringList { "failed 1/3 Mount program could not be started", "failed 2/3 Mount program could not be started",
            "failed 3/3 Mount program could not be started" }));
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsPermanentError);
    // There is no exit code to show, so the text carries -1.
    QCOMPARE(manager->statusMessage(), QStringLiteral("Mount point Plant: permanent error -1"));
}

// Output on standard error sets the error status with its text first; the end of the command then
// moves the manager on to the retry status.
void TestWindowsShareManager::errorOutputSetsTheErrorStatus()
{
    qputenv("FAKE_MOUNT_EXIT", "32");
    qputenv("FAKE_STDERR", "mount error(13): Permission denied");
    auto manager = makeManagerWithoutRetry();
    Recorder recorder(manager.get());
    QSignalSpy failed(manager.get(), &WindowsShareManager::mountAttemptFailed);
    manager->start();
    QVERIFY(failed.wait());

    const int error = recorder.statuses.indexOf(WindowsShareManager::CeWsmsError);
    // Must be above 0: the detection and mounting statuses come first, and -1 would mean that
    // there was no error status.
    QVERIFY(error > 0);
    QCOMPARE(recorder.statuses.mid(error), statusesOf({ WindowsShareManager::CeWsmsError, WindowsShareManager::CeWsmsRetryingMount }));
    // The line feed that ends the program's output is part of the message.
    QCOMPARE(recorder.messages.at(error), QStringLiteral("Error with mount point Plant: mount error(13): Permission denied\n"));
    QVERIFY(m_log->contains(QStringLiteral("Error with mount point Plant: mount error(13)")));
}

// A mount program may quote the line it did not understand, password included. The manager must
// cut the password out before the text reaches the status message and the log.
void TestWindowsShareManager::errorOutputNeverShowsThePassword()
{
    qputenv("FAKE_MOUNT_EXIT", "32");
    // Puts text on both sides of the password, so the checks below can tell a cut password from a
    // dropped message.
    qputenv("FAKE_STDERR", ("mount.cifs: bad credentials line password=" + c_password + " (ignored)").toUtf8());
    auto manager = makeManagerWithoutRetry();
    Recorder recorder(manager.get());
    QSignalSpy failed(manager.get(), &WindowsShareManager::mountAttemptFailed);
    manager->start();
    QVERIFY(failed.wait());

    const int error = recorder.statuses.indexOf(WindowsShareManager::CeWsmsError);
    QVERIFY(error > 0);
    const QString message = recorder.messages.at(error);
    // The tail is looked for as well, because a cut that stopped at the ö would leave it readable.
    QVERIFY2(!message.contains(c_password) && !message.contains(c_passwordTail), qPrintable(message));
    // The rest of what the program said is kept.
    QVERIFY(message.startsWith(QStringLiteral("Error with mount point Plant: mount.cifs: bad credentials line password=")));
    QVERIFY(message.contains(QStringLiteral("(ignored)")));
    QVERIFY(m_log->contains(QStringLiteral("mount.cifs: bad credentials line")));
}

void TestWindowsShareManager::refusedFieldsRunNoCommand_data()
{
    QTest::addColumn<QString>("sharePath");
    QTest::addColumn<QString>("mountPoint");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");

    // Written to the credentials file as it is, this password would add a second username line to
    // it.
    QTest::newRow("line feed in the password") << "plant" << QString() << c_password + "\nusername=root"
                                               << "The account holds a line break";
    // A share that starts with a dash could be read by the mount program as an option.
    QTest::newRow("option as share") << "-oexec" << QString() << c_password
                                     << "Refused server address, share path or mount point";
    // The only row with its own mount point; the null ones fall back to the common path in
    // makeManager().
    QTest::newRow("relative mount point") << "plant" << "Plant share" << c_password
                                          << "Refused server address, share path or mount point";
}

// A refused field counts as a failed attempt, so the owner hears of it through the usual signals,
// three times and then as permanent, although no command runs and no folder is made.
void TestWindowsShareManager::refusedFieldsRunNoCommand()
{
    QFETCH(QString, sharePath);
    QFETCH(QString, mountPoint);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    auto manager = makeManager(sharePath, mountPoint, password);
    Recorder recorder(manager.get());
    QSignalSpy permanent(manager.get(), &WindowsShareManager::permanentMountFailure);
    manager->start();
    QVERIFY(permanent.wait());

    QVERIFY(m_fakes->calls(QStringLiteral("mount")).isEmpty());
    QCOMPARE(recorder.eventsStartingWith("failed").size(), 3);
    QCOMPARE(recorder.eventsStartingWith("failed").first(), "failed 1/3 " + reason);
    QVERIFY(!QFileInfo::exists(m_mountPoint));
    // Matters for the relative path, which would be created under the current folder.
    QVERIFY(!QFileInfo::exists(mountPoint));
}

// Without a share path there is nothing to mount. The server still gets detected, but the manager
// stops there instead of attempting a mount.
void TestWindowsShareManager::emptyShareStaysInDetection()
{
    auto manager = makeManager(QString());
    Recorder recorder(manager.get());
    QSignalSpy responded(manager.get(), &WindowsShareManager::serverResponded);
    manager->start();
    QVERIFY(responded.wait());
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsDetectingServer);
    QVERIFY(recorder.eventsStartingWith("attempt").isEmpty());
    // The server has answered, so no further ping may be planned.
    QVERIFY(!manager->findChild<QTimer *>(QStringLiteral("pingTimer"))->isActive());
}

// Takes a manager from the permanent error back to a mount, then shows that the same call on a
// mounted share tells the owner nothing.
void TestWindowsShareManager::retryConnectionRestartsDetection()
{
    qputenv("FAKE_MOUNT_EXIT", "32");
    auto manager = makeManager();
    QSignalSpy permanent(manager.get(), &WindowsShareManager::permanentMountFailure);
    manager->start();
    QVERIFY(permanent.wait());

    qputenv("FAKE_MOUNT_EXIT", "0");
    // Made after the failure, so the list starts with the retry itself.
    Recorder recorder(manager.get());
    manager->retryConnection();
    // Compared right after the call, with no event loop in between: both status changes and the
    // start of detection happen within retryConnection().
    QCOMPARE(recorder.events.mid(0, 3), (QStringList { "status 0", "status 22", "detection" }));
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsMounted, StationTest::c_eventuallyMs);
    // A fresh count of attempts.
    QCOMPARE(recorder.eventsStartingWith("attempt"), QStringList { "attempt 1/3" });

    // Outside the error states it only stops the timers.
    recorder.events.clear();
    manager->retryConnection();
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsMounted);
}

void TestWindowsShareManager::cancellingAMountCommandStopsItsRetries_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("cancelRetry") << QByteArray("cancelRetry");
    // As the owner does before it renames or drops the folder.
    QTest::newRow("umountWindowsShare") << QByteArray("umountWindowsShare");
}

// Both ways of giving up are tried while the mount command runs. The command is going to fail, and
// that failure must be neither reported nor retried. Afterwards a new attempt shows that the
// manager did not stay in its cancelled state.
void TestWindowsShareManager::cancellingAMountCommandStopsItsRetries()
{
    QFETCH(QByteArray, slot);
    qputenv("FAKE_MOUNT_EXIT", "32");
    // Keeps the command running for a moment, so that the cancelling falls in the middle of it.
    qputenv("FAKE_MOUNT_DELAY", "1");
    auto manager = makeManager();
    Recorder recorder(manager.get());
    manager->start();
    // The call is on record once the program has started. Before that the test would be about an
    // earlier moment, which the two tests after this one cover.
    QVERIFY(waitUntil([&] { return m_fakes->calls(QStringLiteral("mount")).size() == 1; }));
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsMounting);
    // While the command runs, its credentials file is still needed.
    QCOMPARE(credentialsFilesLeft().size(), 1);

    QVERIFY(QMetaObject::invokeMethod(manager.get(), slot.constData()));
    // cancelRetry changes the status before it returns. The unmount may get there later, so for
    // that row the wait below decides.
    if (slot == "cancelRetry")
        QCOMPARE(manager->status(), WindowsShareManager::CeWsmsUnmounted);
    // The command ends failed, its file goes, and that is all.
    QVERIFY(waitUntil([&] { return credentialsFilesLeft().isEmpty(); }));
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsUnmounted, StationTest::c_eventuallyMs);
    QVERIFY(recorder.eventsStartingWith("failed").isEmpty());
    QVERIFY(recorder.eventsStartingWith("permanent").isEmpty());
    // A timer left running would start another attempt once the checks here are over.
    QVERIFY(!manager->findChild<QTimer *>(QStringLiteral("mountRetryTimer"))->isActive());
    QVERIFY(!waitUntil([&] { return m_fakes->calls(QStringLiteral("mount")).size() > 1; },
        4 * quickTimings().mountRetryDelayMs));
    // The share was not mounted, so there was nothing to unmount.
    QVERIFY(m_fakes->calls(QStringLiteral("umount")).isEmpty());

    // The next attempt is counted, and retried, as any.
    qunsetenv("FAKE_MOUNT_DELAY");
    QSignalSpy failed(manager.get(), &WindowsShareManager::mountAttemptFailed);
    manager->mountWindowsShare();
    QVERIFY(failed.wait());
    // Counted as 1 of 3, so the cancelled command did not use up an attempt.
    QCOMPARE(recorder.eventsStartingWith("failed"), QStringList { "failed 1/3 Mount failed with exit code 32" });
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsRetryingMount);
    // The retry is only 50 ms away; this stops it before the test ends.
    manager->cancelRetry();
}

void TestWindowsShareManager::cancelRetryBeforeTheDirectoryAnswersRunsNoCommand()
{
    // The command runs only once the Directory has answered. Cancelling in the gap before that
    // must be remembered, or the late answer would start the mount after all.
    auto manager = makeManager();
    Recorder recorder(manager.get());
    // Cancelled as the attempt starts, before its Directory has answered.
    const QMetaObject::Connection cancelling = connect(manager.get(), &WindowsShareManager::mountAttemptStarted,
        manager.get(), &WindowsShareManager::cancelRetry);
    manager->start();
    QVERIFY(waitUntil([&] { return !recorder.eventsStartingWith("attempt").isEmpty(); }));
    // Three polling periods give the Directory time to answer after the cancelling.
    QVERIFY(!waitUntil([&] { return !m_fakes->calls(QStringLiteral("mount")).isEmpty(); }, 3 * c_pollingMs));
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsUnmounted);
    QVERIFY(!QFileInfo::exists(m_mountPoint));

    // The next attempt runs its command.
    disconnect(cancelling);
    manager->mountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsMounted, StationTest::c_eventuallyMs);
    QCOMPARE(m_fakes->calls(QStringLiteral("mount")).size(), 1);
}

// The same gap as in the test before, ended by an unmount. No event loop runs between the two
// calls, so the Directory cannot have answered yet.
void TestWindowsShareManager::umountBeforeTheDirectoryAnswersRunsNoCommand()
{
    auto manager = makeManager();
    Recorder recorder(manager.get());
    manager->mountWindowsShare();
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsMounting);
    manager->umountWindowsShare();

    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsUnmounted, StationTest::c_eventuallyMs);
    QVERIFY(!waitUntil([&] { return !m_fakes->calls(QStringLiteral("mount")).isEmpty(); }, 3 * c_pollingMs));
    QVERIFY(!QFileInfo::exists(m_mountPoint));
    // There is no unmounting status, since nothing was mounted.
    QCOMPARE(recorder.statuses, statusesOf({ WindowsShareManager::CeWsmsMounting, WindowsShareManager::CeWsmsUnmounted }));
}

// Each row lists the answers of the network check and the call after which detection starts. Three
// positive answers are enough, and they need not follow each other.
void TestWindowsShareManager::networkGate_data()
{
    QTest::addColumn<QList<bool>>("checks");
    QTest::addColumn<int>("proceedsOnCall");

    QTest::newRow("network") << QList<bool> { true, true, true } << 3;
    // Detection starts even without a network, here after the fourth negative answer, so a manager
    // does not wait for ever at this step.
    QTest::newRow("no network") << QList<bool> { false, false, false, false } << 4;
    // A negative check leaves the positive count as it is.
    QTest::newRow("positive, negative, positive, positive") << QList<bool> { true, false, true, true } << 4;
}

void TestWindowsShareManager::networkGate()
{
    QFETCH(QList<bool>, checks);
    QFETCH(int, proceedsOnCall);
    // Keeps the server silent, so the manager goes no further than detection.
    qputenv("FAKE_PING", "lost");
    int calls = 0;
    // Takes the answers from the list one by one, and true once the list is used up. The counter
    // is a local taken by reference, so the override must not outlast this test; cleanup() removes
    // it.
    NetworkShareSystem::setUsableNetworkOverride([&calls, checks] {
        const bool answer = checks.value(calls, true);
        ++calls;
        return answer;
    });
    auto manager = makeManager();
    int callsAtDetection = -1;
    // Notes how many checks had been made when detection began; later checks no longer change the
    // result.
    connect(manager.get(), &WindowsShareManager::serverDetectionStarted, this,
        [&] { callsAtDetection = calls; });
    // The time shows that the checks are spaced and not made in one go. A third of 200 is 66 ms in
    // whole numbers, so three checks take at least 2 * 66 = 132 ms and four at least 3 * 66 = 198
    // ms.
    QElapsedTimer clock;
    clock.start();
    manager->start();
    QTRY_VERIFY_WITH_TIMEOUT(callsAtDetection >= 0, StationTest::c_eventuallyMs);
    QCOMPARE(callsAtDetection, proceedsOnCall);
    // A third of the polling interval between checks.
    QVERIFY(clock.elapsed() >= (proceedsOnCall - 1) * (c_pollingMs / 3));
    manager->cancelRetry();
}

// Checks the delays users really get, and that the delay announced to the owner is the one the
// timer is set to.
void TestWindowsShareManager::announcedPingDelays()
{
    const WindowsShareManager::Timings defaults;
    QCOMPARE(defaults.mountRetryDelayMs, 5000);
    QCOMPARE(defaults.healthyCheckPeriodMs, 5000);
    QCOMPARE(defaults.suspectCheckPeriodMs, 2000);

    qputenv("FAKE_PING", "lost");
    // Made without makeManager(), whose quick timings would replace the defaults. The short
    // polling of 30 ms only speeds up the network checks.
    WindowsShareManager manager(c_address, QString(), QString(), QString(), QStringLiteral("plant"), m_mountPoint,
        c_alias, 30);
    QCOMPARE(manager.timings().pingIntervalsMs, defaults.pingIntervalsMs);
    Recorder recorder(&manager);
    manager.start();
    // The first cycle comes from start() itself; the loop runs cycles 2 to 7.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.eventsStartingWith("retrying").size(), 1, StationTest::c_eventuallyMs);
    // The later cycles are run at once rather than waited for.
    for (int cycle = 2; cycle <= 7; ++cycle)
        QVERIFY(QMetaObject::invokeMethod(&manager, "onPingTimerTimeout"));
    // The delay doubles from 5 to 40 seconds, goes on to 60 and 120, and stays at 120 when the
    // list has ended.
    QCOMPARE(recorder.eventsStartingWith("retrying"),
        (QStringList { "retrying 5000", "retrying 10000", "retrying 20000", "retrying 40000", "retrying 60000",
            "retrying 120000", "retrying 120000" }));
    QCOMPARE(manager.getCurrentPingInterval(), 120000);
    const QTimer *pingTimer = manager.findChild<QTimer *>(QStringLiteral("pingTimer"));
    QVERIFY(pingTimer->isActive());
    QCOMPARE(pingTimer->interval(), 120000);
    // One ping for each of the seven cycles.
    QCOMPARE(m_fakes->calls(QStringLiteral("ping")).size(), 7);

    // No network: the cycle fails without a ping.
    NetworkShareSystem::setUsableNetworkOverride([] { return false; });
    QVERIFY(QMetaObject::invokeMethod(&manager, "onPingTimerTimeout"));
    // Still seven: the network check comes before the ping program, and the cycle counts as failed
    // without it.
    QCOMPARE(m_fakes->calls(QStringLiteral("ping")).size(), 7);
    QCOMPARE(recorder.events.last(), QStringLiteral("retrying 120000"));
}

// Four unanswered pings only make the server suspect. One answer must restore the normal state
// entirely: the Directory's checks, the longer period and the count of failures.
void TestWindowsShareManager::answeredHealthPingAfterFourFailuresKeepsTheMount()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    Recorder recorder(manager.get());
    auto *directory = manager->findChild<Directory *>();
    QVERIFY(directory);
    const QTimer *health = manager->findChild<QTimer *>(QStringLiteral("healthCheckTimer"));
    WindowsShareManager::Timings timings = quickTimings();
    timings.healthyCheckPeriodMs = c_neverMs;
    // One millisecond less than the healthy period: the two can be told apart by the timer's
    // interval, and neither fires during the test.
    timings.suspectCheckPeriodMs = c_neverMs - 1;
    manager->setTimings(timings);

    qputenv("FAKE_PING", "lost");
    for (int failure = 1; failure <= 4; ++failure) {
        // Called by name, the slot runs before the call returns, so the state can be checked
        // straight away.
        QVERIFY(QMetaObject::invokeMethod(manager.get(), "onHealthCheckTimeout"));
        // While the server is suspect, the Directory must leave the share's folder alone.
        QVERIFY(!directory->isCheckEnabled());
        QCOMPARE(health->interval(), timings.suspectCheckPeriodMs);
    }
    // Logged for the first failure of a series only, not for each of the four.
    QCOMPARE(m_log->count(QStringLiteral("[WSM] First ping failure detected for")), 1);

    qputenv("FAKE_PING", "ok");
    QVERIFY(QMetaObject::invokeMethod(manager.get(), "onHealthCheckTimeout"));
    QVERIFY(directory->isCheckEnabled());
    QVERIFY(health->isActive());
    QCOMPARE(health->interval(), timings.healthyCheckPeriodMs);
    QVERIFY(m_fakes->calls(QStringLiteral("umount")).isEmpty());
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsMounted);
    // The owner hears nothing of a short silence: no status and no connection signal.
    QVERIFY(recorder.events.isEmpty());

    // The count started afresh: four more failures still keep the mount.
    qputenv("FAKE_PING", "lost");
    for (int failure = 1; failure <= 4; ++failure)
        QVERIFY(QMetaObject::invokeMethod(manager.get(), "onHealthCheckTimeout"));
    // Eight failures in all, but four on each side of an answer. A count that was not reset would
    // have unmounted on the fifth.
    QVERIFY(m_fakes->calls(QStringLiteral("umount")).isEmpty());
}

// The fifth failure in a row takes the share off and sends the manager back to detection, where it
// waits for the server to return.
void TestWindowsShareManager::fifthFailedHealthPingUnmounts()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    Recorder recorder(manager.get());
    WindowsShareManager::Timings timings = quickTimings();
    // The server stays silent, so after one failed ping detection rests for an hour and its state
    // can be looked at.
    timings.pingIntervalsMs = { c_neverMs };
    // The first failure is triggered by hand; the timer brings the other four at 20 ms intervals.
    timings.suspectCheckPeriodMs = 20;
    manager->setTimings(timings);

    qputenv("FAKE_PING", "lost");
    QVERIFY(QMetaObject::invokeMethod(manager.get(), "onHealthCheckTimeout"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.eventsStartingWith("connection"),
        QStringList { "connection " + m_mountPoint + " 0" }, StationTest::c_eventuallyMs);

    // At least five and not exactly five, because detection begins after the unmount and pings as
    // well.
    QCOMPARE(m_fakes->calls(QStringLiteral("ping")).size() >= 5, true);
    QCOMPARE(m_log->count(QStringLiteral("not responding after 5 consecutive failures - unmounting")), 1);
    QVERIFY(m_log->contains(QStringLiteral("[WSM] Server \"127.0.0.2\" not responding after")));
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")).size(), 1);
    QVERIFY(!QFileInfo::exists(m_mountPoint));
    // It goes from unmounting straight to detection. The unmounted status would tell the owner
    // that the manager is at rest.
    QCOMPARE(recorder.statuses, statusesOf({ WindowsShareManager::CeWsmsUnmounting, WindowsShareManager::CeWsmsDetectingServer }));
    // The end of the unmount, handled later, leaves detection going.
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsDetectingServer);
    QVERIFY(manager->findChild<QTimer *>(QStringLiteral("pingTimer"))->isActive());
    QVERIFY(!manager->findChild<QTimer *>(QStringLiteral("healthCheckTimer"))->isActive());
}

// An umount that hangs must not block the caller without limit. The manager waits for its time
// limit, kills the program and reports an error, since the share is still mounted.
void TestWindowsShareManager::hangingUmountIsKilled()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    Recorder recorder(manager.get());
    // Far longer than the common bound, so that only the kill can end the wait within it.
    qputenv("FAKE_UMOUNT_SLEEP", "60");

    QElapsedTimer clock;
    clock.start();
    manager->umountWindowsShare();
    // The call itself waits for the program, so its own duration is what gets measured.
    const qint64 blocked = clock.elapsed();
    // The lower limit shows that the program was given its full time, the upper one that its 60
    // seconds were cut short.
    QVERIFY2(blocked >= WindowsShareManager::UmountTimeoutMs && blocked < StationTest::c_eventuallyMs,
        qPrintable(QString::number(blocked)));
    // Still in the table: the folder stays, and the operator is told.
    QVERIFY(QFileInfo(m_mountPoint).isDir());
    QVERIFY(m_log->contains(QStringLiteral("path is still an active mount point in /proc/mounts after")));

    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsError, StationTest::c_eventuallyMs);
    QCOMPARE(recorder.statuses, statusesOf({ WindowsShareManager::CeWsmsUnmounting, WindowsShareManager::CeWsmsError }));
    // The share is still there, so the owner must not be told that it was disconnected.
    QVERIFY(recorder.eventsStartingWith("connection").isEmpty());
}

// An umount that cannot be started ends in an error just as one that hangs does, and must not
// leave the manager believing that an unmount is still under way.
void TestWindowsShareManager::missingUmountProgramEndsInTheErrorStatus()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    Recorder recorder(manager.get());
    QVERIFY(QFile::rename(m_fakes->bin() + "/umount", m_fakes->bin() + "/umount.off"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_fakes->bin()));
    manager->umountWindowsShare();
    // Checked only after PATH and the program are back in place, as for the missing mount program.
    const bool ended = waitUntil([&] { return manager->status() == WindowsShareManager::CeWsmsError; });
    qputenv("PATH", path);
    QVERIFY(QFile::rename(m_fakes->bin() + "/umount.off", m_fakes->bin() + "/umount"));
    QVERIFY(ended);
    QCOMPARE(recorder.statuses, statusesOf({ WindowsShareManager::CeWsmsUnmounting, WindowsShareManager::CeWsmsError }));

    // Nothing is left waiting for the program: the manager takes commands again.
    manager->retryConnection();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsMounted, StationTest::c_eventuallyMs);
    manager->umountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsUnmounted, StationTest::c_eventuallyMs);
    // One call and not two: the first unmount found no program, so no fake was there to record it.
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")).size(), 1);
}

void TestWindowsShareManager::unmountWhileTheMountCommandIsStillRunning()
{
    // The share shows up mounted before its mount command returns: the
    // unmount ends that command first, then runs, and its end counts.
    qputenv("FAKE_MOUNT_LINGER", "60");
    auto manager = mountedManager();
    QVERIFY(manager);
    // One mount command so far, and it is still running although the status says mounted.
    QCOMPARE(m_fakes->calls(QStringLiteral("mount")).size(), 1);
    Recorder recorder(manager.get());
    manager->umountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsUnmounted, StationTest::c_eventuallyMs);
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")).size(), 1);
    // Ends unmounted. The end of the stopped mount command must not be taken for a failed attempt,
    // nor for the end of the unmount.
    QCOMPARE(recorder.statuses, statusesOf({ WindowsShareManager::CeWsmsUnmounting, WindowsShareManager::CeWsmsUnmounted }));
    // The stopped mount's end, handled after the unmount's return, starts no new attempt.
    QVERIFY(!waitUntil([&] { return m_fakes->calls(QStringLiteral("mount")).size() > 1; },
        4 * quickTimings().mountRetryDelayMs));
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsUnmounted);
}

// The status can say unmounted while the share is still on. A new attempt must then look at the
// mount table first and run the command only when the share is missing there.
void TestWindowsShareManager::mountAttemptOnAStillMountedShareEndsMounted()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    // Cancelled while mounted: the share stays on, the status says unmounted.
    manager->cancelRetry();
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsUnmounted);
    // The share is still mounted, so its server goes on being watched.
    QVERIFY(manager->findChild<QTimer *>(QStringLiteral("healthCheckTimer"))->isActive());
    QVERIFY(m_fakes->calls(QStringLiteral("umount")).isEmpty());

    Recorder recorder(manager.get());
    manager->mountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsMounted, StationTest::c_eventuallyMs);
    QCOMPARE(recorder.statuses, statusesOf({ WindowsShareManager::CeWsmsMounting, WindowsShareManager::CeWsmsMounted }));
    QCOMPARE(recorder.eventsStartingWith("attempt"), QStringList { "attempt 1/3" });
    // The connection did not change, neither when the retry was cancelled nor now.
    QVERIFY(recorder.eventsStartingWith("connection").isEmpty());
    // Still the one command of the first mount: the table showed the share, so the attempt ended
    // without running another.
    QCOMPARE(m_fakes->calls(QStringLiteral("mount")).size(), 1);

    // Gone from the table while the folder stays: the attempt runs the
    // command, whose warning on standard error does not hold the status.
    manager->cancelRetry();
    // Emptying the table removes the mount while its folder stays. The Directory sees no change,
    // so only the table can tell the manager that a command is needed.
    QVERIFY(QFile::resize(m_fakes->mountTablePath(), 0));
    qputenv("FAKE_STDERR", "mount.cifs: warning");
    recorder.statuses.clear();
    manager->mountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsMounted, StationTest::c_eventuallyMs);
    // The warning brings up the error status, and the successful end of the command replaces it.
    QCOMPARE(recorder.statuses,
        statusesOf({ WindowsShareManager::CeWsmsMounting, WindowsShareManager::CeWsmsError,
            WindowsShareManager::CeWsmsMounted }));
    QCOMPARE(m_fakes->calls(QStringLiteral("mount")).size(), 2);
    QVERIFY(recorder.eventsStartingWith("connection").isEmpty());
    // Cleared so that the unmount below does not print the same warning.
    qunsetenv("FAKE_STDERR");

    // Mounted for real, so an unmount runs.
    manager->umountWindowsShare();
    QTRY_COMPARE_WITH_TIMEOUT(manager->status(), WindowsShareManager::CeWsmsUnmounted, StationTest::c_eventuallyMs);
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")).size(), 1);
}

// A share that disappears altogether is found again through the normal path of detection and
// mounting, with no unmount, as nothing is left to take off.
void TestWindowsShareManager::lostMountIsMountedAgain()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    Recorder recorder(manager.get());

    // Gone from the table and from the disk, as after an unmount from outside.
    const QByteArray table = m_fakes->mountTable();
    m_fakes->reset();
    QVERIFY(QDir().rmdir(m_mountPoint));
    // Two signals are expected: the loss and the return.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.eventsStartingWith("connection").size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(recorder.eventsStartingWith("connection"),
        (QStringList { "connection " + m_mountPoint + " 0", "connection " + m_mountPoint + " 1" }));
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsMounted);
    QCOMPARE(recorder.statuses.mid(0, 2),
        statusesOf({ WindowsShareManager::CeWsmsDetectingServer, WindowsShareManager::CeWsmsMounting }));
    // The reset also cleared the recorded calls, so this one is the new mount alone.
    QCOMPARE(m_fakes->calls(QStringLiteral("mount")).size(), 1);
    QVERIFY(m_fakes->calls(QStringLiteral("umount")).isEmpty());
    QCOMPARE(m_fakes->mountTable(), table);
}

// The opposite of the test before: the folder has gone but the table still lists the share. The
// old entry must be taken off before detection starts, or a later attempt would find the share
// listed as mounted.
void TestWindowsShareManager::staleMountIsUnmountedLazily()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    Recorder recorder(manager.get());
    // Keeps the manager in detection; an answering server would lead straight on to a new mount.
    qputenv("FAKE_PING", "lost");
    WindowsShareManager::Timings timings = quickTimings();
    timings.pingIntervalsMs = { c_neverMs };
    manager->setTimings(timings);

    // The folder no longer answers, but the table still lists the mount.
    QVERIFY(QDir().rmdir(m_mountPoint));
    QTRY_COMPARE_WITH_TIMEOUT(
        manager->status(), WindowsShareManager::CeWsmsDetectingServer, StationTest::c_eventuallyMs);
    QVERIFY(m_log->contains(QStringLiteral("[WSM] Stale CIFS mount detected for")));
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")), QStringList { "umount [-l] [" + m_mountPoint + "]" });
    QCOMPARE(recorder.statuses,
        statusesOf({ WindowsShareManager::CeWsmsUnmounting, WindowsShareManager::CeWsmsDetectingServer }));
    QCOMPARE(recorder.eventsStartingWith("connection"), QStringList { "connection " + m_mountPoint + " 0" });
    QVERIFY(!isActiveMountPoint(m_mountPoint));
}

// The destructor waits for the unmount, so the table and the folder can be checked as soon as it
// returns.
void TestWindowsShareManager::destroyingAMountedManagerUnmounts()
{
    auto manager = mountedManager();
    QVERIFY(manager);
    manager.reset();
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")).size(), 1);
    QVERIFY(!isActiveMountPoint(m_mountPoint));
    QVERIFY(!QFileInfo::exists(m_mountPoint));
}

// Destroying a manager in the middle of a mount must stop the program and remove the credentials
// file, without waiting for the program's 30 seconds.
void TestWindowsShareManager::destroyingTheManagerDuringAMountEndsIt()
{
    qputenv("FAKE_MOUNT_SLEEP", "30");
    auto manager = makeManager();
    manager->start();
    // Waits for all five recorded lines as well as the process number, as the fake may still be
    // writing when the first of them appears.
    QVERIFY(waitUntil([&] { return m_fakes->credentialsSeen().size() == 5 && m_fakes->hangingMountPid() > 0; }));
    // Used after the destruction: signal 0 only asks whether the process exists. ESRCH means that
    // it was also waited for, since an ended process that nobody has collected would still be
    // found.
    const pid_t child = pid_t(m_fakes->hangingMountPid());
    const QString credentials = m_fakes->credentialsSeen().first().mid(5);
    QVERIFY(QFileInfo::exists(credentials));
    QCOMPARE(manager->status(), WindowsShareManager::CeWsmsMounting);

    QElapsedTimer clock;
    clock.start();
    manager.reset();
    QVERIFY2(clock.elapsed() < StationTest::c_eventuallyMs, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!QFileInfo::exists(credentials));
    // Ended and reaped with the manager.
    QVERIFY(::kill(child, 0) != 0 && errno == ESRCH);
    // The mount was not completed, so no unmount is due.
    QVERIFY(m_fakes->calls(QStringLiteral("umount")).isEmpty());
}

// The static call takes off a mount point that has no manager. It returns true only when umount
// ends well within the time limit.
void TestWindowsShareManager::orphanMountPoint()
{
    QVERIFY(!WindowsShareManager::umountOrphanMountPoint(QString(), 1000));
    QVERIFY(m_log->contains(QStringLiteral("[WSM::umountOrphanMountPoint] empty mount path")));
    // Passed on, "-a" would be the option that unmounts everything. Like the empty path, it is
    // refused before any program runs.
    QVERIFY(!WindowsShareManager::umountOrphanMountPoint(QStringLiteral("-a"), 1000));
    QVERIFY(m_fakes->calls().isEmpty());

    QVERIFY(WindowsShareManager::umountOrphanMountPoint(m_mountPoint, StationTest::c_eventuallyMs));
    QCOMPARE(m_fakes->calls(QStringLiteral("umount")), QStringList { "umount [-l] [" + m_mountPoint + "]" });

    // The program runs but reports failure, and its exit code decides the result.
    qputenv("FAKE_UMOUNT_EXIT", "1");
    QVERIFY(!WindowsShareManager::umountOrphanMountPoint(m_mountPoint, StationTest::c_eventuallyMs));

    // The program sleeps 10 seconds against a limit of 300 ms, so the limit is what ends the call,
    // and the log names it as the cause.
    qputenv("FAKE_UMOUNT_SLEEP", "10");
    QVERIFY(!WindowsShareManager::umountOrphanMountPoint(m_mountPoint, 300));
    QVERIFY(m_log->contains(QStringLiteral("[WSM::umountOrphanMountPoint] timed out on:")));
}

// Runs the tests with a QCoreApplication and no display. The moc file is included after it because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestWindowsShareManager)
#include "tst_windows_share_manager.moc"
