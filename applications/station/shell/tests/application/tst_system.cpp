/*
 * Checks how System ends the running event loop for each closing mode, and how it loads, keeps,
 * clears and saves the "printers" section of a configuration. Qt Test calls a slot ending in _data
 * first and then runs the slot of the same name once for each row. The closing-mode tests go
 * through runClosingMode(), which notes what happened as strings in order. The printer tests build
 * both their input and their expected result with printersSection(), and each test function works
 * on a System of its own.
 */
#include <station/common/system/printer.h>
#include <station/common/system/system.h>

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
    void savedSectionKeepsItsShape_data();
    void savedSectionKeepsItsShape();
    void configurationWithoutPrintersKeepsTheSection_data();
    void configurationWithoutPrintersKeepsTheSection();
    void clearPrintersForgetsThem();
};

namespace {

struct LoopOutcome
{
    bool ended = false;
    // Compared as a whole list, so the order and the number of events count too.
    QStringList events;
};

// Runs the application's event loop, in which \a closingMode is asked
// for, and tells whether the closing mode ended it (status 0) before a
// guard ends it with status 1. The guard is far away on any machine for the
// modes that end the loop.
LoopOutcome runClosingMode(System &system, int closingMode)
{
    LoopOutcome outcome;
    // The lambda runs during the emit, while exec() is still active, so "fade out" comes before
    // the entry added after the loop.
    QObject::connect(&system, &System::sigApplyFadeOut, [&outcome]() { outcome.events << "fade out"; });
    // The zero timer fires only once exec() is processing events. A direct call here would ask to
    // quit before there is a loop to end.
    QTimer::singleShot(0, &system, [&system, closingMode]() { system.endApplication(closingMode); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, []() { QCoreApplication::exit(1); });
    // Modes 0 to 3 should end the loop themselves, so their minute is spent only on a failure. Any
    // other mode, such as 4 or -1, waits for the guard every time, hence the short 500 ms.
    guard.start(closingMode >= 0 && closingMode <= 3 ? 60000 : 500);
    // exec() returns the status passed to exit(), so the guard's 1 tells a loop that was cut off
    // from one that was quit with 0.
    outcome.ended = QCoreApplication::exec() == 0;
    outcome.events << (outcome.ended ? "loop ended" : "loop still running");
    return outcome;
}

} // namespace

void TestSystem::closingModesEndTheEventLoop_data()
{
    QTest::addColumn<int>("closingMode");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("nothing") << int(System::CeCmNothing) << QStringList { "loop ended" };
    // The only mode expected to fade out, once and before the loop ends; a fade-out in another row
    // fails its comparison.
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
    // 4 and -1 lie just outside the range 0 to 3 on either side.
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

namespace {

// A "printers" section as the configuration file holds it.
QJsonObject printersSection(const QString &defaultPrinter, const QJsonArray &list)
{
    return QJsonObject { { QStringLiteral("default_printer"), defaultPrinter }, { QStringLiteral("list"), list } };
}

// One installed printer in the form the station writes.
const QJsonArray c_onePrinter { QJsonObject { { QStringLiteral("name"), QStringLiteral("P1") },
    { QStringLiteral("address"), QStringLiteral("socket://10.0.0.5") }, { QStringLiteral("port"), 9100 },
    { QStringLiteral("isRaw"), false }, { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 },
    { QStringLiteral("dpi"), 300 }, { QStringLiteral("protocol"), QStringLiteral("socket") },
    { QStringLiteral("tracking"), QStringLiteral("Web") } } };

} // namespace

void TestSystem::printersSectionRoundTrip()
{
    // The default printer has to be "default" for an unchanged round trip, because another name is
    // not written back (see the "other default printer" row).
    const QJsonObject printers = printersSection(QStringLiteral("default"), c_onePrinter);
    auto configuration = QSharedPointer<QJsonObject>::create(QJsonObject {
        { QStringLiteral("general"), QJsonObject { { QStringLiteral("inactivity_timeout"), 60 } } },
        { QStringLiteral("printers"), printers } });

    System system;
    // The spy must exist before the load, or it would miss the signal.
    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.loadPrintersSettings(configuration);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(system.getPrintersSettings(), printers);

    // The target already has a "printers" section with a key of its own: saving must replace that
    // section, since a merge would leave "stale" behind and fail the comparison.
    QJsonObject saved { { QStringLiteral("general"), QJsonObject() },
        { QStringLiteral("printers"), QJsonObject { { QStringLiteral("stale"), true } } } };
    system.savePrintersSettings(saved);
    QCOMPARE(saved.value(QStringLiteral("printers")).toObject(), printers);
    QCOMPARE(saved.value(QStringLiteral("general")).toObject(), QJsonObject()); // other sections stay
    QCOMPARE(saved.size(), 2);
}

void TestSystem::savedSectionKeepsItsShape_data()
{
    // A QJsonValue rather than an object, so that a row can also put an array where the section
    // belongs.
    QTest::addColumn<QJsonValue>("read");
    QTest::addColumn<QJsonObject>("written");

    // The name "P1" is read but "default" is written, while the list stays as it was.
    QTest::newRow("other default printer") << QJsonValue(printersSection(QStringLiteral("P1"), c_onePrinter))
                                           << printersSection(QStringLiteral("default"), c_onePrinter);
    QTest::newRow("no list") << QJsonValue(QJsonObject { { QStringLiteral("default_printer"), QStringLiteral("P1") } })
                             << printersSection(QStringLiteral("default"), QJsonArray());
    QTest::newRow("list that is no list")
        << QJsonValue(QJsonObject { { QStringLiteral("list"), QStringLiteral("P1") } })
        << printersSection(QStringLiteral("default"), QJsonArray());
    // A section of the wrong type counts as an empty one: both keys are still written, with
    // "default" and an empty list.
    QTest::newRow("section that is no object")
        << QJsonValue(QJsonArray { 1 }) << printersSection(QStringLiteral("default"), QJsonArray());
    // Keys the station does not know yet travel with the section.
    QJsonObject extra = printersSection(QStringLiteral("default"), c_onePrinter);
    extra.insert(QStringLiteral("labelOffset"), 3);
    QTest::newRow("other keys") << QJsonValue(extra) << extra;
    // A printer written by an older station gets the keys it lacked.
    const QJsonArray olderPrinter { QJsonObject { { QStringLiteral("name"), QStringLiteral("P1") },
        { QStringLiteral("address"), QStringLiteral("socket://10.0.0.5") }, { QStringLiteral("port"), 9100 },
        { QStringLiteral("width"), 1181 }, { QStringLiteral("height"), 590 }, { QStringLiteral("dpi"), 300 },
        { QStringLiteral("protocol"), QStringLiteral("socket") } } };
    // The entry read has neither "isRaw" nor "tracking"; the expected one is c_onePrinter, which
    // has them as false and "Web".
    QTest::newRow("older printer") << QJsonValue(printersSection(QStringLiteral("default"), olderPrinter))
                                   << printersSection(QStringLiteral("default"), c_onePrinter);
    // Both the number 1 and the string "P2" are dropped, which leaves an empty list rather than
    // blank printers.
    QTest::newRow("list entries that are no objects")
        << QJsonValue(printersSection(QStringLiteral("default"), QJsonArray { 1, QStringLiteral("P2") }))
        << printersSection(QStringLiteral("default"), QJsonArray());
}

void TestSystem::savedSectionKeepsItsShape()
{
    QFETCH(QJsonValue, read);
    QFETCH(QJsonObject, written);

    System system;
    system.loadPrintersSettings(QSharedPointer<QJsonObject>::create(QJsonObject { { "printers", read } }));
    // Starts empty, so saving has to create the section itself.
    QJsonObject saved;
    system.savePrintersSettings(saved);
    // The parentheses around the expected object keep the preprocessor from splitting the macro's
    // arguments at the comma inside the braces.
    QCOMPARE(saved, (QJsonObject { { "printers", written } }));
    QCOMPARE(system.getPrintersSettings(), written);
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
    const QJsonObject printers = printersSection(QStringLiteral("default"), c_onePrinter);
    System system;
    // The first load gives the system a section to keep. The spy is made after it and so counts
    // only the second load.
    system.loadPrintersSettings(QSharedPointer<QJsonObject>::create(QJsonObject { { "printers", printers } }));

    QSignalSpy changed(&system, &System::sigPrintersChanged);
    system.loadPrintersSettings(nullConfiguration ? QSharedPointer<QJsonObject>()
                                                  : QSharedPointer<QJsonObject>::create(QJsonObject { { "general", 1 } }));
    // The signal comes once even though the printers stay the same, for a null configuration as
    // well as for one without the key.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(system.getPrintersSettings(), printers);
}

void TestSystem::clearPrintersForgetsThem()
{
    System system;
    system.loadPrintersSettings(QSharedPointer<QJsonObject>::create(
        QJsonObject { { "printers", printersSection(QStringLiteral("default"), c_onePrinter) } }));
    // Made after the load, so that only the reset caused by clearPrinters() is counted.
    QSignalSpy reset(system.printers(), &QAbstractItemModel::modelReset);
    system.clearPrinters();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(system.listKnownPrinterNames(), QStringList());
    // Clearing empties the list but keeps the section's shape; saving afterwards writes this empty
    // section instead of leaving the key out.
    const QJsonObject empty = printersSection(QStringLiteral("default"), QJsonArray());
    QCOMPARE(system.getPrintersSettings(), empty);
    QJsonObject saved;
    system.savePrintersSettings(saved);
    QCOMPARE(saved, (QJsonObject { { "printers", empty } }));
}

// Creates a QCoreApplication without a GUI, which the timers and exec() in runClosingMode() need.
QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
