// The station without a display, as ./run.sh starts it there: through
// scripts/with-virtual-screen, on a screen of 1920x1080x24 that shows its
// whole window; a Ctrl+C on the terminal (SIGINT to its process group) or a
// SIGTERM reaches the program first, which ends cleanly (exit 0, the event
// loop's end logged), and only then does the virtual screen go.
#include <station/shell/tests/process/process_tree.h>
#include <station/shell/tests/process/station_folder.h>

#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using StationTest::childrenOf;
using StationTest::environmentOf;
using StationTest::ProgramOutput;

namespace {

const QString c_eventLoopStarted = QStringLiteral("------- All preparation done : start event loop -------");

} // namespace

class TestVirtualScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programEndsFirst_data();
    void programEndsFirst();

private:
    QTemporaryDir m_folder;
};

void TestVirtualScreen::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(StationTest::writeSucceedingCommand(m_folder.filePath(QStringLiteral("bin")), QStringLiteral("timedatectl")));
}

void TestVirtualScreen::programEndsFirst_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("toTheGroup");
    QTest::newRow("Ctrl+C on the terminal") << int(SIGINT) << true;
    QTest::newRow("SIGTERM to the command") << int(SIGTERM) << false;
}

void TestVirtualScreen::programEndsFirst()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, toTheGroup);

    // As a terminal's shell starts a command: a session and process group of
    // its own, SIGINT not ignored, no display.
    QProcess wrapper;
    QProcessEnvironment environment = StationTest::stationProgramEnvironment(QProcessEnvironment::systemEnvironment(),
        m_folder.filePath(QStringLiteral("bin")), m_folder.filePath(QStringLiteral("weston.ini")));
    for (const QString &display : { QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
             QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("QT_QUICK_BACKEND") })
        environment.remove(display);
    wrapper.setProcessEnvironment(environment);
    wrapper.setProcessChannelMode(QProcess::MergedChannels);
    wrapper.start(QStringLiteral("setsid"),
        { QStringLiteral("env"), QStringLiteral("--default-signal=INT"),
            StationTest::sourcePath(QStringLiteral("scripts/with-virtual-screen")),
            StationTest::buildPath(QStringLiteral(STATIONAPP_FILE)) });
    ProgramOutput output(wrapper);
    const auto stop = qScopeGuard([&wrapper] {
        if (wrapper.state() != QProcess::NotRunning) {
            ::kill(-pid_t(wrapper.processId()), SIGKILL);
            wrapper.waitForFinished(5000);
        }
    });
    QVERIFY2(output.waitFor(c_eventLoopStarted, 3 * StationTest::c_eventuallyMs), qPrintable(output.text()));

    // The program is the wrapper's child, on the virtual screen the wrapper made.
    const QList<qint64> children = childrenOf(wrapper.processId());
    qint64 program = 0;
    for (qint64 child : children)
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget().endsWith(QLatin1String("/stationapp")))
            program = child;
    QVERIFY2(program != 0, qPrintable(output.text()));
    const QByteArray display = environmentOf(program, "DISPLAY");
    QVERIFY2(display.startsWith(':'), display.constData());
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(display.mid(1));
    QVERIFY(QFileInfo::exists(socket));

    // The whole screen, 1920x1080, and the window on all of it.
    QProcess grab;
    QProcessEnvironment grabEnvironment = QProcessEnvironment::systemEnvironment();
    grabEnvironment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    grabEnvironment.insert(QStringLiteral("XAUTHORITY"), QString::fromLocal8Bit(environmentOf(program, "XAUTHORITY")));
    grab.setProcessEnvironment(grabEnvironment);
    const QString picture = m_folder.filePath(QStringLiteral("screen.png"));
    grab.start(StationTest::buildPath(QStringLiteral(SCREEN_GRAB_FILE)), { picture, QStringLiteral("30000") });
    QVERIFY(grab.waitForFinished(60000));
    const QString grabbed = QString::fromLocal8Bit(grab.readAll());
    QCOMPARE(grab.exitCode(), 0);
    QVERIFY2(grabbed.contains(QStringLiteral("1920x1080")), qPrintable(grabbed));
    QCOMPARE(QImage(picture).size(), QSize(1920, 1080));

    QVERIFY(::kill(toTheGroup ? -pid_t(wrapper.processId()) : pid_t(wrapper.processId()), signalNumber) == 0);
    QVERIFY2(output.waitForEnd(2 * StationTest::c_eventuallyMs), qPrintable(output.text().right(3000)));
    QCOMPARE(wrapper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(wrapper.exitCode(), 0);
    const QString text = output.text();
    // One quit, through the station's clean-up, then the end of its event loop.
    QCOMPARE(text.count(QStringLiteral("Quit requested by signal")), 1);
    QVERIFY2(text.contains(QStringLiteral("Quit requested by signal %1").arg(signalNumber)), qPrintable(text.right(3000)));
    QVERIFY(text.contains(QStringLiteral("Stop event loop : return = 0")));
    QVERIFY(!text.contains(QStringLiteral("X connection")) && !text.contains(QStringLiteral("XIO")));
    // The screen went after the program.
    QVERIFY(StationTest::waitUntil([&socket] { return !QFileInfo::exists(socket); }));
}

QTEST_MAIN(TestVirtualScreen)
#include "tst_virtual_screen.moc"
