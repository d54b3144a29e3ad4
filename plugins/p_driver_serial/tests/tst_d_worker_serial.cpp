/*
 * Plays the far end of a serial line against a worker and checks both what the orders answer and
 * what reaches the line. Each test builds its own bench, opens the port and starts orders, which
 * are known from then on by a numeric id; answers, frames and the end of an order are all looked
 * up by that id. A zero id means that the order did not start. Listening orders are started before
 * the far end writes, because a frame goes to whoever listens when it is dispatched. Where a test
 * shows that something does not happen, it first waits for a later event or a fixed time.
 */
#include "serial_worker_bench.h"

#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using SerialDriver::DWorkerSerial;
using SerialDriverTest::Answer;
using SerialDriverTest::WorkerBench;

namespace {

// The key serves both ways: it holds the received bytes in a listener's answer, and the bytes to
// send in the parameters of "write" and of the keep-alive order.
const QString c_frame = QStringLiteral("frame");
// Running number of a received frame. Consecutive frames differ by one, and listeners sharing a
// frame see the same number.
const QString c_number = QStringLiteral("number");

// Keeps the order of arrival and the count: an answer without a frame gives an empty entry and is
// not skipped, so a stray answer shows up in a comparison.
QByteArrayList framesOf(const QList<Answer> &answers)
{
    QByteArrayList frames;
    for (const Answer &answer : answers)
        frames << answer.data.value(c_frame).toByteArray();
    return frames;
}

} // namespace

/*
 * The serial worker alone, through its local destination, over a
 * pseudo-terminal pair: framing, routing, writing and the keep-alive.
 */
class TestDWorkerSerial : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
    // fills the table of rows for the slot of the same name without that ending, which then runs
    // once for each row.
    void framesEndAtEachTerminator_data();
    void framesEndAtEachTerminator();
    void aRemainderBecomesAFrameAfterSilence();
    void framesSplitAndJoinedAcrossReads();
    void rawModeKeepsEachChunkWhole();
    void validatorsChooseTheListener_data();
    void validatorsChooseTheListener();
    void parallelListeningGivesEveryoneOneNumber();
    void aSecondListenerJoinsInsteadOfTakingOver();
    void aStoppedListenerTakesNoMoreFrames();
    void theSerialSettingsReachTheLine_data();
    void theSerialSettingsReachTheLine();
    void writePutsTheFrameOnTheLine();
    void writeWithoutFrameFails();
    void ordersAreRefusedOnceDisconnected();
    void aLinkGivenUpForItsFailuresLeavesThePortClosed();
    void aMissingPortIsToldOnceAndNotRetried();
    void keepAliveDeclaresASilentLinkLost();
    void keepAliveAnsweredKeepsTheLinkAndAcknowledges_data();
    void keepAliveAnsweredKeepsTheLinkAndAcknowledges();
    void dataWhileTheAnswerIsAwaitedReachesItsListener();
    void changeDevicePathReopensWithTheStoredSettings();
    void aFarEndThatGoesIsALostLinkAndAnotherConnectOpensAgain();
    void aReadThatFindsNothingLeavesTheLinkUp();
};

void TestDWorkerSerial::framesEndAtEachTerminator_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("frames");
    // CR LF counts as one end, so these bytes make three frames; taking CR and LF apart would add
    // a fourth frame holding only "\n".
    QTest::newRow("CR LF, CR, LF") << QByteArray("P\r\nQ\rR\n") << QByteArrayList { "P\r\n", "Q\r", "R\n" };
    QTest::newRow("LF then CR") << QByteArray("X\nY\r") << QByteArrayList { "X\n", "Y\r" };
    // In the reverse order the two characters do not pair: LF closes "A\n", and the CR then closes
    // a frame with nothing before it, which is delivered as "\r".
    QTest::newRow("LF CR is two ends") << QByteArray("A\n\rB\r") << QByteArrayList { "A\n", "\r", "B\r" };
    QTest::newRow("a lone CR") << QByteArray("\r") << QByteArrayList { "\r" };
}

void TestDWorkerSerial::framesEndAtEachTerminator()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, frames);
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    // An empty validator accepts any frame, so nothing the worker cuts out of the bytes is lost to
    // the test.
    const quint64 listener = bench.listen(QByteArray());
    QVERIFY(listener);

    QVERIFY(bench.device().write(bytes));
    QVERIFY(bench.waitForFrames(listener, frames.size()));
    // waitForFrames is satisfied once the expected count is there. Waiting two more reception
    // delays lets a wrongly kept remainder come out as an extra frame, which the exact comparison
    // then catches.
    QTest::qWait(DWorkerSerial::receptionDelay * 2);
    QCOMPARE(framesOf(bench.frames(listener)), frames);
}

void TestDWorkerSerial::aRemainderBecomesAFrameAfterSilence()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    const quint64 listener = bench.listen(QByteArray());
    QVERIFY(listener);

    const qint64 writtenAt = bench.elapsed();
    // The first three frames end at their terminators. "S" has none, so only the reception delay
    // can release it as the fourth.
    QVERIFY(bench.device().write("P\r\nQ\rR\nS"));
    QVERIFY(bench.waitForFrames(listener, 4));
    const QList<Answer> frames = bench.frames(listener);
    QCOMPARE(framesOf(frames), (QByteArrayList { "P\r\n", "Q\r", "R\n", "S" }));
    // The starting number is not fixed by the test; only the step of one between neighbours is
    // checked, across the remainder as well.
    const quint32 first = frames.first().data.value(c_number).toUInt();
    for (int i = 0; i < frames.size(); ++i)
        QCOMPARE(frames.at(i).data.value(c_number).toUInt(), first + quint32(i));
    // The remainder waits for the silence after the read, which came after the write; a busy machine only
    // lengthens it. (A coarse timer may fire up to 5 % early.)
    const qint64 waited = frames.at(3).atMs - writtenAt;
    // The multiplication has to come first: in integer arithmetic 95 / 100 is 0, and the bound
    // would then accept any wait.
    QVERIFY2(waited >= DWorkerSerial::receptionDelay * 95 / 100, qPrintable(QString::number(waited)));
}

void TestDWorkerSerial::framesSplitAndJoinedAcrossReads()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    const quint64 listener = bench.listen(QByteArray());
    QVERIFY(listener);

    // The cuts fall inside frames: "AB" and "C\r\nD" give "ABC\r\n" and leave "D", which "E\n"
    // completes to "DE\n". The pieces are written without a pause, as a silence of the reception
    // delay would release "AB" or "D" as a frame of its own.
    QVERIFY(bench.device().write("AB"));
    QVERIFY(bench.device().write("C\r\nD"));
    QVERIFY(bench.device().write("E\n"));
    QVERIFY(bench.waitForFrames(listener, 2));
    QTest::qWait(DWorkerSerial::receptionDelay * 2);
    QCOMPARE(framesOf(bench.frames(listener)), (QByteArrayList { "ABC\r\n", "DE\n" }));
}

void TestDWorkerSerial::rawModeKeepsEachChunkWhole()
{
    WorkerBench bench;
    // The map given to connectPort adds to the bench's port settings; raw mode is part of opening
    // the port, not a later order.
    QVERIFY(bench.connectPort({ { QStringLiteral("rawMode"), true } }));
    const quint64 listener = bench.listen(QByteArray());
    QVERIFY(listener);

    QVERIFY(bench.device().write("A\r\nB\rC"));
    QVERIFY(bench.waitForFrames(listener, 1));
    // How the bytes are divided among reads is not fixed, so the joined frames are compared and
    // not their number. The comparison is retried because the first frame may hold only part of
    // the bytes.
    QTRY_COMPARE(framesOf(bench.frames(listener)).join(), QByteArray("A\r\nB\rC"));
    // Nothing is held back: a frame without terminator comes with its chunk.
    for (const QByteArray &frame : framesOf(bench.frames(listener)))
        QVERIFY(!frame.isEmpty());
}

void TestDWorkerSerial::validatorsChooseTheListener_data()
{
    QTest::addColumn<QByteArray>("frame");
    // Index into the list of three listening orders that the test starts: 0 for "ID", 1 for "||OK"
    // and 2 for the empty validator.
    QTest::addColumn<int>("listener");
    // This frame satisfies all three validators, yet only the first listener may receive it; the
    // other two are checked to stay empty.
    QTest::newRow("starts with ID") << QByteArray("ID42 OK\r") << 0;
    QTest::newRow("contains OK") << QByteArray("xx OK yy\r") << 1;
    QTest::newRow("anything else") << QByteArray("hello\r") << 2;
    // Holding "ID" further on is not enough for the plain validator, and there is no "OK" in it,
    // so the frame falls to the listener that accepts anything.
    QTest::newRow("ID not at the start") << QByteArray("xID\r") << 2;
}

void TestDWorkerSerial::validatorsChooseTheListener()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, listener);
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    // Plain text has to stand at the start of the frame, text after "||" may stand anywhere in it,
    // and an empty validator takes what the others leave. A braced list is evaluated from left to
    // right, so the orders start in this sequence.
    const QList<quint64> listeners { bench.listen("ID"), bench.listen("||OK"), bench.listen("") };
    QVERIFY(!listeners.contains(0));

    QVERIFY(bench.device().write(frame));
    QVERIFY(bench.device().write("ID-marker\r"));
    // The marker always goes to the first listener: once it came, the frame before it was dispatched.
    QVERIFY(bench.waitForFrames(listeners.at(0), listener == 0 ? 2 : 1));
    // All three listeners are compared with their full expected list, so a frame delivered twice
    // or to a second listener fails the row, not only one that went missing.
    for (int i = 0; i < listeners.size(); ++i) {
        QByteArrayList expected;
        if (i == listener)
            expected << frame;
        if (i == 0)
            expected << "ID-marker\r";
        QCOMPARE(framesOf(bench.frames(listeners.at(i))), expected);
    }
}

void TestDWorkerSerial::parallelListeningGivesEveryoneOneNumber()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    const QList<quint64> listeners { bench.listen("ID"), bench.listen("||OK"), bench.listen("") };
    // The mode is switched on after the listeners have registered, so it has to apply to orders
    // that already exist. Its answer is awaited before any bytes are written.
    const quint64 parallel = bench.start(QStringLiteral("setParallelListening"),
        { { QStringLiteral("parallelListening"), true } });
    QVERIFY(bench.waitForAnswers(parallel, 1));

    // Neither frame starts with "ID" or contains "OK". Without parallel listening only the third
    // order would get them, so their arrival at the first two shows that validators no longer
    // decide.
    QVERIFY(bench.device().write("first\rsecond\r"));
    for (quint64 listener : listeners)
        QVERIFY(bench.waitForFrames(listener, 2));
    // The number belongs to the frame and not to the delivery: three listeners receiving two
    // frames use up two numbers, not six.
    const quint32 number = bench.frames(listeners.first()).first().data.value(c_number).toUInt();
    for (quint64 listener : listeners) {
        const QList<Answer> frames = bench.frames(listener);
        QCOMPARE(framesOf(frames), (QByteArrayList { "first\r", "second\r" }));
        QCOMPARE(frames.at(0).data.value(c_number).toUInt(), number);
        QCOMPARE(frames.at(1).data.value(c_number).toUInt(), number + 1);
    }
}

void TestDWorkerSerial::aSecondListenerJoinsInsteadOfTakingOver()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    // Parallel listening is not switched on here. The two orders share frames because their
    // validators are the same.
    const quint64 tool = bench.listen("");
    const quint64 panel = bench.listen("");

    QVERIFY(bench.device().write("result\r"));
    QVERIFY(bench.waitForFrames(tool, 1));
    QVERIFY(bench.waitForFrames(panel, 1));
    // Comparing the whole data map covers the frame and its number at once.
    QCOMPARE(bench.frames(tool).first().data, bench.frames(panel).first().data);
}

void TestDWorkerSerial::aStoppedListenerTakesNoMoreFrames()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    // As long as either "ID" listener remains it takes "ID1\r" ahead of the catch-all one, so the
    // frame's arrival there shows that both are gone.
    const quint64 stopped = bench.listen("ID");
    const quint64 named = bench.listen("ID");
    const quint64 catchAll = bench.listen("");

    // Two ways to end a listener are covered: stopping the order itself, and a separate
    // "stopListening" order that names the other one by its id. Both ends are awaited before the
    // write, so the frame cannot overtake them.
    bench.stop(stopped);
    QVERIFY(bench.waitForEnd(stopped));
    const quint64 stopListening =
        bench.start(QStringLiteral("stopListening"), { { QStringLiteral("orderId"), named } });
    QVERIFY(bench.waitForEnd(stopListening));

    QVERIFY(bench.device().write("ID1\r"));
    QVERIFY(bench.waitForFrames(catchAll, 1));
    QCOMPARE(framesOf(bench.frames(catchAll)), QByteArrayList { "ID1\r" });
    QVERIFY(bench.frames(stopped).isEmpty());
    QVERIFY(bench.frames(named).isEmpty());
}

void TestDWorkerSerial::theSerialSettingsReachTheLine_data()
{
    // The settings as "connect" takes them: the serial port's own enumeration values. A pseudo-terminal keeps
    // the speed, the stop bits and the flow control, but always reads 8 data bits without parity, so those two
    // cannot be seen here.
    QTest::addColumn<uint>("baudRate");
    // The columns are unsigned and the row values carry the u suffix, because Qt Test requires the
    // type of each value to match its column.
    QTest::addColumn<uint>("stopBits");
    QTest::addColumn<uint>("flowControl");
    QTest::newRow("9600, one stop bit") << 9600u << 1u << 0u;
    QTest::newRow("19200, two stop bits, RTS/CTS") << 19200u << 2u << 1u;
    QTest::newRow("115200, XON/XOFF") << 115200u << 1u << 2u;
}

void TestDWorkerSerial::theSerialSettingsReachTheLine()
{
    QFETCH(uint, baudRate);
    QFETCH(uint, stopBits);
    QFETCH(uint, flowControl);
    WorkerBench bench;
    // Seven data bits and a parity are passed although the line cannot show them: opening the port
    // still has to succeed with them present.
    QVERIFY(bench.connectPort({ { QStringLiteral("baud_rate"), baudRate }, { QStringLiteral("data_bits"), 7u },
        { QStringLiteral("parity"), 2u }, { QStringLiteral("stop_bits"), stopBits },
        { QStringLiteral("flow_control"), flowControl } }));

    const StationTest::PseudoTerminal::LineSettings line = bench.device().lineSettings();
    QCOMPARE(line.baudRate, int(baudRate));
    QCOMPARE(line.stopBits, int(stopBits));
    // A flow control of 0 must leave both flags off, 1 sets only the hardware one and 2 only the
    // software one; the two comparisons together cover all three rows.
    QCOMPARE(line.hardwareFlowControl, flowControl == 1);
    QCOMPARE(line.softwareFlowControl, flowControl == 2);
}

void TestDWorkerSerial::writePutsTheFrameOnTheLine()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    const quint64 write = bench.start(QStringLiteral("write"), { { c_frame, QByteArray("ABC") } });
    QVERIFY(bench.waitForAnswers(write, 1));
    QCOMPARE(bench.answers(write).first().data.value(QStringLiteral("cmd_success")), QVariant(true));
    QCOMPARE(bench.readDevice(3), QByteArray("ABC"));
    // A short extra wait shows that the worker adds nothing after the three bytes, such as a
    // terminator of its own.
    QTest::qWait(50);
    QCOMPARE(bench.device().readAvailable(), QByteArray());
}

void TestDWorkerSerial::writeWithoutFrameFails()
{
    // The capture is created before the bench and so outlives it, which keeps it in place for all
    // that the worker logs.
    StationTest::LogCapture log;
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    const quint64 write = bench.start(QStringLiteral("write"), { { QStringLiteral("timeout"), 500 } });
    QVERIFY(bench.waitForEnd(write));
    // On an open link a write without a frame is reported twice: the order ends as failed, and its
    // answer carries cmd_success as false.
    QVERIFY(!bench.endedOk(write));
    QCOMPARE(bench.answers(write).first().data.value(QStringLiteral("cmd_success")), QVariant(false));
    QVERIFY(log.contains(QStringLiteral("ERROR: No frame provided for orderId =")));
}

void TestDWorkerSerial::ordersAreRefusedOnceDisconnected()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    const quint64 disconnect = bench.start(QStringLiteral("disconnect"), QVariantMap());
    QVERIFY(bench.waitForAnswers(disconnect, 1));
    QCOMPARE(bench.answers(disconnect).first().data.value(QStringLiteral("connected")), QVariant(false));
    QVERIFY(!bench.worker()->isConnected());

    // The refusal has to hold for each of these orders, whatever parameters it would need
    // otherwise; the same small map is passed to all three.
    for (const QString &function : { QStringLiteral("write"), QStringLiteral("listenEventsData"),
             QStringLiteral("setKeepAliveFonction") }) {
        const quint64 refused = bench.start(function, { { c_frame, QByteArray("x") } });
        QVERIFY(bench.waitForEnd(refused));
        QVERIFY2(!bench.endedOk(refused), qPrintable(function));
        // A refused order ends without any answer, unlike a write that fails on an open link,
        // which still answers with cmd_success.
        QVERIFY(bench.answers(refused).isEmpty());
    }
    // Closing a link that is closed already is done, not refused: a device
    // that ends a failed attempt closes its link whatever state it is in.
    const quint64 again = bench.start(QStringLiteral("disconnect"), QVariantMap());
    QVERIFY(bench.waitForEnd(again));
    QVERIFY(bench.endedOk(again));
    QVERIFY(!bench.worker()->isConnected());
    // The "x" of the refused write must not have reached the line.
    QCOMPARE(bench.device().readAvailable(), QByteArray());
}

void TestDWorkerSerial::aLinkGivenUpForItsFailuresLeavesThePortClosed()
{
    WorkerBench bench;
    const quint64 connect = bench.connectPort();
    QVERIFY(connect);
    // Counts the open descriptors of the slave side. One remains when the worker's port is closed,
    // so two mean that the worker holds the port.
    QCOMPARE(bench.device().slaveDescriptors(), 2);

    // Failed writes in a row are taken for a lost link, which ends the connect order.
    for (int i = 0; i < 3 && !bench.hasEnded(connect); ++i) {
        // The missing frame is what makes the write fail, with the line itself intact. Each write
        // is awaited before the next one, which keeps the failures in a row, and the loop stops
        // early if the connect order has already ended.
        const quint64 write = bench.start(QStringLiteral("write"), { { QStringLiteral("timeout"), 100 } });
        QVERIFY(bench.waitForEnd(write));
    }
    QVERIFY(bench.waitForEnd(connect));
    QCOMPARE(bench.answers(connect).last().data.value(QStringLiteral("connected")), QVariant(false));

    // The element is told it is disconnected: the port must be closed too, not left open behind it.
    QTRY_VERIFY(!bench.worker()->isConnected());
    // Back to the one descriptor that is not the worker's: the port is really closed, and not only
    // reported so.
    QCOMPARE(bench.device().slaveDescriptors(), 1);
    const quint64 refused = bench.start(QStringLiteral("write"), { { c_frame, QByteArray("x") } });
    QVERIFY(bench.waitForEnd(refused));
    QVERIFY(!bench.endedOk(refused));
    QCOMPARE(bench.device().readAvailable(), QByteArray());
}

void TestDWorkerSerial::aMissingPortIsToldOnceAndNotRetried()
{
    StationTest::LogCapture log;
    WorkerBench bench;
    // Started directly, because the order is expected to answer that it is not connected and that
    // answer has to be read.
    const quint64 connect = bench.start(QStringLiteral("connect"),
        bench.portSettings({ { QStringLiteral("devicePath"), QStringLiteral("/dev/no-such-serial-port") } }));
    QVERIFY(bench.waitForAnswers(connect, 1));
    QCOMPARE(bench.answers(connect).first().data.value(QStringLiteral("connected")), QVariant(false));
    // Half a second leaves room for a retry to show itself, as a second answer or as a second line
    // in the log.
    QTest::qWait(500);
    QCOMPARE(bench.answers(connect).size(), 1);
    QCOMPARE(log.count(QStringLiteral("ERROR: Could not open serial port")), 1);
    QVERIFY(log.contains(QStringLiteral("/dev/no-such-serial-port")));
}

void TestDWorkerSerial::keepAliveDeclaresASilentLinkLost()
{
    WorkerBench bench;
    const quint64 connect = bench.connectPort();
    QVERIFY(connect);
    // The far end never answers "KA\r" in this test, so each frame sent counts as a miss.
    const quint64 keepAlive = bench.start(QStringLiteral("setKeepAliveFonction"),
        { { c_frame, QByteArray("KA\r") }, { QStringLiteral("responseFrame"), QByteArray("ALIVE") },
            { QStringLiteral("timeout"), 500 } });
    QVERIFY(bench.waitForAnswers(keepAlive, 1));
    const qint64 started = bench.answers(keepAlive).first().atMs;

    QList<qint64> sent;
    QVERIFY(StationTest::waitUntil(
        [&] {
            // One read may hold several keep-alive frames if the test thread was late; each is
            // noted with the time of that read.
            const QByteArray read = bench.device().readAvailable();
            for (int i = 0; i < read.count("KA\r"); ++i)
                sent << bench.elapsed();
            return !bench.worker()->isConnected();
        },
        15000));
    const qint64 closedAt = bench.elapsed();
    // The count is checked before first() and last() are used below, as both need a list that is
    // not empty.
    QCOMPARE(sent.size(), DWorkerSerial::missLimit);
    // The first frame goes out after the interval and not at once; 450 leaves a tenth of the 500
    // ms for timer tolerance.
    QVERIFY2(sent.first() - started >= 450, qPrintable(QString::number(sent.first() - started)));
    // The reads here lag the writes by however long the test thread was kept
    // from running, which shortens a measured gap that starts at a read. So
    // the bounds sit halfway to the wrong timings they rule out: repeats at
    // the 500 ms interval instead of the 1000 ms answer wait, and a close at
    // the fifth frame instead of after its unanswered wait.
    const qint64 span = sent.last() - sent.first();
    // Five frames have four gaps, so the bound is 4 * 750 = 3000 ms. Waiting 1000 ms for each
    // answer takes about 4000 ms, while repeating every 500 ms would take about 2000 ms and fail.
    QVERIFY2(span >= (sent.size() - 1) * 750, qPrintable(QString::number(span)));
    QVERIFY2(closedAt - sent.last() >= 500, qPrintable(QString::number(closedAt - sent.last())));

    // The element turns disconnected, and the connect order hears of the loss.
    QTRY_VERIFY(!bench.connectionChanges().isEmpty()
        && !bench.connectionChanges().last().data.value(QStringLiteral("connected")).toBool());
    QTRY_COMPARE(bench.answers(connect).last().data.value(QStringLiteral("connected")), QVariant(false));
}

void TestDWorkerSerial::keepAliveAnsweredKeepsTheLinkAndAcknowledges_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QByteArray>("answer");
    // The expected response is given without the terminator that ends the answer on the line, so
    // the match must not require equal bytes.
    QTest::newRow("its own answer") << QByteArray("ALIVE") << QByteArray("ALIVE\r");
    QTest::newRow("no answer of its own: any frame") << QByteArray() << QByteArray("data\r");
}

void TestDWorkerSerial::keepAliveAnsweredKeepsTheLinkAndAcknowledges()
{
    QFETCH(QByteArray, response);
    QFETCH(QByteArray, answer);
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    const quint64 keepAlive = bench.start(QStringLiteral("setKeepAliveFonction"),
        { { c_frame, QByteArray("KA\r") }, { QStringLiteral("responseFrame"), response },
            { QStringLiteral("ackFrame"), QByteArray("ACK\r") }, { QStringLiteral("timeout"), 300 } });
    QVERIFY(bench.waitForAnswers(keepAlive, 1));

    // Seven exchanges, more than the misses that would close the link.
    QByteArray written;
    int answered = 0;
    QVERIFY(StationTest::waitUntil(
        [&] {
            written += bench.device().readAvailable();
            const int asked = written.count("KA\r");
            // Gives one answer for each keep-alive frame seen so far, and catches up when a single
            // read brought several.
            while (answered < asked) {
                bench.device().write(answer);
                ++answered;
            }
            return answered >= 7;
        },
        20000));
    QVERIFY(bench.worker()->isConnected());
    if (!response.isEmpty())
        QTRY_VERIFY(QByteArray(written + bench.device().readAvailable()).count("ACK\r") >= 6);
}

void TestDWorkerSerial::dataWhileTheAnswerIsAwaitedReachesItsListener()
{
    WorkerBench bench;
    QVERIFY(bench.connectPort());
    // This listener would accept "ALIVE\r" too. That the answer stays away from it is therefore
    // the doing of the keep-alive and not of the validator.
    const quint64 listener = bench.listen(QByteArray());
    QVERIFY(listener);
    const quint64 keepAlive = bench.start(QStringLiteral("setKeepAliveFonction"),
        { { c_frame, QByteArray("KA\r") }, { QStringLiteral("responseFrame"), QByteArray("ALIVE") },
            { QStringLiteral("ackFrame"), QByteArray("ACK\r") }, { QStringLiteral("timeout"), 300 } });
    QVERIFY(bench.waitForAnswers(keepAlive, 1));

    // The keep-alive frame is out; a result comes before the answer, then the answer.
    QByteArray written;
    QVERIFY(StationTest::waitUntil([&] { return (written += bench.device().readAvailable()).contains("KA\r"); }));
    // Any frame other than the awaited response has to pass through to the listener, and must
    // neither be swallowed nor end the wait for the answer.
    QVERIFY(bench.device().write("RESULT,12.34\r"));
    QVERIFY(bench.waitForFrames(listener, 1));
    QCOMPARE(framesOf(bench.frames(listener)), QByteArrayList { "RESULT,12.34\r" });
    QVERIFY(bench.device().write("ALIVE\r"));
    // The answer is still taken for one, and goes to no listener.
    QVERIFY(StationTest::waitUntil([&] { return (written += bench.device().readAvailable()).contains("ACK\r"); }));
    // The acknowledgement seen just before shows that the answer has been handled, so an unchanged
    // list means it was not dispatched.
    QCOMPARE(framesOf(bench.frames(listener)), QByteArrayList { "RESULT,12.34\r" });
    QVERIFY(bench.worker()->isConnected());
}

void TestDWorkerSerial::changeDevicePathReopensWithTheStoredSettings()
{
    WorkerBench bench;
    StationTest::PseudoTerminal other;
    QVERIFY(other.isValid());
    QVERIFY(bench.connectPort());
    const quint64 listener = bench.listen("");
    // Only the path and raw mode are given; the remaining settings have to come from the earlier
    // connect.
    const quint64 change = bench.start(QStringLiteral("changeDevicePath"),
        { { QStringLiteral("devicePath"), other.slaveName() }, { QStringLiteral("rawMode"), false } });
    QVERIFY(bench.waitForAnswers(change, 1));
    QCOMPARE(bench.answers(change).first().data.value(QStringLiteral("doneOk")), QVariant(true));
    QVERIFY(bench.worker()->isConnected());

    // The slots went with the old port.
    const quint64 after = bench.listen("");
    QVERIFY(other.write("moved\r"));
    QVERIFY(bench.waitForFrames(after, 1));
    // Had the old slot survived, it would share the frame with the new listener, since both use
    // the same validator.
    QVERIFY(bench.frames(listener).isEmpty());

    // A path that cannot be opened still gets an answer, with doneOk as false, so the caller is
    // not left waiting.
    const quint64 missing = bench.start(QStringLiteral("changeDevicePath"),
        { { QStringLiteral("devicePath"), QStringLiteral("/dev/no-such-serial-port") } });
    QVERIFY(bench.waitForAnswers(missing, 1));
    QCOMPARE(bench.answers(missing).first().data.value(QStringLiteral("doneOk")), QVariant(false));
}

void TestDWorkerSerial::aFarEndThatGoesIsALostLinkAndAnotherConnectOpensAgain()
{
    WorkerBench bench;
    const quint64 first = bench.connectPort();
    QVERIFY(first);
    QVERIFY(bench.listen(""));

    // Closing the master hangs up the slave side, which is what the worker sees when the device
    // goes away.
    bench.device().closeMaster();
    QTRY_VERIFY_WITH_TIMEOUT(!bench.worker()->isConnected(), 10000);
    QTRY_COMPARE(bench.answers(first).last().data.value(QStringLiteral("connected")), QVariant(false));
    QTRY_VERIFY(!bench.connectionChanges().isEmpty()
        && !bench.connectionChanges().last().data.value(QStringLiteral("connected")).toBool());

    // The device comes back on another line: a new connect takes it, and frames flow again.
    StationTest::PseudoTerminal back;
    QVERIFY(back.isValid());
    // A second connect order on the same worker. The first one has been told of the loss and is
    // not revived.
    const quint64 again = bench.start(QStringLiteral("connect"),
        bench.portSettings({ { QStringLiteral("devicePath"), back.slaveName() } }));
    QVERIFY(bench.waitForAnswers(again, 1));
    QCOMPARE(bench.answers(again).first().data.value(QStringLiteral("connected")), QVariant(true));
    const quint64 listener = bench.listen("");
    QVERIFY(back.write("back\r"));
    QVERIFY(bench.waitForFrames(listener, 1));
    QCOMPARE(framesOf(bench.frames(listener)), QByteArrayList { "back\r" });
}

// Bytes another reader of the line took between the wake-up and the read
// leave the port an empty read, which it reports as a read error: the line
// is still there, and the link stays up.
void TestDWorkerSerial::aReadThatFindsNothingLeavesTheLinkUp()
{
    WorkerBench bench;
    // Opened without becoming the controlling terminal, and without blocking, so that a read
    // returns at once when the worker has taken the byte first.
    const int thief = ::open(QFile::encodeName(bench.device().slaveName()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(thief >= 0);
    // Made before the port opens, the thief's notifier is served first of
    // the two on each wake-up of the loop.
    int stolen = 0;
    // Kept off while the port opens and while the final bytes are sent, so the second reader takes
    // data only during the rounds below.
    bool stealing = false;
    QSocketNotifier notifier(thief, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        if (!stealing)
            return;
        char byte[64];
        const ssize_t got = ::read(thief, byte, sizeof byte);
        if (got > 0)
            stolen += int(got);
    });
    const quint64 connection = bench.connectPort({ { QStringLiteral("rawMode"), true } });
    QVERIFY(connection);
    const quint64 listener = bench.listen("");
    QVERIFY(listener);

    stealing = true;
    // Which reader gets a byte is not certain, so the race is run twenty times. A round ends when
    // the byte was stolen, when it arrived as a frame, or when the link dropped.
    for (int round = 0; round < 20; ++round) {
        const int before = stolen;
        const int framesBefore = bench.frames(listener).size();
        QVERIFY(bench.device().write("x"));
        QVERIFY(StationTest::waitUntil(
            [&] { return stolen > before || bench.frames(listener).size() > framesBefore || !bench.worker()->isConnected(); }));
    }
    stealing = false;
    // At least one byte has to be stolen, otherwise the worker never met the empty read and the
    // test would show nothing.
    QVERIFY(stolen > 0);
    QVERIFY(bench.worker()->isConnected());
    ::close(thief);

    QVERIFY(bench.device().write("after"));
    // All frames are searched because bytes "x" that the worker did get in the rounds stand before
    // this one.
    QVERIFY(StationTest::waitUntil([&] {
        for (const Answer &frame : bench.frames(listener))
            if (frame.data.value(QStringLiteral("frame")).toByteArray().contains("after"))
                return true;
        return false;
    }));
    QVERIFY(bench.worker()->isConnected());
    // Each answer of the connect order is looked at, so a short loss followed by a recovery would
    // be noticed as well.
    for (const Answer &answer : bench.answers(connection))
        QCOMPARE(answer.data.value(QStringLiteral("connected")), QVariant(true));
}

// The test runs with a core application and needs no display. The moc output is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDWorkerSerial)
#include "tst_d_worker_serial.moc"
