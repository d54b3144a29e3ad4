/*
 * Tests how DAbstractGui moves between statuses and keeps its property map. A prepare call checks
 * a rule and returns whether it is accepted, and a later setStatus(_CeGsUseNext) applies the
 * pending status and emits the signals. stateOf builds the starting map, apply picks the prepare
 * call for a table row, and rules drives both for each row before reading status and
 * previousStatus back. Tests that need another function mode or a comment create a Sequencer,
 * which the object under test does not keep alive. The remaining tests cover typed and path reads,
 * change signals, comment maps and access from QML.
 */
#include "rework_user.h"

#include <sequencer/run/d_abstract_gui.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>

#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;

namespace {

// One value per prepare call, so that a table row can name the call to make.
enum class Rule { Start, Pause, Resume, Stop, Skip, Leave, Reset };

using Gui = DAbstractGui;

// An object at position 1 among its siblings, in the given state.
QVariantMap stateOf(int status, const QString &type = QString(), int previousStatus = Gui::_CeGsUnset)
{
    QVariantMap properties { { "status", status }, { "label", "L" } };
    // An empty type leaves the key out, so the object sees no type at all instead of an empty
    // string.
    if (!type.isEmpty())
        properties.insert("type", type);
    // The same holds for the remembered status: _CeGsUnset means the key is absent from the
    // starting map.
    if (previousStatus != Gui::_CeGsUnset)
        properties.insert("previousStatus", previousStatus);
    return properties;
}

// Returns what the prepare call returned. Nothing is applied here, so the caller must still call
// setStatus(_CeGsUseNext). Only Stop uses doneOk, and Reset ignores the index as well.
bool apply(Gui &gui, Rule rule, int index, bool doneOk = false)
{
    switch (rule) {
    case Rule::Start:
        return gui.prepareStart(index);
    case Rule::Pause:
        return gui.preparePause(index);
    case Rule::Resume:
        return gui.prepareResume(index);
    case Rule::Stop:
        return gui.prepareStop(index, doneOk);
    case Rule::Skip:
        return gui.prepareSkip(index, QStringLiteral("why"));
    case Rule::Leave:
        return gui.prepareLeave(index);
    case Rule::Reset:
        return gui.prepareReset();
    }
    // Reached only with a value outside the enumerators. As the switch has no default label,
    // compilers can warn when a new Rule is not handled.
    return false;
}

} // namespace

// Lets Rule travel in a QVariant, which addColumn and QFETCH need. The macro specializes a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Rule)

class TestDAbstractGui : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row, so the two must keep matching names and columns.
    void statusTexts_data();
    void statusTexts();
    void statusListTexts();

    void constructionSetsTheIndexQuietly();
    void aStartIsAppliedOnceWithBothSignals();
    void preparingTheCurrentStatusLeavesNothingPending();

    void rules_data();
    void rules();
    void aRefusedRuleIsLoggedAndKeepsTheState();
    void aFallBackWithNothingRememberedRefusesAFinalStatus();

    void aFinishedObjectRunsAgainInStepAmendAndFallsBack();
    void theSequencerGoneMeansNormalModeAndNoComment();
    void theSequencerCommentIsMergedOverTheData();

    void typedReadsUseTheDefaultOnlyWhenAbsent();
    void pathLookups_data();
    void pathLookups();

    void aPropertyWriteSignalsOnlyAChange();
    void aBulkUpdateAlwaysSignalsMany();
    void flagsSignalAfterThePropertyChange();

    void commentMaps();

    void qmlReadsTheObject();
};

void TestDAbstractGui::initTestCase()
{
    // QSignalSpy can record an argument only if its type is known to the meta-type system, so this
    // must come before a test that spies on sigStatusChanged.
    qRegisterMetaType<DAbstractGui::EnGuiStatus>();
    // If the login fails here, Qt Test runs none of the test functions.
    QVERIFY(StationTest::loginReworkUser());
}

void TestDAbstractGui::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // The negative values are markers and not states an object can be in, but they still have
    // texts for messages.
    QTest::newRow("unset") << -3 << "Unset";
    QTest::newRow("use next") << -2 << "UseNext";
    QTest::newRow("special") << -1 << "Special";
    QTest::newRow("waiting") << 0 << "NotStarted";
    QTest::newRow("running") << 1 << "Running";
    QTest::newRow("paused") << 2 << "Paused";
    // 5 lies in the gap between Paused (2) and Stopped (9), and 12 lies past the last status. Both
    // give "Undefined".
    QTest::newRow("unused") << 5 << "Undefined";
    QTest::newRow("stopped") << 9 << "Stopped";
    QTest::newRow("success") << 10 << "Success";
    QTest::newRow("failure") << 11 << "Failure";
    QTest::newRow("beyond") << 12 << "Undefined";
}

void TestDAbstractGui::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QCOMPARE(Gui::statusToString(status), text);
}

void TestDAbstractGui::statusListTexts()
{
    QCOMPARE(Gui::statusListToString({ Gui::CeGsRunning, Gui::CeGsPaused }), QStringLiteral("{Running, Paused}"));
    // An empty list is written as a wildcard, not as an empty pair of braces.
    QCOMPARE(Gui::statusListToString({}), QStringLiteral("{*}"));
}

void TestDAbstractGui::constructionSetsTheIndexQuietly()
{
    // The map says index 7 and the constructor argument says 3. The argument wins.
    Gui gui({ { "index", 7 }, { "id", "s1" } }, 3, {});
    QCOMPARE(gui.getIndex(), 3);
    QCOMPARE(gui.getId(), QStringLiteral("s1"));
    // Without a "status" key the object counts as waiting. The missing texts below read as empty
    // and the missing flag as false.
    QCOMPARE(gui.getStatus(), Gui::CeGsWaiting);
    QCOMPARE(gui.getLabel(), QString());
    QCOMPARE(gui.getSerialNumber(), QString());
    QVERIFY(!gui.isReworkToDo());
}

void TestDAbstractGui::aStartIsAppliedOnceWithBothSignals()
{
    Gui gui({}, 0, {});
    // Both lambdas append to one list, which shows the order across two signals. Two separate
    // spies would only show their counts.
    QStringList order;
    connect(&gui, &Gui::sigPropertiesChanged, this, [&](const QString &name) { order << "properties:" + name; });
    connect(&gui, &Gui::sigStatusChanged, this,
        [&](Gui::EnGuiStatus status) { order << "status:" + QString::number(status); });

    // Index -1 addresses the object itself. The accepted start is only pending at this point, so
    // no signal may have been sent yet.
    QVERIFY(gui.prepareStart(-1));
    QVERIFY(order.isEmpty());
    gui.setStatus(Gui::_CeGsUseNext);
    // The general property signal comes before the status signal, and each is sent once.
    QCOMPARE(order, (QStringList { "properties:status", "status:1" }));

    // The pending status was consumed.
    gui.setStatus(Gui::_CeGsUseNext);
    QCOMPARE(order.size(), 2);
}

void TestDAbstractGui::preparingTheCurrentStatusLeavesNothingPending()
{
    Gui gui(stateOf(Gui::CeGsRunning), 1, {});
    QSignalSpy statusSpy(&gui, &Gui::sigStatusChanged);
    // Asking for the status the object already has is accepted, but nothing is stored for later,
    // so applying the next status emits nothing.
    QVERIFY(gui.prepareStatus({}, Gui::CeGsRunning));
    gui.setStatus(Gui::_CeGsUseNext);
    QCOMPARE(statusSpy.count(), 0);

    // A negative status is never applied.
    gui.setStatus(Gui::_CeGsSpecial);
    QCOMPARE(gui.getStatus(), Gui::CeGsRunning);
    QCOMPARE(statusSpy.count(), 0);
}

void TestDAbstractGui::rules_data()
{
    // An empty mode means no sequencer. "accepted" is the result of the prepare call, while
    // "after" and "previousAfter" are read once the pending status has been applied.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("previous");
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("doneOk");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("previousAfter");

    // As an input this leaves previousStatus out of the map. As an expected value it matches both
    // an absent key and a stored -3.
    const int none = Gui::_CeGsUnset;
    // The object under test sits at index 1. Without a mode it has no
    // sequencer, which counts as the "Normal" mode.
    QTest::newRow("start from waiting") << "" << 0 << "" << none << Rule::Start << -1 << false << true << 1 << none;
    // Index 1 is the object's own position and so acts like -1 here. Indexes 0, 2 and 3 in the
    // other rows stand for a sibling.
    QTest::newRow("start from paused") << "" << 2 << "" << none << Rule::Start << 1 << false << true << 1 << none;
    QTest::newRow("start from failure refused")
        << "" << 11 << "tightening" << none << Rule::Start << -1 << false << false << 11 << none;
    QTest::newRow("start from success refused")
        << "" << 10 << "" << none << Rule::Start << -1 << false << false << 10 << none;
    // Input polling may restart from a final status even in "Normal" mode. The status goes from 10
    // to 1, and 10 is remembered for a later fall back.
    QTest::newRow("input polling restarts")
        << "" << 10 << "inputPolling" << none << Rule::Start << -1 << false << true << 1 << 10;
    // When sibling 2 starts, the running object at 1 has to give way and returns to waiting (0).
    QTest::newRow("sibling started") << "" << 1 << "" << none << Rule::Start << 2 << false << true << 0 << none;
    // With 10 remembered, the object returns to 10 instead of 0, and the remembered value is
    // cleared.
    QTest::newRow("sibling started, polling falls back")
        << "" << 1 << "inputPolling" << 10 << Rule::Start << 2 << false << true << 10 << none;
    QTest::newRow("pause running") << "" << 1 << "" << none << Rule::Pause << -1 << false << true << 2 << none;
    QTest::newRow("pause waiting refused") << "" << 0 << "" << none << Rule::Pause << -1 << false << false << 0 << none;
    QTest::newRow("sibling paused") << "" << 2 << "" << none << Rule::Pause << 0 << false << true << 0 << none;
    QTest::newRow("resume paused") << "" << 2 << "" << none << Rule::Resume << 1 << false << true << 1 << none;
    QTest::newRow("resume success refused")
        << "" << 10 << "" << none << Rule::Resume << 1 << false << false << 10 << none;
    QTest::newRow("sibling resumed") << "" << 1 << "" << none << Rule::Resume << 3 << false << true << 0 << none;
    // doneOk chooses the final status: true gives 10 here, and false gives 11 in the next row.
    QTest::newRow("stop ok") << "" << 1 << "" << none << Rule::Stop << -1 << true << true << 10 << none;
    QTest::newRow("stop nok from paused") << "" << 2 << "" << none << Rule::Stop << 1 << false << true << 11 << none;
    QTest::newRow("stop a finished object refused")
        << "" << 10 << "" << none << Rule::Stop << -1 << false << false << 10 << none;
    // doneOk is the result of the stopped sibling, so this object goes back to 0 and does not
    // become 10.
    QTest::newRow("sibling stopped") << "" << 1 << "" << none << Rule::Stop << 2 << true << true << 0 << none;
    QTest::newRow("sibling stopped, finished refused")
        << "" << 10 << "" << none << Rule::Stop << 2 << true << false << 10 << none;
    // A skipped step ends as a failure (11).
    QTest::newRow("skip running") << "" << 1 << "" << none << Rule::Skip << -1 << false << true << 11 << none;
    QTest::newRow("skip waiting refused") << "" << 0 << "" << none << Rule::Skip << -1 << false << false << 0 << none;
    QTest::newRow("sibling skipped") << "" << 2 << "" << none << Rule::Skip << 0 << false << true << 0 << none;
    // For Leave, -1 means that all objects are left, so this one stops running as well.
    QTest::newRow("leave, all") << "" << 1 << "" << none << Rule::Leave << -1 << false << true << 0 << none;
    // Leaving sibling 3 does not touch this object, which keeps running. Starting, resuming or
    // stopping a sibling would have sent it back to 0.
    QTest::newRow("leave another") << "" << 1 << "" << none << Rule::Leave << 3 << false << true << 1 << none;
    // Leave restores a remembered status in "Normal" mode too: 1 becomes 11 and the memory is
    // cleared.
    QTest::newRow("leave itself falls back") << "" << 1 << "" << 11 << Rule::Leave << 1 << false << true << 11 << none;
    QTest::newRow("leave itself, nothing remembered")
        << "" << 2 << "" << none << Rule::Leave << 1 << false << true << 0 << none;
    QTest::newRow("reset running") << "" << 1 << "" << none << Rule::Reset << -1 << false << true << 0 << none;
    QTest::newRow("reset finished refused")
        << "" << 11 << "" << none << Rule::Reset << -1 << false << false << 11 << none;
    QTest::newRow("normal: start from success refused")
        << "Normal" << 10 << "tightening" << none << Rule::Start << -1 << false << false << 10 << none;
    // The same start is refused in "Normal" mode in the row above. Here 10 becomes 1, and 10 is
    // kept as the status to fall back to.
    QTest::newRow("amend: start from success")
        << "StepAmend" << 10 << "tightening" << none << Rule::Start << -1 << false << true << 1 << 10;
    QTest::newRow("rework: resume from failure")
        << "SequenceRework" << 11 << "tightening" << none << Rule::Resume << 1 << false << true << 1 << 11;
    // A stop may replace one final status with another, here 10 with 11. As the object never ran
    // in between, nothing is remembered.
    QTest::newRow("rework: stop moves final to final")
        << "SequenceRework" << 10 << "tightening" << none << Rule::Stop << -1 << false << true << 11 << none;
    QTest::newRow("amend: sibling started, falls back")
        << "StepAmend" << 1 << "tightening" << 10 << Rule::Start << 0 << false << true << 10 << none;
    // Same situation as the row above but without a remembered status, so the fall back ends at
    // waiting (0).
    QTest::newRow("amend: sibling resumed, nothing remembered")
        << "StepAmend" << 1 << "tightening" << none << Rule::Resume << 0 << false << true << 0 << none;
    QTest::newRow("amend: leave all falls back")
        << "StepAmend" << 1 << "tightening" << 11 << Rule::Leave << -1 << false << true << 11 << none;
    // The special modes do not widen every rule: pausing a finished object is still refused.
    QTest::newRow("amend: pause as in normal")
        << "StepAmend" << 10 << "tightening" << none << Rule::Pause << -1 << false << false << 10 << none;
}

void TestDAbstractGui::rules()
{
    QFETCH(QString, mode);
    QFETCH(int, status);
    QFETCH(QString, type);
    QFETCH(int, previous);
    QFETCH(Rule, rule);
    QFETCH(int, index);
    QFETCH(bool, doneOk);
    QFETCH(bool, accepted);
    QFETCH(int, after);
    QFETCH(int, previousAfter);

    // Declared first and so destroyed last, which keeps the capture in place for the whole life of
    // the sequencer and the object.
    LogCapture logs;
    QSharedPointer<Sequencer> sequencer;
    if (!mode.isEmpty()) {
        sequencer = Sequencer::create(QSharedPointer<QJsonObject>::create(), false, false);
        sequencer->setFunctionMode(mode);
    }
    Gui gui(stateOf(status, type, previous), 1, sequencer);
    // Checks the setup before the rule is applied, so that a row cannot pass under the wrong mode.
    QCOMPARE(gui.sequencerFunctionMode(), mode.isEmpty() ? QStringLiteral("Normal") : mode);
    QCOMPARE(gui.isSpecialFunctionMode(), !mode.isEmpty() && mode != QLatin1String("Normal"));

    QCOMPARE(apply(gui, rule, index, doneOk), accepted);
    // Also called after a refusal. Nothing is pending then, so the row expects the starting status
    // unchanged.
    gui.setStatus(Gui::_CeGsUseNext);
    QCOMPARE(int(gui.getStatus()), after);
    QCOMPARE(gui.getProperty(QStringLiteral("previousStatus"), int(Gui::_CeGsUnset)), previousAfter);
}

void TestDAbstractGui::aRefusedRuleIsLoggedAndKeepsTheState()
{
    LogCapture logs;
    Gui gui(stateOf(Gui::CeGsFailure, QStringLiteral("tightening")), 1, {});
    QSignalSpy propertiesSpy(&gui, &Gui::sigPropertiesChanged);
    QVERIFY(!gui.prepareStart(-1));

    const QList<LogCapture::Line> lines = logs.linesContaining(QStringLiteral("ERROR: Failure to update status from"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    QCOMPARE(lines.first().message(),
        QStringLiteral("ERROR: Failure to update status from \"Failure\" to \"Running\" because not in "
                       "\"{NotStarted, Failure, Paused}\""));

    gui.setStatus(Gui::_CeGsUseNext);
    QCOMPARE(gui.getStatus(), Gui::CeGsFailure);
    // No property signal at all, so neither the refused call nor the later setStatus changed the
    // map.
    QCOMPARE(propertiesSpy.count(), 0);
}

void TestDAbstractGui::aFallBackWithNothingRememberedRefusesAFinalStatus()
{
    // Leaving a finished object in "Normal" mode has nothing to return to;
    // it stays finished, without a log line.
    LogCapture logs;
    Gui gui(stateOf(Gui::CeGsSuccess), 1, {});
    QVERIFY(!gui.prepareLeave(1));
    QCOMPARE(logs.lines().size(), 0);
    QVERIFY(!gui.prepareLeave(-1));
    // Index 4 is a sibling. Nothing is asked of this object, so the call succeeds although the
    // object is finished.
    QVERIFY(gui.prepareLeave(4));
}

void TestDAbstractGui::aFinishedObjectRunsAgainInStepAmendAndFallsBack()
{
    LogCapture logs;
    const QSharedPointer<Sequencer> sequencer = Sequencer::create(QSharedPointer<QJsonObject>::create(), false, false);
    sequencer->setFunctionMode(QStringLiteral("StepAmend"));
    Gui gui(stateOf(Gui::CeGsFailure, QStringLiteral("tightening")), 1, sequencer);

    QVERIFY(gui.prepareStart(-1));
    gui.setStatus(Gui::_CeGsUseNext);
    QCOMPARE(gui.getStatus(), Gui::CeGsRunning);
    // The default of 0 differs from the expected 11, so a missing key would fail the test.
    QCOMPARE(gui.getProperty(QStringLiteral("previousStatus"), 0), 11);

    QVERIFY(gui.prepareLeave(-1));
    // The remembered status is cleared while preparing, before the fall back is applied. The
    // default is 0, so reading -3 shows that the marker is stored and the key is not just removed.
    QCOMPARE(gui.getProperty(QStringLiteral("previousStatus"), 0), -3);
    gui.setStatus(Gui::_CeGsUseNext);
    // The whole round trip is 11 to 1 and back to 11.
    QCOMPARE(gui.getStatus(), Gui::CeGsFailure);
}

void TestDAbstractGui::theSequencerGoneMeansNormalModeAndNoComment()
{
    LogCapture logs;
    QSharedPointer<Sequencer> sequencer = Sequencer::create(QSharedPointer<QJsonObject>::create(), false, false);
    sequencer->setFunctionMode(QStringLiteral("StepAmend"));
    sequencer->setComment(QStringLiteral("c"), QStringLiteral("REPAIR STEP"));
    Gui gui(stateOf(Gui::CeGsSuccess), 1, sequencer);
    QCOMPARE(gui.sequencer(), sequencer);
    QVERIFY(gui.isSpecialFunctionMode());

    // This drops the test's own reference. The null pointer read next shows that the object does
    // not keep the sequencer alive.
    sequencer.reset();
    QVERIFY(!gui.sequencer());
    QCOMPARE(gui.sequencerFunctionMode(), QStringLiteral("Normal"));
    QVERIFY(!gui.isSpecialFunctionMode());
    const QVariantMap data { { "doneOk", true } };
    // The comment set above went away with the sequencer, so the data comes back unchanged.
    QCOMPARE(gui.mergeSequencerComment(data), data);
    // A start from Success would be accepted in "StepAmend". The refusal shows that the mode is
    // looked up at each call and not remembered from construction.
    QVERIFY(!gui.prepareStart(-1));
}

void TestDAbstractGui::theSequencerCommentIsMergedOverTheData()
{
    LogCapture logs;
    const QSharedPointer<Sequencer> sequencer = Sequencer::create(QSharedPointer<QJsonObject>::create(), false, false);
    Gui gui({}, 0, sequencer);
    const QVariantMap data { { "comment", "old" }, { "doneOk", true } };
    // While the sequencer has no comment, the map is returned as it is and "old" survives.
    QCOMPARE(gui.mergeSequencerComment(data), data);

    sequencer->setComment(QStringLiteral("new"), QStringLiteral("REPAIR STEP"));
    const QVariantMap merged = gui.mergeSequencerComment(data);
    // For a key present on both sides the sequencer's value wins, while unrelated keys such as
    // "doneOk" are kept.
    QCOMPARE(merged.value("comment"), QVariant("new"));
    QCOMPARE(merged.value("commentOrigin"), QVariant("REPAIR STEP"));
    QVERIFY(merged.value("commentDate").toDateTime().isValid());
    QCOMPARE(merged.value("doneOk"), QVariant(true));
}

void TestDAbstractGui::typedReadsUseTheDefaultOnlyWhenAbsent()
{
    Gui gui({ { "n", 4 }, { "word", "abc" }, { "ratio", 2.5 }, { "flag", true } }, 0, {});
    // Each default differs from the stored value, so a read that wrongly fell back to it would be
    // noticed, as with 9 against 4 here.
    QCOMPARE(gui.getProperty(QStringLiteral("n"), 9), 4);
    QCOMPARE(gui.getProperty(QStringLiteral("missing"), 9), 9);
    QCOMPARE(gui.getProperty(QStringLiteral("ratio"), 0.5), 2.5);
    QCOMPARE(gui.getProperty(QStringLiteral("missing"), 0.5), 0.5);
    QCOMPARE(gui.getProperty(QStringLiteral("flag"), false), true);
    QCOMPARE(gui.getProperty(QStringLiteral("missing"), true), true);
    QCOMPARE(gui.getProperty(QStringLiteral("word")), QStringLiteral("abc"));
    QCOMPARE(gui.getProperty(QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
    // Present but not convertible: the conversion's empty value, not the default.
    QCOMPARE(gui.getProperty(QStringLiteral("word"), 9), 0);
}

void TestDAbstractGui::pathLookups_data()
{
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("error");

    const QVariantMap nested { { "a", QVariantMap { { "b", 1 } } }, { "list", QVariantList { "x", "y" } } };
    QTest::newRow("key") << QVariantMap { { "b", 5 } } << "b" << QVariant(5) << "";
    QTest::newRow("missing key") << QVariantMap { { "b", 5 } } << "c" << QVariant("dflt") << "";
    // "a" does not exist, so the lookup stays on the same map and then finds "b" there. The result
    // is 5 and not the default, and nothing is logged.
    QTest::newRow("absent step stays on the map") << QVariantMap { { "b", 5 } } << "a.b" << QVariant(5) << "";
    QTest::newRow("nested") << nested << "a.b" << QVariant(1) << "";
    // List positions count from zero, so 1 is the second element, "y". The rows below show that a
    // bad position gives the default and an error line.
    QTest::newRow("list element") << nested << "list.1" << QVariant("y") << "";
    QTest::newRow("list out of range") << nested << "list.3" << QVariant("dflt") << "ERROR: out of range";
    QTest::newRow("list negative") << nested << "list.-1" << QVariant("dflt") << "ERROR: out of range";
    QTest::newRow("list key not a number") << nested << "list.x" << QVariant("dflt") << "ERROR: key is not a number";
    // The map above has no "index" key. The constructor adds it with a number, and a path cannot
    // go below a number.
    QTest::newRow("below a number") << nested << "index.x" << QVariant("dflt") << "ERROR: source is not a container";
}

void TestDAbstractGui::pathLookups()
{
    QFETCH(QVariantMap, properties);
    QFETCH(QString, path);
    QFETCH(QVariant, expected);
    QFETCH(QString, error);

    LogCapture logs;
    Gui gui(properties, 0, {});
    QCOMPARE(gui.getPropertyValue(path, QStringLiteral("dflt")), expected);
    if (error.isEmpty()) {
        // An ordinary miss must stay silent. Only a path that cannot be followed is logged, once
        // and as critical.
        QCOMPARE(logs.lines().size(), 0);
    } else {
        QCOMPARE(logs.count(error), 1);
        QCOMPARE(logs.linesContaining(error).first().type, QtCriticalMsg);
    }
}

void TestDAbstractGui::aPropertyWriteSignalsOnlyAChange()
{
    Gui gui({ { "x", 1 } }, 0, {});
    QSignalSpy spy(&gui, &Gui::sigPropertiesChanged);
    // Writing the value already stored returns false and sends no signal. A new value or a new key
    // returns true and sends the key's name.
    QVERIFY(!gui.setPropertyValue(QStringLiteral("x"), 1));
    QVERIFY(gui.setPropertyValue(QStringLiteral("x"), 2));
    QVERIFY(gui.setPropertyValue(QStringLiteral("y"), QStringLiteral("new")));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("x"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("y"));
    // The constructor already stored index 0, so this is no change.
    QVERIFY(!gui.setIndex(0));
    QVERIFY(gui.setIndex(4));
    QCOMPARE(gui.getIndex(), 4);
}

void TestDAbstractGui::aBulkUpdateAlwaysSignalsMany()
{
    Gui gui({ { "x", 1 } }, 0, {});
    QSignalSpy spy(&gui, &Gui::sigPropertiesChanged);
    // Even an empty update returns true and signals. There is one signal per call, however many
    // keys it holds.
    QVERIFY(gui.updateProperties({}));
    QVERIFY(gui.updateProperties({ { "x", 1 }, { "y", 2 } }));
    QCOMPARE(spy.count(), 2);
    // The argument is the fixed word "many" and not a key, so a listener that filters by property
    // name has to handle it too.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("many"));
    QCOMPARE(gui.getProperty(QStringLiteral("y"), 0), 2);
}

void TestDAbstractGui::flagsSignalAfterThePropertyChange()
{
    Gui gui({}, 0, {});
    QStringList order;
    connect(&gui, &Gui::sigPropertiesChanged, this, [&](const QString &name) { order << name; });
    connect(&gui, &Gui::amendableChanged, this, [&] { order << "amendableChanged"; });
    connect(&gui, &Gui::reworkableChanged, this, [&] { order << "reworkableChanged"; });
    connect(&gui, &Gui::reworkToDoChanged, this, [&] { order << "reworkToDoChanged"; });
    connect(&gui, &Gui::reworkDoneChanged, this, [&] { order << "reworkDoneChanged"; });

    gui.setAmendable(true);
    // The repeated write changes nothing, so "amendable" and its signal appear only once in the
    // expected order.
    gui.setAmendable(true);
    gui.setReworkable(true);
    gui.setReworkToDo(true);
    gui.setReworkDone(true);
    // Writing false over an absent flag stores false, which is a change of the map.
    Gui other({}, 0, {});
    QSignalSpy otherSpy(&other, &Gui::reworkDoneChanged);
    other.setReworkDone(false);

    // For each flag the general signal with the key name comes first, followed by the flag's own
    // signal.
    QCOMPARE(order,
        (QStringList { "amendable", "amendableChanged", "reworkable", "reworkableChanged", "reworkToDo",
            "reworkToDoChanged", "reworkDone", "reworkDoneChanged" }));
    QVERIFY(gui.isAmendable() && gui.isReworkable() && gui.isReworkToDo() && gui.isReworkDone());
    QCOMPARE(otherSpy.count(), 1);
}

void TestDAbstractGui::commentMaps()
{
    // With neither text nor origin there is no comment, so not even a date is put into the map.
    QCOMPARE(makeCommentData(QString(), QString()), QVariantMap());

    const QDateTime before = QDateTime::currentDateTime();
    const QVariantMap originOnly = makeCommentData(QString(), QStringLiteral("SKIP STEP"));
    // An origin alone is enough to get all three keys, with an empty comment text. QVariantMap
    // sorts its keys, so the order does not depend on insertion.
    QCOMPARE(originOnly.keys(), (QStringList { "comment", "commentDate", "commentOrigin" }));
    QCOMPARE(originOnly.value("comment"), QVariant(QString()));
    QCOMPARE(originOnly.value("commentOrigin"), QVariant("SKIP STEP"));
    const QDateTime date = originOnly.value("commentDate").toDateTime();
    // The date must lie between a time taken before the call and one taken after it, so the check
    // does not depend on how fast the test runs.
    QVERIFY(date >= before && date <= QDateTime::currentDateTime());
    // Comparing two QDateTime values compares moments in time, so the check above would also pass
    // for UTC.
    QCOMPARE(date.timeSpec(), Qt::LocalTime);
}

void TestDAbstractGui::qmlReadsTheObject()
{
    // The registration lets QML name enum values such as DAbstractGui.CeGsRunning without being
    // able to create the type. It must happen before the component is compiled.
    qmlRegisterUncreatableType<DAbstractGui>("App", 1, 0, "DAbstractGui", QStringLiteral("interface"));
    QQmlEngine engine;
    Gui gui({ { "label", "Step A" }, { "torque", 12.5 } }, 2, {});
    QVERIFY(gui.prepareStart(-1));
    gui.setStatus(Gui::_CeGsUseNext);
    // Set before the component is created, because its bindings look up "gui" by name. The context
    // does not take ownership, and the object stays on the stack.
    engine.rootContext()->setContextProperty(QStringLiteral("gui"), &gui);

    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import App 1.0\n"
                      "QtObject {\n"
                      "  property bool running: gui.status === DAbstractGui.CeGsRunning\n"
                      "  property int index: gui.index\n"
                      "  property string label: gui.getProperty(\"label\")\n"
                      "  property var torque: gui.getPropertyValue(\"torque\")\n"
                      "  property string missing: gui.getProperty(\"nope\", \"d\")\n"
                      "  Component.onCompleted: gui.reworkToDo = true\n"
                      "}\n",
        QUrl());
    // Declared last and so deleted first, while the gui object and the engine that its bindings
    // use still exist.
    QScopedPointer<QObject> object(component.create());
    // create() returns null when the QML text has errors, and the message then shows them.
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("running").toBool(), true);
    QCOMPARE(object->property("index").toInt(), 2);
    QCOMPARE(object->property("label").toString(), QStringLiteral("Step A"));
    QCOMPARE(object->property("torque").toDouble(), 12.5);
    QCOMPARE(object->property("missing").toString(), QStringLiteral("d"));
    // The flag was written from QML: Component.onCompleted ran during create() and set it through
    // the property.
    QVERIFY(gui.isReworkToDo());
}

// The .moc include below is needed because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestDAbstractGui)
#include "tst_d_abstract_gui.moc"
