/*
 * Exercises how DPluginConfig merges JSON layers into a tree of parameters and how that tree is
 * read, written and exported. Before each test, init() builds a new tree that holds just a small
 * identity record; tests that need channels or presets merge the station's element file on top. A
 * layer is taken only if its plgId agrees with the tree's, which is why most layers here repeat
 * that id. The tree hangs on a separate owner object, so the last test can destroy it midway and
 * see its list models go too.
 */
#include <plugins_management/plugin/d_plugin_config.h>
#include <test_support/log_capture.h>
#include <test_support/tree_paths.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

namespace {

// The raw JSON in readsByDottedKey spells this id out again and the element file has to carry it
// as well, so a change here must be made in all three places.
const QString pluginId = QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}");

// Malformed text gives a null document, whose object() is empty, so a typo in a literal shows up
// as an empty object and not as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The identity record the plug-in base starts every tree from.
QJsonObject identity()
{
    return QJsonObject { { "objId", "{398400b8-461f-429c-b9fc-83b40c5e4b72}" }, { "name", "I/O" },
        { "type", 1416589164 }, { "plgId", pluginId }, { "version", "1.0.0" } };
}

// The element's section of the station's default element file: the I/O tool with its eight channels.
QJsonObject elementSection()
{
    // The folder macro must expand to a string literal, since it is joined to the path at compile
    // time.
    QFile file(StationTest::sourcePath(QStringLiteral(STATION_TEST_SOURCE_FOLDER "/data/io_tool_element.json")));
    // An unreadable file gives an empty object, which mergesTheElementSection checks for before it
    // merges.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestDPluginConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mergesTheElementSection();
    void refusesLayersOfAnotherPlugin_data();
    void refusesLayersOfAnotherPlugin();
    void treeWithoutPluginIdTakesOnlyLayersWithout_data();
    void treeWithoutPluginIdTakesOnlyLayersWithout();
    void refusedKeyDoesNotStopTheOthers();
    void initWithJsonReplacesTheTree();
    void readsByDottedKey_data();
    void readsByDottedKey();
    void writesWholeTopLevelKeys();
    void setValueIdReachesListChild();
    void plainValuesOfEveryKey();
    void listModelsOfListKeys();

private:
    // Owned by m_owner as its QObject parent. It must not be used after m_owner is reset until
    // init() has set it again.
    DPluginConfig *m_config = nullptr;
    QScopedPointer<QObject> m_owner;
};

void TestDPluginConfig::init()
{
    // Qt Test calls init() before every test function and every data row. Resetting the owner
    // deletes the previous tree, so nothing carries over.
    m_owner.reset(new QObject);
    m_config = new DPluginConfig(m_owner.data());
    QVERIFY(m_config->initWithJson(identity()));
}

void TestDPluginConfig::mergesTheElementSection()
{
    const QJsonObject section = elementSection();
    QVERIFY(!section.isEmpty());
    QVERIFY(m_config->updateWithJson(section));
    // The keys come back in sorted order. Five of the twelve are already in the identity record;
    // the other seven, such as channels and links, can only come from the section.
    QCOMPARE(m_config->keys(),
        (QStringList { "channels", "links", "name", "objId", "opRev", "opType", "parameters", "plgId", "presets",
            "reference", "type", "version" }));

    const QJsonArray channels = m_config->getValue("channels", QJsonValue()).toArray();
    QCOMPARE(channels.size(), 8);
    const QJsonObject first = channels.at(0).toObject();
    QCOMPARE(first.value("id").toString(), QString("digitalOutput1"));
    QCOMPARE(first.value("visibility").toString(), QString("public"));
    // A channel's value is itself a list of parameters, and direction is its first entry.
    const QJsonObject direction = first.value("value").toArray().at(0).toObject();
    // QJsonObject keeps its keys sorted, so the compact text is stable enough to compare as bytes.
    QCOMPARE(QJsonDocument(direction).toJson(QJsonDocument::Compact),
        QByteArray(
            R"({"comment":"direction","id":"direction","name":"direction","value":"out","visibility":"readonly"})"));

    const QJsonObject full = m_config->toJson(false).toObject();
    const QJsonObject fullDirection
        = full.value("channels").toArray().at(0).toObject().value("value").toArray().at(0).toObject();
    // getValue gives the short form and toJson(false) the full one. The full form adds a varType
    // field even when it is empty, so the five fields of direction become six.
    QCOMPARE(fullDirection.keys().size(), direction.keys().size() + 1);
    QCOMPARE(fullDirection.value("varType"), QJsonValue(""));

    QCOMPARE(m_config->getValue("name", QJsonValue()), QJsonValue("I/O"));
    QCOMPARE(m_config->getValue("type", QJsonValue()), QJsonValue(1416589164));
}

void TestDPluginConfig::refusesLayersOfAnotherPlugin_data()
{
    QTest::addColumn<QJsonObject>("layer");
    // The tree has a plgId here, so a layer with none is refused just like one with a different
    // id.
    QTest::newRow("no plgId") << QJsonObject { { "name", "Other" }, { "extra", 1 } };
    QTest::newRow("foreign plgId") << QJsonObject { { "plgId", "{00000000-0000-0000-0000-000000000001}" },
        { "name", "Other" }, { "extra", 1 } };
    QTest::newRow("plgId not a string") << QJsonObject { { "plgId", 5 }, { "name", "Other" } };
}

void TestDPluginConfig::refusesLayersOfAnotherPlugin()
{
    QFETCH(QJsonObject, layer);
    // The full form is compared before and after, so a refused layer that still changed the name
    // or left extra behind would be noticed.
    const QJsonValue before = m_config->toJson(false);
    QVERIFY(!m_config->updateWithJson(layer));
    QCOMPARE(m_config->toJson(false), before);
}

void TestDPluginConfig::treeWithoutPluginIdTakesOnlyLayersWithout_data()
{
    QTest::addColumn<QJsonValue>("layerPluginId");
    QTest::addColumn<bool>("taken");
    // For a tree without a plgId, empty text and a number both count as no id, so those layers are
    // taken. A real id is refused.
    QTest::newRow("empty text") << QJsonValue("") << true;
    QTest::newRow("not a string") << QJsonValue(3) << true;
    QTest::newRow("a plug-in id") << QJsonValue(pluginId) << false;
}

void TestDPluginConfig::treeWithoutPluginIdTakesOnlyLayersWithout()
{
    QFETCH(QJsonValue, layerPluginId);
    QFETCH(bool, taken);
    DPluginConfig config;
    config.initWithJson(QJsonObject { { "name", "x" } });
    QCOMPARE(config.updateWithJson(QJsonObject { { "plgId", layerPluginId }, { "extra", true } }), taken);
    // The text "absent" is the default handed to getValue; getting it back means that the key was
    // never merged.
    QCOMPARE(config.getValue("extra", QJsonValue("absent")), taken ? QJsonValue(true) : QJsonValue("absent"));
}

void TestDPluginConfig::refusedKeyDoesNotStopTheOthers()
{
    QVERIFY(m_config->updateWithJson(QJsonObject { { "plgId", pluginId }, { "parameters", QJsonArray { 1 } } }));

    // The string is refused by the list; the name and the new key still arrive.
    QVERIFY(!m_config->updateWithJson(
        QJsonObject { { "plgId", pluginId }, { "name", "Renamed" }, { "parameters", "flat" }, { "added", 2 } }));
    // A false result therefore does not mean an unchanged tree. A plgId mismatch rejects the whole
    // layer, but a value of the wrong shape costs only its own key.
    QCOMPARE(m_config->getValue("name", QJsonValue()), QJsonValue("Renamed"));
    QCOMPARE(m_config->getValue("added", QJsonValue()), QJsonValue(2));
    QCOMPARE(m_config->getValue("parameters", QJsonValue()), QJsonValue(QJsonArray { 1 }));
    // A layer's own plgId merges into the tree's without changing it.
    QCOMPARE(m_config->getValue("plgId", QJsonValue()), QJsonValue(pluginId));
}

void TestDPluginConfig::initWithJsonReplacesTheTree()
{
    // updateWithJson would refuse this object for lacking a plgId. initWithJson starts over
    // instead, and even the old plgId is gone afterwards.
    QVERIFY(m_config->initWithJson(QJsonObject { { "only", 1 } }));
    QCOMPARE(m_config->keys(), QStringList { "only" });
    m_config->clear();
    QVERIFY(m_config->keys().isEmpty());
    QCOMPARE(m_config->toJson(true), QJsonValue(QJsonObject()));
}

void TestDPluginConfig::readsByDottedKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    // Must stay equal to the default that readsByDottedKey passes, because the rows that expect it
    // mean "not found".
    const QJsonValue fallback("fallback");
    QTest::newRow("absent key") << "missing" << fallback;
    QTest::newRow("empty key") << "" << fallback;
    QTest::newRow("list gives its compact array")
        << "parameters" << QJsonValue(QJsonArray { QJsonObject { { "id", "p" }, { "value", 1 } } });
    QTest::newRow("second part is not the top-level id") << "channels.digitalOutput1" << fallback;
    // The node is found, so the fallback is not used, but the answer is a null value and not the
    // node's 2.
    QTest::newRow("second part is the top-level node's id") << "node.n" << QJsonValue();
    // The first k picks the entry of the map and the second must match the id of the child stored
    // there. The entry a was merged as a plain 1, so map.a.a finds nothing.
    QTest::newRow("map key down to a child id") << "map.k.k" << QJsonValue("deep");
    QTest::newRow("map key without child") << "map.a.a" << fallback;
}

void TestDPluginConfig::readsByDottedKey()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);

    // The section brings an empty parameters list, so after the second layer that list holds just
    // the entry p.
    QVERIFY(m_config->updateWithJson(elementSection()));
    QVERIFY(m_config->updateWithJson(
        object(R"({"plgId": "{78c1adc4-57e9-4b97-bb64-a19f85c099a2}", "parameters": [{"id": "p", "value": 1}],
                   "node": {"id": "n", "value": 2}, "map": {"a": 1}})")));
    // Below a map, the parts are its key k and then the id k of the child stored there.
    QVERIFY(m_config->getParameter("map")->setValue(QStringList { "k", "k" }, QJsonValue("deep")));

    QCOMPARE(m_config->getValue(key, QJsonValue("fallback")), expected);
}

void TestDPluginConfig::writesWholeTopLevelKeys()
{
    // Writing uses only the part before the first dot, here name, and ignores the rest. Reading
    // differs: there the later parts select something.
    QVERIFY(m_config->setValue("name.ignored.parts", QJsonValue("Changed")));
    QCOMPARE(m_config->getValue("name", QJsonValue()), QJsonValue("Changed"));
    // A parameter that holds text does not turn into a list; the write fails.
    QVERIFY(!m_config->setValue("name", QJsonValue(QJsonArray { 1 })));

    // An unknown key is created. The object lands directly under fresh, and sub appears nowhere.
    QVERIFY(m_config->setValue("fresh.sub", QJsonValue(QJsonObject { { "a", 1 } })));
    QCOMPARE(m_config->getValue("fresh", QJsonValue()), QJsonValue(QJsonObject { { "a", 1 } }));

    QVERIFY(m_config->setValue("list", QJsonValue(QJsonArray { 1, 2 })));
    // The 0 is no index: this tries to put 5 in place of the whole list, which is refused, so both
    // entries stay.
    QVERIFY(!m_config->setValue("list.0", QJsonValue(5)));
    QCOMPARE(m_config->getValue("list", QJsonValue()), QJsonValue(QJsonArray { 1, 2 }));
    QVERIFY(!m_config->setValue(QStringList(), QJsonValue(1)));
}

void TestDPluginConfig::setValueIdReachesListChild()
{
    m_config->setValue("presets", QJsonValue(QJsonArray { QJsonObject { { "id", "p1" }, { "value", 1 } } }));
    // Both parentId and id name p1 here. Its value goes from 1 to 7 and the list keeps its single
    // entry.
    QVERIFY(m_config->setValueId("presets", object(R"({"parentId": "p1", "id": "p1", "value": 7})")));
    QCOMPARE(m_config->getValue("presets", QJsonValue()),
        QJsonValue(QJsonArray { QJsonObject { { "id", "p1" }, { "value", 7 } } }));
    QVERIFY(!m_config->setValueId("missing", object(R"({"parentId": "p1"})")));

    StationTest::LogCapture log;
    // The key exists but holds text and not a list, and this kind of failure is also logged.
    QVERIFY(!m_config->setValueId("name", object(R"({"parentId": "p1"})")));
    QVERIFY(log.contains("DPluginParameter::setValueId: Parameter list is null"));
}

void TestDPluginConfig::plainValuesOfEveryKey()
{
    QVERIFY(m_config->updateWithJson(elementSection()));
    m_config->setValue("node", object(R"({"id": "n", "value": 3})"));
    const QVariantMap plain = m_config->getPlgnPrms();

    // Every top-level key gets an entry, including those whose lists are empty.
    QCOMPARE(plain.keys(), m_config->keys());
    const QVariantMap channels = plain.value("channels").toMap();
    QCOMPARE(channels.size(), 8);
    // A list whose children have ids becomes a map from id to plain value, at both levels: the
    // channel id leads to a map with direction and type.
    QCOMPARE(
        channels.value("digitalOutput1"), QVariant(QVariantMap { { "direction", "out" }, { "type", "digitalInput" } }));
    QCOMPARE(
        channels.value("digitalInput4"), QVariant(QVariantMap { { "direction", "in" }, { "type", "digitalOutput" } }));
    // An empty list comes out as an empty QVariantList, while the filled channels list became a
    // map, so readers must expect either shape.
    QCOMPARE(plain.value("parameters"), QVariant(QVariantList()));
    QCOMPARE(plain.value("presets"), QVariant(QVariantList()));
    // The node's id becomes the key, and its number is compared as a double.
    QCOMPARE(plain.value("node"), QVariant(QVariantMap { { "n", 3.0 } }));
    QCOMPARE(plain.value("name"), QVariant("I/O"));
}

void TestDPluginConfig::listModelsOfListKeys()
{
    QVERIFY(m_config->updateWithJson(elementSection()));
    QVERIFY(m_config->getChannelsOLMDPP());
    QCOMPARE(m_config->getChannelsOLMDPP()->length(), 8);
    QVERIFY(m_config->getParametersOLMDPP());
    QCOMPARE(m_config->getPresetsOLMDPP()->isEmpty(), 1);
    // A key that holds no list and a key that does not exist both give null, so callers have to
    // test the result.
    QVERIFY(!m_config->getOLMDPP("name"));
    QVERIFY(!m_config->getOLMDPP("missing"));

    // The tree goes with its instance, and its models with it.
    QPointer<OLM_DPluginParameter> channels = m_config->getChannelsOLMDPP();
    // Deletes the config as a child of the owner. A QPointer turns null when its object dies,
    // which a raw pointer could not show.
    m_owner.reset();
    QVERIFY(channels.isNull());
}

QTEST_GUILESS_MAIN(TestDPluginConfig)
#include "tst_d_plugin_config.moc"
