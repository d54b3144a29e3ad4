/*
 * Runs the Bluetooth connection steps against fake programs and checks which programs were called,
 * in which order, and how the run ended. Each test installs the fakes in its own temporary folder,
 * sets their answers, starts the steps and lets the event loop turn until a signal or a call shows
 * up. The log of calls is the main evidence: it is compared as a whole list, so an extra, missing
 * or misplaced call fails the test. Timing overrides keep pauses and the wait for a hanging
 * program short.
 */
#include "bluetooth/d_bluetooth_link_steps.h"
#include "fake_bluetooth_programs.h"
#include "hytorc_timings.h"

#include <QTemporaryDir>
#include <QtTest>

using HytorcBluetoothTest::FakeBluetoothPrograms;
using HytorcDevice::DBluetoothLinkSteps;
namespace Timings = HytorcDevice::Timings;
using Answer = FakeBluetoothPrograms::Answer;
using Calls = QList<QStringList>;

// Lets a list of calls be a column of the test data.
Q_DECLARE_METATYPE(Calls)

namespace {

const QString c_address = QStringLiteral("AA:BB:CC:DD:EE:FF");
const QByteArray c_powerOn = "Changing power on succeeded\n";
const QByteArray c_trusted = "[CHG] Device AA:BB:CC:DD:EE:FF Trusted: yes\nChanging AA:BB:CC:DD:EE:FF trust succeeded\n";
const QByteArray c_connected = "Attempting to connect to AA:BB:CC:DD:EE:FF\n[CHG] Device AA:BB:CC:DD:EE:FF Connected: yes\n";
// Lacks the success wording the steps look for, so a step that gets it counts as failed.
const QByteArray c_noMarker = "Failed to do it: org.bluez.Error.NotReady\n";
// What a fake answers with these words instead of an output.
const QByteArray c_hang = "!hang";
const QByteArray c_crash = "!crash";

// The expected calls, each as program name and arguments. The 3 is the number the tests pass to
// start().
const QStringList c_remove { "bluetoothctl", "remove", c_address };
const QStringList c_power { "bluetoothctl", "power", "on" };
const QStringList c_scan { "bluetoothctl", "--timeout", "10", "scan", "on" };
// Only the wrapper's call is expected: the bluetoothctl it runs in turn is left out of calls().
const QStringList c_trust { "timeout", "10", "bluetoothctl", "trust", c_address };
const QStringList c_connect { "timeout", "15", "bluetoothctl", "connect", c_address };
const QStringList c_release { "rfcomm", "release", "3" };
const QStringList c_bind { "rfcomm", "bind", "3", c_address, "1" };

// Keeps the order of the outputs, since the fakes use them in turn and repeat the last one.
QList<Answer> answers(const QByteArrayList &outputs)
{
    QList<Answer> list;
    for (const QByteArray &output : outputs) {
        if (output == c_hang)
            list.append(Answer::hangs());
        else if (output == c_crash)
            list.append(Answer::crashes());
        else
            list.append(Answer::says(output));
    }
    return list;
}

} // namespace

// The cases share nothing but the folder member, which is renewed around each of them.
class TestBluetoothLinkSteps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stepBoundDefault();
    void stepsRunInOrderToTheBoundFile();
    void failuresAndRetries_data();
    void failuresAndRetries();
    void abortKillsTheRunningProgram();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestBluetoothLinkSteps::init()
{
    // A new folder also means an empty call log and no answers left from the test before.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestBluetoothLinkSteps::cleanup()
{
    // The fakes are local to each test function, so PATH no longer depends on the folder when it
    // is removed.
    m_folder.reset();
}

void TestBluetoothLinkSteps::stepBoundDefault()
{
    // Read before any override is in force, so these are the defaults.
    QCOMPARE(Timings::bluetoothStep.ms(), 20000);
    QCOMPARE(Timings::bluetoothScan.ms(), 20000);
    QCOMPARE(Timings::bluetoothListing.ms(), 2000);
    QCOMPARE(Timings::bluetoothPauseMs(1000), 1000);
    // In force until the end of the function: 1000 * 10 / 100 gives 100 ms.
    const StationTimings::Override shortPauses { { Timings::bluetoothPausePercent, 10 } };
    QCOMPARE(Timings::bluetoothPauseMs(1000), 100);
}

void TestBluetoothLinkSteps::stepsRunInOrderToTheBoundFile()
{
    FakeBluetoothPrograms programs(m_folder->path());
    QVERIFY(programs.install());
    // Only power, trust and connect get an answer. Remove and release have none, and the run is
    // still expected to go on past them.
    QVERIFY(programs.setAnswers("bluetoothctl power", { Answer::says(c_powerOn) }));
    QVERIFY(programs.setAnswers("bluetoothctl trust", { Answer::says(c_trusted) }));
    QVERIFY(programs.setAnswers("bluetoothctl connect", { Answer::says(c_connected) }));
    // An ordinary path in the test folder takes the place of the device file, so nothing outside
    // it is touched.
    const QString deviceFile = m_folder->filePath("rfcomm3");
    QVERIFY(programs.setBindCreates(deviceFile));

    DBluetoothLinkSteps steps;
    QSignalSpy bound(&steps, &DBluetoothLinkSteps::bound);
    QSignalSpy failed(&steps, &DBluetoothLinkSteps::failed);
    QVERIFY(steps.start(c_address, 3, deviceFile));
    // A second start during a run is refused; the list of calls at the end shows that it started
    // nothing.
    QVERIFY(!steps.start(c_address, 3, deviceFile));
    // Waits for either signal, so a failed run ends the wait at once instead of using up the 30
    // seconds. The next check tells which one it was.
    QTRY_COMPARE_WITH_TIMEOUT(bound.count() + failed.count(), 1, 30000);
    QCOMPARE(bound.count(), 1);
    QVERIFY(!steps.isRunning());
    QCOMPARE(programs.calls(), (Calls { c_remove, c_power, c_trust, c_connect, c_release, c_bind }));
}

void TestBluetoothLinkSteps::failuresAndRetries_data()
{
    // Each row below gives its values in the order of these columns. A failedStep of -1 means that
    // the run is expected to reach bound().
    QTest::addColumn<QByteArrayList>("power");
    QTest::addColumn<QByteArrayList>("trust");
    QTest::addColumn<QByteArrayList>("connect");
    QTest::addColumn<bool>("bindCreatesFile");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<int>("failedStep");
    QTest::addColumn<bool>("problemNamed");
    QTest::addColumn<Calls>("calls");

    const QByteArrayList powerOn { c_powerOn };
    const QByteArrayList trusted { c_trusted };
    const QByteArrayList connected { c_connected };
    const Calls toConnect { c_remove, c_power, c_trust, c_connect };

    // The single answer is repeated for every try: one call and three retries make four power
    // calls.
    QTest::newRow("power never passes: three retries")
        << QByteArrayList { c_noMarker } << trusted << connected << true << QStringList()
        << int(DBluetoothLinkSteps::Power) << false << Calls { c_remove, c_power, c_power, c_power, c_power };
    // The comparison ignores case, and the output needs no newline at its end.
    QTest::newRow("the marker in capitals passes")
        << QByteArrayList { "CHANGING POWER ON SUCCEEDED" } << trusted << connected << true << QStringList()
        << -1 << false << Calls { c_remove, c_power, c_trust, c_connect, c_release, c_bind };
    // The first trust call gets the failing answer and the second the good one, with a scan
    // between them.
    QTest::newRow("one failed trust: a scan, then the trust again")
        << powerOn << QByteArrayList { c_noMarker, c_trusted } << connected << true << QStringList() << -1 << false
        << Calls { c_remove, c_power, c_trust, c_scan, c_trust, c_connect, c_release, c_bind };
    // Retries are counted per step. Power uses two of its own and passes on the third call; trust
    // still has all three, which makes four trust calls with a scan before each repeat.
    QTest::newRow("power passing late leaves the trust its three retries")
        << QByteArrayList { c_noMarker, c_noMarker, c_powerOn } << QByteArrayList { c_noMarker } << connected << true
        << QStringList() << int(DBluetoothLinkSteps::Trust) << false
        << Calls { c_remove, c_power, c_power, c_power, c_trust, c_scan, c_trust, c_scan, c_trust, c_scan, c_trust };
    // Unlike power and trust, connect has no retry, so the calls end with a single connect.
    QTest::newRow("connect without a marker fails at once")
        << powerOn << trusted << QByteArrayList { "Failed to connect: org.bluez.Error.Failed\n" } << true
        << QStringList() << int(DBluetoothLinkSteps::Connect) << false << toConnect;
    // The bind program itself runs, but without the file the step counts as failed.
    QTest::newRow("no device file after the bind")
        << powerOn << trusted << connected << false << QStringList() << int(DBluetoothLinkSteps::Bind) << false
        << Calls { c_remove, c_power, c_trust, c_connect, c_release, c_bind };
    // Power would be retried after a bad output; after a crash there is just the one call.
    QTest::newRow("a crash fails the step without retry")
        << QByteArrayList { c_crash } << trusted << connected << true << QStringList()
        << int(DBluetoothLinkSteps::Power) << false << Calls { c_remove, c_power };
    // The trust program is ended by the step bound, which the test shortens to 1500 ms. This gives
    // a problem text and no retry.
    QTest::newRow("a program that never ends fails at the bound")
        << powerOn << QByteArrayList { c_hang } << connected << true << QStringList()
        << int(DBluetoothLinkSteps::Trust) << true << Calls { c_remove, c_power, c_trust };
    // Without the fake, rfcomm is nowhere on PATH. A program that never started logs nothing, so
    // the calls end with connect although the failed step is Release.
    QTest::newRow("a program that cannot start")
        << powerOn << trusted << connected << true << QStringList { "rfcomm" } << int(DBluetoothLinkSteps::Release)
        << true << toConnect;
}

void TestBluetoothLinkSteps::failuresAndRetries()
{
    QFETCH(QByteArrayList, power);
    QFETCH(QByteArrayList, trust);
    QFETCH(QByteArrayList, connect);
    QFETCH(bool, bindCreatesFile);
    QFETCH(QStringList, missing);
    QFETCH(int, failedStep);
    QFETCH(bool, problemNamed);
    QFETCH(Calls, calls);

    QStringList present = FakeBluetoothPrograms::allPrograms();
    // A program named as missing is not installed at all, so starting it fails.
    for (const QString &program : missing)
        present.removeAll(program);
    FakeBluetoothPrograms programs(m_folder->path(), present);
    QVERIFY(programs.install());
    QVERIFY(programs.setAnswers("bluetoothctl power", answers(power)));
    QVERIFY(programs.setAnswers("bluetoothctl trust", answers(trust)));
    QVERIFY(programs.setAnswers("bluetoothctl connect", answers(connect)));
    const QString deviceFile = m_folder->filePath("rfcomm3");
    if (bindCreatesFile)
        QVERIFY(programs.setBindCreates(deviceFile));
    // A short step bound where a program never ends, so that it is given up
    // soon; elsewhere each program's own end is waited for, however slow the
    // machine. Short pauses, which are not what these cases are about.
    const bool hangs = power.contains(c_hang) || trust.contains(c_hang) || connect.contains(c_hang);
    // Without a hanging program the step bound is set to its own current value, which changes
    // nothing. Pauses shrink to a tenth, so 1000 ms becomes 100 ms.
    const StationTimings::Override shortWaits { { Timings::bluetoothStep, hangs ? 1500 : Timings::bluetoothStep.ms() },
        { Timings::bluetoothPausePercent, 10 } };

    DBluetoothLinkSteps steps;
    QSignalSpy bound(&steps, &DBluetoothLinkSteps::bound);
    QSignalSpy failed(&steps, &DBluetoothLinkSteps::failed);
    QVERIFY(steps.start(c_address, 3, deviceFile));
    QTRY_COMPARE_WITH_TIMEOUT(bound.count() + failed.count(), 1, 60000);
    // No failing step is expected here, so the one signal counted above has to be bound().
    if (failedStep < 0) {
        QCOMPARE(bound.count(), 1);
    } else {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(int(failed.first().at(0).value<DBluetoothLinkSteps::Step>()), failedStep);
        // Compares only whether there is a problem text, not its wording.
        QCOMPARE(!failed.first().at(1).toString().isEmpty(), problemNamed);
    }
    QCOMPARE(programs.calls(), calls);
}

void TestBluetoothLinkSteps::abortKillsTheRunningProgram()
{
    FakeBluetoothPrograms programs(m_folder->path());
    QVERIFY(programs.install());
    // Remove is the first step, so the run stays in it until it is aborted.
    QVERIFY(programs.setAnswers("bluetoothctl remove", { Answer::hangs() }));
    DBluetoothLinkSteps steps;
    QSignalSpy bound(&steps, &DBluetoothLinkSteps::bound);
    QSignalSpy failed(&steps, &DBluetoothLinkSteps::failed);
    QVERIFY(steps.start(c_address, 0, m_folder->filePath("rfcomm0")));
    // The logged call proves that the program is running, so abort() has a live process to end.
    QTRY_COMPARE(programs.callCount(), 1);
    steps.abort();
    QVERIFY(!steps.isRunning());
    // A run started afterwards is a run of its own.
    QVERIFY(steps.start(c_address, 0, m_folder->filePath("rfcomm0")));
    // The second call shows that the aborted run does not block a new one.
    QTRY_COMPARE(programs.callCount(), 2);
    steps.abort();
    // An aborted run reports neither success nor failure, so both spies stay empty over the two
    // runs.
    QCOMPARE(bound.count() + failed.count(), 0);
}

// Provides an event loop without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestBluetoothLinkSteps)
#include "tst_bluetooth_link_steps.moc"
