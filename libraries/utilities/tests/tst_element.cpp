/*
 * Checks Element against one four-element file that the helpers below build in memory: parsing an
 * entry, editing its configuration, saving it, merging values, looking up links and copying. The
 * same helpers supply many of the expected values, so a change to one can move both input and
 * expectation. Slots ending in _data fill a table, and Qt Test runs the slot of the same base name
 * once per row. Each test builds its own elements, so none depends on what another left behind.
 * Where messages matter, a LogCapture is created before the call under test and its lines are
 * compared afterwards.
 */
#include <utilities/configuration/element.h>
#include <utilities/json/json_tools.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QJsonDocument>
#include <QtTest>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// Lower case with braces is the form QUuid::toString() gives, so these strings can be compared
// directly with getObjectId() and with saved JSON. Another spelling would break those comparisons.
const QString c_rootId = QStringLiteral("{6c2e1f0a-0d1b-4c55-9a3e-1b2c3d4e5f60}");
const QString c_toolId = QStringLiteral("{a0b1c2d3-e4f5-4a6b-8c7d-9e0f1a2b3c4d}");
const QString c_deviceId = QStringLiteral("{1d2e3f40-5a6b-4c7d-8e9f-a0b1c2d3e4f5}");
const QString c_endId = QStringLiteral("{f0e1d2c3-b4a5-4697-8877-665544332211}");
const QString c_toolPlgId = QStringLiteral("{7f3c9d2a-44b1-4e0c-9a5d-2b8e6c1f0a93}");

// An empty name falls back to the id, so no parameter built here has an empty name unless its id
// is empty too. The comment depends on the id alone, which means two parameters with the same id
// can differ in value, name and visibility but not in comment.
QJsonObject parameter(
    const QString &id, const QJsonValue &value, const QString &visibility, const QString &name = QString())
{
    return QJsonObject { { "id", id }, { "name", name.isEmpty() ? id : name }, { "value", value },
        { "visibility", visibility }, { "comment", QStringLiteral("comment of %1").arg(id) } };
}

// Eight public channels, the four outputs before the four inputs. The order counts:
// variantParameters() expects digitalOutput1 first, and keepNParameter() expects the tail to be
// cut.
QJsonArray ioChannels()
{
    QJsonArray channels;
    for (int index = 1; index <= 4; ++index)
        channels.append(parameter(QStringLiteral("digitalOutput%1").arg(index), false, "public"));
    for (int index = 1; index <= 4; ++index)
        channels.append(parameter(QStringLiteral("digitalInput%1").arg(index), false, "public"));
    return channels;
}

// The id is the device side with a zero, such as "output01", and the value is the id of the tool's
// channel, such as "digitalOutput1". channelHasLink() is asked for the value, not the id.
QJsonArray ioMappings()
{
    QJsonArray mappings;
    for (int index = 1; index <= 4; ++index)
        mappings.append(QJsonObject { { "id", QStringLiteral("output0%1").arg(index) },
            { "value", QStringLiteral("digitalOutput%1").arg(index) } });
    for (int index = 1; index <= 4; ++index)
        mappings.append(QJsonObject { { "id", QStringLiteral("input0%1").arg(index) },
            { "value", QStringLiteral("digitalInput%1").arg(index) } });
    return mappings;
}

// The element file as the station writes it at first start: the workplace,
// the GPIO tool "I/O", the internal I/O device and an end element.
QJsonObject elementFile()
{
    const QJsonObject root { { "objId", c_rootId }, { "plgId", "{00000000-0000-4000-8000-000000000001}" },
        { "name", "Workplace Proto 1" },
        { "links", QJsonArray { QJsonObject { { "objId", c_toolId } }, QJsonObject { { "objId", c_deviceId } } } } };
    // There is no "presets" section on purpose of the tests below: they expect it to be undefined
    // after parsing and an empty array after saving. The single parameter is read-only, so it
    // counts when parsed but is missing from the saved element.
    const QJsonObject tool { { "objId", c_toolId }, { "plgId", c_toolPlgId }, { "name", "I/O" },
        { "reference", "GPIO" }, { "parameters", QJsonArray { parameter("toolType", "gpio", "readonly") } },
        { "channels", ioChannels() }, { "channelModel", QJsonObject { { "kind", "digital" } } },
        { "links", QJsonArray { QJsonObject { { "objId", c_deviceId }, { "channels", ioMappings() } } } } };
    // The revision is a string, not a number, and opRev() is compared with the string "2".
    const QJsonObject device { { "objId", c_deviceId }, { "plgId", "{00000000-0000-4000-8000-000000000003}" },
        { "name", "Halvo Corvel I/O" }, { "opType", "io" }, { "opRev", "2" },
        { "links", QJsonArray { QJsonObject { { "objId", c_endId } } } } };
    // No links and an empty name: parseElementFile() still requires this entry to be valid, so
    // neither is mandatory.
    const QJsonObject end { { "objId", c_endId }, { "plgId", "{00000000-0000-4000-8000-000000000004}" },
        { "name", "" } };
    // Each key repeats the objId inside its entry. An entry whose key is spelled differently is
    // rejected, as the rows of invalidEntries_data() show.
    return QJsonObject { { "elements",
        QJsonObject { { c_rootId, root }, { c_toolId, tool }, { c_deviceId, device }, { c_endId, end } } } };
}

// The element file written to disk and read back, as the workspace reads it.
QJsonObject elementFileFromDisk()
{
    TemporaryStation station;
    const QString path = station.filePath(QStringLiteral("elements.json"));
    QJsonObject file;
    if (!JsonTools::writeFile(path, elementFile()) || !JsonTools::readFile(path, file))
        return QJsonObject();
    return file;
}

// Builds a new object on each call, so a test can remove or insert keys without affecting the
// others.
QJsonObject toolEntry()
{
    return elementFile().value("elements").toObject().value(c_toolId).toObject();
}

// Text that does not parse, or whose top level is no array, gives an empty array without any
// message. A typing error in a literal therefore shows up as a failed comparison, not as a parse
// error.
QJsonArray array(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).array();
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new test must be declared under private
// slots. A table needs the exact slot name plus _data, or it is not connected to its test.
class TestElement : public QObject
{
    Q_OBJECT

private slots:
    void parseElementFile();
    void invalidEntries_data();
    void invalidEntries();
    void missingSections();
    void saveAgainstEmptyDefaults();
    void compareArrays_data();
    void compareArrays();
    void configurationEdits();
    void keepNParameter_data();
    void keepNParameter();
    void setValueFromId();
    void merging();
    void variantParameters();
    void parentUuid();
    void channelHasLink();
    void linkIdsInAnyUuidForm_data();
    void linkIdsInAnyUuidForm();
    void copying();
};

void TestElement::parseElementFile()
{
    const QJsonObject file = elementFileFromDisk();
    QVERIFY(!file.isEmpty());
    const QJsonObject entries = file.value("elements").toObject();
    QCOMPARE(entries.size(), 4);

    // Set up before the first element is built, so that a message from any of the four parses is
    // counted by the check after the loop.
    LogCapture capture;
    QMap<QUuid, QSharedPointer<Element>> elements;
    for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry) {
        auto element = QSharedPointer<Element>::create(entry.key(), entry.value().toObject());
        QVERIFY2(element->isValid(), qPrintable(entry.key()));
        // Keyed by the parsed QUuid instead of the JSON key, so the lookups below also prove that
        // objId was set from the entry.
        elements.insert(element->objId, element);
    }
    QCOMPARE(capture.lines().size(), 0);

    const QSharedPointer<Element> tool = elements.value(QUuid(c_toolId));
    QVERIFY(tool);
    QCOMPARE(tool->getObjectId(), c_toolId);
    QCOMPARE(tool->plgId, QUuid(c_toolPlgId));
    QCOMPARE(tool->name, QStringLiteral("I/O"));
    // The object name is derived from the element name with the prefix "Elt_", so "I/O" becomes
    // "Elt_I/O".
    QCOMPARE(tool->objectName(), QStringLiteral("Elt_I/O"));
    QCOMPARE(tool->reference, QStringLiteral("GPIO"));
    QCOMPARE(tool->getChannels(), ioChannels());
    QVERIFY(tool->hasChannels());
    QCOMPARE(tool->getParameters().size(), 1);
    // Parsing records the id of a linked element but not the element itself: the key is there and
    // its pointer is null. Whoever needs the pointer has to fill it in first, as parentUuid()
    // does.
    QCOMPARE(tool->linkedElements.keys(), QList<QUuid> { QUuid(c_deviceId) });
    QVERIFY(!tool->linkedElements.first());
    QCOMPARE(tool->linkChannels.value(c_deviceId), QJsonValue(ioMappings()));
    // Valid and complete are different states. The parsed tool is valid, yet it becomes complete
    // only once a plugin name is set, which the entry does not provide.
    QVERIFY(!tool->isComplete());
    tool->pluginName = QStringLiteral("PToolGpio");
    QVERIFY(tool->isComplete());

    const QSharedPointer<Element> device = elements.value(QUuid(c_deviceId));
    QCOMPARE(device->opType(), QStringLiteral("io"));
    QCOMPARE(device->opRev(), QStringLiteral("2"));

    // What QML sees.
    QCOMPARE(tool->property("type_uid").toString(), c_toolPlgId);
    QCOMPARE(tool->property("instance_uid").toString(), c_toolId);
    QCOMPARE(tool->property("name").toString(), QStringLiteral("I/O"));
    QCOMPARE(tool->property("reference").toString(), QStringLiteral("GPIO"));
    // This property lists section names, not the parameter entries. "presets" is in the list
    // although the entry has no such section.
    QCOMPARE(tool->property("parameters").toStringList(),
        QStringList({ "channelModel", "channels", "parameters", "presets" }));
}

// The rows fall into two groups. With keepsRandomId true, key and objId do not match as text and
// the element keeps an id of its own; with false, they match but the plugin id or the object id
// itself is unusable.
void TestElement::invalidEntries_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("keepsRandomId");

    QJsonObject entry = toolEntry();
    // The same UUID in capitals is still refused as a key. Ids inside links are treated more
    // leniently, see linkIdsInAnyUuidForm().
    QTest::newRow("key in other case") << c_toolId.toUpper() << entry
                                       << "ERROR:  Element \"" + c_toolId.toUpper()
            + "\" is not valid in the element configuration"
                                       << true;
    QString bare = c_toolId;
    bare.remove('{').remove('}');
    QTest::newRow("key without braces") << bare << entry
                                        << "ERROR:  Element \"" + bare + "\" is not valid in the element configuration"
                                        << true;
    QJsonObject noObjId = entry;
    noObjId.remove("objId");
    QTest::newRow("no objId") << c_toolId << noObjId
                              << "ERROR:  Element \"" + c_toolId + "\" is not valid in the element configuration"
                              << true;

    // The object id is already accepted when the plugin id fails, so the message carries the
    // tool's id and the element keeps it.
    QJsonObject noPlgId = entry;
    noPlgId.remove("plgId");
    QTest::newRow("no plgId") << c_toolId << noPlgId
                              << "ERROR: no valid plugin ID: \"\" set in the object ID: \"" + c_toolId + "\"" << false;

    // Key and objId are both "sensor", so they agree and the entry gets as far as the UUID check.
    // The message then shows the null UUID, not the text that was given.
    QJsonObject badObjId = entry;
    badObjId.insert("objId", "sensor");
    QTest::newRow("objId no uuid") << "sensor" << badObjId
                                   << QString("ERROR: no valid object ID: \"sensor\" set in the object ID: \"")
            + QUuid().toString() + "\""
                                   << false;
}

void TestElement::invalidEntries()
{
    QFETCH(QString, key);
    QFETCH(QJsonObject, entry);
    QFETCH(QString, logged);
    QFETCH(bool, keepsRandomId);

    LogCapture capture;
    Element element(key, entry);
    QVERIFY(!element.isValid());

    // Exactly one message per bad entry: a second one for the same entry would fail here.
    QCOMPARE(capture.lines().size(), 1);
    const LogCapture::Line line = capture.lines().first();
    QCOMPARE(line.type, QtCriticalMsg);
    // Only the start is compared, because the address that follows differs from run to run.
    QVERIFY2(line.items().value(2).startsWith(QLatin1String("This = Element(0x")), qPrintable(line.text));
    QCOMPARE(line.message(), logged);

    if (keepsRandomId) {
        QVERIFY(!element.objId.isNull());
        // The id is neither null nor the one from the entry, so a refused element cannot be
        // mistaken for the tool.
        QVERIFY(element.objId != QUuid(c_toolId));
        QVERIFY(element.plgId.isNull());
    } else {
        // Two rows arrive here. "no plgId" has the tool id as key and expects that id; "objId no
        // uuid" has the key "sensor" and expects the null UUID. "no objId" uses the tool id as
        // well but takes the branch above.
        QCOMPARE(element.getObjectId(), key == c_toolId ? c_toolId : QUuid().toString());
    }
    // The entry does have a name and sections, so empty values here show that a refused entry is
    // not partly taken over, apart from the ids.
    QVERIFY(element.name.isEmpty());
    QVERIFY(element.configuration.isEmpty());

    // The parse result is the validity.
    Element other;
    QVERIFY(!other.parseConfig(key, entry));
    QVERIFY(other.parseConfig(c_toolId, toolEntry()));
}

void TestElement::missingSections()
{
    QJsonObject entry = toolEntry();
    entry.remove("channels");
    Element element(c_toolId, entry);
    QVERIFY(element.isValid());

    // A missing section reads as undefined while getChannels() turns it into an empty array. Its
    // name still appears in the "parameters" property.
    QVERIFY(element.configuration.value("channels").isUndefined());
    QCOMPARE(element.getChannels(), QJsonArray());
    QVERIFY(!element.hasChannels());
    QVERIFY(element.property("parameters").toStringList().contains("channels"));

    QJsonObject saved;
    element.save(saved, QJsonObject());
    // Saving writes an empty array for the missing section instead of leaving the key out.
    QCOMPARE(saved.value("channels"), QJsonValue(QJsonArray()));

    // Other keys the workspace added survive a new parse.
    element.setConfiguration(QStringLiteral("extra"), 5);
    QVERIFY(element.parseConfig(c_toolId, toolEntry()));
    QCOMPARE(element.configuration.value("extra"), QJsonValue(5));
    QVERIFY(element.hasChannels());
}

// With no defaults to compare against, public entries are written whole, in line with the row
// "unknown public entry whole" of compareArrays_data(). What was set after parsing, the plugin
// name and the command names, must not reach the file.
void TestElement::saveAgainstEmptyDefaults()
{
    const QJsonObject file = elementFileFromDisk();
    QVERIFY(!file.isEmpty());

    Element tool(c_toolId, file.value("elements").toObject().value(c_toolId).toObject());
    QVERIFY(tool.isValid());
    tool.pluginName = QStringLiteral("PToolGpio");
    tool.setPluginCommandNames({ QStringLiteral("setOutput") });

    QJsonObject saved;
    tool.save(saved, QJsonObject());

    QCOMPARE(saved.value("objId").toString(), c_toolId);
    QCOMPARE(saved.value("plgId").toString(), c_toolPlgId);
    QCOMPARE(saved.value("name").toString(), QStringLiteral("I/O"));
    QCOMPARE(saved.value("reference").toString(), QStringLiteral("GPIO"));
    QCOMPARE(saved.value("channels"), QJsonValue(ioChannels()));
    // The tool type is read-only and so never written.
    QCOMPARE(saved.value("parameters"), QJsonValue(QJsonArray()));
    // The tool never had presets; the undefined section comes out as an empty array.
    QCOMPARE(saved.value("presets"), QJsonValue(QJsonArray()));
    const QJsonArray expectedLinks { QJsonObject { { "objId", c_deviceId }, { "channels", ioMappings() } } };
    QCOMPARE(saved.value("links"), QJsonValue(expectedLinks));
    // The full key list guards against extra keys as well as missing ones. opType and opRev are
    // written although the tool's entry has neither, and channelModel is not written. QJsonObject
    // returns its keys sorted, hence the alphabetical order.
    QCOMPARE(saved.keys(),
        QStringList({ "channels", "links", "name", "objId", "opRev", "opType", "parameters", "plgId", "presets",
            "reference" }));

    // What is saved parses back to the same element.
    Element reread(c_toolId, saved);
    QVERIFY(reread.isValid());
    QCOMPARE(reread.getChannels(), tool.getChannels());
    QCOMPARE(reread.linkChannels, tool.linkChannels);
}

// Rules for what is written: an entry with a default is judged by the visibility of that default,
// an entry without one by its own. A changed entry is reduced to its id plus the fields that
// differ.
void TestElement::compareArrays_data()
{
    QTest::addColumn<QJsonArray>("current");
    QTest::addColumn<QJsonArray>("defaults");
    QTest::addColumn<QJsonArray>("expected");

    const QJsonObject speed = parameter("speed", 10, "public", "Speed");
    // One default for each visibility. The current entries for "limit", "secret" and "mode" are
    // all public in the rows below, so the outcome there follows from the default.
    const QJsonArray defaults { speed, parameter("limit", 5, "readonly"), parameter("mode", "a", "protected"),
        parameter("secret", 1, "hidden") };

    QTest::newRow("unchanged public entry omitted") << QJsonArray { speed } << defaults << QJsonArray();
    // Speed goes from 10 to 20 under the same name, so the result is the id and the value 20,
    // without name, visibility or comment.
    QTest::newRow("value change") << QJsonArray { parameter("speed", 20, "public", "Speed") } << defaults
                                  << QJsonArray { QJsonObject { { "id", "speed" }, { "value", 20 } } };
    QTest::newRow("name change") << QJsonArray { parameter("speed", 10, "public", "Fast") } << defaults
                                 << QJsonArray { QJsonObject { { "id", "speed" }, { "name", "Fast" } } };
    QTest::newRow("both change") << QJsonArray { parameter("speed", 30, "public",
        "Fast") } << defaults << QJsonArray { QJsonObject { { "id", "speed" }, { "value", 30 }, { "name", "Fast" } } };
    QTest::newRow("read-only default never written")
        << QJsonArray { parameter("limit", 9, "public") } << defaults << QJsonArray();
    QTest::newRow("hidden default never written")
        << QJsonArray { parameter("secret", 2, "public") } << defaults << QJsonArray();
    // Protected differs from read-only and hidden: as a default it lets the change from "a" to "b"
    // through.
    QTest::newRow("protected default compared") << QJsonArray { parameter("mode", "b", "public") } << defaults
                                                << QJsonArray { QJsonObject { { "id", "mode" }, { "value", "b" } } };
    // No default has the id "extra", so its own visibility decides, and protected is not enough to
    // be written.
    QTest::newRow("non-public entry dropped")
        << QJsonArray { parameter("extra", 1, "protected") } << defaults << QJsonArray();
    QTest::newRow("unknown public entry whole")
        << QJsonArray { parameter("extra", 1, "public") } << defaults << QJsonArray { parameter("extra", 1, "public") };
    // usbPath and serialId are exempt from the visibility rule. Without this, a hidden or
    // read-only identity would be lost on saving.
    QTest::newRow("device identity whatever its visibility")
        << QJsonArray { parameter("usbPath", "/dev/ttyUSB0", "hidden"), parameter("serialId", "S1", "readonly") }
        << QJsonArray()
        << QJsonArray { parameter("usbPath", "/dev/ttyUSB0", "hidden"), parameter("serialId", "S1", "readonly") };
    QTest::newRow("empty id and non-objects skipped")
        << QJsonArray { parameter("", 1, "public"), 5, "x", parameter("extra", 1, "public") } << QJsonArray()
        << QJsonArray { parameter("extra", 1, "public") };
    // The nested "a" changes from 2 to 1 and the whole value array is written, not a difference
    // within it. Neither side has a name, so none appears in the result.
    QTest::newRow("channel value array compared whole")
        << array(R"([{"id":"ch","visibility":"public","value":[{"id":"a","value":1}]}])")
        << array(R"([{"id":"ch","visibility":"public","value":[{"id":"a","value":2}]}])")
        << array(R"([{"id":"ch","value":[{"id":"a","value":1}]}])");
    QTest::newRow("later default wins") << QJsonArray { parameter("speed", 10, "public", "Speed") }
                                        << QJsonArray { speed, parameter("speed", 10, "readonly", "Speed") }
                                        << QJsonArray();
    // The result follows the current array, not the defaults: "speed" stays between "b" and "a"
    // although it is the first default.
    QTest::newRow("order of current kept")
        << QJsonArray { parameter("b", 1, "public"), parameter("speed", 11, "public", "Speed"),
               parameter("a", 1, "public") }
        << defaults
        << QJsonArray { parameter("b", 1, "public"), QJsonObject { { "id", "speed" }, { "value", 11 } },
               parameter("a", 1, "public") };
}

// A default-constructed element is enough, since the result is expected to follow from the two
// arrays alone.
void TestElement::compareArrays()
{
    QFETCH(QJsonArray, current);
    QFETCH(QJsonArray, defaults);
    QFETCH(QJsonArray, expected);
    Element element;
    QCOMPARE(element.compareArrays(current, defaults), expected);
}

void TestElement::configurationEdits()
{
    Element element(c_toolId, toolEntry());

    // insertInConfiguration() does not create a missing key; updateInConfiguration() does, as the
    // "new" key further down shows.
    element.insertInConfiguration(QStringLiteral("absent"), 1);
    QVERIFY(!element.configuration.contains("absent"));
    // Appended to the parsed array: the read-only toolType plus speed makes 2.
    element.insertInConfiguration(QStringLiteral("parameters"), parameter("speed", 1, "public"));
    QCOMPARE(element.getParameters().size(), 2);

    element.updateInConfiguration(QStringLiteral("presets"), parameter("p1", 1, "public"));
    // "presets" was parsed as undefined, which is no array: left alone.
    QVERIFY(element.configuration.value("presets").isUndefined());
    element.updateInConfiguration(QStringLiteral("new"), parameter("p1", 1, "public"));
    QCOMPARE(element.configuration.value("new"), QJsonValue(QJsonArray { parameter("p1", 1, "public") }));
    // An entry with a known id is replaced at its place and one with a new id is appended, so "p1"
    // goes from 1 to 2 and "p2" follows it.
    element.updateInConfiguration(QStringLiteral("new"), parameter("p1", 2, "public"));
    element.updateInConfiguration(QStringLiteral("new"), parameter("p2", 3, "public"));
    QCOMPARE(element.configuration.value("new"),
        QJsonValue(QJsonArray { parameter("p1", 2, "public"), parameter("p2", 3, "public") }));

    element.setConfiguration(QStringLiteral("text"), QStringLiteral("t"));
    // A value that is not an array is left as it is by both calls.
    element.updateInConfiguration(QStringLiteral("text"), parameter("p1", 1, "public"));
    element.insertInConfiguration(QStringLiteral("text"), 1);
    QCOMPARE(element.configuration.value("text"), QJsonValue("t"));
}

// The channels section starts with 8 entries. A count of 8 or more, or a negative one, leaves it
// alone; only 0 to 7 shorten it.
void TestElement::keepNParameter_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("remaining");

    QTest::newRow("zero empties") << 0 << 0;
    QTest::newRow("shortens") << 3 << 3;
    QTest::newRow("size unchanged") << 8 << 8;
    QTest::newRow("above size unchanged") << 9 << 8;
    QTest::newRow("negative unchanged") << -1 << 8;
}

void TestElement::keepNParameter()
{
    QFETCH(int, n);
    QFETCH(int, remaining);
    Element element(c_toolId, toolEntry());
    element.keepNParameter(QStringLiteral("channels"), n);
    // Entries are dropped from the end, so for n = 3 digitalOutput1 to digitalOutput3 remain.
    QJsonArray expected = ioChannels();
    while (expected.size() > remaining)
        expected.removeLast();
    QCOMPARE(element.getChannels(), expected);
}

void TestElement::setValueFromId()
{
    // The four entries cover one case each, with "grp" present twice to show that the edit does
    // not stop at the first match.
    Element element;
    element.setConfiguration(
        QStringLiteral("channels"), array(R"([{"id":"grp","value":[{"id":"a","value":1},{"id":"b","value":2}]},
                                       {"id":"solo","value":5},
                                       {"id":"grp","value":[{"id":"a","value":1}]},
                                       {"id":"named","name":"Old"}])"));

    // Every entry with the parent id has its sub-entry replaced as a whole.
    element.setValueFromId(QStringLiteral("channels"), QStringLiteral("grp"),
        QJsonObject { { "id", "a" }, { "value", 9 }, { "name", "A" } });
    // A scalar value takes the edited value.
    element.setValueFromId(
        QStringLiteral("channels"), QStringLiteral("solo"), QJsonObject { { "id", "x" }, { "value", 6 } });
    // Without a parent the entry is renamed from the edited "key".
    element.setValueFromId(QStringLiteral("channels"), QString(), QJsonObject { { "id", "named" }, { "key", "New" } });
    // An unknown parent changes nothing.
    element.setValueFromId(
        QStringLiteral("channels"), QStringLiteral("none"), QJsonObject { { "id", "a" }, { "value", 0 } });

    // In both "grp" entries "a" becomes 9 and gains the name, while "b" keeps 2. "solo" goes from
    // 5 to 6 and keeps its own id, not the "x" of the edit. "named" gets its new name, and the
    // field "key" is not stored.
    QCOMPARE(element.configuration.value("channels"),
        QJsonValue(array(R"([{"id":"grp","value":[{"id":"a","value":9,"name":"A"},{"id":"b","value":2}]},
                                  {"id":"solo","value":6},
                                  {"id":"grp","value":[{"id":"a","value":9,"name":"A"}]},
                                  {"id":"named","name":"New"}])")));

    // Editing under an unknown key must not create that key.
    element.setValueFromId(QStringLiteral("absent"), QString(), QJsonObject { { "id", "x" } });
    QVERIFY(!element.configuration.contains("absent"));
    // A key that holds no array is stored back as one.
    element.setConfiguration(QStringLiteral("text"), QStringLiteral("t"));
    element.setValueFromId(QStringLiteral("text"), QString(), QJsonObject { { "id", "x" } });
    QCOMPARE(element.configuration.value("text"), QJsonValue(QJsonArray()));
}

void TestElement::merging()
{
    Element element;
    element.setConfiguration(QStringLiteral("parameters"), array(R"([{"id":"speed","value":1,"name":"Speed"}])"));
    element.setConfiguration(QStringLiteral("own"), 1);

    QMap<QString, QJsonValue> values;
    // Entries are matched by id. For "speed" the new value 2 wins and the name survives because
    // the new entry has none; "mode" is unknown and is appended.
    values.insert(QStringLiteral("parameters"), array(R"([{"id":"speed","value":2},{"id":"mode","value":"a"}])"));
    values.insert(QStringLiteral("presets"), array(R"([{"id":"p1"}])"));
    element.mergeParameters(values);

    QCOMPARE(element.configuration.value("parameters"),
        QJsonValue(array(R"([{"id":"speed","value":2,"name":"Speed"},{"id":"mode","value":"a"}])")));
    QCOMPARE(element.configuration.value("presets"), QJsonValue(array(R"([{"id":"p1"}])")));
    QCOMPARE(element.configuration.value("own"), QJsonValue(1));

    // Defaults only fill gaps: "own" exists and stays 1 instead of becoming 2, while "channels"
    // was not set and is taken over.
    element.mergeDefParameters(QJsonObject { { "own", 2 }, { "channels", QJsonArray { 1 } } });
    QCOMPARE(element.configuration.value("own"), QJsonValue(1));
    QCOMPARE(element.configuration.value("channels"), QJsonValue(QJsonArray { 1 }));
}

void TestElement::variantParameters()
{
    Element element(c_toolId, toolEntry());
    // Uses the name of a member as a configuration key on purpose: in the result the member's
    // "GPIO" must win over this text.
    element.setConfiguration(QStringLiteral("reference"), QStringLiteral("from configuration"));

    const QVariantMap parameters = element.variantParameters();
    QCOMPARE(parameters.value("reference"), QVariant(QStringLiteral("GPIO")));
    // Four outputs and four inputs. The nested JSON arrives as plain lists and maps, so it can be
    // read without any JSON type.
    QCOMPARE(parameters.value("channels").toList().size(), 8);
    QCOMPARE(parameters.value("channels").toList().first().toMap().value("id"), QVariant("digitalOutput1"));
    QCOMPARE(parameters.value("channelModel").toMap().value("kind"), QVariant("digital"));
    // The undefined section keeps its key but maps to an invalid QVariant, so testing for the key
    // alone does not tell whether there are presets.
    QVERIFY(parameters.contains("presets"));
    QVERIFY(!parameters.value("presets").isValid());
}

void TestElement::parentUuid()
{
    const QJsonObject entries = elementFile().value("elements").toObject();
    Element root(c_rootId, entries.value(c_rootId).toObject());
    Element tool(c_toolId, entries.value(c_toolId).toObject());
    auto device = QSharedPointer<Element>::create(c_deviceId, entries.value(c_deviceId).toObject());

    LogCapture capture;
    // The workplace and an empty element have no parent to report. That is a normal answer and
    // must not be logged.
    QCOMPARE(root.getParentUuid(), QUuid());
    QCOMPARE(Element().getParentUuid(), QUuid());
    QCOMPARE(capture.lines().size(), 0);

    // The tool's link to the device is known but its pointer is still null, so the same null UUID
    // comes back, this time with one message.
    QCOMPARE(tool.getParentUuid(), QUuid());
    QCOMPARE(capture.count(QStringLiteral("Element::getParentUuid: devEl is null")), 1);

    // Filling in the pointer is what makes the lookup succeed: the tool then reports the linked
    // device's id.
    tool.linkedElements[device->objId] = device;
    QCOMPARE(tool.getParentUuid(), QUuid(c_deviceId));
}

void TestElement::channelHasLink()
{
    Element element;
    // The second mapping names digitalOutput2 with an empty id, which counts as not linked.
    element.setLinkChannels(QStringLiteral("{b0000000-0000-0000-0000-000000000000}"),
        array(R"([{"id":"output01","value":"digitalOutput1"},{"id":"","value":"digitalOutput2"}])"));
    // Later in key order: consulted only for channels the first link does not name.
    element.setLinkChannels(QStringLiteral("{c0000000-0000-0000-0000-000000000000}"),
        array(R"([5,{"id":"output09","value":"digitalOutput2"},{"id":"input01","value":"digitalInput1"}])"));
    // First in key order and not an array: it has to be passed over without ending the search.
    element.setLinkChannels(QStringLiteral("{a0000000-0000-0000-0000-000000000000}"), QJsonValue("no array"));

    QVERIFY(element.channelHasLink(QStringLiteral("digitalOutput1")));
    // The link starting with "b" names this channel with an empty id and settles the answer, so
    // "output09" in the later link is not considered.
    QVERIFY(!element.channelHasLink(QStringLiteral("digitalOutput2")));
    // Found only in the last link, behind the number 5, which is no object and is skipped.
    QVERIFY(element.channelHasLink(QStringLiteral("digitalInput1")));
    QVERIFY(!element.channelHasLink(QStringLiteral("digitalInput4")));
}

void TestElement::linkIdsInAnyUuidForm_data()
{
    QTest::addColumn<QString>("writtenId");
    QTest::newRow("capitals") << c_deviceId.toUpper();
    // Cuts the first and the last character, which are the braces.
    QTest::newRow("no braces") << c_deviceId.mid(1, c_deviceId.size() - 2);
}

void TestElement::linkIdsInAnyUuidForm()
{
    QFETCH(QString, writtenId);
    const QJsonObject entry { { "objId", c_toolId }, { "plgId", c_toolPlgId },
        { "links", QJsonArray { QJsonObject { { "objId", writtenId }, { "channels", ioMappings() } } } } };
    Element tool(c_toolId, entry);
    QVERIFY(tool.isValid());
    QVERIFY(tool.channelHasLink(QStringLiteral("digitalOutput1")));

    QJsonObject saved;
    tool.save(saved, QJsonObject());
    // Whatever spelling was read, the id is saved in lower case with braces.
    const QJsonArray expectedLinks { QJsonObject { { "objId", c_deviceId }, { "channels", ioMappings() } } };
    QCOMPARE(saved.value("links"), QJsonValue(expectedLinks));

    // The same normalisation applies when links are set directly. Otherwise the written form would
    // be added as a second key beside the parsed one.
    tool.setLinkChannels(writtenId, QJsonArray());
    QCOMPARE(tool.linkChannels.keys(), QStringList({ c_deviceId }));
}

void TestElement::copying()
{
    // Declared before its children, because locals are destroyed in reverse order: tool and target
    // detach from the owner before it goes. The other way round, the owner would delete objects
    // that live on the stack.
    QObject owner;
    Element tool(c_toolId, toolEntry(), &owner);
    tool.pluginName = QStringLiteral("PToolGpio");
    tool.setPluginCommandNames({ QStringLiteral("setOutput") });
    auto device = QSharedPointer<Element>::create(c_deviceId, QString());
    tool.linkedElements[device->objId] = device;

    // A copy takes over the element's data but not what belongs to the individual object: parent,
    // object name and plugin command names start out empty.
    const Element copy(tool);
    QCOMPARE(copy.parent(), nullptr);
    QCOMPARE(copy.objectName(), QString());
    QCOMPARE(copy.pluginCommandNames(), QStringList());
    QCOMPARE(copy.objId, tool.objId);
    QCOMPARE(copy.plgId, tool.plgId);
    QCOMPARE(copy.name, tool.name);
    QCOMPARE(copy.pluginName, tool.pluginName);
    QCOMPARE(copy.reference, tool.reference);
    QCOMPARE(copy.configuration, tool.configuration);
    QCOMPARE(copy.linkChannels, tool.linkChannels);
    // Linked elements are shared, not copied.
    QCOMPARE(copy.linkedElements.value(device->objId), device);

    // update() keeps what only the target has and its own names and parent.
    Element target(c_endId, QString(), &owner);
    // These values differ from those of the tool, so the checks after update() can tell kept from
    // overwritten.
    target.setObjectName(QStringLiteral("Elt_target"));
    target.setPluginCommandNames({ QStringLiteral("own") });
    target.setConfiguration(QStringLiteral("own"), 1);
    // The shared pointer holds a copy made for it. It must not be given the address of tool, which
    // lives on the stack and would be deleted twice.
    target.update(QSharedPointer<Element>::create(tool));
    // The identity is replaced as well: target began with the id of the end element and now has
    // the tool's.
    QCOMPARE(target.objId, tool.objId);
    QCOMPARE(target.configuration.value("own"), QJsonValue(1));
    QCOMPARE(target.getChannels(), tool.getChannels());
    QCOMPARE(target.objectName(), QStringLiteral("Elt_target"));
    QCOMPARE(target.pluginCommandNames(), QStringList { "own" });
    QCOMPARE(target.parent(), &owner);

    Element assigned;
    assigned = tool;
    QCOMPARE(assigned.objId, tool.objId);

    LogCapture capture;
    // A null source leaves the target as it was and logs one message.
    target.update(QSharedPointer<Element>());
    QCOMPARE(target.objId, tool.objId);
    QCOMPARE(capture.count(QStringLiteral("Element::update: other pointer is null")), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output has to be
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestElement)
#include "tst_element.moc"
