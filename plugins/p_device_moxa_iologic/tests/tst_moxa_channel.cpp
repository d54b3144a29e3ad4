/*
 * Checks the channel item on its own, with no driver, manager or module behind it. Each test makes
 * an item from a hand-written table entry through DMoxaChannel::create() and then looks at its
 * properties, its field map or the result of setValue(). The data functions hold the rows, and the
 * test of the same name without "_data" runs once per row. Only the last test makes the plug-in
 * object, because the QML registration depends on it.
 */
#include "d_moxa_channel.h"
#include "p_device_moxa_iologic.h"

#include <test_support/qml_type_check.h>

#include <QSignalSpy>
#include <QtTest>

using MoxaIoLogicDevice::DMoxaChannel;

// Makes the enum known to QMetaType, through which addColumn() and QFETCH store and fetch it in
// the data rows.
Q_DECLARE_METATYPE(DMoxaChannel::EnChannelType)

namespace {

// The fields are taken as a plain QVariant, not as a list, so that a row can also put a malformed
// "value" into the entry.
QVariantMap typedEntry(const QVariant &fields)
{
    return { { "id", "DO1" }, { "name", "Out 1" }, { "visibility", "public" }, { "value", fields } };
}

QVariantMap fieldNode(const QString &id, const QVariant &value)
{
    return { { "id", id }, { "value", value } };
}

} // namespace

/*
 * The channel item through which the maintenance panel shows one channel
 * of the module: how it is made from a channel-table entry, what its value
 * tells, and its registration with QML.
 */
class TestMoxaChannel : public QObject
{
    Q_OBJECT

private slots:
    void anEmptyEntryMakesNoItem();
    void theKindComesFromTheTypeField_data();
    void theKindComesFromTheTypeField();
    void fieldsAreTakenFromMapNodesOnly();
    void theValueIsJudgedByTheKind_data();
    void theValueIsJudgedByTheKind();
    void anEqualValueIsNotAChange();
    void theItemIsCreatableFromQml();
};

// An empty map gives a null pointer instead of an item without an id, so callers have to test the
// result before using it.
void TestMoxaChannel::anEmptyEntryMakesNoItem()
{
    QVERIFY(DMoxaChannel::create({}).isNull());
}

void TestMoxaChannel::theKindComesFromTheTypeField_data()
{
    QTest::addColumn<QVariant>("fields");
    QTest::addColumn<DMoxaChannel::EnChannelType>("kind");
    QTest::addColumn<bool>("switchable");

    QTest::newRow("digital output") << QVariant(QVariantList { fieldNode("type", "digitalOutput") })
                                    << DMoxaChannel::CeCtBinOut << true;
    QTest::newRow("digital input") << QVariant(QVariantList { fieldNode("type", "digitalInput") })
                                   << DMoxaChannel::CeCtBinIn << false;
    QTest::newRow("analog input") << QVariant(QVariantList { fieldNode("type", "analogInput") })
                                  << DMoxaChannel::CeCtAnaIn << false;
    QTest::newRow("analog output is not switchable")
        << QVariant(QVariantList { fieldNode("type", "analogOutput") }) << DMoxaChannel::CeCtAnaOut << false;
    // The type word is compared with its letter case: "DigitalOutput" is as unknown as a word that
    // names no kind.
    QTest::newRow("another letter case") << QVariant(QVariantList { fieldNode("type", "DigitalOutput") })
                                         << DMoxaChannel::CeCtUnknown << false;
    QTest::newRow("an unknown word") << QVariant(QVariantList { fieldNode("type", "relay") })
                                     << DMoxaChannel::CeCtUnknown << false;
    // Fields are folded into a map in list order, so a later node with the same id replaces the
    // earlier one.
    QTest::newRow("the last type wins")
        << QVariant(QVariantList { fieldNode("type", "digitalInput"), fieldNode("type", "digitalOutput") })
        << DMoxaChannel::CeCtBinOut << true;
    // A "value" that is not a list yields no fields, even if its text is a valid type word. The
    // item is still made, with the unknown kind.
    QTest::newRow("value not a list") << QVariant(QStringLiteral("digitalOutput")) << DMoxaChannel::CeCtUnknown
                                      << false;
    QTest::newRow("no value") << QVariant() << DMoxaChannel::CeCtUnknown << false;
}

void TestMoxaChannel::theKindComesFromTheTypeField()
{
    QFETCH(QVariant, fields);
    QFETCH(DMoxaChannel::EnChannelType, kind);
    QFETCH(bool, switchable);

    // An invalid QVariant in the row stands for an entry without the "value" key, which differs
    // from a key holding an empty value.
    QVariantMap entry = typedEntry(fields);
    if (!fields.isValid())
        entry.remove("value");
    const QSharedPointer<DMoxaChannel> channel = DMoxaChannel::create(entry);
    QVERIFY(channel);
    QCOMPARE(channel->id(), QStringLiteral("DO1"));
    QCOMPARE(channel->name(), QStringLiteral("Out 1"));
    QCOMPARE(channel->type(), kind);
    QCOMPARE(channel->isSwitchable(), switchable);
    // The label is not filled from the entry's name, and the value stays invalid until setValue()
    // is called.
    QCOMPARE(channel->label(), QString());
    QVERIFY(!channel->value().isValid());
    // The shared pointer owns the item; a QObject parent would delete it a second time.
    QVERIFY(!channel->parent());
}

void TestMoxaChannel::fieldsAreTakenFromMapNodesOnly()
{
    // The text and the number between the two nodes are skipped without ending the walk, so the
    // second "register" is still reached and 4 replaces 3.
    const QSharedPointer<DMoxaChannel> channel = DMoxaChannel::create(typedEntry(
        QVariantList { fieldNode("register", 3), QStringLiteral("stray"), 7, fieldNode("register", 4) }));
    QCOMPARE(channel->fields(), (QVariantMap { { "register", 4 } }));

    QVERIFY(DMoxaChannel::create(typedEntry(QStringLiteral("digitalOutput")))->fields().isEmpty());
}

void TestMoxaChannel::theValueIsJudgedByTheKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("suits");

    QTest::newRow("4095 on an analog input") << "analogInput" << QVariant(4095) << true;
    // An analog kind wants something that converts to a number, while a digital kind takes a text
    // too. An invalid value suits neither.
    QTest::newRow("text on an analog input") << "analogInput" << QVariant("abc") << false;
    QTest::newRow("nothing on an analog output") << "analogOutput" << QVariant() << false;
    QTest::newRow("text on a digital output") << "digitalOutput" << QVariant("true") << true;
    QTest::newRow("a number on a digital input") << "digitalInput" << QVariant(1) << true;
    QTest::newRow("nothing on a digital input") << "digitalInput" << QVariant() << false;
    // With an unknown kind there is nothing to judge the value by, so even a plain 1 does not
    // suit.
    QTest::newRow("any value on an unknown kind") << "relay" << QVariant(1) << false;
}

void TestMoxaChannel::theValueIsJudgedByTheKind()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(bool, suits);

    const QSharedPointer<DMoxaChannel> channel = DMoxaChannel::create(typedEntry(QVariantList { fieldNode("type", type) }));
    // The result only tells whether the value suits the kind. The value is stored in both cases,
    // as the next comparison shows with "abc" on an analog input.
    QCOMPARE(channel->setValue(value), suits);
    QCOMPARE(channel->value(), value);
}

void TestMoxaChannel::anEqualValueIsNotAChange()
{
    // An empty field list gives the unknown kind, so both calls return false. The signal count
    // shows that this result says nothing about whether the value changed: the first 1 is a
    // change, the second is not.
    const QSharedPointer<DMoxaChannel> channel = DMoxaChannel::create(typedEntry(QVariantList()));
    QSignalSpy changes(channel.data(), &DMoxaChannel::valueChanged);
    QVERIFY(!channel->setValue(1));
    QVERIFY(!channel->setValue(1));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(channel->value(), QVariant(1));
}

void TestMoxaChannel::theItemIsCreatableFromQml()
{
    // The plug-in registers its types when it is made.
    MoxaIoLogicDevice::PDeviceMoxaIoLogic plugin;
    QCOMPARE(StationTest::createRegisteredType("PlgLibDeviceMoxaIoLogic", "DMoxaChannel"), QString());
}

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestMoxaChannel)
#include "tst_moxa_channel.moc"
