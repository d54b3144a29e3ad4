/*
 * Checks how an Action is built from a parameter map, how status words become status values, and
 * which setters notify. Table-driven cases cover construction and the words; the other tests count
 * sigStatusChanged with a spy and compare the typed getters with the stored map. The rule behind
 * them is that the map seeds the action once, and the typed setters do not write back into it.
 */
#include <sequencer/run/action.h>
#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;

class TestAction : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void statusWords_data();
    void statusWords();
    void settersChangeOnlyTheirMember();
    void parameterWrites();
    void qmlProperties();
};

void TestAction::construction_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("retries");

    QTest::newRow("empty") << QVariantMap() << int(Action::ACTION_NOT_STARTED) << 0;
    QTest::newRow("nok") << QVariantMap { { "status", "NOK" } } << int(Action::ACTION_FAILURE) << 0;
    // Status words are case-sensitive: "ok" is unknown and falls back to not started, as "Done"
    // does in statusWords_data().
    QTest::newRow("lower-case ok") << QVariantMap { { "status", "ok" } } << int(Action::ACTION_NOT_STARTED) << 0;
    QTest::newRow("skipped with retries")
        << QVariantMap { { "status", "SKIP" }, { "retries", 2 }, { "retryMode", true } } << int(Action::ACTION_SKIPPED)
        << 2;
}

void TestAction::construction()
{
    QFETCH(QVariantMap, map);
    QFETCH(int, status);
    QFETCH(int, retries);

    // Added to the fetched copy, which must then come back unchanged from getParameters(),
    // including the retryMode key that the getter ignores.
    map.insert("id", "a1");
    map.insert("label", "Tighten");
    Action action(map);
    QCOMPARE(action.id(), QStringLiteral("a1"));
    QCOMPARE(action.getLabel(), QStringLiteral("Tighten"));
    QCOMPARE(action.getDisplayInfo(), QString());
    QCOMPARE(int(action.getStatus()), status);
    QCOMPARE(action.getRetries(), retries);
    // The retry mode never comes from the map.
    QCOMPARE(action.getRetryMode(), false);
    QCOMPARE(action.getParameters(), map);
    QVERIFY(!action.parent());
}

void TestAction::statusWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("status");
    // FAILED and NOK share one status, as do OK and DONE. PENDING gives the same result as an
    // unknown word.
    QTest::newRow("FAILED") << "FAILED" << int(Action::ACTION_FAILURE);
    QTest::newRow("NOK") << "NOK" << int(Action::ACTION_FAILURE);
    QTest::newRow("OK") << "OK" << int(Action::ACTION_SUCCESS);
    QTest::newRow("DONE") << "DONE" << int(Action::ACTION_SUCCESS);
    QTest::newRow("SKIP") << "SKIP" << int(Action::ACTION_SKIPPED);
    QTest::newRow("PENDING") << "PENDING" << int(Action::ACTION_NOT_STARTED);
    QTest::newRow("IN_PROGRESS") << "IN_PROGRESS" << int(Action::ACTION_RUNNING);
    QTest::newRow("Done") << "Done" << int(Action::ACTION_NOT_STARTED);
    QTest::newRow("other") << "whatever" << int(Action::ACTION_NOT_STARTED);
}

void TestAction::statusWords()
{
    QFETCH(QString, word);
    QFETCH(int, status);
    QCOMPARE(int(Action(QVariantMap { { "status", word } }).getStatus()), status);
}

void TestAction::settersChangeOnlyTheirMember()
{
    Action action({ { "id", "a1" }, { "label", "L" }, { "status", "NOK" }, { "retries", 3 } });
    QSignalSpy spy(&action, &Action::sigStatusChanged);

    action.setStatus(Action::ACTION_SUCCESS);
    action.setStatus(Action::ACTION_SUCCESS);
    action.setLabel(QStringLiteral("M"));
    action.setDisplayInfo(QStringLiteral("12 Nm"));
    // Four calls, four signals: repeating the same status still notifies, and label and display
    // info use the same signal as the status.
    QCOMPARE(spy.count(), 4);
    action.setRetries(1);
    action.setRetryMode(true);
    // Still 4, because retries and retry mode change without a signal.
    QCOMPARE(spy.count(), 4);

    QCOMPARE(action.getStatus(), Action::ACTION_SUCCESS);
    QCOMPARE(action.getLabel(), QStringLiteral("M"));
    QCOMPARE(action.getDisplayInfo(), QStringLiteral("12 Nm"));
    QCOMPARE(action.getRetries(), 1);
    QVERIFY(action.getRetryMode());
    // The map keeps its starting values: it still says NOK, L and 3 while the getters return
    // success, M and 1.
    const QVariantMap parameters = action.getParameters();
    QCOMPARE(parameters.value("status"), QVariant("NOK"));
    QCOMPARE(parameters.value("label"), QVariant("L"));
    QCOMPARE(parameters.value("retries"), QVariant(3));
}

void TestAction::parameterWrites()
{
    LogCapture logs;
    Action action({ { "id", "a1" } });
    QSignalSpy spy(&action, &Action::sigStatusChanged);

    // An empty key is refused with one logged error, no signal and nothing stored. The log capture
    // has to exist before this call to catch the message.
    action.setParameter(QString(), 1);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(logs.count(QStringLiteral("ERROR: parameters key is empty")), 1);
    QVERIFY(!action.containsParameter(QString()));

    action.setParameter(QStringLiteral("k"), 1);
    action.setParameter(QStringLiteral("k"), 1);
    // Writing an equal value notifies again, as setStatus() does.
    QCOMPARE(spy.count(), 2);
    QVERIFY(action.containsParameter(QStringLiteral("k")));
    QCOMPARE(action.getParameter(QStringLiteral("k")), QVariant(1));
    // An absent key gives an invalid QVariant, which a stored value such as 0 would not.
    QVERIFY(!action.getParameter(QStringLiteral("absent")).isValid());
}

void TestAction::qmlProperties()
{
    Action action({ { "id", "a1" }, { "label", "L" }, { "status", "IN_PROGRESS" } });
    // property() goes through the meta-object by name, as QML does, so a renamed property fails
    // here even though the C++ getters still compile.
    QCOMPARE(action.property("id").toString(), QStringLiteral("a1"));
    QCOMPARE(action.property("label").toString(), QStringLiteral("L"));
    QCOMPARE(action.property("status").toInt(), int(Action::ACTION_RUNNING));
    QCOMPARE(action.property("displayInfo").toString(), QString());

    OLM_Action model;
    model.append(QSharedPointer<Action>::create(QVariantMap { { "id", "a2" } }));
    QCOMPARE(model.length(), 1);
}

// The Q_OBJECT class is defined in this .cpp, so the .moc include that follows is needed to link.
// The guiless main runs without a display.
QTEST_GUILESS_MAIN(TestAction)
#include "tst_action.moc"
