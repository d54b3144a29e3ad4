/*
 * Checks the Modbus worker from outside, by the bytes it sends, the signals it emits and the lines
 * it logs. A typical test creates a worker and a responder, brings the link up with
 * connectWorker(), scripts a reply or pushes raw bytes with pushTaken(), starts an order and
 * compares what its spies caught. Spies and log captures have to exist before the step they
 * observe. Functions ending in _data supply the rows for the test of the same name.
 */
#include "d_worker_modbus.h"
#include <test_support/modbus/scripted_modbus_responder.h>

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace ModbusDriver;

using StationTest::LogCapture;
using StationTest::ScriptedModbusResponder;

namespace {

// fromHex() skips characters that are no hex digits, so the frames below may contain blanks to
// group their fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Function 3 for 2 registers from 0x0010 = 16, unit 0. The length field 6 covers everything from
// the unit identifier on.
const QByteArray c_readRequest = hex("AABB00000006000300100002");
// Byte count 4, then 0x002A = 42 and 0x0100 = 256. Two different values, the second with an empty
// low byte, would expose swapped bytes or registers.
const QByteArray c_readReply = hex("AABB00000007000304002A0100");
// The parameters that produce c_readRequest, so a test can use the three constants together.
const QVariantMap c_read { { "funcCode", 3 }, { "register", 16 }, { "dataSize", 2 } };
const QString c_readHolding = QStringLiteral("modbus_read_holdingRegisters");

//! The worker, recording every frame its base hands to the analysis.
class FrameRecordingWorker : public DWorkerModbus
{
public:
    using DWorkerModbus::DWorkerModbus;

    // Records before it forwards, so a frame that the base class goes on to refuse is still
    // counted.
    QVariantMap analyseReceivedData(const QByteArray &data) override
    {
        frames.append(data);
        return DWorkerModbus::analyseReceivedData(data);
    }

    // In order of arrival; an empty list shows that no whole frame has reached the analysis yet.
    QByteArrayList frames;
};

} // namespace

/*
 * The worker on the test's thread, driven through its worker slots as its
 * local destination drives it, against a scripted peer on 127.0.0.1.
 */
class TestDWorkerModbus : public QObject
{
    Q_OBJECT

private:
    //! Connects \a worker to \a responder, with \a extra connect parameters.
    bool connectWorker(DWorkerModbus &worker, ScriptedModbusResponder &responder, const QVariantMap &extra = {});
    //! The answer to the order \a orderId, or an empty map after 3 s.
    QVariantMap answerOf(QSignalSpy &answers, quint64 orderId);
    /*!
     * Writes \a bytes to the worker unasked and waits until its socket
     * reader has taken them in; \a mostHeld, when given, gets the most bytes
     * seen kept between reads meanwhile.
     */
    bool pushTaken(ScriptedModbusResponder &responder, DWorkerModbus &worker, const QByteArray &bytes,
                   int *mostHeld = nullptr);

    // Incremented before use, so the first order is 101, well clear of id 1, which connectWorker()
    // uses. The counter runs on across the test functions because they share this object.
    quint64 m_nextOrderId = 100;

private slots:
    void readsRegistersOnTheWire();
    void repliesThatAreRefused_data();
    void repliesThatAreRefused();
    void aReplyInThreePiecesIsReadWholeOnce_data();
    void aReplyInThreePiecesIsReadWholeOnce();
    void twoRepliesInOneWriteAreReadAsTwo();
    void aTruncatedReplyIsNeverTakenForTheAnswer();
    void streamsThatAreNoModbusAreRefusedWithinTheBound_data();
    void streamsThatAreNoModbusAreRefusedWithinTheBound();
    void staleBytesAreDiscardedBeforeTheNextRequest();
    void writesAndDeviceInformation_data();
    void writesAndDeviceInformation();
    void requestsThatAreNotBuilt_data();
    void requestsThatAreNotBuilt();
    void ordersWaitForTheLink();
    void aConfiguredKeepAliveReadsItsRegister();
    void theDefaultKeepAliveAsksForTheDeviceInformation();
    void aSilentPeerLosesTheLink();
    void aLinkClosedUnderAPendingReadEndsTheRead();
};

// Succeeds once the order is answered, the link is up and the worker reports ready. Callers wrap
// it in QVERIFY, as nothing after it makes sense without a link.
bool TestDWorkerModbus::connectWorker(DWorkerModbus &worker, ScriptedModbusResponder &responder,
                                      const QVariantMap &extra)
{
    // Must come before the parameters are built, since they carry the port the responder listens
    // on.
    if (!responder.listen())
        return false;
    QVariantMap parameters { { "host", "127.0.0.1" }, { "port", responder.port() }, { "timeout", 2000 } };
    // insert() replaces an existing key, so a test can override the defaults above as well as add
    // to them.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        parameters.insert(it.key(), it.value());
    // Created before the order starts, so that an answer sent straight away is not lost.
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);
    // Order 1 is also the first id the shared builder gives, so the first connection of the process shows that
    // the keep-alive, which draws its id when the link comes up, does not take this order for its own.
    worker.sltStartOrder(1, QStringLiteral("connect"), parameters, 2000);
    const QVariantMap connected { { "doneOk", true }, { "connected", true } };
    // The answer is awaited first; by then isConnected() must already hold, while the ready status
    // is given more time to follow.
    return answerOf(answers, 1) == connected && worker.isConnected()
        && StationTest::waitUntil(
            [&] { return worker.getStatus() == ILocalWorker::CePsReady; }, StationTest::c_eventuallyMs);
}

// Returns the first answer with this id, so a later answer to the same order stays unseen; a test
// that needs a later one searches the spy itself. Answers to other orders are skipped, so one spy
// can serve several.
QVariantMap TestDWorkerModbus::answerOf(QSignalSpy &answers, quint64 orderId)
{
    QVariantMap found;
    StationTest::waitUntil(
        [&] {
            for (const QList<QVariant> &answer : answers) {
                if (answer.at(0).toULongLong() == orderId) {
                    found = answer.at(1).toMap();
                    return true;
                }
            }
            return false;
        },
        StationTest::c_eventuallyMs);
    return found;
}

// The plain case: one order, one request, one reply, with the exact bytes checked in one direction
// and the decoded values in the other.
void TestDWorkerModbus::readsRegistersOnTheWire()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    // Scripted before the order starts, so the responder has it at hand when the request arrives.
    responder.addReply(c_readReply);
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);
    QSignalSpy done(&worker, &DWorkerModbus::sigOrderDone);

    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    const QVariantMap answer = answerOf(answers, id);
    QCOMPARE(answer, (QVariantMap { { "values", QVariantList { 42, 256 } }, { "doneOk", true } }));
    // value(0) gives an empty array when no request came, so the comparison fails cleanly instead
    // of reading past the list.
    QCOMPARE(responder.requests().value(0), c_readRequest);
    // The end of the order is a signal of its own besides the answer, so it is awaited separately.
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(done.first().at(1).toMap().value("doneOk").toBool(), true);
}

// The rows with a malformed reply start from a good answer and spoil one field, so each message
// can be traced to a single check.
void TestDWorkerModbus::repliesThatAreRefused_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    const QString malformed = QStringLiteral("Malformed answer from the device");
    // 0x83 is function 3 with the exception flag 0x80, and 02 is the exception code. The
    // transaction is 0001 rather than AABB, so the row also shows that an exception is reported
    // ahead of a foreign transaction.
    QTest::newRow("exception") << hex("000100000003008302") << QStringLiteral("EXCEPTION")
                               << QStringLiteral("The device answered with Modbus exception 2 (illegal data address)");
    // As above but from unit 1 while unit 0 was asked: the exception must win over the unit
    // mismatch, which is the order checkReplyHeader() keeps.
    QTest::newRow("exception from unit 1") << hex("000100000003018302") << QStringLiteral("EXCEPTION")
                                           << QStringLiteral("The device answered with Modbus exception 2 (illegal data address)");
    // 0x63 = 99 has no text of its own, so the bare number has to reach the operator.
    QTest::newRow("exception of no known meaning") << hex("000100000003008363") << QStringLiteral("EXCEPTION")
                                                   << QStringLiteral("The device answered with Modbus exception 99");
    // Function 4 answers a request for function 3; the rest of the frame is consistent.
    QTest::newRow("other function") << hex("AABB00000007000404002A0100") << QStringLiteral("UNEXPECTED FUNCTION CODE")
        << malformed;
    // 0x00FF announces 6 + 255 = 261 bytes, one more than MaxFrameSize, so frameLength() calls it
    // garbage and the worker need not wait for the rest.
    QTest::newRow("length field lies") << hex("AABB000000FF000304002A0100") << QStringLiteral("BAD REPLY LENGTH")
        << malformed;
    // A length of 1 could not even cover the unit identifier and the function code.
    QTest::newRow("length field below a frame") << hex("AABB00000001000304002A0100") << QStringLiteral("BAD REPLY LENGTH")
        << malformed;
    QTest::newRow("another protocol") << hex("AABB00010007000304002A0100") << QStringLiteral("UNEXPECTED PROTOCOL ID")
        << malformed;
    // The header is right, but the byte count says 255 where 13 - 9 = 4 data bytes follow, so the
    // fault shows up only in decodeReplyData().
    QTest::newRow("byte count lies") << hex("AABB000000070003FF002A0100") << QStringLiteral("MALFORMED REPLY SIZE")
        << malformed;
    // Bytes that would decode to 42 and 256, refused solely because transaction 0001 is not the
    // AABB that was sent.
    QTest::newRow("other transaction") << hex("000100000007000304002A0100") << QStringLiteral("UNEXPECTED TRANSACTION ID")
        << malformed;
}

void TestDWorkerModbus::repliesThatAreRefused()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(QString, details);
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    responder.addReply(reply);
    LogCapture log;
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);

    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    // The reason goes up with the refusal: the operator reads what the device said.
    QCOMPARE(answerOf(answers, id), (QVariantMap { { "doneOk", false }, { "errDetails", details } }));
    // The shape logRefusedReply() gives its line: upper case bytes parted by colons, then the
    // request. The text stops at "MAP(" so that the test does not depend on how the parameters are
    // printed.
    const QString line = QStringLiteral("ERROR: !!!!!  %1  !!!!! Reply = %2 , request = MAP(")
                             .arg(message, QString::fromLatin1(reply.toHex(':').toUpper()));
    QVERIFY2(log.contains(line), qPrintable(line));
}

bool TestDWorkerModbus::pushTaken(ScriptedModbusResponder &responder, DWorkerModbus &worker, const QByteArray &bytes,
                                  int *mostHeld)
{
    // Read before the push, as the counter is a running total: with 13 bytes taken in so far and 5
    // to push, the wait ends at 18.
    const qint64 expected = worker.receivedFrames().bytesTakenIn() + bytes.size();
    responder.push(bytes);
    return StationTest::waitUntil([&] {
        // A sample on each poll, combined with the value already there, so the caller has to
        // initialise it.
        if (mostHeld)
            *mostHeld = qMax(*mostHeld, worker.receivedFrames().size());
        // The total is compared rather than the bytes held, because a completed frame leaves the
        // buffer and would make it look as if nothing had arrived.
        return worker.receivedFrames().bytesTakenIn() >= expected;
    });
}

// The cuts divide the 13 bytes of c_readReply. The length field is whole from byte 6 on, so 2 and
// 5 leave the frame length unknown after two pieces, 6 and 8 give a known length without data, and
// 9 and 11 part the two registers.
void TestDWorkerModbus::aReplyInThreePiecesIsReadWholeOnce_data()
{
    QTest::addColumn<int>("firstCut");
    QTest::addColumn<int>("secondCut");
    QTest::newRow("within the header") << 2 << 5;
    QTest::newRow("header, function, data") << 6 << 8;
    QTest::newRow("within the data") << 9 << 11;
}

// A frame spread over several reads must be held back until its last byte, then analysed and
// answered a single time.
void TestDWorkerModbus::aReplyInThreePiecesIsReadWholeOnce()
{
    QFETCH(int, firstCut);
    QFETCH(int, secondCut);
    FrameRecordingWorker worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    LogCapture log;
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);

    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    // The pieces must follow the request: bytes arriving before it could be discarded as stale
    // when it is sent.
    QTRY_COMPARE_WITH_TIMEOUT(responder.requests().size(), 1, StationTest::c_eventuallyMs);
    // Each piece goes once the worker has read the one before: nothing may be analysed or answered meanwhile.
    for (const QByteArray &piece : { c_readReply.left(firstCut), c_readReply.mid(firstCut, secondCut - firstCut) }) {
        QVERIFY(pushTaken(responder, worker, piece));
        QVERIFY(worker.frames.isEmpty());
        QVERIFY(answers.isEmpty());
    }
    QVERIFY(pushTaken(responder, worker, c_readReply.mid(secondCut)));
    QCOMPARE(answerOf(answers, id), (QVariantMap { { "values", QVariantList { 42, 256 } }, { "doneOk", true } }));
    // One entry equal to the whole reply proves that the pieces were joined and that no part was
    // handed over on its own.
    QCOMPARE(worker.frames, QByteArrayList { c_readReply });
    // A second request would mean that the worker had given up on the pieces and retried.
    QCOMPARE(responder.requests().size(), 1);
    // Neither a refused reply nor a dropped partial frame may have been logged on the way to the
    // right answer.
    QVERIFY(!log.contains(QStringLiteral("!!!!!")));
    QVERIFY(!log.contains(QStringLiteral("dropped")));
}

// The opposite of a split reply: 26 bytes arrive together and have to be cut after 13.
void TestDWorkerModbus::twoRepliesInOneWriteAreReadAsTwo()
{
    FrameRecordingWorker worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);

    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(responder.requests().size(), 1, StationTest::c_eventuallyMs);
    // Holds 99 twice, values that no order in this test may ever return.
    const QByteArray later = hex("AABB0000000700030400630063");
    QVERIFY(pushTaken(responder, worker, c_readReply + later));
    // Both frames reach the analysis, although a single order is waiting.
    QCOMPARE(worker.frames, (QByteArrayList { c_readReply, later }));
    // The first whole frame answers the order that waits; the one behind it answers no later order.
    QCOMPARE(answerOf(answers, id).value("values").toList(), (QVariantList { 42, 256 }));
    // New values, 7 and 8, so an answer of 99 would betray the leftover frame and 42 a repeated
    // first reply.
    responder.addReply(hex("AABB0000000700030400070008"));
    const quint64 next = ++m_nextOrderId;
    worker.sltStartOrder(next, c_readHolding, c_read, 2000);
    QCOMPARE(answerOf(answers, next).value("values").toList(), (QVariantList { 7, 8 }));
}

void TestDWorkerModbus::aTruncatedReplyIsNeverTakenForTheAnswer()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    // The first request gets five bytes and no more; its retry gets the whole reply.
    responder.addReply(hex("AABB000000"));
    // Were the five bytes kept, the retry's reply would be read as AA BB 00 00 00 AA: protocol 0,
    // length 0x00AA = 170. The worker would then wait for a 176-byte frame that never comes.
    responder.addReply(c_readReply);
    LogCapture log;
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);

    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    // answerOf() would stop at the first answer with this id, which need not carry values, so the
    // search here insists on them.
    QVERIFY(StationTest::waitUntil([&] {
        for (const QList<QVariant> &answer : qAsConst(answers)) {
            if (answer.at(0).toULongLong() == id && answer.at(1).toMap().contains("values"))
                return true;
        }
        return false;
    }));
    // Its five bytes never started the retry's reply: they went with the retry's request.
    for (const QList<QVariant> &answer : qAsConst(answers)) {
        if (answer.at(0).toULongLong() == id && answer.at(1).toMap().contains("values"))
            QCOMPARE(answer.at(1).toMap().value("values").toList(), (QVariantList { 42, 256 }));
    }
    // The first request and one retry, no more.
    QCOMPARE(responder.requests().size(), 2);
    QVERIFY(log.contains(QStringLiteral("WARNING: an incomplete frame of 5 bytes is dropped, bytes = AA:BB:00:00:00")));
}

// The rows differ in what betrays the stream: a nonzero protocol field or an impossible length.
void TestDWorkerModbus::streamsThatAreNoModbusAreRefusedWithinTheBound_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("message");
    // Bytes 2 and 3 are "LL", 0x4C4C, where a Modbus frame has protocol 0.
    QTest::newRow("text") << QByteArray("HELLO, THIS IS NO MODBUS\r\n") << QStringLiteral("UNEXPECTED PROTOCOL ID");
    // Protocol 0 passes, so the length 0xFFFF has to be caught. The zeros behind it must not be
    // taken for a new frame.
    QTest::newRow("a length beyond any frame, then more")
        << hex("AABB0000FFFF00") + QByteArray(1000, '\0') << QStringLiteral("BAD REPLY LENGTH");
    // 1048576 bytes, far more than one frame can hold, to show that the worker does not hoard what
    // it cannot use.
    QTest::newRow("a flood of 1 MiB") << QByteArray(1 << 20, 'A') << QStringLiteral("UNEXPECTED PROTOCOL ID");
}

// Checks three things about a hopeless stream: the waiting order is refused, memory and log stay
// bounded, and the same connection works again afterwards.
void TestDWorkerModbus::streamsThatAreNoModbusAreRefusedWithinTheBound()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, message);
    FrameRecordingWorker worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    LogCapture log;
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);
    QSignalSpy done(&worker, &DWorkerModbus::sigOrderDone);

    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    // The stream has to answer a request that is waiting; sent earlier, it would test unrequested
    // bytes instead.
    QTRY_COMPARE_WITH_TIMEOUT(responder.requests().size(), 1, StationTest::c_eventuallyMs);
    // Zero to start with, because pushTaken() takes the maximum of this and its samples.
    int mostHeld = 0;
    QVERIFY(pushTaken(responder, worker, stream, &mostHeld));
    // Refused at once, never analysed, and never more kept than one frame may be long.
    QCOMPARE(answerOf(answers, id),
             (QVariantMap { { "doneOk", false }, { "errDetails", "Malformed answer from the device" } }));
    QVERIFY(worker.frames.isEmpty());
    QVERIFY2(mostHeld <= ModbusUtilities::MaxFrameSize, qPrintable(QString::number(mostHeld)));
    QVERIFY2(log.contains(QStringLiteral("ERROR: !!!!!  %1  !!!!! Reply = ").arg(message)), qPrintable(message));
    // One line for each request the stream answered (the order and its retry), not one for each read.
    QVERIFY(log.linesContaining(QStringLiteral("start no frame")).size() <= 2);

    // The retry's run is over: the next request puts the stream in step again.
    QVERIFY(StationTest::waitUntil([&] {
        // Waits for the end of this order by its id, as the spy may also hold the end of another
        // one.
        return std::any_of(done.cbegin(), done.cend(), [&](const QList<QVariant> &end) { return end.at(0).toULongLong() == id; });
    }));
    responder.addReply(c_readReply);
    const quint64 next = ++m_nextOrderId;
    worker.sltStartOrder(next, c_readHolding, c_read, 2000);
    QCOMPARE(answerOf(answers, next).value("values").toList(), (QVariantList { 42, 256 }));
    // The good reply is the sole frame recorded, so nothing of the stream was analysed even after
    // the worker fell into step again.
    QCOMPARE(worker.frames, QByteArrayList { c_readReply });
}

void TestDWorkerModbus::staleBytesAreDiscardedBeforeTheNextRequest()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    // An answer nobody asked for, which a careless read would take for the next reply.
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);
    LogCapture log;
    // A complete and well-formed reply carrying 99 twice, so nothing but its timing marks it as
    // wrong.
    responder.push(hex("AABB0000000700030400630063"));
    // Waiting for the log line makes sure that the frame was dealt with before the order starts;
    // otherwise the two could race.
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QStringLiteral("Reply = AA:BB:00:00:00:07:00:03:04:00:63:00:63")), StationTest::c_eventuallyMs);
    responder.addReply(c_readReply);
    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    QCOMPARE(answerOf(answers, id).value("values").toList(), (QVariantList { 42, 256 }));
}

// Each row pairs the exact request bytes with a reply and the answer expected from it. Writes
// answer with one value, 1 when the reply confirms the request and 0 when it does not.
void TestDWorkerModbus::writesAndDeviceInformation_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantMap>("input");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QVariantMap>("answer");
    // Function 5 at address 3 with 0xFF00 for on. A device confirms it by sending the same bytes
    // back, so it serves as request and reply.
    const QByteArray coil = hex("AABB0000000600050003FF00");
    QTest::newRow("coil on, echoed") << "modbus_write_coilsRegister"
                                     << QVariantMap { { "funcCode", 5 }, { "register", 3 }, { "data", 1 } } << coil
                                     << coil << QVariantMap { { "values", QVariantList { 1 } }, { "doneOk", true } };
    // The device echoes 0x0000 instead of 0xFF00. decodeReplyData() finds the difference at byte
    // 10 and gives 0, yet the order itself still ends well.
    QTest::newRow("coil on, other echo") << "modbus_write_coilsRegister"
                                         << QVariantMap { { "funcCode", 5 }, { "register", 3 }, { "data", 1 } } << coil
                                         << hex("AABB00000006000500030000")
                                         << QVariantMap { { "values", QVariantList { 0 } }, { "doneOk", true } };
    // Without "funcCode" the same function 5 request is expected; compare the multiple write
    // below, which is refused without it.
    QTest::newRow("coil on, no function named") << "modbus_write_coilsRegister"
                                                << QVariantMap { { "register", 3 }, { "data", 1 } } << coil << coil
                                                << QVariantMap { { "values", QVariantList { 1 } }, { "doneOk", true } };
    // Three registers take 6 bytes, so the length field is 1 + 1 + 2 + 2 + 1 + 6 = 13 = 0x0D. The
    // reply repeats only address 5 and count 3.
    const QByteArray registers = hex("AABB0000000D0010000500030600010002 1234");
    QTest::newRow("registers") << "modbus_write_multipleRegisters"
                               << QVariantMap { { "funcCode", 16 }, { "register", 5 }, { "data", QVariantList { 1, 2, 0x1234 } } }
                               << registers << hex("AABB000000060010 00050003")
                               << QVariantMap { { "values", QVariantList { 1 } }, { "doneOk", true } };
    // The request has no function data, hence length 2. The answer joins the two reply bytes with
    // the host and "httpPort" given when connecting.
    QTest::newRow("device information")
        << "modbus_device_information" << QVariantMap() << hex("AABB000000020011") << hex("AABB00000005001102 01FF")
        << QVariantMap { { "info", hex("01FF") }, { "ipAdress", "127.0.0.1" }, { "httpPort", 8080 }, { "doneOk", true } };
}

void TestDWorkerModbus::writesAndDeviceInformation()
{
    QFETCH(QString, function);
    QFETCH(QVariantMap, input);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QVariantMap, answer);
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    // Given for every row, though only the device information row expects it back in its answer.
    QVERIFY(connectWorker(worker, responder, { { "httpPort", 8080 } }));
    responder.addReply(reply);
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);
    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, function, input, 2000);
    QCOMPARE(answerOf(answers, id), answer);
    // Compared as spaced hex text, so a failure prints readable bytes.
    QCOMPARE(responder.requests().value(0).toHex(' '), request.toHex(' '));
}

// The rows fail at different stages: while the parameters are read, while the data is converted,
// or while the frame is sized. The messages are matched as the worker writes them, spelling
// included.
void TestDWorkerModbus::requestsThatAreNotBuilt_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariantMap>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("read without register") << c_readHolding << QVariantMap { { "funcCode", 3 } }
                                           << QStringLiteral(", packet lenght is null");
    QTest::newRow("empty input") << c_readHolding << QVariantMap() << QStringLiteral(",  Empty parameters");
    // Functions 15 and 16 both write several values, so here "funcCode" cannot be left out.
    QTest::newRow("multiple without funcCode")
        << "modbus_write_multipleRegisters" << QVariantMap { { "register", 1 }, { "data", QVariantList { 1, 2 } } }
        << QStringLiteral(", Modbus worker : Failure to get functionCode!");
    // The first element is valid and the second is not; one bad element is enough to refuse the
    // whole list.
    QTest::newRow("multiple with bad data")
        << "modbus_write_multipleRegisters"
        << QVariantMap { { "funcCode", 16 }, { "register", 1 }, { "data", QVariantList { 1, "x" } } }
        << QStringLiteral(", Modbus worker : Failure to get data!");
    // 122 registers need 13 + 244 = 257 bytes, one more than the request buffer holds; 121 is the
    // most that fits.
    QTest::newRow("122 registers")
        << "modbus_write_multipleRegisters"
        << QVariantMap { { "funcCode", 16 }, { "register", 1 }, { "data", QVector<QVariant>(122, 1).toList() } }
        << QStringLiteral(", packet lenght is null");
    // The key is present but cannot be converted, unlike the next row, where it is missing and
    // another message is expected.
    QTest::newRow("coil with bad data") << "modbus_write_coilsRegister"
                                        << QVariantMap { { "funcCode", 5 }, { "register", 1 }, { "data", "x" } }
                                        << QStringLiteral("ERROR: data is not valid");
    QTest::newRow("coil without data") << "modbus_write_coilsRegister"
                                       << QVariantMap { { "funcCode", 5 }, { "register", 1 } }
                                       << QStringLiteral("ERROR: data is empty");
    QTest::newRow("register without data") << "modbus_write_singleRegister"
                                           << QVariantMap { { "funcCode", 6 }, { "register", 1 } }
                                           << QStringLiteral("ERROR: data is empty");
}

void TestDWorkerModbus::requestsThatAreNotBuilt()
{
    QFETCH(QString, function);
    QFETCH(QVariantMap, input);
    QFETCH(QString, message);
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    LogCapture log;
    QSignalSpy requests(&responder, &ScriptedModbusResponder::requestReceived);
    QSignalSpy done(&worker, &DWorkerModbus::sigOrderDone);
    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, function, input, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, StationTest::c_eventuallyMs);
    // The order has to end, and end as failed, rather than leave its requester waiting for a
    // time-out.
    QCOMPARE(done.first().at(1).toMap().value("doneOk").toBool(), false);
    QVERIFY2(log.contains(message), qPrintable(message));
    // wait() returning false means that no request arrived in these 100 ms. The default keep-alive
    // does not disturb this, as its first request is due about 5 s after connecting.
    QVERIFY(!requests.wait(100));
}

// Covers both ways in without a link: an order through the slot, and a direct call of a read
// method.
void TestDWorkerModbus::ordersWaitForTheLink()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    QSignalSpy errors(&worker, &DWorkerModbus::sigOrderError);
    worker.sltStartOrder(7, c_readHolding, c_read, 2000);
    // Checked without waiting, so the refusal has to be emitted inside sltStartOrder() itself.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(1).toMap(), (QVariantMap { { "Connection", "Undone" } }));

    LogCapture log;
    QVariantMap out;
    // A direct call skips the slot's check, so the method must refuse by itself and put the reason
    // into out.
    QVERIFY(!worker.readRegisters(8, c_read, out));
    QCOMPARE(out, (QVariantMap { { "doneOk", false }, { "errDetails", "Not connected to the device" } }));
    QVERIFY(log.contains(QStringLiteral("ERROR: OrderId = 8 , Driver not connected!")));
}

void TestDWorkerModbus::aConfiguredKeepAliveReadsItsRegister()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    // Created before connecting, so a keep-alive sent as soon as the link is up is still recorded.
    QSignalSpy requests(&responder, &ScriptedModbusResponder::requestReceived);
    // Replies with the single value 7 are scripted ahead, so that the keep-alives are answered and
    // the link is not given up during the measurement.
    for (int i = 0; i < 3; ++i)
        responder.addReply(hex("AABB0000000500030200 07"));
    // The register is given as text on purpose; "100" must appear on the wire as 0x0064.
    QVERIFY(connectWorker(worker, responder,
                          { { "keepAliveFunction", "modbus_read_holdingRegisters" },
                            { "keepAliveFunctionRegister", "100" } }));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    const qint64 first = clock.elapsed();
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    // Only the gap between two requests is judged, 2000 ms give or take 300, so the time spent
    // connecting does not matter.
    QVERIFY2(qAbs(clock.elapsed() - first - 2000) <= 300, qPrintable(QString::number(clock.elapsed() - first)));
    // Function 3 at register 0x0064 = 100 for one register; both requests must be identical.
    QCOMPARE(requests.at(0).at(0).toByteArray(), hex("AABB00000006000300640001"));
    QCOMPARE(requests.at(1).at(0).toByteArray(), hex("AABB00000006000300640001"));
}

// Without keep-alive parameters the worker is expected to send function 17, and at a slower pace
// than with a configured register.
void TestDWorkerModbus::theDefaultKeepAliveAsksForTheDeviceInformation()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QSignalSpy requests(&responder, &ScriptedModbusResponder::requestReceived);
    responder.addReply(hex("AABB00000005001102 01FF"));
    QElapsedTimer clock;
    QVERIFY(connectWorker(worker, responder));
    // Started once the link is up, as the 5000 ms run from there and not from the "connect" order.
    clock.start();
    QVERIFY(requests.wait(StationTest::c_eventuallyMs));
    QVERIFY2(qAbs(clock.elapsed() - 5000) <= 300, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(requests.first().at(0).toByteArray(), hex("AABB000000020011"));
}

// No reply is scripted, so the socket stays open while every keep-alive goes unanswered; the
// worker has to notice the dead peer by itself.
void TestDWorkerModbus::aSilentPeerLosesTheLink()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QSignalSpy errors(&worker, &DWorkerModbus::sigOrderError);
    // Created before connecting, so the list also holds the first "connected" answer, which the
    // last check needs.
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);
    QVERIFY(connectWorker(worker, responder,
                          { { "keepAliveFunction", "modbus_read_holdingRegisters" },
                            { "keepAliveFunctionRegister", "100" } }));
    LogCapture log;
    // The first keep-alive after 2 s, then five more at a quarter of that.
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), StationTest::c_eventuallyMs);
    QCOMPARE(errors.last().at(1).toMap(), (QVariantMap { { "keepAlive", "Failure" } }));
    QVERIFY(!worker.isConnected());
    // The "connect" order hears of the loss, after its link came up.
    QVariantList linkStates;
    for (const QList<QVariant> &answer : qAsConst(answers)) {
        // Id 1 is the "connect" order of connectWorker(); it stays interested in the link after
        // its first answer.
        if (answer.at(0).toULongLong() == 1)
            linkStates.append(answer.at(1).toMap().value("connected"));
    }
    // The whole list is compared, so the loss must be reported a single time and after the link
    // came up.
    QCOMPARE(linkStates, (QVariantList { true, false }));
}

// No reply is scripted, so the read is certain to be pending when the peer closes the connection.
void TestDWorkerModbus::aLinkClosedUnderAPendingReadEndsTheRead()
{
    DWorkerModbus worker(QStringLiteral("modbus"));
    ScriptedModbusResponder responder;
    QVERIFY(connectWorker(worker, responder));
    QSignalSpy answers(&worker, &DWorkerModbus::sigOrderAnswer);
    QSignalSpy done(&worker, &DWorkerModbus::sigOrderDone);
    QSignalSpy errors(&worker, &DWorkerModbus::sigOrderError);
    LogCapture log;

    const quint64 id = ++m_nextOrderId;
    worker.sltStartOrder(id, c_readHolding, c_read, 2000);
    // Closing before the request is on the wire would test an order without a link instead.
    QTRY_COMPARE_WITH_TIMEOUT(responder.requests().size(), 1, StationTest::c_eventuallyMs);
    responder.closeClient();

    // The requester hears of the end well before its own time-out, and
    // without values.
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), StationTest::c_eventuallyMs);
    // The first order to end must be the read itself.
    QCOMPARE(done.first().at(0).toULongLong(), id);
    QCOMPARE(done.first().at(1).toMap().value("doneOk").toBool(), false);
    for (const QList<QVariant> &answer : qAsConst(answers)) {
        if (answer.at(0).toULongLong() == id)
            QVERIFY(!answer.at(1).toMap().contains("values"));
    }
    QVERIFY(!worker.isConnected());
    // The "connect" order hears of the loss.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda is called in place, and the macro evaluates the whole expression again on
            // each poll, so answers arriving later are seen too.
            for (const QList<QVariant> &answer : qAsConst(answers)) {
                if (answer.at(0).toULongLong() == 1 && answer.at(1).toMap().value("connected") == QVariant(false))
                    return true;
            }
            return false;
        }(),
        StationTest::c_eventuallyMs);

    // A new connection serves orders again.
    QSignalSpy reconnected(&worker, &DWorkerModbus::sigOrderAnswer);
    // A new id keeps the second connection's answers apart from those of order 1, which already
    // include a loss.
    const quint64 connectId = ++m_nextOrderId;
    worker.sltStartOrder(connectId, QStringLiteral("connect"),
                         { { "host", "127.0.0.1" }, { "port", responder.port() }, { "timeout", 2000 } }, 2000);
    // The same responder and port are used again, so the worker must have cleared away its old
    // socket.
    QCOMPARE(answerOf(reconnected, connectId), (QVariantMap { { "doneOk", true }, { "connected", true } }));
    // As in connectWorker(), the answer alone is not enough; the read waits until the worker
    // reports ready.
    QTRY_COMPARE_WITH_TIMEOUT(worker.getStatus(), ILocalWorker::CePsReady, StationTest::c_eventuallyMs);
    responder.addReply(c_readReply);
    const quint64 readId = ++m_nextOrderId;
    worker.sltStartOrder(readId, c_readHolding, c_read, 2000);
    QCOMPARE(answerOf(reconnected, readId),
             (QVariantMap { { "values", QVariantList { 42, 256 } }, { "doneOk", true } }));
}

// Runs the tests with an event loop but no display, which the sockets and timers need. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestDWorkerModbus)
#include "tst_d_worker_modbus.moc"
