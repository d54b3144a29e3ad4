/*
 * Checks how a step node's data map is turned into JSON members and back by
 * StepNodeKeys::writeStepMembers and readStepMembers. The tests build a NodeInfo by hand or from
 * JSON text, pass it through the two helper functions and mostly compare whole objects, so a
 * surplus member fails like a missing one. The node type picks the rule that applies, yet it is
 * not among the written members, so tests that need a complete object insert it afterwards.
 * Reading and writing are not exact mirrors: some keys are renamed, some members are read but not
 * written, and writing can change the node itself. The tests share no state.
 */
#include <sequencer/model/node_info.h>
#include <sequencer/model/step_node_keys.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

// Takes the node by non-const reference because writing may add an action to it, as a message node
// shows. Without a list from the caller, the file names go into a local list that is dropped on
// return.
QJsonObject written(NodeInfo &node, QStringList *referencedFiles = nullptr)
{
    QStringList files;
    QJsonObject object;
    StepNodeKeys::writeStepMembers(node, object, referencedFiles ? *referencedFiles : files);
    return object;
}

//! A node of the object's type with the object's members read in.
std::unique_ptr<NodeInfo> read(const QJsonObject &object)
{
    // The type comes from the same object that is read next, so the node and its members agree on
    // the rule to use. An object without "type" gives a node with an empty type.
    auto node = std::make_unique<NodeInfo>(QStringLiteral("{n}"), object.value("type").toString(),
                                           QStringLiteral("N"), nullptr);
    StepNodeKeys::readStepMembers(object, *node);
    return node;
}

// Malformed text does not fail here: QJsonDocument::fromJson returns a null document and object()
// is then empty. A typo in an expected literal therefore shows up as a comparison with an empty
// object.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestStepNodeKeys : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void membersRoundTrip_data();
    void membersRoundTrip();
    void missingEntriesAreWrittenEmpty();
    void memberTypesOnReading();
    void messageTiming_data();
    void messageTiming();
    void messageGetsAnAction();
    void externalTighteningTileNames();
    void digitalInput();
    void sharedReadRule_data();
    void sharedReadRule();
    void switchWithoutActions();
    void labelPrint();
    void labelPrintWithBrokenParameters();
    void unparsableArraysAreLeftOut();
};

void TestStepNodeKeys::membersRoundTrip_data()
{
    // Because the whole object is compared, a row has to list each member its type writes,
    // including an empty "actions" array.
    QTest::addColumn<QString>("json");

    QTest::newRow("tightening") << R"({"type":"tightening","sequenceType":"normal","repeatAction":true,"continueOnNok":false})";
    QTest::newRow("vision") << R"({"type":"vision","sequenceType":"s","repeatAction":false,"continueOnNok":true})";
    QTest::newRow("externalTightening")
        << R"({"type":"externalTightening","actions":[{"id":"{a}","label":"a"}],"parametersList":["prog","bitId"],"sequenceType":"x","extractFrom":"sn","continueOnNok":true,"showCounter":true,"showDetails":false})";
    QTest::newRow("externalResults")
        << R"({"type":"externalResults","saveIn":"v","sequenceId":"S1","serialNumber":"sn","sequenceName":"n","resultLocation":"/r","rawResultLocation":"/raw","targetIp":"10.0.0.2","importAndMerge":true,"resultLocationType":"share","actions":[]})";
    QTest::newRow("toolBackup")
        << R"({"type":"toolBackup","backupFileName":"b.json","firstPreset":1,"lastPreset":8,"externalMedia":true,"loadControllerParams":false,"actions":[]})";
    // Duration and channel are JSON texts although they hold digits, while the presets of a
    // toolBackup are integers. The kind of value has to match for the object to come back equal.
    QTest::newRow("picking") << R"({"type":"picking","sequenceType":"p","onDuration":"500","channel":"3","actions":[{"id":"{b}"}]})";
    QTest::newRow("analogInput") << R"({"type":"analogInput","actions":[{"id":"{c}","min":1}]})";
    QTest::newRow("measurement") << R"({"type":"measurement","actions":[]})";
    QTest::newRow("photoInput") << R"({"type":"photoInput","actions":[]})";
    QTest::newRow("switch") << R"({"type":"switch","defaultStep":"{d}","parameter":"p","actions":[{"id":"{e}","condition":"ELSE"}]})";
    QTest::newRow("inputPolling") << R"({"type":"inputPolling","combination":"0101","nokOnActivation":true,"actions":[]})";
    QTest::newRow("stopInputPolling") << R"({"type":"stopInputPolling","destination":"{p}"})";
    QTest::newRow("externalData")
        << R"({"type":"externalData","skippedLines":"2","preprocess":"trim","externalMedia":false,"folder":"in","fileName":"a.csv","saveIn":"v","actions":[]})";
    QTest::newRow("userInput") << R"({"type":"userInput","errorMessage":"e","operator":"==","saveIn":"v","actions":[]})";
    QTest::newRow("buttonInput") << R"({"type":"buttonInput","saveIn":"choice","actions":[{"id":"{f}","label":"Yes"}]})";
    QTest::newRow("variablesExtractor") << R"({"type":"variablesExtractor","extractFrom":"sn","actions":[]})";
    // The node holds the timeout in whole seconds, so 5000 reads as 5 and is written as 5000
    // again. A value such as 5500 would come back as 5000 and break the row. Writing also creates
    // an action in the node, but no "actions" member appears in the object.
    QTest::newRow("message") << R"({"type":"message","timeout":5000,"delayMin":2000})";
    QTest::newRow("subOut") << R"({"type":"subOut","destination":"{s}"})";
}

void TestStepNodeKeys::membersRoundTrip()
{
    QFETCH(QString, json);
    QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    // A row with a syntax error parses to an empty object, and comparing two empty objects would
    // pass without testing anything.
    QVERIFY(!object.isEmpty());

    const std::unique_ptr<NodeInfo> node = read(object);
    // The sequence reader takes "sequenceType" from every node object.
    node->setNodeData(QStringLiteral("sequenceType"), object.value("sequenceType").toString());
    // For rows without "sequenceType" the line above has stored an empty text, so the comparison
    // also shows that those types do not write the key.
    QJsonObject back = written(*node);
    back.insert("type", object.value("type"));
    QCOMPARE(back, object);
}

void TestStepNodeKeys::missingEntriesAreWrittenEmpty()
{
    NodeInfo node(QStringLiteral("{n}"), QStringLiteral("toolBackup"), QStringLiteral("B"), nullptr);
    node.setNodeData(QStringLiteral("firstPreset"), QStringLiteral("seven"));
    // "seven" is no number and becomes 0, and the unset keys become an empty text, 0 or false
    // according to their member. "actions" is missing rather than empty, since there is no array
    // text to parse.
    QCOMPARE(written(node), parsed(R"({"backupFileName":"","firstPreset":0,"lastPreset":0,
                                       "externalMedia":false,"loadControllerParams":false})"));

    // Types without members of their own write nothing.
    for (const char *type : { "subIn", "link in", "link out", "tab", "somethingNew" }) {
        NodeInfo other(QStringLiteral("{o}"), QString::fromLatin1(type), QStringLiteral("O"), nullptr);
        // Other types, such as userInput, do write this key. An empty result therefore shows that
        // the type decides what is written, not that the node had nothing to offer.
        other.setNodeData(QStringLiteral("saveIn"), QStringLiteral("v"));
        // The type is passed as the failure message because the loop runs within a single test
        // function and would not otherwise tell which type failed.
        QVERIFY2(written(other).isEmpty(), type);
    }
}

void TestStepNodeKeys::memberTypesOnReading()
{
    // Members of another JSON type read as the empty value of theirs.
    const std::unique_ptr<NodeInfo> node = read(
        parsed(R"({"type":"toolBackup","backupFileName":3,"firstPreset":"2","lastPreset":2.5,"externalMedia":"true"})"));
    const QVariantMap &data = node->getNodeData();
    QCOMPARE(data.value("backupFileName"), QVariant(QString()));
    // The text "2" is not converted to a number when read from JSON, in contrast to a text stored
    // in the node, which is converted on writing (see messageTiming).
    QCOMPARE(data.value("firstPreset"), QVariant(0));
    // 2.5 is a JSON number but not a whole one. It reads as 0, not as 2, which is how
    // QJsonValue::toInt treats it.
    QCOMPARE(data.value("lastPreset"), QVariant(0));
    QCOMPARE(data.value("externalMedia"), QVariant(false));
    QCOMPARE(data.value("loadControllerParams"), QVariant(false));
    // Arrays are kept as compact JSON text.
    QCOMPARE(data.value("actions").toByteArray(), QByteArray("[]"));
}

void TestStepNodeKeys::messageTiming_data()
{
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<int>("writtenTimeout");

    // Positive seconds are written as milliseconds: 5 * 1000 = 5000.
    QTest::newRow("positive") << QVariant(5) << 5000;
    QTest::newRow("zero") << QVariant(0) << 0;
    // The factor applies to positive values alone, so -3 is written as -3 and not as -3000.
    QTest::newRow("negative") << QVariant(-3) << -3;
    // Texts are converted before the factor is applied: "4" gives 4000, while "soon" cannot be
    // converted and gives 0.
    QTest::newRow("text") << QVariant("4") << 4000;
    QTest::newRow("not numeric") << QVariant("soon") << 0;
    QTest::newRow("missing") << QVariant() << 0;
}

void TestStepNodeKeys::messageTiming()
{
    QFETCH(QVariant, seconds);
    QFETCH(int, writtenTimeout);

    NodeInfo node(QStringLiteral("{m}"), QStringLiteral("message"), QStringLiteral("M"), nullptr);
    // An invalid variant stands for a key that was never set, so nothing is stored for the
    // "missing" row.
    if (seconds.isValid())
        node.setNodeData(QStringLiteral("timeout"), seconds);
    const QJsonObject object = written(node);
    QCOMPARE(object.value("timeout"), QJsonValue(writtenTimeout));
    QCOMPARE(object.value("delayMin"), QJsonValue(0));

    QJsonObject file = object;
    file.insert("type", "message");
    const std::unique_ptr<NodeInfo> back = read(file);
    // Positive values are divided by 1000 and the rest read as 0. A timeout of -3 is thus written
    // as -3 but comes back as 0, so negative values do not survive a round trip.
    QCOMPARE(back->getNodeData().value("timeout"), QVariant(writtenTimeout > 0 ? writtenTimeout / 1000 : 0));

    for (const char *timeout : { R"({"type":"message","timeout":5500})", R"({"type":"message","timeout":-3})",
                                 R"({"type":"message"})" }) {
        const std::unique_ptr<NodeInfo> other = read(parsed(timeout));
        // The division drops the remainder, 5500 / 1000 = 5. The negative and the missing timeout
        // both read as 0.
        QCOMPARE(other->getNodeData().value("timeout"), QVariant(QString(timeout).contains("5500") ? 5 : 0));
        QCOMPARE(other->getNodeData().value("delayMin"), QVariant(0));
    }
}

void TestStepNodeKeys::messageGetsAnAction()
{
    NodeInfo node(QStringLiteral("{m}"), QStringLiteral("message"), QStringLiteral("M"), nullptr);
    // The returned object is ignored here; the call is made for its effect on the node, whose
    // empty action list gains an "OK" action.
    written(node);
    QCOMPARE(node.actionList().size(), 1);
    const QSharedPointer<ActionData> ok = node.actionList().constFirst();
    QCOMPARE(ok->label(), QStringLiteral("OK"));
    QVERIFY(ok->id().startsWith('{'));
    QVERIFY(ok->canDelete());
    QVERIFY(ok->canDuplicate());
    // The action is kept: the next write adds none.
    written(node);
    QCOMPARE(node.actionList().size(), 1);

    NodeInfo withActions(QStringLiteral("{w}"), QStringLiteral("message"), QStringLiteral("W"), nullptr);
    withActions.createAction({ { "label", "Done" } });
    written(withActions);
    // An action that is already there, whatever its label, keeps the default one from being added.
    QCOMPARE(withActions.actionList().size(), 1);
    QCOMPARE(withActions.actionList().constFirst()->label(), QStringLiteral("Done"));
}

void TestStepNodeKeys::externalTighteningTileNames()
{
    NodeInfo node(QStringLiteral("{x}"), QStringLiteral("externalTightening"), QStringLiteral("X"), nullptr);
    // The node key and the JSON member have different names: "showCountersTile" is written as
    // "showCounter", and "showDetailsTile" as "showDetails".
    node.setNodeData(QStringLiteral("showCountersTile"), true);
    const QJsonObject object = written(node);
    QCOMPARE(object.value("showCounter"), QJsonValue(true));
    // The details key was not set on the node, yet its member is still written, as false.
    QCOMPARE(object.value("showDetails"), QJsonValue(false));
    QVERIFY(!object.contains("showCountersTile"));
    QVERIFY(!object.contains("showDetailsTile"));
    // Nothing to parse: no arrays are written.
    QVERIFY(!object.contains("actions"));
    QVERIFY(!object.contains("parametersList"));

    const std::unique_ptr<NodeInfo> back = read(parsed(R"({"type":"externalTightening","showCounter":true})"));
    QCOMPARE(back->getNodeData().value("showCountersTile"), QVariant(true));
    // Reading stores the value under the node's name alone. If the JSON name stayed as well, the
    // node would hold two entries for one setting.
    QVERIFY(!back->getNodeData().contains("showCounter"));
}

void TestStepNodeKeys::digitalInput()
{
    NodeInfo node(QStringLiteral("{d}"), QStringLiteral("digitalInput"), QStringLiteral("D"), nullptr);
    node.setNodeData(QStringLiteral("nonBlocking"), true);
    node.setNodeData(QStringLiteral("combination"), QStringLiteral("01"));
    node.setNodeData(QStringLiteral("errorMessage"), QStringLiteral("e"));
    node.setNodeData(QStringLiteral("acknowledgeMode"), QStringLiteral("button"));
    node.setNodeData(QStringLiteral("actions"), QStringLiteral("[]"));
    node.setNodeData(QStringLiteral("inputType"), QStringLiteral("digital"));
    // The error message and the acknowledge mode are held by the node but left out, because they
    // belong to the polling input type. The actions are left out too although "[]" can be parsed:
    // this type reads them, as shown below, but does not write them.
    QCOMPARE(written(node), parsed(R"({"combination":"01","saveIn":"","non-blocking":true})"));

    node.setNodeData(QStringLiteral("inputType"), QStringLiteral("polling"));
    QCOMPARE(written(node), parsed(R"({"combination":"01","saveIn":"","non-blocking":true,
                                       "errorMessage":"e","acknowledgeMode":"button"})"));
    node.setNodeData(QStringLiteral("inputType"), QStringLiteral("Polling"));
    // The input type is compared with regard to case, so "Polling" does not count as polling.
    QVERIFY(!written(node).contains("errorMessage"));

    const std::unique_ptr<NodeInfo> back
        = read(parsed(R"({"type":"digitalInput","non-blocking":true,"actions":[{"id":"{a}"}]})"));
    QCOMPARE(back->getNodeData().value("nonBlocking"), QVariant(true));
    // The object has no "inputType". It is derived from the node type by taking "Input" out of
    // "digitalInput", which leaves "digital".
    QCOMPARE(back->getNodeData().value("inputType"), QVariant("digital"));
    QCOMPARE(back->getNodeData().value("actions").toByteArray(), QByteArray(R"([{"id":"{a}"}])"));
}

void TestStepNodeKeys::sharedReadRule_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("inputType");

    QTest::newRow("digitalOutput") << "digitalOutput" << QString();
    QTest::newRow("link in") << "link in" << QString();
    QTest::newRow("tab") << "tab" << QString();
    // Each "Input" in the type is removed, not just the last one: "barcodeInputInput" gives
    // "barcode", where cutting the ending alone would give "barcodeInput".
    QTest::newRow("unknown input") << "barcodeInputInput" << "barcode";
    // The search for "Input" respects case, so "textinput" gets no input type at all.
    QTest::newRow("lower case input") << "textinput" << QString();
}

void TestStepNodeKeys::sharedReadRule()
{
    QFETCH(QString, type);
    QFETCH(QString, inputType);

    // Holds one value for each member of the shared rule plus "other", which belongs to no rule
    // and must not reach the node.
    QJsonObject object = parsed(R"({"acknowledgeMode":"a","timeout":"30","combination":"11","errorMessage":"e",
                                    "defaultOutput":"1","saveIn":"v","non-blocking":true,"other":"x"})");
    object.insert("type", type);
    const std::unique_ptr<NodeInfo> node = read(object);
    QVariantMap expected { { "acknowledgeMode", "a" }, { "timeout", "30" },    { "combination", "11" },
                           { "errorMessage", "e" },    { "defaultOutput", "1" }, { "saveIn", "v" },
                           { "nonBlocking", true },    { "actions", QByteArray("[]") } };
    if (!inputType.isEmpty())
        expected.insert("inputType", inputType);
    // Comparing the whole map shows several things at once: "non-blocking" is stored as
    // "nonBlocking", "other" is dropped, missing actions become "[]", and "inputType" is absent
    // rather than empty for types without "Input".
    QCOMPARE(node->getNodeData(), expected);

    // "timeout" is a text member here, an integer of milliseconds for a message.
    if (type == QLatin1String("digitalOutput")) {
        // Writing is narrower than reading for this type: the node now holds all the shared keys,
        // but just the timeout goes back into the object.
        QCOMPARE(written(*node), parsed(R"({"timeout":"30"})"));
    }
}

void TestStepNodeKeys::switchWithoutActions()
{
    const std::unique_ptr<NodeInfo> node = read(parsed(R"({"type":"switch","parameter":"p"})"));
    QCOMPARE(node->getNodeData().value("actions").toByteArray(), QByteArray("[]"));
    QCOMPARE(node->getNodeData().value("defaultStep"), QVariant(QString()));
    // The empty array stored on reading can be parsed, so the switch is written with "actions":[]
    // although the source object had none.
    QCOMPARE(written(*node), parsed(R"({"defaultStep":"","parameter":"p","actions":[]})"));
}

void TestStepNodeKeys::labelPrint()
{
    const QJsonObject object = parsed(R"({"type":"labelPrint",
        "labelParameters":{"printer":"zebra","layers":[{"type":"image","value":"logo.png"},
                                                      {"type":"text","value":"SN"},
                                                      {"type":"image","value":"logo.png"}]},
        "actions":[{"id":"{a}","field":"sn"}]})");
    const std::unique_ptr<NodeInfo> node = read(object);
    // Held as indented text, for the label editor.
    const QByteArray parameters = node->getNodeData().value("labelParameters").toByteArray();
    // The texts are compared byte for byte, so the layout and the key order of QJsonDocument's
    // indented output are part of what is expected.
    QCOMPARE(parameters, QJsonDocument(object.value("labelParameters").toObject()).toJson(QJsonDocument::Indented));
    QVERIFY(parameters.contains('\n'));
    QVERIFY(node->getNodeData().value("actions").toByteArray().contains('\n'));

    // The list starts with an entry to show that writing appends and does not replace what the
    // caller collected before.
    QStringList files { QStringLiteral("earlier.png") };
    QJsonObject back = written(*node, &files);
    back.insert("type", "labelPrint");
    QCOMPARE(back, object);
    // Just the layers of type "image" contribute a file, so "SN" is not listed. A picture used in
    // two layers is listed twice, so a caller needing unique names has to remove duplicates.
    QCOMPARE(files, QStringList({ "earlier.png", "logo.png", "logo.png" }));

    // Without parsable actions the parameters are written, the pictures not listed.
    node->setNodeData(QStringLiteral("actions"), QStringLiteral("[broken"));
    // Since writing appends, the names from the first write have to go before the empty list can
    // prove anything.
    files.clear();
    const QJsonObject withoutActions = written(*node, &files);
    QVERIFY(withoutActions.contains("labelParameters"));
    QVERIFY(!withoutActions.contains("actions"));
    QVERIFY(files.isEmpty());
}

void TestStepNodeKeys::labelPrintWithBrokenParameters()
{
    NodeInfo node(QStringLiteral("{l}"), QStringLiteral("labelPrint"), QStringLiteral("L"), nullptr);
    node.setNodeData(QStringLiteral("labelParameters"), QStringLiteral("{\"layers\":[{\"type\":\"image\""));
    node.setNodeData(QStringLiteral("actions"), QStringLiteral("[]"));
    QStringList files;
    // The actions are valid here, yet nothing is written: unreadable parameters suppress the
    // actions too, whereas unreadable actions leave the parameters in place.
    QVERIFY(written(node, &files).isEmpty());
    QVERIFY(files.isEmpty());
}

void TestStepNodeKeys::unparsableArraysAreLeftOut()
{
    NodeInfo node(QStringLiteral("{b}"), QStringLiteral("buttonInput"), QStringLiteral("B"), nullptr);
    node.setNodeData(QStringLiteral("saveIn"), QStringLiteral("v"));
    node.setNodeData(QStringLiteral("actions"), QStringLiteral("[{\"id\":"));
    // Just the member that cannot be parsed is dropped; the other members of the node are still
    // written.
    QCOMPARE(written(node), parsed(R"({"saveIn":"v"})"));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStepNodeKeys)
#include "tst_step_node_keys.moc"
