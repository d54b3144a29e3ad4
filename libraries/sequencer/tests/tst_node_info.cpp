/*
 * Exercises NodeInfo together with the action list model and the media data it holds. Most slots
 * build a node on the stack, attach signal spies, call the node and then compare the labels, the
 * stored node data and the signal counts. The counts matter because views follow the model's own
 * row, reset and layout signals, while editors follow the node's signals, and some calls send one
 * kind without the other. Two slots go through a QML engine, to check the constants it sees and
 * the ownership of objects handed to it.
 */
#include <sequencer/model/name_validator.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/tightening_action_data.h>

#include <test_support/log_capture.h>

#include <QJsonDocument>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

namespace {

// Default action labels are this text, a hyphen and a number.
const QString c_actionText = QStringLiteral("ExternalTighteningStepParameters_Action");
// A media description as it appears under the "media" key of an action or, in the oldest form, of
// a node.
const QVariantMap c_picture { { "type", "image" }, { "source", "a.png" } };

// Null entries are shown as "<null>" instead of being skipped, so that positions in the result
// match rows of the model.
QStringList labelsOf(const NodeInfo &node)
{
    QStringList labels;
    for (const QSharedPointer<ActionData> &action : node.actionList())
        labels.append(action ? action->label() : QStringLiteral("<null>"));
    return labels;
}

// The compact form has no line breaks or indentation, and the same text serves as input and as the
// expected stored value.
QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

//! A node of \a type whose actions carry \a labels.
void addLabelledActions(NodeInfo &node, const QStringList &labels)
{
    // Goes through createAction(), which signals for each label. Spies that should not count this
    // setup have to be attached afterwards.
    for (const QString &label : labels)
        node.createAction({ { "label", label } });
}

} // namespace

class TestNodeInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identity();
    void constantsReachQml();
    void nodeData();
    void actionsTextRebuildsTheList();
    void valueLookups();
    void toolsUsed();
    void newActions();
    void multipleNewActions();
    void duplicateLabels_data();
    void duplicateLabels();
    void duplicationFailures();
    void duplicatesCopyMedia();
    void movingActionsTellsViews();
    void deletingActionsTellsViews();
    void sortingElseBranchesLast();
    void clearing();
    void ports_data();
    void ports();
    void copyingANode();
    void mediaChangesMarkTheNodeData();
    void objectsHandedToQmlSurviveGarbageCollection();
};

void TestNodeInfo::initTestCase()
{
    // The spy on layoutChanged in sortingElseBranchesLast() stores the signal's arguments as
    // variants, which requires their types to be registered first.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
}

void TestNodeInfo::identity()
{
    NodeInfo node(QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000001}"), QStringLiteral("tightening"),
                  QStringLiteral("T1"), nullptr);
    // The object name takes the first block of the identifier without its opening brace. With an
    // empty identifier, as in the default-constructed node below, just "Node-" remains.
    QCOMPARE(node.objectName(), QStringLiteral("Node-0A1B2C3D"));
    QCOMPARE(node.property("type").toString(), QStringLiteral("tightening"));
    QCOMPARE(node.property("label").toString(), QStringLiteral("T1"));
    QCOMPARE(node.x, 0.0);
    QCOMPARE(node.level, 0);
    QVERIFY(node.actionType.isEmpty());
    QVERIFY(node.getNodeData().isEmpty());
    QVERIFY(!node.getSequence());
    // The node lives on the stack, so a JavaScript garbage collector must not regard it as its own
    // to delete.
    QCOMPARE(QQmlEngine::objectOwnership(&node), QQmlEngine::CppOwnership);

    NodeInfo constants;
    QCOMPARE(constants.objectName(), QStringLiteral("Node-"));
    QVERIFY(constants.id.isEmpty());

    // Writing the action type always tells the editors.
    QSignalSpy changed(&node, &NodeInfo::sigNodeDataChanged);
    // One write goes through the property system and one calls the setter. The second repeats the
    // same value and still signals, which makes the count 2.
    QVERIFY(node.setProperty("actionType", "numericValue"));
    node.setActionType(QStringLiteral("numericValue"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(node.actionType, QStringLiteral("numericValue"));
}

void TestNodeInfo::constantsReachQml()
{
    // Registration has to come before the component is compiled, because the import of App 1.0 is
    // resolved then.
    NodeInfo::registerQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        import App 1.0
        QtObject {
            property string coord: NodeConstants.C_CoordinatesFieldName
            property string tool: NodeConstants.C_ToolsBitSocketFieldName
            property string retryProg: NodeConstants.C_RetryProgParameterName
            property int maxSize: NodeConstants.C_actionTargetMaximumSize
            property real defaultPosition: NodeConstants.C_actionTargetDefaultPosition
            property var colors: NodeConstants.C_actionTargetColorsModel
            property string defaultColor: NodeConstants.C_actionTargetDefaultColor
            property int tolerance: NodeConstants.C_actionToleranceDefaultValue
        }
    )", QUrl());
    // A misspelt or unregistered name tends to show up here or in the comparisons below, so the
    // component's error text is printed on failure.
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("coord").toString(), QStringLiteral("coord"));
    QCOMPARE(root->property("tool").toString(), QStringLiteral("tools/bitSocket"));
    QCOMPARE(root->property("retryProg").toString(), QStringLiteral("Retry Prog"));
    QCOMPARE(root->property("maxSize").toInt(), 20);
    QCOMPARE(root->property("defaultPosition").toDouble(), 50.0);
    QCOMPARE(root->property("colors").toStringList(), TighteningActionData::targetColors());
    QCOMPARE(root->property("defaultColor").toString(), TighteningActionData::c_defaultTargetColor);
    QCOMPARE(root->property("tolerance").toInt(), TighteningActionData::c_defaultToleranceValue);

    // The node's own QML interface: 93 constants among its 101 properties.
    const QMetaObject &meta = NodeInfo::staticMetaObject;
    int constants = 0;
    // Starting at propertyOffset() leaves out what QObject contributes, such as objectName. A new
    // C_ constant raises both totals below; another kind of property raises just the second, which
    // now has 8 beyond the constants.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        if (meta.property(i).isConstant() && QByteArray(meta.property(i).name()).startsWith("C_"))
            ++constants;
    }
    QCOMPARE(constants, 93);
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 101);
}

void TestNodeInfo::nodeData()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("switch"), QStringLiteral("S"), nullptr);
    QSignalSpy changed(&node, &NodeInfo::sigNodeDataChanged);
    QSignalSpy actions(&node, &NodeInfo::sigActionsChanged);

    // An empty key is refused, and the false return goes with no signal.
    QVERIFY(!node.setNodeData(QString(), 1));
    QCOMPARE(changed.count(), 0);

    QVERIFY(node.setNodeData(QStringLiteral("label"), QStringLiteral("Renamed")));
    QCOMPARE(node.label, QStringLiteral("Renamed"));
    // "label" is routed to the member and is not stored in the map, so code that walks
    // getNodeData() will not meet it. Reading it by key works through getNodeValue(), as
    // valueLookups() shows.
    QVERIFY(!node.getNodeData().contains("label"));
    QCOMPARE(changed.count(), 1);

    QVERIFY(node.setNodeData(QStringLiteral("parameter"), QStringLiteral("temperature")));
    QCOMPARE(node.getNodeData().value("parameter"), QVariant("temperature"));
    QCOMPARE(node.property("nodeData").toMap().value("parameter"), QVariant("temperature"));
    QCOMPARE(node.getJsonNodeData().value("parameter").toString(), QStringLiteral("temperature"));
    QCOMPARE(changed.count(), 2);

    node.removeNodeData(QStringLiteral("parameter"));
    // Removing a key that is not there signals as well: the count goes from 2 to 4 over the two
    // removals.
    node.removeNodeData(QStringLiteral("absent"));
    QVERIFY(node.getNodeData().isEmpty());
    QCOMPARE(changed.count(), 4);
    // Plain node data leaves the action signal alone, so a listener to the action list hears
    // nothing of these edits.
    QCOMPARE(actions.count(), 0);
}

void TestNodeInfo::actionsTextRebuildsTheList()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("switch"), QStringLiteral("S"), nullptr);
    node.createAction({ { "label", "old" } });
    // Attached after the old action was created, so the spy sees just the rebuild.
    QSignalSpy reset(node.getActions(), &QAbstractItemModel::modelReset);

    const QJsonArray two { QJsonObject { { "id", "{b1}" }, { "label", "first" }, { "condition", "x" } },
                           QJsonObject { { "id", "{b2}" }, { "label", "second" } } };
    QVERIFY(node.setNodeData(QStringLiteral("actions"), jsonText(two)));
    // The whole list is replaced under a single model reset, and the old action is gone rather
    // than merged with the new ones.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(labelsOf(node), QStringList({ "first", "second" }));
    QCOMPARE(node.actionList().at(0)->id(), QStringLiteral("{b1}"));
    // A key without a field of its own, such as "condition", ends up in the optional data and is
    // written back at the top level of the action's JSON below.
    QCOMPARE(node.actionList().at(0)->optionalData().value("condition"), QVariant("x"));
    // The text is kept as it was given. The JSON built from the actions can hold more:
    // canDuplicate appears in it below although the input lacked it.
    QCOMPARE(node.getNodeData().value("actions").toString(), jsonText(two));
    const QJsonObject written = node.getJsonActions().at(0).toObject();
    QCOMPARE(written.value("condition").toString(), QStringLiteral("x"));
    QCOMPARE(written.value("canDuplicate"), QJsonValue(true));

    // A non-object element gives a default action; a text that is no array empties the list.
    QVERIFY(node.setNodeData(QStringLiteral("actions"), QStringLiteral("[1]")));
    QCOMPARE(node.actionList().size(), 1);
    // The number is 1 because the two actions being replaced do not count towards it.
    QCOMPARE(node.actionList().at(0)->label(), c_actionText + QStringLiteral("-1"));
    QVERIFY(node.setNodeData(QStringLiteral("actions"), QStringLiteral("{\"a\":1}")));
    QVERIFY(node.actionList().isEmpty());

    // A value without text form is stored and leaves the list alone.
    node.createAction({ { "label", "kept" } });
    QVERIFY(node.setNodeData(QStringLiteral("actions"), QVariant::fromValue<QObject *>(node.getActions())));
    QCOMPARE(labelsOf(node), QStringList({ "kept" }));
    QVERIFY(node.getNodeData().contains("actions"));
}

void TestNodeInfo::valueLookups()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("labelPrint"), QStringLiteral("L"), nullptr);
    // A null string and an invalid variant are separate cases. The null string is a valid
    // QVariant, so containsValue() finds it although getNodeValue() falls back to the default; the
    // invalid one counts as not contained.
    node.setNodeData(QStringLiteral("nullText"), QString());
    node.setNodeData(QStringLiteral("invalid"), QVariant());
    node.setNodeData(QStringLiteral("object"), QStringLiteral("{\"a\":1}"));
    node.setNodeData(QStringLiteral("bytes"), QByteArray("{\"b\":2}"));
    node.setNodeData(QStringLiteral("array"), QStringLiteral("[1,2]"));
    node.setNodeData(QStringLiteral("map"), QVariantMap { { "c", 3 } });
    node.setNodeData(QStringLiteral("number"), 4);

    QCOMPARE(node.getNodeValue(QStringLiteral("absent"), 7), QVariant(7));
    QCOMPARE(node.getNodeValue(QStringLiteral("nullText"), 7), QVariant(7));
    QCOMPARE(node.getNodeValue(QStringLiteral("number"), 7), QVariant(4));
    QCOMPARE(node.getNodeValue(QStringLiteral("label"), 7), QVariant("L"));

    QVERIFY(!node.containsValue(QStringLiteral("invalid")));
    QVERIFY(!node.containsValue(QStringLiteral("absent")));
    QVERIFY(node.containsValue(QStringLiteral("nullText")));

    // Text, bytes and a ready map are accepted as sources of a map. A JSON array, an absent key
    // and a plain number yield an empty map instead, so an empty result does not tell the caller
    // which case occurred.
    QCOMPARE(node.getNodeDataMap(QStringLiteral("object")), QVariantMap({ { "a", 1 } }));
    QCOMPARE(node.getNodeDataMap(QStringLiteral("bytes")), QVariantMap({ { "b", 2 } }));
    QCOMPARE(node.getNodeDataMap(QStringLiteral("map")), QVariantMap({ { "c", 3 } }));
    QVERIFY(node.getNodeDataMap(QStringLiteral("array")).isEmpty());
    QVERIFY(node.getNodeDataMap(QStringLiteral("absent")).isEmpty());
    QVERIFY(node.getNodeDataMap(QStringLiteral("number")).isEmpty());
}

void TestNodeInfo::toolsUsed()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("tightening"), QStringLiteral("T"), nullptr);
    QSignalSpy tools(&node, &NodeInfo::sigToolsUsedChanged);
    node.setToolUsed(QStringLiteral("tools/tool"), QStringLiteral("Nutrunner 1"));
    node.setToolUsed(QStringLiteral("tools/positioning"), QString());
    // The "label" key is special here as in setNodeData(): it renames the node, stays out of
    // toolsUsed, and still sends the tools signal.
    node.setToolUsed(QStringLiteral("label"), QStringLiteral("T2"));
    QCOMPARE(tools.count(), 3);
    QCOMPARE(node.label, QStringLiteral("T2"));
    // The keys come sorted, since QVariantMap orders them. The positioning tool is listed although
    // its value is a null string.
    QCOMPARE(node.property("toolsUsed").toMap().keys(), QStringList({ "tools/positioning", "tools/tool" }));
    QCOMPARE(node.getToolUsed(QStringLiteral("tools/tool"), "none"), QVariant("Nutrunner 1"));
    // A tool stored with a null string reads like one that was never set: both give the caller's
    // default.
    QCOMPARE(node.getToolUsed(QStringLiteral("tools/positioning"), "none"), QVariant("none"));
    QCOMPARE(node.getToolUsed(QStringLiteral("tools/bitSocket"), "none"), QVariant("none"));
}

void TestNodeInfo::newActions()
{
    NodeInfo message(QStringLiteral("{m}"), QStringLiteral("message"), QStringLiteral("M"), nullptr);
    addLabelledActions(message, { "OK", "Cancel" });
    QSignalSpy inserted(message.getActions(), &QAbstractItemModel::rowsInserted);
    QSignalSpy actions(&message, &NodeInfo::sigActionsChanged);
    ActionData *made = message.createAction();
    QVERIFY(made);
    // The default number is one more than the current count: two actions exist, so the third gets
    // "-3", whatever the labels of the others are.
    QCOMPARE(made->label(), c_actionText + QStringLiteral("-3"));
    QCOMPARE(made->optionalData(), QVariantMap());
    // The node's type picks the class of the new action. "message" gives the plain one,
    // "tightening" below gives TighteningActionData, and so does "vision" in multipleNewActions().
    QVERIFY(!qobject_cast<TighteningActionData *>(made));
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row; 2 means that the action was appended behind
    // the two existing ones.
    QCOMPARE(inserted.constFirst().at(1).toInt(), 2);
    QCOMPARE(actions.count(), 1);
    QCOMPARE(message.getActionAtIndex(2), made);

    NodeInfo tightening(QStringLiteral("{t}"), QStringLiteral("tightening"), QStringLiteral("T"), nullptr);
    auto screw = qobject_cast<TighteningActionData *>(tightening.createAction());
    QVERIFY(screw);
    QCOMPARE(screw->label(), c_actionText + QStringLiteral("-1"));
    QCOMPARE(screw->getCoordinates(), QStringLiteral("0,0,0,0"));
    QCOMPARE(screw->getTolerances(), QStringLiteral("800,800,800,800"));
    QCOMPARE(screw->optionalData().value("continueOnNok"), QVariant(true));
    // The label has its own member, so it must not show up a second time in the optional data.
    QVERIFY(!screw->optionalData().contains("label"));

    // An action handed in is appended as it is.
    QSignalSpy added(&tightening, &NodeInfo::sigActionsChanged);
    // A null pointer is ignored without a signal. To get a null entry into the list, other slots
    // append to the model directly.
    tightening.addAction(QSharedPointer<ActionData>());
    QCOMPARE(added.count(), 0);
    tightening.addAction(QSharedPointer<ActionData>::create(QStringLiteral("{x}"), QStringLiteral("x")));
    QCOMPARE(added.count(), 1);
    QCOMPARE(labelsOf(tightening).last(), QStringLiteral("x"));
    // The node also takes care of ownership for an action it did not create, so that an engine
    // which later sees it will not collect it.
    QCOMPARE(QQmlEngine::objectOwnership(tightening.actionList().last().data()), QQmlEngine::CppOwnership);

    StationTest::LogCapture log;
    // The list holds two actions, so 2 is the first index past the end. Both bad indexes return
    // null and log a critical message each, so callers have to check the result.
    QVERIFY(!tightening.getActionAtIndex(2));
    QVERIFY(!tightening.getActionAtIndex(-1));
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get action at index")), 2);
    QCOMPARE(log.linesContaining(QStringLiteral("ERROR: Failure to get action at index")).constFirst().type,
             QtCriticalMsg);
}

void TestNodeInfo::multipleNewActions()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("picking"), QStringLiteral("P"), nullptr);
    QSignalSpy actions(&node, &NodeInfo::sigActionsChanged);
    // Zero and negative amounts do nothing and send no signal.
    node.createMultipleActions(QStringLiteral("Bin"), 0);
    node.createMultipleActions(QStringLiteral("Bin"), -2);
    QCOMPARE(actions.count(), 0);

    addLabelledActions(node, { "Bin-1" });
    node.createMultipleActions(QStringLiteral("Bin"), 3);
    // Numbering starts at 1 without looking at existing labels, so "Bin-1" now occurs twice.
    // Duplication, by contrast, continues from the highest number in use.
    QCOMPARE(labelsOf(node), QStringList({ "Bin-1", "Bin-1", "Bin-2", "Bin-3" }));
    // One signal from the helper and one for each of the three new actions; the batch is not
    // merged into one.
    QCOMPARE(actions.count(), 4);

    NodeInfo tightening(QStringLiteral("{t}"), QStringLiteral("vision"), QStringLiteral("V"), nullptr);
    tightening.createMultipleActions(QString(), 2);
    // An empty base is allowed and leaves the hyphen and the number.
    QCOMPARE(labelsOf(tightening), QStringList({ "-1", "-2" }));
    QVERIFY(qobject_cast<TighteningActionData *>(tightening.getActionAtIndex(1)));
}

void TestNodeInfo::duplicateLabels_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("times");
    QTest::addColumn<QStringList>("copies");

    // An unnumbered label counts as number 1, so its first copy is 2.
    QTest::newRow("plain label") << QStringList { "Screw" } << 0 << 1 << QStringList { "Screw-2" };
    QTest::newRow("plain label again") << QStringList { "Screw" } << 0 << 2 << QStringList { "Screw-2", "Screw-3" };
    QTest::newRow("three at once") << QStringList { "Screw" } << 0 << 3
                                   << QStringList { "Screw-2", "Screw-3", "Screw-4" };
    // The count starts no lower than 1, so "-0" leads to 2 and not to 1.
    QTest::newRow("numbered zero") << QStringList { "Screw-0" } << 0 << 1 << QStringList { "Screw-2" };
    QTest::newRow("numbered") << QStringList { "Screw-5" } << 0 << 1 << QStringList { "Screw-6" };
    // The highest number with the same base decides, not the number of the source: 9 beats 2 and
    // gives 10, while "Nut-20" has another base and is ignored.
    QTest::newRow("higher number of the base")
        << QStringList { "Screw-2", "Screw-9", "Nut-20" } << 0 << 1 << QStringList { "Screw-10" };
    // Bases are compared whole. "Screws" begins with "Screw" but is a different base, so its 7
    // does not count.
    QTest::newRow("other bases ignored") << QStringList { "Screw", "Screws-7" } << 0 << 1 << QStringList { "Screw-2" };
    const QString long63 = QString(63, QLatin1Char('x'));
    // 63 characters plus "-2" would be 65. The base gives up one character, and 62 + 2 makes
    // exactly 64.
    QTest::newRow("63 characters") << QStringList { long63 } << 0 << 1 << QStringList { long63.left(62) + "-2" };
}

void TestNodeInfo::duplicateLabels()
{
    QFETCH(QStringList, labels);
    QFETCH(int, index);
    QFETCH(int, times);
    QFETCH(QStringList, copies);

    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("tightening"), QStringLiteral("T"), nullptr);
    addLabelledActions(node, labels);
    const QString sourceId = node.actionList().at(index)->id();
    // Covers both entry points with one table: a single copy reports success as a bool, here
    // turned into 1, and several copies report how many were made.
    QCOMPARE(times == 1 ? int(node.duplicateActionAtIndex(index)) : node.multipleActionDuplicate(index, times),
             times);
    // Copies go to the end of the list, not next to their source, which keeps its row and
    // identifier.
    QCOMPARE(labelsOf(node), labels + copies);
    QCOMPARE(node.actionList().at(index)->id(), sourceId);
    for (const QString &copy : copies)
        QVERIFY(copy.size() <= NameValidator::maxNameLength());
}

void TestNodeInfo::duplicationFailures()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("tightening"), QStringLiteral("T"), nullptr);
    addLabelledActions(node, { "Screw" });
    StationTest::LogCapture log;
    QCOMPARE(node.multipleActionDuplicate(3, 3), 0);
    // The batch does not stop at the first failure: three attempts at the bad index log three
    // errors, and the result counts zero copies.
    QCOMPARE(log.count(QStringLiteral("ERROR: Invalid index")), 3);
    QVERIFY(!node.duplicateActionAtIndex(-1));
    QCOMPARE(node.multipleActionDuplicate(0, 0), 0);
    QCOMPARE(labelsOf(node), QStringList({ "Screw" }));

    // Appends to the model itself, because addAction() would drop the null pointer.
    node.getActions()->append(QSharedPointer<ActionData>());
    QVERIFY(!node.duplicateActionAtIndex(1));
    QCOMPARE(log.count(QStringLiteral("ERROR: Action at index")), 1);
    QCOMPARE(log.linesContaining(QStringLiteral("is null, cannot duplicate")).size(), 1);
    // A null entry does not stop the numbering of the others.
    QVERIFY(node.duplicateActionAtIndex(0));
    QCOMPARE(labelsOf(node), QStringList({ "Screw", "<null>", "Screw-2" }));
}

void TestNodeInfo::duplicatesCopyMedia()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("buttonInput"), QStringLiteral("B"), nullptr);
    node.createAction({ { "label", "Yes" }, { "canDelete", false }, { "media", c_picture } });
    QVERIFY(node.duplicateActionAtIndex(0));
    ActionData *copy = node.getActionAtIndex(1);
    // The source was made with canDelete false, but that restriction is not passed on, so a user
    // can remove the copy.
    QVERIFY(copy->canDelete());
    QVERIFY(copy->getMedia());
    QCOMPARE(copy->getMedia()->source(), QStringLiteral("a.png"));
    // The copy's picture is registered under the copy's own identifier in the node's media data.
    // Sharing the source's entry would tie the copy's picture to the life of the source.
    QVERIFY(node.getMediaData()->getActionMedia(copy->id()));
}

void TestNodeInfo::movingActionsTellsViews()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("buttonInput"), QStringLiteral("B"), nullptr);
    addLabelledActions(node, { "a", "b", "c" });
    QSignalSpy moved(node.getActions(), &QAbstractItemModel::rowsMoved);
    QSignalSpy actions(&node, &NodeInfo::sigActionsChanged);

    // Moving up exchanges a row with the one before it: a, b, c becomes a, c, b. Moving row 0 down
    // then gives c, a, b.
    node.upActionAtIndex(2);
    QCOMPARE(labelsOf(node), QStringList({ "a", "c", "b" }));
    node.downActionAtIndex(0);
    QCOMPARE(labelsOf(node), QStringList({ "c", "a", "b" }));
    QCOMPARE(moved.count(), 2);
    QCOMPARE(actions.count(), 2);

    // The ends and rows outside the list change and tell nothing.
    node.upActionAtIndex(0);
    // Row 3 does not exist although its destination, row 2, does; -1 moved down would likewise
    // land on row 0. Checking just the destination would let both through.
    node.upActionAtIndex(3);
    node.upActionAtIndex(7);
    node.downActionAtIndex(2);
    node.downActionAtIndex(-1);
    node.downActionAtIndex(-5);
    QCOMPARE(labelsOf(node), QStringList({ "c", "a", "b" }));
    QCOMPARE(moved.count(), 2);
    QCOMPARE(actions.count(), 2);
}

void TestNodeInfo::deletingActionsTellsViews()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("buttonInput"), QStringLiteral("B"), nullptr);
    node.createAction({ { "label", "a" }, { "media", c_picture } });
    node.createAction({ { "label", "b" } });
    // Read before the deletion, because the media lookup below needs the identifier when the
    // action is no longer in the list.
    const QString id = node.actionList().at(0)->id();
    QSignalSpy removed(node.getActions(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy actions(&node, &NodeInfo::sigActionsChanged);

    QVERIFY(node.deleteActionAtIndex(0));
    QCOMPARE(labelsOf(node), QStringList({ "b" }));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.constFirst().at(1).toInt(), 0);
    QCOMPARE(actions.count(), 1);
    // Deleting an action removes its media entry too, so the node data does not keep a picture for
    // an action that is gone.
    QVERIFY(!node.getMediaData()->getActionMedia(id));
    QCOMPARE(node.getActions()->rowCount(), 1);

    // One action remains, so index 1 is now just past the end.
    QVERIFY(!node.deleteActionAtIndex(1));
    QVERIFY(!node.deleteActionAtIndex(-1));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(actions.count(), 1);

    node.getActions()->append(QSharedPointer<ActionData>());
    // A null entry is removed and announced although the result is false. False therefore does not
    // mean that the list is unchanged, which the counts below confirm.
    QVERIFY(!node.deleteActionAtIndex(1));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(actions.count(), 2);
}

void TestNodeInfo::sortingElseBranchesLast()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("switch"), QStringLiteral("S"), nullptr);
    node.createAction({ { "label", "a" }, { "condition", "x > 1" } });
    node.createAction({ { "label", "else" }, { "condition", "ELSE" } });
    node.createAction({ { "label", "c" } });
    node.createAction({ { "label", "lower else" }, { "condition", "else" } });
    // A persistent index stands for what a view keeps, such as its selection. It must follow its
    // action through the sort, from row 1 to row 3.
    QPersistentModelIndex elseRow = node.getActions()->index(1);
    QSignalSpy layout(node.getActions(), &QAbstractItemModel::layoutChanged);
    QSignalSpy actions(&node, &NodeInfo::sigActionsChanged);

    node.sortActions();
    // The action with "ELSE" goes last. The lowercase "else" is placed like an ordinary condition:
    // it stays behind c, in its former relative order, as does c, which has no condition.
    QCOMPARE(labelsOf(node), QStringList({ "a", "c", "lower else", "else" }));
    QCOMPARE(layout.count(), 1);
    QCOMPARE(actions.count(), 1);
    QCOMPARE(elseRow.row(), 3);

    node.sortActions();
    QCOMPARE(labelsOf(node), QStringList({ "a", "c", "lower else", "else" }));
    // The list is already in order, so the model reports no new layout, yet the node still sends
    // its own signal and that count rises to 2.
    QCOMPARE(layout.count(), 1);
    QCOMPARE(actions.count(), 2);
}

void TestNodeInfo::clearing()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("buttonInput"), QStringLiteral("B"), nullptr);
    node.createAction({ { "label", "a" }, { "media", c_picture } });
    // Taken before clearing for the media check at the end.
    const QString id = node.actionList().at(0)->id();
    QSignalSpy reset(node.getActions(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(node.getActions(), &OLM_ActionData::changed);
    QSignalSpy actions(&node, &NodeInfo::sigActionsChanged);
    node.clearActions();
    QVERIFY(node.actionList().isEmpty());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 1);
    // Clearing is told by the model through its reset and changed signals; the node's own signal
    // stays silent, unlike with deleteActionAtIndex(). A listener to the node alone would miss it.
    QCOMPARE(actions.count(), 0);
    QVERIFY(!node.getMediaData()->getActionMedia(id));
}

void TestNodeInfo::ports_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("ports");

    // Expected ports are written as name|label|output. A "link in" node has just the outgoing port
    // and a "link out" node just the incoming one, which carries the node's label.
    QTest::newRow("link in") << "link in" << QStringList { "OUT||-" };
    QTest::newRow("link out") << "link out" << QStringList { "IN|Step|" };
    QTest::newRow("step") << "tightening" << QStringList { "IN|Step|", "OUT||-" };
    // A switch has no common OUT port. Each action becomes a port named by the action's
    // identifier, with its label and output; the second action has no output, so that part is
    // empty.
    QTest::newRow("switch") << "switch" << QStringList { "IN|Step|", "{b1}|left|{target}", "{b2}|right|" };
}

void TestNodeInfo::ports()
{
    QFETCH(QString, type);
    QFETCH(QStringList, ports);

    NodeInfo node(QStringLiteral("{n}"), type, QStringLiteral("Step"), nullptr);
    // Both actions are added for each row's type, which shows that link and step nodes do not turn
    // them into ports.
    node.addAction(ActionData::create({ { "id", "{b1}" }, { "label", "left" }, { "output", "{target}" } }, nullptr,
                                      type));
    node.addAction(ActionData::create({ { "id", "{b2}" }, { "label", "right" } }, nullptr, type));
    QStringList found;
    for (const NodeInfo::PortInfo &port : node.getPorts())
        found.append(port.name + "|" + port.label + "|" + port.output);
    QCOMPARE(found, ports);
}

void TestNodeInfo::copyingANode()
{
    NodeInfo source(QStringLiteral("{s}"), QStringLiteral("buttonInput"), QStringLiteral("Source"), nullptr);
    // The source gets a value in each group that the copy should carry over: action type, JSON,
    // node data, tools, actions and media.
    source.actionType = QStringLiteral("variant");
    source.json = QJsonObject { { "type", "buttonInput" } };
    source.setNodeData(QStringLiteral("saveIn"), QStringLiteral("answer"));
    source.setToolUsed(QStringLiteral("tools/tool"), QStringLiteral("Pick 1"));
    source.createAction({ { "label", "Yes" }, { "canDelete", false }, { "value", 1 }, { "media", c_picture } });
    source.createAction({ { "label", "No" } });

    NodeInfo target(QStringLiteral("{t}"), QStringLiteral("message"), QStringLiteral("Target"), nullptr);
    // Position and level differ from the defaults, so an overwrite by the source would be noticed.
    target.x = 12;
    target.level = 2;
    QSignalSpy changed(&target, &NodeInfo::sigNodeDataChanged);
    target.copyNode(&source);

    // Identifier, label and position belong to the target and stay; type, tools and data come from
    // the source.
    QCOMPARE(target.id, QStringLiteral("{t}"));
    QCOMPARE(target.label, QStringLiteral("Target"));
    QCOMPARE(target.x, 12.0);
    QCOMPARE(target.level, 2);
    QCOMPARE(target.type, QStringLiteral("buttonInput"));
    QCOMPARE(target.actionType, QStringLiteral("variant"));
    QCOMPARE(target.json, source.json);
    QCOMPARE(target.getToolsUsed(), source.getToolsUsed());
    QCOMPARE(target.getNodeData().value("saveIn"), QVariant("answer"));
    // At least one signal is required; how many are sent during a copy is left open.
    QVERIFY(changed.count() >= 1);

    QCOMPARE(labelsOf(target), QStringList({ "Yes", "No" }));
    for (int i = 0; i < 2; ++i) {
        const QSharedPointer<ActionData> copy = target.actionList().at(i);
        // Identifiers must be new, since media entries and switch ports are keyed by them.
        QVERIFY(copy->id() != source.actionList().at(i)->id());
        // The "Yes" source was made with canDelete false; as with duplication, the copy can be
        // deleted again.
        QVERIFY(copy->canDelete());
        QVERIFY(copy->canDuplicate());
        // The copies have to refer to the target's media data. A reference to the source's would
        // dangle once the source is destroyed.
        QCOMPARE(copy->mediaData(), target.getMediaData());
    }
    QCOMPARE(target.actionList().at(0)->optionalData().value("value").toInt(), 1);
    QVERIFY(target.actionList().at(0)->getMedia());
    QCOMPARE(target.actionList().at(0)->getMedia()->source(), QStringLiteral("a.png"));

    // The stored text describes the copied actions, and the source keeps only its own media.
    const QJsonArray stored = QJsonDocument::fromJson(target.getNodeData().value("actions").toByteArray()).array();
    QCOMPARE(stored, target.getJsonActions());
    QVERIFY(!source.getMediaData()->getActionMedia(target.actionList().at(0)->id()));
    QVERIFY(source.getMediaData()->getActionMedia(source.actionList().at(0)->id()));

    StationTest::LogCapture log;
    // A null source is logged and leaves the target as it was.
    target.copyNode(nullptr);
    QVERIFY(log.contains(QStringLiteral("NodeInfo::copyNode: node is null")));
    QCOMPARE(labelsOf(target), QStringList({ "Yes", "No" }));

    // A node copied onto itself keeps its actions, with new identifiers.
    const QString before = target.actionList().at(0)->id();
    // Source and target share one list here, so the actions have to be read before the old ones
    // are cleared; otherwise the result would be empty.
    target.copyNode(&target);
    QCOMPARE(labelsOf(target), QStringList({ "Yes", "No" }));
    QVERIFY(target.actionList().at(0)->id() != before);
}

void TestNodeInfo::mediaChangesMarkTheNodeData()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("tightening"), QStringLiteral("T"), nullptr);
    QSignalSpy changed(&node, &NodeInfo::sigNodeDataChanged);
    // The oldest file form: the step's picture and instructions in the node object itself.
    node.setMediaDataFromJson(QJsonObject { { "media", QJsonObject::fromVariantMap(c_picture) },
                                            { "instructions", "Tighten {{n}} screws" } });
    // Reading media marks the node data as changed, so listeners to the node need no separate
    // connection to the media data.
    QVERIFY(changed.count() >= 1);
    QVERIFY(node.getTargetMedia());
    QCOMPARE(node.getTargetMedia()->source(), QStringLiteral("a.png"));

    QJsonObject object;
    // The old form is read but not written back: the picture now sits in an object under
    // "mediaData".
    node.setMediaDataToJson(object);
    QVERIFY(object.value("mediaData").isObject());
    // Another node with another identifier reads what the first one wrote. Writing it again must
    // give the same object, so a load and save cycle neither loses nor adds anything here.
    NodeInfo reread(QStringLiteral("{r}"), QStringLiteral("tightening"), QStringLiteral("T"), nullptr);
    reread.setMediaDataFromJson(object);
    QJsonObject again;
    reread.setMediaDataToJson(again);
    QCOMPARE(again, object);
    QCOMPARE(reread.getTargetMedia()->source(), QStringLiteral("a.png"));
}

void TestNodeInfo::objectsHandedToQmlSurviveGarbageCollection()
{
    NodeInfo::registerQmlTypes();
    // Declared before the engine, and so destroyed after it: the engine's context refers to this
    // node until the engine is gone.
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("tightening"), QStringLiteral("T"), nullptr);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("node", &node);
    QQmlComponent component(&engine);
    // work() obtains actions in three ways, as the result of createAction(), from
    // getActionAtIndex() and from the model's item(). drop() then releases those references, so
    // that nothing in QML keeps the objects alive.
    component.setData(R"(
        import QtQml 2.15
        import App 1.0
        QtObject {
            property var made: null
            property var fetched: null
            property var listed: null
            property var model: node.actions
            property var media: node.mediaData
            property int count: node.actions.length
            property string program: made ? made.program : ""
            function work() {
                made = node.createAction();
                made.program = "7";
                node.createAction({ "label": "second", "prog": "9" });
                fetched = node.getActionAtIndex(1);
                node.duplicateActionAtIndex(0);
                listed = node.actions.item(2);
            }
            function drop() { made = null; fetched = null; listed = null; model = null; media = null; gc(); }
        }
    )", QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QVERIFY(QMetaObject::invokeMethod(root.data(), "work"));
    // Two created actions and one duplicate. The binding began at 0, so 3 also shows that it is
    // evaluated again when the list grows.
    QCOMPARE(root->property("count").toInt(), 3);
    QCOMPARE(root->property("program").toString(), QStringLiteral("7"));

    // QPointer turns null when its object is deleted, so the checks after the collection can
    // detect a deletion without touching freed memory.
    QPointer<QObject> made = root->property("made").value<QObject *>();
    QPointer<QObject> fetched = root->property("fetched").value<QObject *>();
    QPointer<QObject> listed = root->property("listed").value<QObject *>();
    QCOMPARE(made.data(), static_cast<QObject *>(node.getActionAtIndex(0)));
    QCOMPARE(fetched.data(), static_cast<QObject *>(node.getActionAtIndex(1)));
    QCOMPARE(listed.data(), static_cast<QObject *>(node.getActionAtIndex(2)));
    // Values set from a JavaScript object reach the optional data just as those from a C++ map do.
    QCOMPARE(node.getActionAtIndex(1)->optionalData().value("prog").toString(), QStringLiteral("9"));

    QVERIFY(QMetaObject::invokeMethod(root.data(), "drop"));
    engine.collectGarbage();
    // The engine deletes collected QObjects through deleteLater(). The pending deletions are
    // delivered here, since otherwise the pointers could look valid merely because the deletion
    // was still waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QVERIFY(made);
    QVERIFY(fetched);
    QVERIFY(listed);
    QCOMPARE(node.actionList().size(), 3);
    // A parentless QObject returned from an invokable method belongs to the JavaScript engine by
    // default. The shared pointers in the list already own these actions, so without C++ ownership
    // they would be deleted twice.
    for (const QSharedPointer<ActionData> &action : node.actionList())
        QCOMPARE(QQmlEngine::objectOwnership(action.data()), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(node.getActions()), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(node.getMediaData()), QQmlEngine::CppOwnership);
    // Finally uses the model after the collection, as a view would.
    QCOMPARE(node.getActions()->rowCount(), 3);
}

// Creates the application object that the QML engines and the event delivery above rely on.
QTEST_MAIN(TestNodeInfo)
#include "tst_node_info.moc"
