/*
 * Exercises a System object in two areas: which closing modes end the application's event loop,
 * and how the printers section of a configuration is loaded, saved and cleared. The closing tests
 * share runClosingMode(), which runs a real event loop and records what happened as an ordered
 * list of texts. The printers tests hand JSON over and read it back without running the loop, so
 * the signals they count must come within the calls themselves. Each test makes its own System on
 * the stack.
 */
#include "system/system.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestSystem : public QObject
{
    Q_OBJECT

private slots:
    void closingModesEndTheEventLoop_data();
    void closingModesEndTheEventLoop();
    void otherClosingModesLeaveTheEventLoopRunning_data();
    void otherClosingModesLeaveTheEventLoopRunning();
    void printersSectionRoundTrip();
    void configurationWithoutPrintersKeepsTheSection_data();
    void configurationWithoutPrintersKeepsTheSection();
    void clearPrintersForgetsThem();
};

namespace {

// The order of events matters: one list comparison checks both that a fade-out came and that it
// came before the loop's end.
struct LoopOutcome
{
    bool ended = false;
    QStringList events;
};

// Runs the application's event loop, in which \a closingMode is asked
// for, and tells whether the closing mode ended it (status 0) before a
// guard ends it with status 1. The guard is far away on any machine for the
// modes that end the loop.
LoopOutcome runClosingMode(System &system, int closingMode)
{
    LoopOutcome outcome;
    QObject::connect(&system, &System::sigApplyFadeOut, [&outcome]() { outcome.events << "fade out"; });
    // The zero timer fires only once exec() is running. Asked for before that, a quit would have
    // no effect and the loop would run on until the guard.
    QTimer::singleShot(0, &system, [&system, closingMode]() { system.endApplication(closingMode); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, []() { QCoreApplication::exit(1); });
    // Modes such as 4 or -1 are expected to reach the guard, so its 500 ms are what those tests
    // take.
    guard.start(closingMode >= 0 && closingMode <= 3 ? 60000 : 500);
    outcome.ended = QCoreApplication::exec() == 0;
    outcome.events << (outcome.ended ? "loop ended" : "loop still running");
    return outcome;
}

} // namespace

void TestSystem::closingModesEndTheEventLoop_data()
{
    QTest::addColumn<int>("closingMode");
    QTest::addColumn<QStringList>("events");
    // Only the shut down row expects a fade-out; one in another row would fail the comparison.
    QTest::newRow("nothing") << int(System::CeCmNothing) << QStringList { "loop ended" };
    QTest::newRow("shut down") << int(System::CeCmShutDown) << QStringList { "fade out", "loop ended" };
    QTest::newRow("soft reboot") << int(System::CeCmSoftReboot) << QStringList { "loop ended" };
    QTest::newRow("hard reboot") << int(System::CeCmHardReboot) << QStringList { "loop ended" };
}

void TestSystem::closingModesEndTheEventLoop()
{
    QFETCH(int, closingMode);
    System system;
    const LoopOutcome outcome = runClosingMode(system, closingMode);
    QTEST(outcome.events, "events");
}

void TestSystem::otherClosingModesLeaveTheEventLoopRunning_data()
{
    QTest::addColumn<int>("closingMode");
    // 4 and -1 lie just outside the range 0 to 3 that runClosingMode() gives the long guard.
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
}

void TestSystem::otherClosingModesLeaveTheEventLoopRunning()
{
    // The loop can only end through its guard here: a quit asked for by
    // the closing mode would have ended it at once with status 0.
    QFETCH(int, closingMode);
    System system;
    const LoopOutcome outcome = runClosingMode(system, closingMode);
    QCOMPARE(outcome.events, QStringList { "loop still running" });
}

void TestSystem::printersSectionRoundTrip()
{
    const QJsonObject printers { { QStringLiteral("installed"),
        QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("P1") },
            { QStringLiteral("address"), QStringLiteral("socket://10.0.0.5") }, { QStringLiteral("port"), 9100 } } } } };
    auto configuration = QSharedPointer<QJsonObject>::create(QJsonObject {
        { QStringLiteral("general"), QJsonObject { { QStringLiteral("inactivity_timeout"), 60 } } },
        { QStringLiteral("printers"), printers } });

    System system;
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.loadPrintersSettings(configuration);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(system.getPrintersSettings(), printers);

    // The target already holds a printers object with another key, which shows that saving
    // replaces the section as a whole instead of merging into it.
    QJsonObject saved { { QStringLiteral("general"), QJsonObject() },
        { QStringLiteral("printers"), QJsonObject { { QStringLiteral("stale"), true } } } };
    system.savePrintersSettings(saved);
    QCOMPARE(saved.value(QStringLiteral("printers")).toObject(), printers);
    QCOMPARE(saved.value(QStringLiteral("general")).toObject(), QJsonObject()); // other sections stay
    QCOMPARE(saved.size(), 2);
}

void TestSystem::configurationWithoutPrintersKeepsTheSection_data()
{
    QTest::addColumn<bool>("nullConfiguration");
    QTest::newRow("no printers key") << false;
    QTest::newRow("no configuration") << true;
}

void TestSystem::configurationWithoutPrintersKeepsTheSection()
{
    QFETCH(bool, nullConfiguration);
    const QJsonObject printers { { QStringLiteral("installed"), QJsonArray() } };
    System system;
    // A known section is loaded first, so that a kept section differs from one that was empty all
    // along.
    system.loadPrintersSettings(QSharedPointer<QJsonObject>::create(QJsonObject { { "printers", printers } }));

    // Made after the first load, so the count of 1 belongs to the second load alone: the signal is
    // expected even though the section stays as it was.
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.loadPrintersSettings(nullConfiguration ? QSharedPointer<QJsonObject>()
                                                  : QSharedPointer<QJsonObject>::create(QJsonObject { { "general", 1 } }));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(system.getPrintersSettings(), printers);
}

void TestSystem::clearPrintersForgetsThem()
{
    System system;
    system.loadPrintersSettings(QSharedPointer<QJsonObject>::create(
        QJsonObject { { "printers", QJsonObject { { "installed", QJsonArray { 1 } } } } }));
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.clearPrinters();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(system.getPrintersSettings(), QJsonObject());
    // Starts without keys: after clearing, saving still writes a printers key, holding an empty
    // object.
    QJsonObject saved;
    system.savePrintersSettings(saved);
    QCOMPARE(saved, (QJsonObject { { "printers", QJsonObject() } }));
}

// A QCoreApplication is enough here: runClosingMode() needs its event loop, and no window is
// shown.
QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
