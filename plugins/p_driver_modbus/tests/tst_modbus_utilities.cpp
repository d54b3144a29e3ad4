#include "modbus_utilities.h"

#include <test_support/log_capture.h>

#include <QRandomGenerator>
#include <QtTest>

using namespace ModbusDriver;

using namespace ModbusUtilities;
using StationTest::LogCapture;

Q_DECLARE_METATYPE(QList<quint16>)

namespace {

QByteArray frame(const RequestBuffer &buffer, int length)
{
    return length > 0 ? QByteArray(reinterpret_cast<const char *>(buffer.data()), length) : QByteArray();
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

RequestBuffer requestOf(const QByteArray &bytes)
{
    RequestBuffer buffer {};
    std::copy(bytes.cbegin(), bytes.cend(), buffer.begin());
    return buffer;
}

} // namespace

class TestModbusUtilities : public QObject
{
    Q_OBJECT

private slots:
    void requestFrames_data();
    void requestFrames();
    void writeMultipleFitsTheBuffer();
    void parameterReaders();
    void dataReader_data();
    void dataReader();
    void replyHeader_data();
    void replyHeader();
    void framesAreCutByTheirHeader_data();
    void framesAreCutByTheirHeader();
    void replyData_data();
    void replyData();
    void anyFrameFromTheWireIsReadWithinItsBytes();
    void randomRepliesAreReadWithinTheirBytes();
};

void TestModbusUtilities::requestFrames_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    RequestBuffer buffer {};
    QTest::newRow("read 2 holding registers at 0x10")
        << frame(buffer, buildReadRequest(3, buffer, 0, 0x10, 2)) << hex("AABB00000006000300100002");
    QTest::newRow("read coils") << frame(buffer, buildReadRequest(1, buffer, 0, 7, 9)) << hex("AABB00000006000100070009");
    QTest::newRow("write single coil 3 on")
        << frame(buffer, buildWriteSingleCoilRequest(buffer, 0, 3, true)) << hex("AABB0000000600050003FF00");
    QTest::newRow("write single coil 3 off")
        << frame(buffer, buildWriteSingleCoilRequest(buffer, 0, 3, false)) << hex("AABB000000060005000300 00");
    QTest::newRow("write single register")
        << frame(buffer, buildWriteSingleRegisterRequest(6, buffer, 0, 9, 77)) << hex("AABB0000000600060009004D");
    QTest::newRow("write registers 1, 2, 0x1234 at 5")
        << frame(buffer, buildWriteMultipleRequest(16, buffer, { 1, 2, 0x1234 }, 0, 5, 3))
        << hex("AABB0000000D0010000500030600010002 1234");
    QTest::newRow("write 10 coils")
        << frame(buffer, buildWriteMultipleRequest(15, buffer, { 1, 0, 1, 1, 0, 0, 0, 0, 1, 1 }, 0, 0, 10))
        << hex("AABB00000009000F0000000A020D03");
    QTest::newRow("device information") << frame(buffer, buildReportServerIdRequest(buffer, 0)) << hex("AABB000000020011");
    // Only the functions of each builder are framed.
    QTest::newRow("read with a write code") << frame(buffer, buildReadRequest(6, buffer, 0, 1, 1)) << QByteArray();
    QTest::newRow("single register with a read code")
        << frame(buffer, buildWriteSingleRegisterRequest(3, buffer, 0, 1, 1)) << QByteArray();
    QTest::newRow("multiple with a read code")
        << frame(buffer, buildWriteMultipleRequest(3, buffer, { 1 }, 0, 1, 1)) << QByteArray();
    QTest::newRow("more values counted than given")
        << frame(buffer, buildWriteMultipleRequest(16, buffer, { 1 }, 0, 1, 2)) << QByteArray();
}

void TestModbusUtilities::requestFrames()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built.toHex(' '), expected.toHex(' '));
}

void TestModbusUtilities::writeMultipleFitsTheBuffer()
{
    RequestBuffer buffer {};
    const QList<quint16> registers(QVector<quint16>(MaxWriteRegisters + 1, 7).toList());
    QCOMPARE(buildWriteMultipleRequest(16, buffer, registers, 0, 0, MaxWriteRegisters), 13 + 2 * MaxWriteRegisters);
    QCOMPARE(buildWriteMultipleRequest(16, buffer, registers, 0, 0, MaxWriteRegisters + 1), -1);
    const QList<quint16> coils(QVector<quint16>(MaxWriteCoils + 1, 1).toList());
    QCOMPARE(buildWriteMultipleRequest(15, buffer, coils, 0, 0, MaxWriteCoils), RequestBufferSize);
    QCOMPARE(buildWriteMultipleRequest(15, buffer, coils, 0, 0, MaxWriteCoils + 1), -1);
}

void TestModbusUtilities::parameterReaders()
{
    LogCapture log;
    bool found = false;
    bool valid = false;
    QCOMPARE(getRegister(1, { { "start_address", 12 } }, &found, &valid), quint16(12));
    QVERIFY(found && valid);
    QCOMPARE(log.lines().size(), 0);

    RequestBuffer number {};
    RequestBuffer text {};
    buildReadRequest(3, number, 0, getRegister(1, { { "register", 40 } }, &found, &valid), 1);
    buildReadRequest(3, text, 0, getRegister(1, { { "register", "40" } }, &found, &valid), 1);
    QVERIFY(valid);
    QCOMPARE(frame(text, 12), frame(number, 12));
    for (const QVariant &bad : { QVariant("70000"), QVariant("-1"), QVariant(70000), QVariant("x") }) {
        getRegister(1, { { "register", bad } }, &found, &valid);
        QVERIFY2(!valid, qPrintable(bad.toString()));
    }

    // A found flag is only ever raised, so one pair serves several readers.
    found = false;
    getFunctionCode(7, { { "register", 1 } }, &found, &valid);
    QVERIFY(!found && !valid);
    QVERIFY(log.contains(QStringLiteral("\"funcCode\" field available in parameters :")));
    QVERIFY(log.contains(QStringLiteral("ERROR: OrderId = 7 , No")));
    getRegister(7, { { "register", 1 } }, &found, &valid);
    QVERIFY(found && valid);
    getRegister(7, {}, &found, &valid);
    QVERIFY(found && !valid);
    QVERIFY(log.contains(QStringLiteral("\"register\" or \"start_address\" field available")));

    QCOMPARE(getDataSize(1, {}), quint16(1));
    QCOMPARE(getDataSize(1, { { "nb_words", 4 } }), quint16(4));
    log.clear();
    getRegister(3, { { "register", QVariantList { 1, 2 } } }, &found, &valid);
    QVERIFY(!valid);
    QVERIFY(log.contains(QStringLiteral("Multiple values isn't managed :")));
}

void TestModbusUtilities::dataReader_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<quint16>>("values");
    QTest::newRow("one number") << QVariant(7) << true << QList<quint16> { 7 };
    QTest::newRow("decimal text") << QVariant("77") << true << QList<quint16> { 77 };
    QTest::newRow("list") << QVariant(QVariantList { 1, "2", 3 }) << true << QList<quint16> { 1, 2, 3 };
    QTest::newRow("list with text") << QVariant(QVariantList { 1, "x", 3 }) << false << QList<quint16>();
    QTest::newRow("empty list") << QVariant(QVariantList()) << false << QList<quint16>();
    QTest::newRow("not a number") << QVariant("x") << false << QList<quint16>();
}

void TestModbusUtilities::dataReader()
{
    QFETCH(QVariant, data);
    QFETCH(bool, valid);
    QFETCH(QList<quint16>, values);
    LogCapture log;
    bool found = false;
    bool isValid = !valid;
    QCOMPARE(getData(1, { { "data", data } }, &found, &isValid), values);
    QVERIFY(found);
    QCOMPARE(isValid, valid);
    QCOMPARE(log.contains(QStringLiteral("ERROR: data is not valid")), !valid);
}

void TestModbusUtilities::replyHeader_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::newRow("good") << hex("AABB000000070003040 02A0100") << int(ReplyOk);
    QTest::newRow("exception") << hex("000100000003008302") << int(ReplyException);
    QTest::newRow("other function") << hex("AABB000000070004040 02A0100") << int(ReplyUnexpectedFunction);
    QTest::newRow("length field wrong") << hex("AABB000000080003040 02A0100") << int(ReplyBadLength);
    QTest::newRow("high length byte counts") << hex("AABB000001070003040 02A0100") << int(ReplyBadLength);
    QTest::newRow("other unit") << hex("AABB000000070103040 02A0100") << int(ReplyUnitMismatch);
    // Another unit's answer is still checked whole.
    QTest::newRow("exception from another unit") << hex("000100000003018302") << int(ReplyException);
    QTest::newRow("other unit, other function") << hex("AABB000000070104040 02A0100") << int(ReplyUnexpectedFunction);
    QTest::newRow("too short") << hex("AABB000000") << int(ReplyBadLength);
}

void TestModbusUtilities::replyHeader()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QCOMPARE(int(checkReplyHeader(reply, 0, 3)), status);
}

void TestModbusUtilities::framesAreCutByTheirHeader_data()
{
    QTest::addColumn<QByteArray>("pending");
    // The frame's length, 0 while more bytes are needed, -1 for garbage.
    QTest::addColumn<int>("length");
    QTest::newRow("nothing yet") << QByteArray() << 0;
    QTest::newRow("half a header") << hex("AABB000000") << 0;
    QTest::newRow("a header alone") << hex("AABB00000007") << 13;
    QTest::newRow("a reply and more") << hex("AABB000000070003040 02A0100 AABB") << 13;
    QTest::newRow("an exception") << hex("000100000003008302") << 9;
    QTest::newRow("the longest frame") << hex("AABB000000FE") << MaxFrameSize;
    QTest::newRow("one byte longer") << hex("AABB000000FF") << -1;
    QTest::newRow("no function code") << hex("AABB00000001") << -1;
    QTest::newRow("another protocol") << hex("AABB00010007") << -1;
}

void TestModbusUtilities::framesAreCutByTheirHeader()
{
    QFETCH(QByteArray, pending);
    QFETCH(int, length);
    const DFrameLength frame = frameLength(pending);
    QCOMPARE(frame.isUnknown(), length == 0);
    QCOMPARE(frame.isGarbage(), length < 0);
    if (length > 0)
        QCOMPARE(frame.bytes(), length);
}

void TestModbusUtilities::replyData_data()
{
    QTest::addColumn<int>("function");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");
    const QByteArray read = hex("AABB00000006000300100002");
    QTest::newRow("registers") << 3 << read << hex("AABB00000007000304002A0100") << 2 << true << hex("002A0100")
                               << QString();
    QTest::newRow("8 coils on") << 1 << read << hex("AABB000000040001 01FF") << 8 << true << hex("FF") << QString();
    QTest::newRow("3 coils of 0xFF") << 1 << read << hex("AABB000000040001 01FF") << 3 << true << hex("07")
                                     << QString();
    QTest::newRow("inputs without dataSize") << 2 << read << hex("AABB000000040002 01FF") << 0 << true << hex("00")
                                             << QString();
    QTest::newRow("byte count 200") << 3 << read << hex("AABB000000CB0003C8") + QByteArray(200, '\1') << 2 << true
                                    << QByteArray(200, '\1') << QString();
    QTest::newRow("byte count wrong") << 3 << read << hex("AABB00000007000305002A0100") << 2 << false << QByteArray()
                                      << QStringLiteral("MALFORMED REPLY SIZE");
    QTest::newRow("no byte count") << 3 << read << hex("AABB000000020003") << 2 << false << QByteArray()
                                   << QStringLiteral("REPLY SIZE TOO SHORT");
    QTest::newRow("report server id") << 17 << hex("AABB000000020011") << hex("AABB00000005001102 01FF") << 0 << true
                                      << hex("01FF") << QString();
    const QByteArray coil = hex("AABB0000000600050003FF00");
    QTest::newRow("coil echo") << 5 << coil << coil << 0 << true << hex("01") << QString();
    QTest::newRow("coil echo differs") << 5 << coil << hex("AABB00000006000500030000") << 0 << true << hex("00")
                                       << QString();
    QTest::newRow("coil short answer") << 5 << coil << hex("AABB000000020005") << 0 << true << hex("01") << QString();
    QTest::newRow("coil answer too long") << 5 << coil << hex("AABB0000000600050003FF0000") << 0 << false
                                          << QByteArray() << QStringLiteral("NOT CORRECT REPLY SIZE");
    const QByteArray registers = hex("AABB0000000D0010000500030600010002 1234");
    QTest::newRow("registers echo") << 16 << registers << hex("AABB000000060010 00050003") << 0 << true << hex("01")
                                    << QString();
    QTest::newRow("registers echo, other quantity")
        << 16 << registers << hex("AABB000000060010 00050002") << 0 << true << hex("00") << QString();
    QTest::newRow("registers echo too short") << 16 << registers << hex("AABB0000000500100005 00") << 0 << false
                                              << QByteArray() << QStringLiteral("NOT CORRECT REPLY SIZE");
}

void TestModbusUtilities::replyData()
{
    QFETCH(int, function);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(int, dataSize);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    LogCapture log;
    QByteArray decoded;
    const QVariantMap parameters { { "funcCode", function } };
    QCOMPARE(decodeReplyData(reply, requestOf(request), request.size(), quint16(function), dataSize, parameters,
                             &decoded),
             accepted);
    QCOMPARE(decoded.toHex(' '), data.toHex(' '));
    if (!message.isEmpty()) {
        const QString expected = QStringLiteral("ERROR: !!!!!  %1  !!!!! Reply = %2 , request = MAP({funcCode = ")
                                     .arg(message, QString::fromLatin1(reply.toHex(':').toUpper()));
        QVERIFY2(log.contains(expected), qPrintable(log.lines().value(0).message()));
    }
}

void TestModbusUtilities::anyFrameFromTheWireIsReadWithinItsBytes()
{
    // Every cut of a good reply, and bytes of every value, in every place
    // that a length or count is read from: each is accepted or refused, and
    // AddressSanitizer or valgrind runs see no read past the reply.
    LogCapture log;
    const QByteArray good = hex("AABB00000007000304002A0100");
    const RequestBuffer request = requestOf(hex("AABB00000006000300100002"));
    for (int function : { 0, 1, 2, 3, 4, 5, 6, 15, 16, 17, 99 }) {
        for (int size = 0; size <= good.size() + 2; ++size) {
            const QByteArray cut = QByteArray(good + QByteArray(2, char(0xFF))).left(size);
            checkReplyHeader(cut, 0, quint16(function));
            QByteArray data;
            decodeReplyData(cut, request, 12, quint16(function), 2, {}, &data);
            QVERIFY(data.size() <= qMax(0, cut.size() - 8));
        }
        for (int byte = 0; byte < 256; byte += 17) {
            QByteArray odd = good;
            odd[5] = char(byte);
            odd[8] = char(byte);
            QByteArray data;
            if (decodeReplyData(odd, request, 12, quint16(function), 2, {}, &data))
                QVERIFY(data.size() <= odd.size());
        }
    }
}

void TestModbusUtilities::randomRepliesAreReadWithinTheirBytes()
{
    LogCapture log;
    QRandomGenerator random(20261219);
    const QList<QByteArray> requests { hex("AABB00000006000300100002"), hex("AABB00000006000100030003"),
                                       hex("AABB0000000600050003FF00"), hex("AABB0000000600060009004D"),
                                       hex("AABB0000000D00100005000306000100021234"), hex("AABB000000020011") };
    for (int round = 0; round < 20000; ++round) {
        const QByteArray requestBytes = requests.at(round % requests.size());
        const RequestBuffer request = requestOf(requestBytes);
        const quint16 function = quint8(requestBytes.at(7));
        // Mostly a header that passes, so the data reader is reached.
        QByteArray reply(int(random.bounded(0, 40)), Qt::Uninitialized);
        for (char &c : reply)
            c = char(random.bounded(256));
        if (reply.size() >= 8 && random.bounded(4) != 0) {
            reply[4] = char((reply.size() - 6) >> 8);
            reply[5] = char((reply.size() - 6) & 0xFF);
            reply[6] = 0;
            reply[7] = char(function);
        }
        const ReplyHeaderStatus status = checkReplyHeader(reply, 0, function);
        if (status != ReplyOk)
            continue;
        QByteArray data;
        const int dataSize = int(random.bounded(0, 130));
        if (!decodeReplyData(reply, request, requestBytes.size(), function, dataSize, {}, &data))
            continue;
        // A read gives the bytes after its count; a write, one flag byte.
        if (function <= ReadInputRegisters || function == ReportServerId)
            QCOMPARE(data.size(), reply.size() - 9);
        else
            QCOMPARE(data.size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestModbusUtilities)
#include "tst_modbus_utilities.moc"
