/*
 * Pins the words, numbers and column names that the results database code converts between. The
 * first group of tests covers the status enums: value to word, word to value and the names Qt's
 * meta-object system knows. The second covers the table definitions: column names in both
 * directions, the column or mode chosen for an unknown name, and typed rows carried in a QVariant.
 * The tests call free functions and open no database, so they share no state.
 */
#include <results_management/results_database_definition.h>
#include <results_management/results_database_status.h>

#include <QMetaEnum>
#include <QTest>

using namespace ResultsDatabaseStatus;
namespace RDD = ResultsDatabaseDefinition;

class TestResultsDatabaseStatus : public QObject
{
    Q_OBJECT

private slots:
    void statusTexts_data();
    void statusTexts();
    void valuesOutsideTheEnumsAreUndefined();
    void parsingIsExactAndCaseSensitive();
    void oneWordNamesDifferentValues();
    void enumeratorNamesAreKnownAtRunTime();

    void columnNamesFollowTheCatalogue();
    void unknownColumnNamesFallBack_data();
    void unknownColumnNamesFallBack();
    void executionModes();
    void typedRowsTravelInVariants();
};

void TestResultsDatabaseStatus::statusTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsedBack");

    // The first text comes from toString() while the table is being built and the second is a
    // literal. The column parsedBack thus holds the expected word; the test compares the two texts
    // and does no parsing.
    const auto row = [](const char *name, const QString &text, const QString &parsedBack) {
        QTest::newRow(name) << text << parsedBack;
    };
    row("action pending", toString(ActionStatus::Pending), QStringLiteral("PENDING"));
    row("action todo", toString(ActionStatus::ToDo), QStringLiteral("TODO"));
    row("action failed", toString(ActionStatus::Failed), QStringLiteral("FAILED"));
    row("action done", toString(ActionStatus::Done), QStringLiteral("DONE"));
    // The word is SKIP, not the enumerator's name. Words cannot be derived from enumerator names,
    // so each pairing is spelled out.
    row("action skipped", toString(ActionStatus::Skipped), QStringLiteral("SKIP"));
    row("action disabled", toString(ActionStatus::Disabled), QStringLiteral("DISABLED"));
    row("step in progress", toString(StepStatus::InProgress), QStringLiteral("IN_PROGRESS"));
    row("step nok", toString(StepStatus::NotOk), QStringLiteral("NOK"));
    row("step ok", toString(StepStatus::Ok), QStringLiteral("OK"));
    row("event nok", toString(EventStatus::NotOk), QStringLiteral("NOK"));
    row("event ok", toString(EventStatus::Ok), QStringLiteral("OK"));
    row("event skipped", toString(EventStatus::Skipped), QStringLiteral("SKIP"));
    row("sequence todo", toString(SequenceStatus::ToDo), QStringLiteral("TODO"));
    row("sequence in progress", toString(SequenceStatus::InProgress), QStringLiteral("IN_PROGRESS"));
    row("sequence failed", toString(SequenceStatus::Failed), QStringLiteral("FAILED"));
    row("sequence done", toString(SequenceStatus::Done), QStringLiteral("DONE"));
}

void TestResultsDatabaseStatus::statusTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, parsedBack);
    QCOMPARE(text, parsedBack);
}

void TestResultsDatabaseStatus::valuesOutsideTheEnumsAreUndefined()
{
    // The casts make values the enums do not name, as a damaged or foreign number would. Each must
    // give the word UNDEFINED rather than an empty text or a neighbour's word.
    QCOMPARE(toString(static_cast<ActionStatus>(7)), QStringLiteral("UNDEFINED"));
    QCOMPARE(toString(static_cast<StepStatus>(-1)), QStringLiteral("UNDEFINED"));
    QCOMPARE(toString(static_cast<EventStatus>(4)), QStringLiteral("UNDEFINED"));
    QCOMPARE(toString(static_cast<SequenceStatus>(99)), QStringLiteral("UNDEFINED"));
    QCOMPARE(toString(SequenceStatus::Undefined), QStringLiteral("UNDEFINED"));
}

void TestResultsDatabaseStatus::parsingIsExactAndCaseSensitive()
{
    // The values are compared as int, so that a failure prints the two numbers.
    QCOMPARE(int(toStepStatus(QStringLiteral("OK"))), int(StepStatus::Ok));
    QCOMPARE(int(toStepStatus(QStringLiteral("ok"))), int(StepStatus::Undefined));
    // A single leading blank is enough to miss: the parser neither trims nor folds case. Callers
    // must pass the word exactly as toString() writes it.
    QCOMPARE(int(toActionStatus(QStringLiteral(" DONE"))), int(ActionStatus::Undefined));
    // The word UNDEFINED and an unknown word end in the same value, so the result does not tell
    // which of the two was read.
    QCOMPARE(int(toSequenceStatus(QStringLiteral("UNDEFINED"))), int(SequenceStatus::Undefined));
    QCOMPARE(int(toEventStatus(QString())), int(EventStatus::Undefined));
    QCOMPARE(int(toSequenceStatus(QStringLiteral("DONE"))), int(SequenceStatus::Done));
}

// The same word has a different number in each enum: NOK is 2 for a step but 1 for an event, and
// SKIP is 5 for an action but 3 for an event. A word must therefore be parsed by the function of
// its own enum, and a number never moved from one enum to another.
void TestResultsDatabaseStatus::oneWordNamesDifferentValues()
{
    QCOMPARE(int(toStepStatus(QStringLiteral("NOK"))), 2);
    QCOMPARE(int(toEventStatus(QStringLiteral("NOK"))), 1);
    QCOMPARE(int(toActionStatus(QStringLiteral("SKIP"))), 5);
    QCOMPARE(int(toEventStatus(QStringLiteral("SKIP"))), 3);
}

void TestResultsDatabaseStatus::enumeratorNamesAreKnownAtRunTime()
{
    // The sequencer converts between values and enumerator names this way.
    const QMetaEnum actions = QMetaEnum::fromType<ActionStatus>();
    QVERIFY(actions.isValid());
    // The meta-object gives the enumerator's name, Skipped, where toString() gives SKIP. The two
    // sets of names are not interchangeable.
    QCOMPARE(QByteArray(actions.valueToKey(int(ActionStatus::Skipped))), QByteArray("Skipped"));
    QCOMPARE(actions.keyToValue("ToDo"), 2);
    QCOMPARE(QByteArray(QMetaEnum::fromType<SequenceStatus>().valueToKey(4)), QByteArray("Done"));
    // The enums belong to a namespace with a meta-object of its own, which is what lets QMetaEnum
    // find them without a QObject class.
    QCOMPARE(QByteArray(ResultsDatabaseStatus::staticMetaObject.className()), QByteArray("ResultsDatabaseStatus"));

    const QMetaEnum stepColumns = QMetaEnum::fromType<RDD::Step::Column>();
    QCOMPARE(QByteArray(stepColumns.valueToKey(int(RDD::Step::Column::Info))), QByteArray("Info"));
}

void TestResultsDatabaseStatus::columnNamesFollowTheCatalogue()
{
    QCOMPARE(RDD::Event::tableName, QStringLiteral("events"));
    QCOMPARE(RDD::Event::columnName(RDD::Event::Column::Datetime), QStringLiteral("datetime"));
    QCOMPARE(RDD::Event::columnName(RDD::Event::Column::Comment), QStringLiteral("comment"));
    // The columns do not share one spelling: retriesLeft is in camel case, next_step_exec_order
    // has underscores, and CommentId is plainly id. Each name has to be looked up, never built
    // from the enumerator.
    QCOMPARE(RDD::StepActions::columnName(RDD::StepActions::Column::RetriesLeft), QStringLiteral("retriesLeft"));
    QCOMPARE(RDD::StepExec::columnName(RDD::StepExec::Column::NextStepExecOrder),
             QStringLiteral("next_step_exec_order"));
    QCOMPARE(RDD::Comments::columnName(RDD::Comments::Column::CommentId), QStringLiteral("id"));
    QCOMPARE(RDD::Sequence::tableName, QStringLiteral("sequence"));
    // A column value outside the enum gives an empty name instead of a neighbouring column's.
    QCOMPARE(RDD::Step::columnName(static_cast<RDD::Step::Column>(7)), QString());
    QCOMPARE(int(RDD::Step::columnFromName(QStringLiteral("info"))), int(RDD::Step::Column::Info));
    QCOMPARE(int(RDD::Step::columnFromName(QStringLiteral("tools"))), int(RDD::Step::Column::Tools));
    QCOMPARE(RDD::SequenceData::sequenceJsonEntry, QStringLiteral("sequence_json"));
    QCOMPARE(RDD::SequenceData::reworkJsonEntry, QStringLiteral("rework_json"));
}

// Each row holds the column parsed from an unknown name and the one it must fall back to. The
// parser reports no error, so a caller cannot tell a wrong name from the fallback column's own.
void TestResultsDatabaseStatus::unknownColumnNamesFallBack_data()
{
    QTest::addColumn<int>("parsed");
    QTest::addColumn<int>("fallback");

    const QString unknown = QStringLiteral("no_such_column");
    QTest::newRow("comments") << int(RDD::Comments::columnFromName(unknown)) << int(RDD::Comments::Column::CommentId);
    QTest::newRow("events") << int(RDD::Event::columnFromName(unknown)) << int(RDD::Event::Column::EventId);
    QTest::newRow("steps_actions") << int(RDD::StepActions::columnFromName(unknown))
                                   << int(RDD::StepActions::Column::ActionId);
    QTest::newRow("sequence_data") << int(RDD::SequenceData::columnFromName(unknown))
                                   << int(RDD::SequenceData::Column::Name);
    QTest::newRow("units") << int(RDD::Unit::columnFromName(unknown)) << int(RDD::Unit::Column::Type);
    QTest::newRow("step_exec") << int(RDD::StepExec::columnFromName(unknown))
                               << int(RDD::StepExec::Column::StepExecOrder);
    // A known name in the wrong case counts as unknown: "info" finds Info, but "INFO" ends at
    // Name.
    QTest::newRow("steps, case differs") << int(RDD::Step::columnFromName(QStringLiteral("INFO")))
                                         << int(RDD::Step::Column::Name);
    QTest::newRow("plugins") << int(RDD::Plugin::columnFromName(unknown)) << int(RDD::Plugin::Column::Name);
    QTest::newRow("actions") << int(RDD::Action::columnFromName(unknown)) << int(RDD::Action::Column::Name);
    QTest::newRow("sequence") << int(RDD::Sequence::columnFromName(unknown)) << int(RDD::Sequence::Column::Id);
}

void TestResultsDatabaseStatus::unknownColumnNamesFallBack()
{
    QFETCH(int, parsed);
    QFETCH(int, fallback);
    QCOMPARE(parsed, fallback);
}

void TestResultsDatabaseStatus::executionModes()
{
    using RDD::Step::ExecutionMode;
    QCOMPARE(RDD::Step::executionModeName(ExecutionMode::Sequential), QStringLiteral("SEQUENTIAL"));
    QCOMPARE(RDD::Step::executionModeName(ExecutionMode::NonSequential), QStringLiteral("NON_SEQUENTIAL"));
    // The enum's two modes have names; the value 2 lies outside it and gives an empty text.
    QCOMPARE(RDD::Step::executionModeName(static_cast<ExecutionMode>(2)), QString());
    QCOMPARE(int(RDD::Step::executionModeFromName(QStringLiteral("SEQUENTIAL"))), int(ExecutionMode::Sequential));
    // Only the exact word SEQUENTIAL gives the sequential mode. Lower case or an empty text falls
    // back to NonSequential, the looser of the two.
    QCOMPARE(int(RDD::Step::executionModeFromName(QStringLiteral("sequential"))), int(ExecutionMode::NonSequential));
    QCOMPARE(int(RDD::Step::executionModeFromName(QString())), int(ExecutionMode::NonSequential));
}

void TestResultsDatabaseStatus::typedRowsTravelInVariants()
{
    // Registration comes first, because the look-ups by type name at the end find only types that
    // were registered.
    RDD::registerMetaTypes();
    // The nested braces make a list with one row, which is a map with a single column, EventId,
    // and its value. Both sizes checked below are therefore 1.
    const RDD::Event::Rows rows{{{RDD::Event::Column::EventId, QStringLiteral("3")}}};
    const QVariant variant = QVariant::fromValue(rows);
    QVERIFY(variant.canConvert<QVariantList>());
    // Code that knows nothing of the typed rows can still walk them as a plain list of maps, while
    // the typed value comes back equal from the same variant.
    const QSequentialIterable iterable = variant.value<QSequentialIterable>();
    QCOMPARE(iterable.size(), 1);
    QVERIFY(iterable.at(0).canConvert<QVariantMap>());
    QCOMPARE(iterable.at(0).value<QAssociativeIterable>().size(), 1);
    QCOMPARE(variant.value<RDD::Event::Rows>(), rows);
    // The names are looked up as text, in full with their namespace, the way a queued connection
    // resolves the arguments of a signal.
    QVERIFY(QMetaType::type("ResultsDatabaseDefinition::ExecutedAction::Rows") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("DatabaseError") != QMetaType::UnknownType);
}

QTEST_GUILESS_MAIN(TestResultsDatabaseStatus)
#include "tst_results_database_status.moc"
