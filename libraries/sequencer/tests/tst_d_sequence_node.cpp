/*
 * Tests how a sequence node reads its JSON object (kind, id, label, wires and the plug-in for its
 * type) and how a DStepInfo sums up a step. initTestCase() first loads a test plug-in through
 * m_bench, which the later lookup of a plug-in type relies on. The node() helper builds the JSON
 * for most of the node tests, while the info tests start from a DAbstractGui or a null pointer.
 * Where messages are checked, a LogCapture is created before the object under test, so that it
 * also catches what a constructor logs.
 */
#include <sequencer/run/d_abstract_gui.h>
#include <core/d_app_data.h>
#include <sequencer/run/d_sequence_node.h>
#include <test_support/log_capture.h>
#include <manager_bench.h>
#include <test_plugin_files.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

using StationTest::LogCapture;
using StationTest::ManagerBench;

namespace {

// Without wires the "wires" key is left out altogether, which is a different input from the empty
// array that oddWires_data() supplies. node("w", "switch", {"A", "B"}) gives "wires": [{"id":
// "A"}, {"id": "B"}].
QJsonObject node(const QString &id, const QString &type, const QStringList &wires = {})
{
    QJsonObject object { { "id", id }, { "type", type }, { "label", QString("Label " + id) } };
    QJsonArray array;
    for (const QString &wire : wires)
        array.append(QJsonObject { { "id", wire } });
    if (!wires.isEmpty())
        object.insert("wires", array);
    return object;
}

} // namespace

class TestDSequenceNode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void kinds_data();
    void kinds();
    void wires();
    void oddWires_data();
    void oddWires();
    void aNodeWithoutIdAndTypeIsInvalid();
    void aStepTypeResolvesToItsLoadedPlugin();

    void theInfoOfAStep();
    void theUndecidedInfo();
    void emptyInfos();
    void aCopyKeepsTheValuesAndTheParent();
    void debugOutput();

private:
    // Declared before m_bench and therefore destroyed after it, so the folder with the plug-in
    // file outlasts the bench that loaded it.
    QTemporaryDir m_root;
    ManagerBench m_bench;
};

// A failed check in here makes QTest skip the test functions, so they do not run without the
// plug-in.
void TestDSequenceNode::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString path = m_root.filePath(QStringLiteral("plugins"));
    QVERIFY(TestPlugins::copyInto(path, { "plgn_test_step.dll" }));
    auto configuration = pConfigObject::create();
    configuration->insert(
        QStringLiteral("_hidden_"), QJsonObject { { QStringLiteral("configurationDirectoryPath"), m_root.path() } });
    QCOMPARE(m_bench.load({ path }, configuration), 1);
}

void TestDSequenceNode::kinds_data()
{
    QTest::addColumn<QString>("type");
    // The enum travels as an int, which needs no metatype registration; kinds() casts the node's
    // answer in the same way.
    QTest::addColumn<int>("kind");
    QTest::newRow("tab") << "tab" << int(DSequenceNode::CeNtTab);
    QTest::newRow("link in") << "link in" << int(DSequenceNode::CeNtLinkIn);
    QTest::newRow("link out") << "link out" << int(DSequenceNode::CeNtLinkOut);
    QTest::newRow("step") << "tightening" << int(DSequenceNode::CeNtStep);
    // Types are compared with their letter case: "Link in" is not "link in", so it counts as a
    // step, as an unknown or an empty type does.
    QTest::newRow("other letter case") << "Link in" << int(DSequenceNode::CeNtStep);
    QTest::newRow("empty type") << "" << int(DSequenceNode::CeNtStep);
}

void TestDSequenceNode::kinds()
{
    QFETCH(QString, type);
    QFETCH(int, kind);
    LogCapture logs;
    const DSequenceNode sequenceNode(node(QStringLiteral("n1"), type));
    QCOMPARE(int(sequenceNode.getNodeType()), kind);
    // A "type" that is present but empty still makes a valid node;
    // aNodeWithoutIdAndTypeIsInvalid() covers the absent key.
    QVERIFY(sequenceNode.isValid());
    QCOMPARE(sequenceNode.getId(), QStringLiteral("n1"));
    QCOMPARE(sequenceNode.getLabel(), QStringLiteral("Label n1"));
    QCOMPARE(sequenceNode.getNextNodeId(), QString());
    QCOMPARE(sequenceNode.getWiresCount(), 0);
    QCOMPARE(sequenceNode.getWireId(0), QString());
    // No loaded plug-in runs these types.
    QVERIFY(sequenceNode.getPluginTypeId().isNull());
    QCOMPARE(logs.lines().size(), 0);
}

void TestDSequenceNode::wires()
{
    const DSequenceNode sequenceNode(node(QStringLiteral("w"), QStringLiteral("switch"), { "A", "B" }));
    QCOMPARE(sequenceNode.getNodeType(), DSequenceNode::CeNtStep);
    QCOMPARE(sequenceNode.getNextNodeId(), QStringLiteral("A"));
    QCOMPARE(sequenceNode.getWiresCount(), 2);
    QCOMPARE(sequenceNode.getWireId(0), QStringLiteral("A"));
    QCOMPARE(sequenceNode.getWireId(1), QStringLiteral("B"));
    // With two wires the indexes are 0 and 1. One past the end and a negative index both give an
    // empty string.
    QCOMPARE(sequenceNode.getWireId(2), QString());
    QCOMPARE(sequenceNode.getWireId(-1), QString());
    QCOMPARE(sequenceNode.node().value("label").toString(), QStringLiteral("Label w"));
}

void TestDSequenceNode::oddWires_data()
{
    QTest::addColumn<QJsonValue>("wires");
    QTest::addColumn<int>("count");
    QTest::newRow("not an array") << QJsonValue("A") << 0;
    QTest::newRow("empty array") << QJsonValue(QJsonArray()) << 0;
    // The count is that of the array's elements, not of usable ids: it is 2 although the first
    // wire has no "id". The next node id then stays empty instead of moving on to "B".
    QTest::newRow("first wire without id")
        << QJsonValue(QJsonArray { QJsonObject { { "x", 1 } }, QJsonObject { { "id", "B" } } }) << 2;
}

void TestDSequenceNode::oddWires()
{
    QFETCH(QJsonValue, wires);
    QFETCH(int, count);
    QJsonObject object = node(QStringLiteral("n"), QStringLiteral("message"));
    object.insert("wires", wires);
    const DSequenceNode sequenceNode(object);
    QCOMPARE(sequenceNode.getNextNodeId(), QString());
    QCOMPARE(sequenceNode.getWiresCount(), count);
    QCOMPARE(sequenceNode.getWireId(0), QString());
}

void TestDSequenceNode::aNodeWithoutIdAndTypeIsInvalid()
{
    LogCapture logs;
    const DSequenceNode sequenceNode(QJsonObject { { "label", "x" } });
    QVERIFY(!sequenceNode.isValid());
    // Both missing tags are reported, "id" before "type", so reading does not stop at the first
    // problem.
    const QList<LogCapture::Line> lines = logs.linesContaining(QStringLiteral("ERROR: Node doesn't contain"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).message(), QStringLiteral("ERROR: Node doesn't contain \"id\" tag"));
    QCOMPARE(lines.at(1).message(), QStringLiteral("ERROR: Node doesn't contain \"type\" tag"));
    QCOMPARE(lines.at(0).type, QtCriticalMsg);
    QCOMPARE(sequenceNode.getId(), QString());
    // An invalid node still holds the object it was given, and its other keys can be looked up.
    QVERIFY(sequenceNode.hasKey(QStringLiteral("label")));
}

void TestDSequenceNode::aStepTypeResolvesToItsLoadedPlugin()
{
    // Depends on the plug-in loaded in initTestCase(), which provides the type "testStep".
    const DSequenceNode step(node(QStringLiteral("s"), QStringLiteral("testStep"), { "E" }));
    QCOMPARE(step.getNodeType(), DSequenceNode::CeNtStep);
    QCOMPARE(step.getPluginTypeId(), TestPlugins::stepId);
    // The plug-in's type is asked for steps only.
    const DSequenceNode tab(node(QStringLiteral("t"), QStringLiteral("tab")));
    QVERIFY(tab.getPluginTypeId().isNull());
}

void TestDSequenceNode::theInfoOfAStep()
{
    DAbstractGui step({ { "type", "tightening" }, { "label", "Screw 1" }, { "info", "M6" } }, 0, {});
    // Has to be declared before the info. A QObject deletes its children, so a parent destroyed
    // first would delete an object that lives on the stack.
    QObject parent;
    const DStepInfo info(&step, &parent);
    QCOMPARE(info.stepType(), QStringLiteral("tightening"));
    QCOMPARE(info.stepName(), QStringLiteral("Screw 1"));
    QCOMPARE(info.stepInfo(), QStringLiteral("M6"));
    QCOMPARE(info.iconName(), DAppData::getStepIconFromTag(QStringLiteral("tightening")));
    QCOMPARE(info.category(), DAppData::getStepCategoryFromTag(QStringLiteral("tightening")));
    // The two comparisons above take their expected values from DAppData, so two empty strings
    // would pass them. This rules that out for the icon.
    QVERIFY(!info.iconName().isEmpty());
    QVERIFY(info.isValid());
    QVERIFY(!info.isUndecided());
    QCOMPARE(info.parent(), &parent);

    // Read once: a later change of the step is not seen.
    step.setPropertyValue(QStringLiteral("label"), QStringLiteral("Screw 2"));
    QCOMPARE(info.stepName(), QStringLiteral("Screw 1"));
    // Reads by name through the meta-object. An undeclared property would give an invalid
    // QVariant, and so an empty string here.
    QCOMPARE(info.property("stepName").toString(), QStringLiteral("Screw 1"));
    QCOMPARE(info.property("isValid").toBool(), true);
}

void TestDSequenceNode::theUndecidedInfo()
{
    // A lone nullptr gives the undecided info, which is valid and has placeholder texts. The
    // default constructor used in emptyInfos() gives an invalid one without texts.
    const DStepInfo info(nullptr);
    QVERIFY(info.isUndecided());
    QCOMPARE(info.stepType(), QStringLiteral("undecided"));
    QCOMPARE(info.stepName(), QStringLiteral("?"));
    QCOMPARE(info.stepInfo(), QString());
    QCOMPARE(info.iconName(), QStringLiteral("icon-help"));
    QCOMPARE(info.category(), QStringLiteral("stepCategoryProccessing"));
    QVERIFY(info.isValid());
}

void TestDSequenceNode::emptyInfos()
{
    const DStepInfo empty;
    QVERIFY(!empty.isValid());
    QCOMPARE(empty.stepType(), QString());
    QVERIFY(!empty.parent());

    // The cast gives the null pointer the type of a step, and the result is an invalid info, not
    // the undecided one.
    const DStepInfo ofNoStep(static_cast<const DAbstractGui *>(nullptr), nullptr);
    QVERIFY(!ofNoStep.isValid());

    LogCapture logs;
    // A step without a type still yields a valid info; its type, icon and category are empty while
    // the label is kept.
    DAbstractGui untyped({ { "label", "Free" } }, 0, {});
    const DStepInfo info(&untyped, nullptr);
    QVERIFY(info.isValid());
    QCOMPARE(info.stepType(), QString());
    QCOMPARE(info.iconName(), QString());
    QCOMPARE(info.category(), QString());
    QCOMPARE(info.stepName(), QStringLiteral("Free"));
}

void TestDSequenceNode::aCopyKeepsTheValuesAndTheParent()
{
    QObject parent;
    DAbstractGui step({ { "type", "message" }, { "label", "Read" }, { "info", "i" } }, 0, {});
    const DStepInfo original(&step, &parent);
    // QObject itself cannot be copied, so the parent reaches the copy only because DStepInfo's
    // copy constructor hands it on.
    const DStepInfo copy(original);
    QCOMPARE(copy.parent(), &parent);
    QCOMPARE(copy.stepType(), original.stepType());
    QCOMPARE(copy.iconName(), original.iconName());
    QCOMPARE(copy.category(), original.category());
    QCOMPARE(copy.stepName(), original.stepName());
    QCOMPARE(copy.stepInfo(), original.stepInfo());
    QCOMPARE(copy.isValid(), original.isValid());
}

void TestDSequenceNode::debugOutput()
{
    LogCapture logs;
    const DStepInfo undecided(nullptr);
    // The temporary qDebug() object sends its text at the end of the statement, so the two
    // statements make two lines. The operator takes a pointer and prints a null one as well.
    qDebug() << &undecided;
    qDebug() << static_cast<const DStepInfo *>(nullptr);
    const QList<LogCapture::Line> lines = logs.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).text,
        QStringLiteral("DStepInfo(type=\"undecided\", ID=\"?\", name=\"\", icon=\"icon-help\", "
                       "category=\"stepCategoryProccessing\")"));
    QCOMPARE(lines.at(1).text, QStringLiteral("DStepInfo(null)"));
}

QTEST_MAIN(TestDSequenceNode)
#include "tst_d_sequence_node.moc"
