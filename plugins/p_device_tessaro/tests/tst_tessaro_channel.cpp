/*
 * Checks the channel item without a controller or driver. Items are made through
 * DTessaroChannel::create from small hand-written entries, and their kind, fields, value verdict
 * and change signal are compared. The last test makes a plug-in object, because the QML
 * registration happens in its constructor.
 */
#include "d_tessaro_channel.h"
#include "p_device_tessaro.h"

#include <test_support/qml_type_check.h>

#include <QSignalSpy>
#include <QtTest>

using TessaroDevice::DTessaroChannel;

/*
 * The channel item of the controller's maintenance panel, on the plug-in's
 * own code: how a channel-table entry makes it, how its value is judged,
 * and its registration with QML.
 */
class TestTessaroChannel : public QObject
{
    Q_OBJECT

private:
    // Makes a new item on each call, so checks on separate calls share no value or signal state.
    static QSharedPointer<DTessaroChannel> typed(const QString &type)
    {
        return DTessaroChannel::create({ { "id", "DO1" }, { "name", "Out 1" },
            { "value", QVariantList { QVariantMap { { "id", "type" }, { "value", type } } } } });
    }

private slots:
    void anEmptyEntryMakesNoItem()
    {
        QVERIFY(DTessaroChannel::create({}).isNull());
    }

    void aDigitalOutputIsSwitchable()
    {
        const QSharedPointer<DTessaroChannel> channel = typed("digitalOutput");
        QVERIFY(channel);
        QCOMPARE(channel->id(), QString("DO1"));
        QCOMPARE(channel->name(), QString("Out 1"));
        QCOMPARE(channel->type(), DTessaroChannel::CeCtBinOut);
        QVERIFY(channel->isSwitchable());
        // Only the nodes of the "value" list become fields; "id" and "name" stay out of this map.
        QCOMPARE(channel->fields(), (QVariantMap { { "type", "digitalOutput" } }));
        QVERIFY(!channel->value().isValid());
        QVERIFY(!channel->parent());
    }

    void theTypeWordIsMatchedExactly()
    {
        // One capital letter is enough to miss the table, and the item then cannot be switched
        // either.
        QCOMPARE(typed("DigitalOutput")->type(), DTessaroChannel::CeCtUnknown);
        QVERIFY(!typed("DigitalOutput")->isSwitchable());
        QCOMPARE(typed("analogInput")->type(), DTessaroChannel::CeCtAnaIn);
        QCOMPARE(DTessaroChannel::c_channelTypesMap.size(), 4);
    }

    void nothingSuitsAnAnalogInput()
    {
        // An invalid QVariant is refused for an analog input, whereas a plain number is accepted.
        QVERIFY(!typed("analogInput")->setValue(QVariant()));
        QVERIFY(typed("analogInput")->setValue(4095));
    }

    void anUnknownKindStoresButRefuses()
    {
        const QSharedPointer<DTessaroChannel> channel = typed("relay");
        QSignalSpy changes(channel.data(), &DTessaroChannel::valueChanged);
        // The returned false is the verdict on the value, not a sign that nothing happened: the 1
        // is stored and signalled all the same. Setting the same 1 again is refused again but
        // emits no second signal.
        QVERIFY(!channel->setValue(1));
        QCOMPARE(channel->value(), QVariant(1));
        QCOMPARE(changes.count(), 1);
        QVERIFY(!channel->setValue(1));
        QCOMPARE(changes.count(), 1);
    }

    void theItemIsCreatableFromQml()
    {
        // The plug-in registers its types when it is made.
        TessaroDevice::PDeviceTessaro plugin;
        QCOMPARE(StationTest::createRegisteredType("PlgLibDeviceTessaro", "DTessaroChannel"), QString());
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestTessaroChannel)
#include "tst_tessaro_channel.moc"
