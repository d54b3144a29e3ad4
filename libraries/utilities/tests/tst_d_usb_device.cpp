#include <utilities/usb/d_usb_device.h>

#include <QMap>
#include <QMetaType>
#include <QSequentialIterable>
#include <QtTest>

class TestDUsbDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void equalityAndOrderAgree_data();
    void equalityAndOrderAgree();
    void devicesSharingSerialAndBusPathAreDistinctKeys();

    void readsUsbPathTexts_data();
    void readsUsbPathTexts();
    void writesTheUsbPathOfARecord();

    void keepsNullFieldsThroughTheVariantMapForm();
    void travelsInVariantsUnderItsNames();
    void choosesThePortToOpen_data();
    void choosesThePortToOpen();
};

namespace {

DUsbDevice device(const QString &serial, const QString &busPath, const QString &productId,
                  const QStringList &paths = {}, const QString &subsystem = QStringLiteral("tty"))
{
    DUsbDevice record;
    record.serialNumber = serial;
    record.subsystem = subsystem;
    record.busPath = busPath;
    record.vendorId = QStringLiteral("0403");
    record.productId = productId;
    record.devicePaths = paths;
    return record;
}

} // namespace

void TestDUsbDevice::initTestCase()
{
    // Known by name from the start, before anything in this process asked
    // for the type's id: the library registers both names itself.
    QVERIFY(QMetaType::type("DUsbDevice") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<DUsbDevice>") != QMetaType::UnknownType);
}

void TestDUsbDevice::equalityAndOrderAgree_data()
{
    QTest::addColumn<DUsbDevice>("left");
    QTest::addColumn<DUsbDevice>("right");
    QTest::addColumn<bool>("equal");

    const DUsbDevice base = device("A1", "1-1", "0400", { "/dev/ttyUSB0", "/sys/a" });
    QTest::newRow("same record") << base << base << true;
    QTest::newRow("paths in another order")
        << base << device("A1", "1-1", "0400", { "/sys/a", "/dev/ttyUSB0" }) << true;
    QTest::newRow("paths repeated differently")
        << device("A1", "1-1", "0400", { "a", "a", "b" }) << device("A1", "1-1", "0400", { "a", "b", "b" }) << false;
    QTest::newRow("one path more") << base << device("A1", "1-1", "0400", { "/dev/ttyUSB0", "/sys/a", "/x" })
                                   << false;
    QTest::newRow("other product id, same serial and bus path") << base
                                                                << device("A1", "1-1", "0401", base.devicePaths)
                                                                << false;
    DUsbDevice otherVendor = base;
    otherVendor.vendorId = QStringLiteral("0c2e");
    QTest::newRow("other vendor id") << base << otherVendor << false;
    QTest::newRow("other bus path") << base << device("A1", "1-2", "0400", base.devicePaths) << false;
    QTest::newRow("other subsystem") << base << device("A1", "1-1", "0400", base.devicePaths, "sound") << false;
    QTest::newRow("serial differs in case") << base << device("a1", "1-1", "0400", base.devicePaths) << false;

    DUsbDevice allEmpty;
    allEmpty.serialNumber = allEmpty.subsystem = allEmpty.busPath = allEmpty.vendorId = allEmpty.productId =
        QStringLiteral("");
    QTest::newRow("null equals empty") << DUsbDevice() << allEmpty << true;
}

void TestDUsbDevice::equalityAndOrderAgree()
{
    QFETCH(DUsbDevice, left);
    QFETCH(DUsbDevice, right);
    QFETCH(bool, equal);

    QCOMPARE(left == right, equal);
    QCOMPARE(right == left, equal);
    QCOMPARE(left != right, !equal);
    // A strict order: exactly one of <, >, == holds, and == is the record's equality.
    const bool less = left < right;
    const bool greater = right < left;
    QVERIFY(!(less && greater));
    QCOMPARE(!less && !greater, equal);
    QVERIFY(!(left < left));
}

void TestDUsbDevice::devicesSharingSerialAndBusPathAreDistinctKeys()
{
    QMap<DUsbDevice, QString> map;
    map.insert(device("A1", "1-1", "0400", { "/dev/ttyUSB0" }), QStringLiteral("scanner"));
    map.insert(device("A1", "1-1", "6001", { "/dev/ttyUSB0" }), QStringLiteral("adapter"));
    map.insert(device("A1", "1-1", "0400", { "/dev/ttyUSB0" }), QStringLiteral("scanner again"));

    QCOMPARE(map.size(), 2);
    QCOMPARE(map.value(device("A1", "1-1", "0400", { "/dev/ttyUSB0" })), QStringLiteral("scanner again"));
    QCOMPARE(map.value(device("A1", "1-1", "6001", { "/dev/ttyUSB0" })), QStringLiteral("adapter"));
}

void TestDUsbDevice::readsUsbPathTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("four parts") << "SN42;tty;0403;6001" << true << QStringList{ "SN42", "tty", "0403", "6001" };
    QTest::newRow("empty parts keep their place") << ";tty;;0400" << true << QStringList{ "", "tty", "", "0400" };
    QTest::newRow("three parts") << "SN42;tty;0403" << false << QStringList();
    QTest::newRow("five parts") << "SN42;tty;0403;6001;x" << false << QStringList();
    QTest::newRow("empty text") << "" << false << QStringList();
}

void TestDUsbDevice::readsUsbPathTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, parts);

    bool ok = !valid;
    const DUsbDevice hint = DUsbDevice::fromUsbPath(text, &ok);
    QCOMPARE(ok, valid);
    QVERIFY(hint.busPath.isNull());
    QVERIFY(hint.devicePaths.isEmpty());
    if (!valid) {
        QVERIFY(hint.serialNumber.isNull() && hint.subsystem.isNull() && hint.vendorId.isNull()
                && hint.productId.isNull());
        return;
    }
    QCOMPARE(QStringList({ hint.serialNumber, hint.subsystem, hint.vendorId, hint.productId }), parts);
    // An empty part asks for an empty field; only a null one would match anything.
    QVERIFY(!hint.serialNumber.isNull() && !hint.subsystem.isNull() && !hint.vendorId.isNull()
            && !hint.productId.isNull());
    QCOMPARE(hint.toUsbPath(), text);
}

void TestDUsbDevice::writesTheUsbPathOfARecord()
{
    const DUsbDevice record = device("SN42", "1-1.2", "6001", { "/dev/ttyUSB0" });
    QCOMPARE(record.toUsbPath(), QStringLiteral("SN42;tty;0403;6001"));

    const DUsbDevice back = DUsbDevice::fromUsbPath(record.toUsbPath());
    QCOMPARE(back.serialNumber, record.serialNumber);
    QCOMPARE(back.subsystem, record.subsystem);
    QCOMPARE(back.vendorId, record.vendorId);
    QCOMPARE(back.productId, record.productId);
}

void TestDUsbDevice::keepsNullFieldsThroughTheVariantMapForm()
{
    DUsbDevice hint;
    hint.subsystem = QStringLiteral("tty");
    hint.productId = QStringLiteral("0400");
    hint.vendorId = QStringLiteral("");

    const QVariantMap map = hint.toVariantMap();
    QCOMPARE(map, QVariantMap({ { "subsystem", "tty" }, { "productId", "0400" }, { "vendorId", "" } }));

    const DUsbDevice back = DUsbDevice::fromVariantMap(map);
    QCOMPARE(back, hint);
    QVERIFY(back.serialNumber.isNull());
    QVERIFY(back.busPath.isNull());
    QVERIFY(!back.vendorId.isNull());
    QVERIFY(back.vendorId.isEmpty());

    const DUsbDevice full = device("A1", "1-1", "0400", { "/dev/ttyACM0", "/sys/x" });
    QCOMPARE(DUsbDevice::fromVariantMap(full.toVariantMap()), full);
    QCOMPARE(DUsbDevice::fromVariantMap(full.toVariantMap()).devicePaths, full.devicePaths);
}

void TestDUsbDevice::travelsInVariantsUnderItsNames()
{
    QCOMPARE(QMetaType::type("DUsbDevice"), qMetaTypeId<DUsbDevice>());
    QCOMPARE(QMetaType::type("QList<DUsbDevice>"), qMetaTypeId<QList<DUsbDevice>>());
    QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<QList<DUsbDevice>>())), QByteArray("QList<DUsbDevice>"));

    const DUsbDevice one = device("A1", "1-1", "0400", { "/dev/ttyACM0" });
    const DUsbDevice two = device("B2", "1-2", "6001", { "/dev/ttyUSB0" });
    const QVariant single = QVariant::fromValue(one);
    QVERIFY(single.canConvert<DUsbDevice>());
    QCOMPARE(single.value<DUsbDevice>(), one);
    QVERIFY(!QVariant(one.toVariantMap()).canConvert<DUsbDevice>());

    const QVariant list = QVariant::fromValue(QList<DUsbDevice>{ one, two });
    QCOMPARE(list.typeName(), "QList<DUsbDevice>");
    QVERIFY(list.canConvert<QVariantList>());
    QList<DUsbDevice> iterated;
    for (const QVariant &item : list.value<QSequentialIterable>())
        iterated.append(item.value<DUsbDevice>());
    QCOMPARE(iterated, QList<DUsbDevice>({ one, two }));

    // Saved and loaded like a built-in type, for a variant map written to a stream.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariantMap{ { "usbDev", single }, { "usbList", list } };
    }
    QDataStream in(bytes);
    QVariantMap read;
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.value("usbDev").value<DUsbDevice>(), one);
    QCOMPARE(read.value("usbList").value<QList<DUsbDevice>>(), QList<DUsbDevice>({ one, two }));
}

void TestDUsbDevice::choosesThePortToOpen_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("port");

    QTest::newRow("device node after a sysfs path") << QStringList{ "/sys/bus/usb/1-1", "/dev/ttyACM0" }
                                                    << "/dev/ttyACM0";
    QTest::newRow("no device node") << QStringList{ "ttyS3", "/sys/x" } << "ttyS3";
    QTest::newRow("no path") << QStringList() << "";
}

void TestDUsbDevice::choosesThePortToOpen()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, port);
    QCOMPARE(device("A1", "1-1", "0400", paths).portPath(), port);
}

QTEST_GUILESS_MAIN(TestDUsbDevice)
#include "tst_d_usb_device.moc"
