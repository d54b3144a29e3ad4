/*
 * Exercises DHaitorChannel directly first, then through a QML document. Qt Test runs a slot once
 * for each row of the _data() slot named after it, so a further case is usually a further row. The
 * last slot builds the plug-in's root object before touching QML, because that constructor
 * performs the registration the document depends on.
 */
#include "d_haitor_channel.h"
#include "p_device_haitor.h"

#include <test_support/qml_type_check.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopedPointer>
#include <QtTest>

using HaitorDevice::DHaitorChannel;

// The macro specialises a Qt template, so it has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(QSharedPointer<DHaitorChannel>)

/*
 * The status channel item of the Haitor maintenance panel: its setters
 * and their signals, how it is made from a channel-table entry, how it
 * shows a value, and its registration with QML.
 */
class TestHaitorChannel : public QObject
{
    Q_OBJECT

private slots:
    void settersSignalOnlyRealChanges();
    void createdFromAnEntry_data();
    void createdFromAnEntry();
    void theValueShown_data();
    void theValueShown();
    void thePluginRegistersTheTypes();
};

void TestHaitorChannel::settersSignalOnlyRealChanges()
{
    DHaitorChannel channel;
    // The spies are attached before the first setter call, so their counts cover every change made
    // to the channel here.
    QSignalSpy names(&channel, &DHaitorChannel::nameChanged);
    QSignalSpy types(&channel, &DHaitorChannel::typeChanged);
    QSignalSpy labels(&channel, &DHaitorChannel::labelChanged);
    channel.setName(QString());
    // A new channel's name is already empty, so this call changes nothing and must stay silent.
    QCOMPARE(names.count(), 0);
    channel.setName(QStringLiteral("Motor"));
    channel.setName(QStringLiteral("Motor"));
    QCOMPARE(names.count(), 1);
    channel.setType(DHaitorChannel::CeCtBool);
    channel.setType(DHaitorChannel::CeCtBool);
    // One signal from two equal calls also shows that a new channel does not start out as
    // CeCtBool.
    QCOMPARE(types.count(), 1);
    channel.setLabel(QStringLiteral("L"));
    QCOMPARE(labels.count(), 1);
    channel.setReadCommand(QStringLiteral("getRegister"));
    channel.setReadCommand(QStringLiteral("getRegister"));
    // No signal is counted for the read command; the check is only that repeating the call keeps
    // the value.
    QCOMPARE(channel.readCommand(), QStringLiteral("getRegister"));
}

void TestHaitorChannel::createdFromAnEntry_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("fields");
    // Two usable fields and one bare text: the text is no id and value pair, so it must not appear
    // in fields().
    const QVariantList typed { QVariantMap { { "id", "type" }, { "value", "anything" } },
        QVariantMap { { "id", "x" }, { "value", 3 } }, QString("not a field") };
    // The type comes from the entry's id, not from the text "anything"; the type field only has to
    // be present.
    QTest::newRow("motorRun with a type field") << QVariantMap { { "id", "motorRun" }, { "name", "Motor" }, { "value", typed } }
                                                << int(DHaitorChannel::CeCtBool)
                                                << QVariantMap { { "type", "anything" }, { "x", 3 } };
    // The id is a known one here, yet the type stays unknown because no field is called type.
    QTest::newRow("without a type field")
        << QVariantMap { { "id", "motorRun" }, { "name", "Motor" },
               { "value", QVariantList { QVariantMap { { "id", "x" }, { "value", 3 } } } } }
        << int(DHaitorChannel::CeCtUnknown) << QVariantMap { { "x", 3 } };
    QTest::newRow("an id outside the table") << QVariantMap { { "id", "torque" }, { "name", "Motor" }, { "value", typed } }
                                             << int(DHaitorChannel::CeCtUnknown)
                                             << QVariantMap { { "type", "anything" }, { "x", 3 } };
    // Only the id differs from the first row, which shows that the id alone turns bool into
    // string.
    QTest::newRow("direction") << QVariantMap { { "id", "direction" }, { "name", "Motor" }, { "value", typed } }
                               << int(DHaitorChannel::CeCtString)
                               << QVariantMap { { "type", "anything" }, { "x", 3 } };
}

void TestHaitorChannel::createdFromAnEntry()
{
    QFETCH(QVariantMap, entry);
    QFETCH(int, type);
    QFETCH(QVariantMap, fields);
    // An empty entry gives a null pointer, so a caller has to test the result before using it.
    QVERIFY(!DHaitorChannel::create(QVariantMap()));
    const QSharedPointer<DHaitorChannel> channel = DHaitorChannel::create(entry);
    QVERIFY(channel);
    // The shared pointer owns the channel; a QObject parent would be a second owner and could
    // delete it too.
    QVERIFY(!channel->parent());
    QCOMPARE(channel->id(), entry.value("id").toString());
    QCOMPARE(channel->name(), QStringLiteral("Motor"));
    QCOMPARE(int(channel->type()), type);
    QCOMPARE(channel->fields(), fields);
    // The entry fills neither the label nor the read command, and its "value" list goes to
    // fields(): value() stays invalid until setValue() is called.
    QCOMPARE(channel->label(), QString());
    QCOMPARE(channel->readCommand(), QString());
    QVERIFY(!channel->value().isValid());
}

void TestHaitorChannel::theValueShown_data()
{
    // In each row, "value" is what setValue() receives, "shown" is what value() must give
    // afterwards, and "accepted" is what setValue() returns.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<bool>("accepted");
    // A list of one element is unwrapped, and on the direction channel that element selects the
    // text.
    QTest::newRow("[1] on direction") << "direction" << QVariant(QVariantList { 1 }) << QVariant("Loosening") << true;
    QTest::newRow("[0] on direction") << "direction" << QVariant(QVariantList { 0 }) << QVariant("Fastening") << true;
    // A number without a text, above or below the range, is still accepted. It shows an empty
    // text, which is a valid QVariant and therefore counts as a change.
    QTest::newRow("[7] on direction") << "direction" << QVariant(QVariantList { 7 }) << QVariant(QString()) << true;
    QTest::newRow("[-1] on direction") << "direction" << QVariant(QVariantList { -1 }) << QVariant(QString()) << true;
    // On another channel the single element is shown as it is, still a number.
    QTest::newRow("[5] on another channel") << "motorRun" << QVariant(QVariantList { 5 }) << QVariant(5) << true;
    // A longer list is accepted but leaves the value invalid, whereas the map in the last row is
    // refused as well.
    QTest::newRow("two elements") << "direction" << QVariant(QVariantList { 1, 2 }) << QVariant() << true;
    // A plain bool gives the direction texts even on motorRun, so this conversion does not depend
    // on the id.
    QTest::newRow("true") << "motorRun" << QVariant(true) << QVariant("Loosening") << true;
    QTest::newRow("false") << "motorRun" << QVariant(false) << QVariant("Fastening") << true;
    QTest::newRow("a map") << "direction" << QVariant(QVariantMap { { "a", 1 } }) << QVariant() << false;
}

void TestHaitorChannel::theValueShown()
{
    QFETCH(QString, id);
    QFETCH(QVariant, value);
    QFETCH(QVariant, shown);
    QFETCH(bool, accepted);
    DHaitorChannel channel;
    // The id has to be set before the value, because it decides how a one-element list is shown.
    channel.setId(id);
    QSignalSpy changes(&channel, &DHaitorChannel::valueChanged);
    QCOMPARE(channel.setValue(value), accepted);
    QCOMPARE(channel.value(), shown);
    // Setting the same value again must return the same answer without a second signal; the count
    // below covers both calls.
    QCOMPARE(channel.setValue(value), accepted);
    QCOMPARE(changes.count(), shown.isValid() ? 1 : 0);
}

void TestHaitorChannel::thePluginRegistersTheTypes()
{
    // The library's root object registers them, as the loader makes it.
    HaitorDevice::PDeviceHaitor root;
    QCOMPARE(root.getProperty(QStringLiteral("typeName")), QVariant(QString()));
    QCOMPARE(StationTest::createRegisteredType(QStringLiteral("PlgLibDeviceHaitor"), QStringLiteral("DHaitorChannel")),
        QString());
    QCOMPARE(StationTest::createRegisteredType(
                 QStringLiteral("PlgLibDeviceHaitor"), QStringLiteral("BeMaintenanceDeviceHaitor")),
        QString());
    // Locals are destroyed in reverse order, so the engine, declared first, outlives the component
    // and the object made with it.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The document uses the registrations in different ways: it reads an enum value through the
    // type name, creates a backend, and binds to a property of that backend's model.
    component.setData("import QtQml 2.15\n"
                      "import PlgLibDeviceHaitor 1.0\n"
                      "QtObject {\n"
                      "    property int lamp: DHaitorChannel.CeCtBool\n"
                      "    property BeMaintenanceDeviceHaitor backend: BeMaintenanceDeviceHaitor {}\n"
                      "    property bool empty: backend.statusChannelsModel.isEmpty\n"
                      "}\n",
        QUrl(QStringLiteral("qrc:/haitor_types_test.qml")));
    QScopedPointer<QObject> object(component.create());
    // create() returns null when the document has an error; stopping here reports the component's
    // own message and keeps the reads below off a null object.
    QVERIFY2(object, qPrintable(component.errorString()));
    // This pins the number of CeCtBool as QML sees it, so renumbering the enum fails here.
    QCOMPARE(object->property("lamp").toInt(), 2);
    QCOMPARE(object->property("empty").toBool(), true);
}

// Supplies main(). The .moc include after it is needed because a class with Q_OBJECT is defined in
// this .cpp.
QTEST_MAIN(TestHaitorChannel)
#include "tst_haitor_channel.moc"
