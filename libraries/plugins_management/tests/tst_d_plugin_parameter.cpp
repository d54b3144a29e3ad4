/*
 * Checks how a DPluginParameter tree is built from JSON, changed by JSON, by a path or by another
 * parameter, and written back as JSON, as a QVariant or to QML. Tests generally turn short JSON
 * texts into parameters, apply a change and compare the result, its return value and the signals
 * sent. Each test builds its own parameters, so no state passes between them and their order does
 * not matter. The last test differs: it starts this executable a second time and reads what that
 * process prints.
 */
#include <plugins_management/plugin/d_plugin_parameter.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The brackets let a bare scalar such as 2.5 be parsed, because a JSON document needs an array or
// object at its root; at(0) then unwraps it. Malformed text gives an empty array and so an
// Undefined value, not an error, which means a typo in a test's JSON shows up only in a later
// comparison.
QJsonValue parse(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    return document.array().at(0);
}

// A public node whose value is a list of two readonly nodes. The tests for reading a channel and
// for QML both rely on these ids, their order and their visibilities, so a change here must be
// followed in both.
QJsonObject channelEntry()
{
    return parse(R"({"id": "digitalOutput1", "name": "digitalOutput1", "visibility": "public", "value": [
        {"comment": "direction", "id": "direction", "name": "direction", "value": "out", "visibility": "readonly"},
        {"comment": "type", "id": "type", "name": "type", "value": "digitalInput", "visibility": "readonly"}]})")
        .toObject();
}

// A parameter without a list model yields an empty list, so a size check fails cleanly instead of
// dereferencing null. The result is a copy: it refers to the same children but does not follow
// later appends, so call this again after an update.
QList<pDPluginParameter> childrenOf(const DPluginParameter &list)
{
    return list.getList() ? list.getList()->m_items : QList<pDPluginParameter>();
}

} // namespace

// QtTest runs the private slots and pairs them by name: a slot ending in _data fills the table for
// the slot without that ending, which then runs once for each row. Renaming one of a pair without
// the other leaves QFETCH with no data.
class TestDPluginParameter : public QObject
{
    Q_OBJECT

private slots:
    void readsKindFromJson_data();
    void readsKindFromJson();
    void readsChannelEntryAsPublicNode();
    void writesNodeInEachForm_data();
    void writesNodeInEachForm();
    void keepsItsIdOnceNamed();
    void updateFromJsonFollowsTheKind_data();
    void updateFromJsonFollowsTheKind();
    void numberHoldsTextItWasGiven();
    void nodeNeverLosesItsChild();
    void nodeUpdateReplacesTextsAndChild();
    void mergesArraysByIdAndPosition_data();
    void mergesArraysByIdAndPosition();
    void mergesObjectIntoListById();
    void setValueIdReachesChildOfParentId();
    void toVariantGivesPlainValues_data();
    void toVariantGivesPlainValues();
    void pathsStepThroughMapKeys();
    void updateFromOtherSharesModelUntilLastHolderGoes();
    void comparesKindIdNameValueAndVisibility();
    void nullArgumentsAreLogged();
    void qmlReadsParametersAndModel();
    void aProgramOfTheFrameworkStartsWithoutTypeWarnings();
};

// The rule under test is that an object becomes a node only if it has both "id" and "value"; with
// just one of them it is a map. The kind is cast to int so that the column type matches the int
// that QFETCH asks for.
void TestDPluginParameter::readsKindFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("null") << "null" << int(DPluginParameter::CePkNone) << "" << QVariant();
    QTest::newRow("bool") << "true" << int(DPluginParameter::CePkBool) << "" << QVariant(true);
    QTest::newRow("number") << "2.5" << int(DPluginParameter::CePkNumber) << "" << QVariant(2.5);
    QTest::newRow("string") << "\"abc\"" << int(DPluginParameter::CePkString) << "" << QVariant("abc");
    // In a map "id" is ordinary content, so it stays among the entries and the parameter's own id
    // remains empty. The 1 is expected as 1.0 because JSON numbers are read as doubles.
    QTest::newRow("id without value is a map") << R"({"id": "x", "n": 1})" << int(DPluginParameter::CePkMap) << ""
                                               << QVariant(QVariantMap { { "id", "x" }, { "n", 1.0 } });
    QTest::newRow("value without id is a map") << R"({"value": [1]})" << int(DPluginParameter::CePkMap) << ""
                                               << QVariant(QVariantMap { { "value", QVariantList { 1.0 } } });
    // The value column is left null for a node because the test does not compare it; a node's
    // content is in its child.
    QTest::newRow("node") << R"({"id": "n", "value": 3})" << int(DPluginParameter::CePkNode) << "n" << QVariant();
}

void TestDPluginParameter::readsKindFromJson()
{
    QFETCH(QString, json);
    QFETCH(int, kind);
    QFETCH(QString, id);
    QFETCH(QVariant, value);

    const pDPluginParameter parameter = DPluginParameter::fromJson(parse(json.toUtf8().constData()));
    QCOMPARE(int(parameter->getKind()), kind);
    QCOMPARE(parameter->getId(), id);
    // The expected 3.0 is written here and not in the table, so it fits just the one node row. A
    // further node row with another value would need a column for it.
    if (kind == DPluginParameter::CePkNode)
        QCOMPARE(parameter->getChild()->getValue(), QVariant(3.0));
    else
        QCOMPARE(parameter->getValue(), value);
}

// Walks down from the node to its list and on to the nodes inside, checking at each level which
// part carries the id and which the content.
void TestDPluginParameter::readsChannelEntryAsPublicNode()
{
    DPluginParameter channel(channelEntry());
    QCOMPARE(channel.getKind(), DPluginParameter::CePkNode);
    QCOMPARE(channel.getId(), QString("digitalOutput1"));
    QCOMPARE(channel.getVisibility(), int(DPluginParameter::CeVisPublic));
    QVERIFY(channel.isVisible());
    QVERIFY(!channel.isReadonly());

    const pDPluginParameter list = channel.getChild();
    QCOMPARE(list->getKind(), DPluginParameter::CePkList);
    // Only the node is named. The list that holds its value has no id of its own, so a search by
    // id has to look at nodes, not at their children.
    QCOMPARE(list->getId(), QString());
    const QList<pDPluginParameter> children = childrenOf(*list);
    QCOMPARE(children.size(), 2);
    QCOMPARE(children.at(0)->getId(), QString("direction"));
    QCOMPARE(children.at(1)->getId(), QString("type"));
    // The inner entries repeat the outer shape: "out" is reached through channel node, list,
    // direction node and finally a string parameter without an id.
    for (const pDPluginParameter &child : children) {
        QCOMPARE(child->getKind(), DPluginParameter::CePkNode);
        QVERIFY(child->isVisible());
        QVERIFY(child->isReadonly());
        QCOMPARE(child->getChild()->getKind(), DPluginParameter::CePkString);
        QCOMPARE(child->getChild()->getId(), QString());
    }

    // An array of plain values names its children by position.
    DPluginParameter plain(parse(R"([true, 1, "s"])"));
    const QList<pDPluginParameter> plainChildren = childrenOf(plain);
    QCOMPARE(plainChildren.size(), 3);
    QCOMPARE(plainChildren.at(0)->getKind(), DPluginParameter::CePkBool);
    QCOMPARE(plainChildren.at(1)->getKind(), DPluginParameter::CePkNumber);
    QCOMPARE(plainChildren.at(2)->getKind(), DPluginParameter::CePkString);
    // Positions are counted from zero and kept as text, so the first child is found under "0" and
    // the third under "2".
    QCOMPARE(plainChildren.at(0)->getId(), QString("0"));
    QCOMPARE(plainChildren.at(2)->getId(), QString("2"));

    // Reading appends every element, even two nodes of one id.
    DPluginParameter twins(parse(R"([{"id": "a", "value": 1}, {"id": "a", "value": 2}])"));
    QCOMPARE(childrenOf(twins).size(), 2);
}

// Compares three ways of writing one node. Compact leaves out empty texts and a hidden visibility,
// the record also keeps a visibility that the input spelled out, and the full form writes every
// field even when empty. Expected texts list their keys alphabetically because QJsonObject keeps
// them in that order.
void TestDPluginParameter::writesNodeInEachForm_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("compact");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("full");

    QTest::newRow("readonly direction")
        << R"({"comment": "direction", "id": "direction", "name": "direction", "value": "out", "visibility": "readonly"})"
        << R"({"comment":"direction","id":"direction","name":"direction","value":"out","visibility":"readonly"})"
        << R"({"comment":"direction","id":"direction","name":"direction","value":"out","visibility":"readonly"})"
        << R"({"comment":"direction","id":"direction","name":"direction","value":"out","varType":"","visibility":"readonly"})";
    // With no "visibility" in the input the node counts as hidden. Only the full form says so; the
    // other two leave the key out, as the input did.
    QTest::newRow("hidden without texts")
        << R"({"id": "h", "value": 1})"
        << R"({"id":"h","value":1})"
        << R"({"id":"h","value":1})"
        << R"({"comment":"","id":"h","name":"","value":1,"varType":"","visibility":"hidden"})";
    // Only the record keeps the mark: a reader of the compact form takes the node for a shown one.
    QTest::newRow("marked hidden")
        << R"({"id": "h", "value": 1, "visibility": "hidden"})"
        << R"({"id":"h","value":1})"
        << R"({"id":"h","value":1,"visibility":"hidden"})"
        << R"({"comment":"","id":"h","name":"","value":1,"varType":"","visibility":"hidden"})";
    // An unknown word counts as hidden but is not lost: the record repeats "secret" as it was
    // read, while the full form writes the meaning, "hidden".
    QTest::newRow("unknown visibility is hidden")
        << R"({"id": "h", "value": 1, "visibility": "secret"})"
        << R"({"id":"h","value":1})"
        << R"({"id":"h","value":1,"visibility":"secret"})"
        << R"({"comment":"","id":"h","name":"","value":1,"varType":"","visibility":"hidden"})";
    QTest::newRow("public without texts")
        << R"({"id": "p", "value": [1, 2], "visibility": "public"})"
        << R"({"id":"p","value":[1,2],"visibility":"public"})"
        << R"({"id":"p","value":[1,2],"visibility":"public"})"
        << R"({"comment":"","id":"p","name":"","value":[1,2],"varType":"","visibility":"public"})";
}

void TestDPluginParameter::writesNodeInEachForm()
{
    QFETCH(QString, json);
    QFETCH(QString, compact);
    QFETCH(QString, record);
    QFETCH(QString, full);

    const DPluginParameter node(parse(json.toUtf8().constData()));
    const auto text = [&](DPluginParameter::JsonForm form) {
        return QJsonDocument(node.toJson(form).toObject()).toJson(QJsonDocument::Compact);
    };
    // The bool overload stands for two of the forms, true for compact and false for full. The
    // record can be asked for only through the enum.
    QCOMPARE(QJsonDocument(node.toJson(true).toObject()).toJson(QJsonDocument::Compact), compact.toUtf8());
    QCOMPARE(text(DPluginParameter::JsonForm::Record), record.toUtf8());
    QCOMPARE(QJsonDocument(node.toJson(false).toObject()).toJson(QJsonDocument::Compact), full.toUtf8());
    // The full form reads back as the same tree, and so does the record.
    QCOMPARE(DPluginParameter(node.toJson(false)).toJson(false), node.toJson(false));
    // Comparing the full forms checks the meaning and not the spelling: a record with "secret" is
    // read as hidden again, so both sides write "hidden".
    QCOMPARE(DPluginParameter(node.toJson(DPluginParameter::JsonForm::Record)).toJson(false), node.toJson(false));
}

// An id can be set only while it is empty; later calls are ignored without a signal. The spy is
// created before the first change so that its count covers the whole sequence.
void TestDPluginParameter::keepsItsIdOnceNamed()
{
    DPluginParameter parameter(parse("1"));
    QSignalSpy changed(&parameter, &DPluginParameter::sigParameterChanged);
    QCOMPARE(parameter.getDisplayName(), QString());

    parameter.setId(7);
    QCOMPARE(parameter.getId(), QString("7"));
    // With no name set, the "name" property falls back to the id. getName() does not:
    // nodeUpdateReplacesTextsAndChild() expects it to be empty for a node that has an id.
    QCOMPARE(parameter.property("name").toString(), QString("7"));
    parameter.setId("other");
    QCOMPARE(parameter.getId(), QString("7"));
    QCOMPARE(changed.count(), 1);

    parameter.setName("Seven");
    parameter.setName("Seven");
    QCOMPARE(parameter.property("name").toString(), QString("Seven"));
    parameter.setValue(QVariant(8.0));
    parameter.setValue(QVariant(8.0));
    // One signal came from setId(7), one from the first setName() and one from the first
    // setValue(). The refused id and the two repeated values added none, so setters signal real
    // changes only.
    QCOMPARE(changed.count(), 3);

    // A node update is the one way to rename.
    DPluginParameter node(parse(R"({"id": "a", "value": 1})"));
    QVERIFY(node.updateFromJson(parse(R"({"id": "b", "value": 2})")));
    QCOMPARE(node.getId(), QString("b"));
}

// The return value tells whether the update was accepted, not whether anything changed: null is
// accepted by a string and leaves it as it was. A refused update must leave the old content whole.
void TestDPluginParameter::updateFromJsonFollowsTheKind_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("update");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("result");

    QTest::newRow("null into anything") << "\"s\""
                                        << "null" << true << "\"s\"";
    QTest::newRow("bool into bool") << "true"
                                    << "false" << true << "false";
    QTest::newRow("number into bool") << "true"
                                      << "1" << false << "true";
    QTest::newRow("number into number") << "1"
                                        << "2" << true << "2";
    QTest::newRow("string into bool") << "true"
                                      << "\"x\"" << false << "true";
    QTest::newRow("string into string") << "\"a\""
                                        << "\"b\"" << true << "\"b\"";
    // A map is replaced, not merged: after the update "a" and "b" are gone and only "c" is left.
    // Lists behave differently, see mergesArraysByIdAndPosition().
    QTest::newRow("map replaces map") << R"({"a": 1, "b": 2})"
                                      << R"({"c": 3})" << true << R"({"c":3})";
    // An object with both "id" and "value" describes a node, so a map does not take it as new
    // content, although any other object would do.
    QTest::newRow("id/value object into map") << R"({"a": 1})"
                                              << R"({"id": "x", "value": 1})" << false << R"({"a":1})";
    QTest::newRow("id/value object into list") << "[1]"
                                               << R"({"id": "x", "value": 1})" << false << "[1]";
    QTest::newRow("array into map") << R"({"a": 1})"
                                    << "[1]" << false << R"({"a":1})";
    QTest::newRow("array into string") << "\"a\""
                                       << "[1]" << false << "\"a\"";
    // An object is merged into a list entry by entry. An empty one has nothing to merge, so the
    // result is false and the list stays [1].
    QTest::newRow("empty object into list") << "[1]"
                                            << "{}" << false << "[1]";
}

void TestDPluginParameter::updateFromJsonFollowsTheKind()
{
    QFETCH(QString, initial);
    QFETCH(QString, update);
    QFETCH(bool, taken);
    QFETCH(QString, result);

    DPluginParameter parameter(parse(initial.toUtf8().constData()));
    const DPluginParameter::EnParameterKind kind = parameter.getKind();
    QSignalSpy changed(&parameter, &DPluginParameter::sigParameterChanged);
    QCOMPARE(parameter.updateFromJson(parse(update.toUtf8().constData())), taken);
    // An update may change the content but never the kind, in accepted and refused rows alike.
    QCOMPARE(parameter.getKind(), kind);
    QCOMPARE(parameter.toJson(true), parse(result.toUtf8().constData()));
    // In these rows updateFromJson() is silent even when it takes a new value, unlike setValue().
    // Code that waits for sigParameterChanged will not hear of such an update and has to use the
    // return value.
    QCOMPARE(changed.count(), 0);

    // Undefined is not the same as null here: null is accepted as "nothing to do", while Undefined
    // is refused for each kind in the table.
    QVERIFY(!parameter.updateFromJson(QJsonValue(QJsonValue::Undefined)));
}

// A number accepts any text, numeric or not. "12.5" is written to JSON as 12.5, but "twelve" is
// accepted too and comes out as 0, so a return value of true does not prove that the text was a
// number.
void TestDPluginParameter::numberHoldsTextItWasGiven()
{
    DPluginParameter number(parse("1"));
    QVERIFY(number.updateFromJson(QJsonValue("12.5")));
    QCOMPARE(number.getValue(), QVariant("12.5"));
    QCOMPARE(number.toJson(true), QJsonValue(12.5));
    QVERIFY(number.updateFromJson(QJsonValue("twelve")));
    QCOMPARE(number.toJson(true), QJsonValue(0));
}

// Content without both "id" and "value" is passed on to the node's child, which stays the same
// object throughout. The child pointer is kept at the start so that a replacement by an equal
// parameter would still be noticed.
void TestDPluginParameter::nodeNeverLosesItsChild()
{
    DPluginParameter node(parse(R"({"id": "n", "value": 1, "visibility": "public"})"));
    const pDPluginParameter child = node.getChild();

    // Plain content goes to the child, which takes what fits its own kind.
    QVERIFY(node.updateFromJson(QJsonValue(5)));
    QCOMPARE(node.getChild(), child);
    QCOMPARE(node.toJson(true), parse(R"({"id": "n", "value": 5, "visibility": "public"})"));
    // The child is a number, so a bool, an array and a map are each refused, and the check after
    // them shows that the 5 survived all three.
    QVERIFY(!node.updateFromJson(QJsonValue(true)));
    QVERIFY(!node.updateFromJson(parse("[1]")));
    QVERIFY(!node.updateFromJson(parse(R"({"a": 1})")));
    QCOMPARE(node.toVariant(), QVariant(QVariantMap { { "n", 5.0 } }));

    // The same through a one-part path and through QML's property write.
    QVERIFY(node.setValue(QStringList { "n" }, QJsonValue(6)));
    // setProperty() goes through the meta-object, as a QML assignment does. The write has to reach
    // the existing child and not put a plain value in its place.
    node.setProperty("value", 7);
    QCOMPARE(node.getChild(), child);
    QCOMPARE(child->getValue(), QVariant(7.0));

    DPluginParameter listNode(parse(R"({"id": "l", "value": [1, 2]})"));
    // The array goes to the child list and is merged by position: the 1 at position 0 becomes 3,
    // and the 2 stays because the update has no second element.
    QVERIFY(listNode.updateFromJson(parse("[3]")));
    QCOMPARE(listNode.toJson(true), parse(R"({"id": "l", "value": [3, 2]})"));
}

// An object with "id" and "value" replaces the node's content instead of passing it to the child.
// Texts missing from it are cleared, and the child gives way to a new one that may be of another
// kind, here a string after a list. Pointers to the old child then no longer lead to the node's
// value.
void TestDPluginParameter::nodeUpdateReplacesTextsAndChild()
{
    DPluginParameter node(parse(R"({"id": "a", "name": "A", "comment": "c", "varType": "number",
                                   "value": [1, 2], "visibility": "public"})"));
    const pDPluginParameter oldChild = node.getChild();

    QVERIFY(node.updateFromJson(parse(R"({"id": "a", "value": "text"})")));
    QCOMPARE(node.getName(), QString());
    QCOMPARE(node.getComment(), QString());
    QCOMPARE(node.getVarType(), QString());
    // Visibility is the exception among the missing fields: an update that does not mention it
    // keeps the old one, while name, comment and varType are emptied.
    QCOMPARE(node.getVisibility(), int(DPluginParameter::CeVisPublic));
    QVERIFY(node.getChild() != oldChild);
    QCOMPARE(node.getChild()->getKind(), DPluginParameter::CePkString);

    // A visibility that is present but unknown does count as an update and turns the public node
    // into a hidden one.
    QVERIFY(node.updateFromJson(parse(R"({"id": "a", "value": 1, "visibility": "nonsense"})")));
    QCOMPARE(node.getVisibility(), int(DPluginParameter::CeVisHidden));
}

// Arrays are merged, so an update can change or add children but never remove them. Plain values
// are matched by position and kind, nodes by id.
void TestDPluginParameter::mergesArraysByIdAndPosition_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("longer array updates and appends") << "[1, 2]"
                                                      << "[3, 4, 5]"
                                                      << "[3, 4, 5]" << QStringList { "0", "1", "2" };
    QTest::newRow("shorter array leaves the surplus") << "[1, 2, 3]"
                                                      << "[9]"
                                                      << "[9, 2, 3]" << QStringList { "0", "1", "2" };
    // The number 1 at position 0 meets a string, which cannot take it, so it is appended. It is
    // still named after its position in the update, which leaves two children with the id "0"; ids
    // in a list are therefore not unique.
    QTest::newRow("other kind at a position is appended") << R"(["a"])"
                                                          << "[1]"
                                                          << R"(["a", 1])" << QStringList { "0", "0" };
    // "b" and "a" find their nodes despite the changed order, "c" is new and goes to the end, and
    // the old order of "a" and "b" is kept. "a" also keeps its name "A" though the update has
    // none, whereas updateFromJson() called on a node directly would clear it.
    QTest::newRow("nodes merge by id wherever they stand")
        << R"([{"id": "a", "name": "A", "value": 1}, {"id": "b", "value": 2}])"
        << R"([{"id": "b", "name": "B", "value": 20}, {"id": "c", "value": 3}, {"id": "a", "value": 10}])"
        << R"([{"id": "a", "name": "A", "value": 10}, {"id": "b", "name": "B", "value": 20}, {"id": "c", "value": 3}])"
        << QStringList { "a", "b", "c" };
}

void TestDPluginParameter::mergesArraysByIdAndPosition()
{
    QFETCH(QString, initial);
    QFETCH(QString, update);
    QFETCH(QString, result);
    QFETCH(QStringList, ids);

    DPluginParameter list(parse(initial.toUtf8().constData()));
    // Views learn of new children through this model signal, so it is checked along with the
    // content.
    QSignalSpy rowsInserted(list.getList().data(), &QAbstractItemModel::rowsInserted);
    const int before = childrenOf(list).size();
    QVERIFY(list.updateFromJson(parse(update.toUtf8().constData())));
    QCOMPARE(list.toJson(true), parse(result.toUtf8().constData()));

    QStringList childIds;
    for (const pDPluginParameter &child : childrenOf(list))
        childIds << child->getId();
    QCOMPARE(childIds, ids);
    // Matched children must not be announced as inserted. Going from [1, 2] to [3, 4, 5] gives 3 -
    // 2 = 1 signal, and the update with the shorter array gives none.
    QCOMPARE(rowsInserted.count(), ids.size() - before);
}

// When an object is merged into a list its keys are taken as child ids, and a key that matches no
// child appends one with that id. One call here updates a plain value, updates a node and adds a
// map.
void TestDPluginParameter::mergesObjectIntoListById()
{
    DPluginParameter list(parse(R"([{"id": "a", "value": 1}, "s"])"));
    QSignalSpy changed(list.getList().data(), &OLM_DPluginParameter::changed);

    // "1" names the string child by its position, "a" the node, "new" nothing.
    QVERIFY(list.updateFromJson(parse(R"({"1": "t", "a": {"id": "a", "value": 2}, "new": {"x": 1}})")));
    QCOMPARE(list.toJson(true), parse(R"([{"id": "a", "value": 2}, "t", {"x": 1}])"));
    QCOMPARE(childrenOf(list).at(2)->getId(), QString("new"));
    // The model reports the merge once, although three children were changed or added by it.
    QCOMPARE(changed.count(), 1);

    // Only refusals: false, and nothing is appended.
    QVERIFY(!list.updateFromJson(parse(R"({"1": true})")));
    QCOMPARE(childrenOf(list).size(), 3);
}

// "parentId" selects the child of the list that receives the update; name and value both arrive
// there. An id that matches no child gives false, and the list is not extended as it is by
// updateFromJson().
void TestDPluginParameter::setValueIdReachesChildOfParentId()
{
    DPluginParameter list(parse(R"([{"id": "p1", "value": {"k": 1}}, {"id": "p2", "value": 2}])"));
    const QJsonValue update = parse(R"({"parentId": "p2", "id": "p2", "value": 5, "name": "Two"})");
    QVERIFY(list.setValueId(update));
    QCOMPARE(childrenOf(list).at(1)->getName(), QString("Two"));
    QCOMPARE(childrenOf(list).at(1)->getChild()->getValue(), QVariant(5.0));
    QVERIFY(!list.setValueId(parse(R"({"parentId": "p3", "id": "p3", "value": 5})")));

    // The capture has to exist before the call whose message it should hold. A parameter without a
    // list cannot look up a parent, so it logs that and returns false.
    StationTest::LogCapture log;
    DPluginParameter scalar(parse("1"));
    QVERIFY(!scalar.setValueId(update));
    QVERIFY(log.contains("DPluginParameter::setValueId: Parameter list is null"));
}

// A node turns into a map of its id to its plain content. A list turns into one map of all its
// nodes, or into a plain list if it has none, so the result type depends on the content and
// callers must be ready for both.
void TestDPluginParameter::toVariantGivesPlainValues_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QVariant>("plain");

    QTest::newRow("none") << "null" << QVariant();
    QTest::newRow("scalar node") << R"({"id": "n", "value": "v"})" << QVariant(QVariantMap { { "n", "v" } });
    QTest::newRow("empty list") << "[]" << QVariant(QVariantList());
    QTest::newRow("plain values") << R"([1, "a", true])" << QVariant(QVariantList { 1.0, "a", true });
    QTest::newRow("maps stay entries") << R"([{"a": 1}, 2])"
                                       << QVariant(QVariantList { QVariantMap { { "a", 1.0 } }, 2.0 });
    QTest::newRow("repeated id keeps the later")
        << R"([{"id": "x", "value": 1}, {"id": "x", "value": 2}])" << QVariant(QVariantMap { { "x", 2.0 } });
    // One node is enough to make the result a map. The plain 1 has no id to serve as a key and is
    // dropped.
    QTest::newRow("nodes win over plain values")
        << R"([1, {"id": "x", "value": 2}])" << QVariant(QVariantMap { { "x", 2.0 } });
    // The map with an "id" joins under that id and keeps "id" among its entries, while the node
    // "b" gives only its value. {"pin": 3} has no id and is left out.
    QTest::newRow("flat entries with an id join the nodes")
        << R"([{"id": "a", "pin": 1}, {"id": "b", "value": 2}, {"pin": 3}])"
        << QVariant(QVariantMap { { "a", QVariantMap { { "id", "a" }, { "pin", 1.0 } } }, { "b", 2.0 } });
    QTest::newRow("channels")
        << R"([{"id": "digitalOutput1", "value": [{"id": "direction", "value": "out"}, {"id": "type", "value": "digitalInput"}]}])"
        << QVariant(QVariantMap {
               { "digitalOutput1", QVariantMap { { "direction", "out" }, { "type", "digitalInput" } } } });
}

void TestDPluginParameter::toVariantGivesPlainValues()
{
    QFETCH(QString, json);
    QFETCH(QVariant, plain);
    QCOMPARE(DPluginParameter(parse(json.toUtf8().constData())).toVariant(), plain);
}

// The first part of a path names the parameter itself, so "s" reaches the scalar and "t" does not.
// An empty path reads the whole value but is refused for writing, as is a path that goes on below
// a scalar.
void TestDPluginParameter::pathsStepThroughMapKeys()
{
    DPluginParameter scalar(parse("3"));
    scalar.setId("s");
    bool found = false;
    QCOMPARE(scalar.getValue(QStringList(), found), QJsonValue(3));
    QVERIFY(found);
    // Reset so that the next check proves the call set it. The miss that follows shows the other
    // direction: found is still true from before and has to be cleared by the call.
    found = false;
    QCOMPARE(scalar.getValue(QStringList { "s" }, found), QJsonValue(3));
    QVERIFY(found);
    QCOMPARE(scalar.getValue(QStringList { "t" }, found), QJsonValue());
    QVERIFY(!found);
    QVERIFY(!scalar.setValue(QStringList { "t" }, QJsonValue(4)));
    QVERIFY(!scalar.setValue(QStringList { "s", "t" }, QJsonValue(4)));
    QVERIFY(!scalar.setValue(QStringList(), QJsonValue(4)));
    QVERIFY(scalar.setValue(QStringList { "s" }, QJsonValue(4)));
    QCOMPARE(scalar.getValue(), QVariant(4.0));

    DPluginParameter map(parse(R"({"a": 1})"));
    QSignalSpy changed(&map, &DPluginParameter::sigParameterChanged);
    // The key appears twice because the first "k" selects the map entry and the second is the id
    // of the parameter made there. The second write with the same path then changes that
    // parameter.
    const QStringList path { "k", "k" };
    QVERIFY(map.setValue(path, QJsonValue("first")));
    QCOMPARE(changed.count(), 1);
    found = false;
    QCOMPARE(map.getValue(path, found), QJsonValue("first"));
    QVERIFY(found);
    QVERIFY(map.setValue(path, QJsonValue("second")));
    QCOMPARE(map.getValue(path, found), QJsonValue("second"));
    // A plain entry holds no parameter to step into.
    QVERIFY(!map.setValue(QStringList { "a", "a" }, QJsonValue(2)));
    found = false;
    QCOMPARE(map.getValue(QStringList { "a", "a" }, found), QJsonValue());
    QVERIFY(!found);

    // Both output forms give the created entry as plain content.
    QCOMPARE(map.toJson(true), parse(R"({"a": 1, "k": "second"})"));
    QCOMPARE(map.toVariant(), QVariant(QVariantMap { { "a", 1.0 }, { "k", "second" } }));
}

// updateFromOther() does not copy a list but takes over the other's model, so both parameters show
// the same rows until one of them is given another model or goes away.
void TestDPluginParameter::updateFromOtherSharesModelUntilLastHolderGoes()
{
    auto first = DPluginParameter::fromJson("x", parse("[1, 2]"));
    auto second = DPluginParameter::fromJson("x", parse("[3]"));
    // QPointer watches an object without owning it and turns null when it is deleted. Holding
    // shared pointers here would keep both models alive and spoil the isNull() checks below.
    QPointer<OLM_DPluginParameter> firstModel = first->getList().data();
    QPointer<OLM_DPluginParameter> secondModel = second->getList().data();

    QSignalSpy changed(first.data(), &DPluginParameter::sigParameterChanged);
    first->updateFromOther(second);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(first->getList().data(), secondModel.data());
    // Nothing else held the first model, so it was deleted during the update. Raw pointers to a
    // list's model must not be kept across this call.
    QVERIFY(firstModel.isNull());

    // The second model outlives the parameter that created it because the first one now holds it,
    // and it goes only with that last holder.
    second.reset();
    QVERIFY(!secondModel.isNull());
    QCOMPARE(first->toJson(true), parse("[3]"));
    first.reset();
    QVERIFY(secondModel.isNull());

    // Texts are taken only where they are empty; unlike parameters are left alone.
    auto named = DPluginParameter::fromJson(parse(R"({"id": "n", "name": "Mine", "value": 1})"));
    auto other = DPluginParameter::fromJson(parse(R"({"id": "n", "name": "Theirs", "comment": "c", "value": 2})"));
    named->updateFromOther(other);
    QCOMPARE(named->getName(), QString("Mine"));
    QCOMPARE(named->getComment(), QString("c"));
    // The child is shared as well, not copied, so a later change to it is seen through both nodes.
    QCOMPARE(named->getChild(), other->getChild());
    auto stranger = DPluginParameter::fromJson(parse(R"({"id": "m", "value": 3})"));
    named->updateFromOther(stranger);
    QCOMPARE(named->getChild(), other->getChild());
    // Two parameters without ids are not alike even if their kinds match, so an empty id never
    // counts as a match.
    auto unnamed = DPluginParameter::fromJson(parse("1"));
    QVERIFY(!unnamed->isLike(*DPluginParameter::fromJson(parse("2"))));
}

void TestDPluginParameter::comparesKindIdNameValueAndVisibility()
{
    QVERIFY(DPluginParameter("a", QJsonValue(1)) == DPluginParameter("a", QJsonValue(1)));
    QVERIFY(DPluginParameter("a", QJsonValue(1)) != DPluginParameter("b", QJsonValue(1)));
    QVERIFY(DPluginParameter("a", QJsonValue(1)) != DPluginParameter("a", QJsonValue(2)));
    // The number 1 and the text "1" differ in kind, and that is enough to make the parameters
    // unequal.
    QVERIFY(DPluginParameter("a", QJsonValue(1)) != DPluginParameter("a", QJsonValue("1")));
    // Two lists are equal only when they hold the same model.
    QVERIFY(DPluginParameter("a", parse("[1]")) != DPluginParameter("a", parse("[1]")));
    const QJsonValue node = parse(R"({"id": "n", "value": 1, "visibility": "public"})");
    const QJsonValue hidden = parse(R"({"id": "n", "value": 1})");
    auto left = DPluginParameter::fromJson(node);
    auto right = DPluginParameter::fromJson(hidden);
    // After this both nodes have the same id and the very same child. Visibility is not taken
    // over, so it remains the one difference that the last comparison can find.
    right->updateFromOther(left);
    QCOMPARE(right->getChild(), left->getChild());
    QVERIFY(*left != *right);
}

// A null argument is reported as a critical message and otherwise ignored: isLike() answers false
// and updateFromOther() leaves the value at 1.
void TestDPluginParameter::nullArgumentsAreLogged()
{
    StationTest::LogCapture log;
    DPluginParameter parameter("a", QJsonValue(1));
    QVERIFY(!parameter.isLike(pDPluginParameter()));
    parameter.updateFromOther(pDPluginParameter());
    QCOMPARE(parameter.getValue(), QVariant(1.0));
    QCOMPARE(log.count("DPluginParameter::isLike: Parameter 'other' is null"), 1);
    QCOMPARE(log.count("DPluginParameter::updateFromOther: Parameter 'other' is null"), 1);
    QCOMPARE(log.lines().at(0).type, QtCriticalMsg);
}

// QML reads a parameter through its properties and uses the list model for an Instantiator. The
// test also checks that showing these objects to an engine does not hand them over to it.
void TestDPluginParameter::qmlReadsParametersAndModel()
{
    auto channel = DPluginParameter::fromJson(channelEntry());
    // The alias must be registered under its own name, since lookups by type name, as for signal
    // arguments, would otherwise not find the type.
    QCOMPARE(QMetaType::type("pDPluginParameter"), qMetaTypeId<pDPluginParameter>());
    QCOMPARE(QVariant::fromValue(channel).value<QObject *>(), static_cast<QObject *>(channel.data()));
    {
        // The engine lives in an inner block so that the root object, the component and the engine
        // are all destroyed before the checks at the end. An object the engine had taken ownership
        // of would be missing by then.
        QQmlEngine engine;
        // This has to come before create(), because the bindings look up "channel" as soon as the
        // object is built.
        engine.rootContext()->setContextProperty("channel", channel.data());
        QQmlComponent component(&engine);
        // Each ".value" goes down one level: channel.value is the list parameter and
        // channel.value.value its model. For an item, .value is the string parameter and
        // .value.value the text.
        component.setData(R"(
            import QtQml 2.15
            import QtQml.Models 2.15
            QtObject {
                property string channelName: channel.name
                property bool channelVisible: channel.visible
                property bool channelReadonly: channel.readonly
                property int count: channel.value.value.length
                property string firstName: channel.value.value.item(0).name
                property string firstValue: channel.value.value.item(0).value.value
                property string ids: ""
                property Instantiator rows: Instantiator {
                    model: channel.value.value
                    delegate: QtObject { property string rowId: modelData.id }
                    onObjectAdded: ids += object.rowId + ";"
                }
                function rename() { channel.name = "Renamed" }
            }
        )",
            QUrl());
        QScopedPointer<QObject> root(component.create());
        // create() returns null when the QML has an error, so this check must come before root is
        // used and prints the reason.
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("channelName").toString(), QString("digitalOutput1"));
        QCOMPARE(root->property("channelVisible").toBool(), true);
        QCOMPARE(root->property("channelReadonly").toBool(), false);
        QCOMPARE(root->property("count").toInt(), 2);
        QCOMPARE(root->property("firstName").toString(), QString("direction"));
        QCOMPARE(root->property("firstValue").toString(), QString("out"));
        // Each id is added as its row object is created, so this text proves the number of rows
        // and also their order.
        QCOMPARE(root->property("ids").toString(), QString("direction;type;"));
        QMetaObject::invokeMethod(root.data(), "rename");
        QCOMPARE(channel->getName(), QString("Renamed"));
    }
    // The engine took none of the objects it was shown.
    QCOMPARE(childrenOf(*channel->getChild()).size(), 2);
    QCOMPARE(channel->toJson(true).toObject().value("value").toArray().size(), 2);
}

void TestDPluginParameter::aProgramOfTheFrameworkStartsWithoutTypeWarnings()
{
    // The types register as the library loads, before any test can watch
    // the log: a program of its own (this one, listing its test functions)
    // shows what every program linking the framework prints at start.
    QProcess program;
    // With -functions QtTest only lists the test functions and exits. Without it the new process
    // would run this test too and start yet another one.
    program.start(QCoreApplication::applicationFilePath(), { QStringLiteral("-functions") });
    QVERIFY(program.waitForFinished(StationTest::c_eventuallyMs));
    QCOMPARE(program.exitCode(), 0);
    // Shows that the process really reached its listing; otherwise an empty error output could
    // come from a program that did nothing.
    QVERIFY(program.readAllStandardOutput().contains("qmlReadsParametersAndModel()"));
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(!errors.contains("already registered"), errors.constData());
}

// A QCoreApplication is enough because the QML above uses only non-visual types, and
// applicationFilePath() needs the application object. The .moc include below is required since a
// class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDPluginParameter)
#include "tst_d_plugin_parameter.moc"
