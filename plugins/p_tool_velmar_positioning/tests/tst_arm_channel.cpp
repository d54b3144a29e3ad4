/*
 * Builds channel items from description maps and checks what the map sets and what stays at its
 * default. A bad description shows as a null pointer, so callers have to test the result of
 * create() before using it.
 */
#include "d_arm_channel.h"

#include <QSignalSpy>
#include <QtTest>

using PositioningTool::DArmChannel;

//! The arm's channel item: made from a channel description, it knows no kind and keeps no value.
class TestArmChannel : public QObject
{
    Q_OBJECT

private slots:
    void anEmptyDescriptionGivesNoChannel();
    void aDescriptionGivesItsIdAndName_data();
    void aDescriptionGivesItsIdAndName();
    void setValueStoresNothing();
};

void TestArmChannel::anEmptyDescriptionGivesNoChannel()
{
    QVERIFY(DArmChannel::create({}).isNull());
}

void TestArmChannel::aDescriptionGivesItsIdAndName_data()
{
    QTest::addColumn<QVariantMap>("description");
    QTest::addColumn<QVariantMap>("subParameters");
    QTest::newRow("id and name") << QVariantMap { { "id", "a" }, { "name", "b" } } << QVariantMap();
    // The nodes in "value" are folded into one map, id to value, so this row gives {"type":
    // "bool"}. The plain string is no map and has to be skipped without failing the channel.
    QTest::newRow("with a type") << QVariantMap { { "id", "a" }, { "name", "b" },
        { "value", QVariantList { QVariantMap { { "id", "type" }, { "value", "bool" } }, QString("not a map") } } }
                                 << QVariantMap { { "type", "bool" } };
}

void TestArmChannel::aDescriptionGivesItsIdAndName()
{
    QFETCH(QVariantMap, description);
    QFETCH(QVariantMap, subParameters);
    const QSharedPointer<DArmChannel> channel = DArmChannel::create(description);
    QVERIFY(channel);
    // The shared pointer owns the channel; a QObject parent would be a second owner and delete it
    // twice.
    QVERIFY(!channel->parent());
    QCOMPARE(channel->id(), QStringLiteral("a"));
    QCOMPARE(channel->name(), QStringLiteral("b"));
    // Holds for the row with type "bool" too: that text shows up in subParameters() alone.
    QCOMPARE(channel->type(), DArmChannel::CeCtUnknown);
    QCOMPARE(channel->subParameters(), subParameters);
    QVERIFY(channel->label().isEmpty());
    QVERIFY(channel->readCommand().isEmpty());
    QVERIFY(!channel->value().isValid());
}

void TestArmChannel::setValueStoresNothing()
{
    DArmChannel channel;
    QSignalSpy changed(&channel, &DArmChannel::valueChanged);
    // The call reports success although nothing is kept, so its result says nothing about value().
    QVERIFY(channel.setValue(true));
    QVERIFY(!channel.value().isValid());
    QCOMPARE(changed.count(), 0);
}

QTEST_GUILESS_MAIN(TestArmChannel)
#include "tst_arm_channel.moc"
