// The HCP link driven in-process: the frames it builds, how it cuts and
// reads the tool's chunks, its exchanges and its retry timing.

#include "hytorc_timings.h"
#include "hytorc_hcp_comm.h"

#include <test_support/hytorc_peer/hytorc_tool_emulator.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace Timings = HytorcDevice::Timings;
using HytorcDevice::HytorcHcpComm;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typing slip in a frame
// shortens it without raising an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Serves both directions: fed to the link as the tool's ack, and compared with what the link
// writes after reading a tool frame. The bytes are spelled out, so a change to buildAckFrame()
// cannot change both sides of a comparison unnoticed.
QByteArray ack()
{
    return hex("00014800FFB7");
}

//! A frame as the tool sends it, built by the tool emulator's own code.
QByteArray toolFrame(const QByteArray &payload, bool last, bool toolInitiated = false)
{
    return StationTest::HytorcToolEmulator::frame(payload, toolInitiated ? 0x02 : 0x00, last);
}

//! One link with its owner and a spy on each signal.
struct Link
{
    // Members are initialised in the order they are declared, not in the order of this list. The
    // owner must stay declared before the link and the link before the spies, since each
    // initialiser reads an earlier member.
    Link()
        : owner(new QObject)
        , link(new HytorcHcpComm(owner.get()))
        , writes(link, &HytorcHcpComm::sigWriteRequest)
        , data(link, &HytorcHcpComm::sigDataReady)
        , events(link, &HytorcHcpComm::sigEventReady)
        , errors(link, &HytorcHcpComm::sigError)
        , junk(link, &HytorcHcpComm::sigJunkFrameDetected)
    {
    }

    // Gives each chunk a number of its own, starting at 1. The link skips a chunk that repeats the
    // last number, so without the increment the second of two acks in a row would be lost.
    void feed(const QByteArray &chunk) { link->processRawData(chunk, ++number); }
    // Returns an empty array while nothing has been written, so a comparison with a frame fails in
    // the ordinary way instead of calling last() on an empty list.
    QByteArray lastWrite() const { return writes.isEmpty() ? QByteArray() : writes.last().at(0).toByteArray(); }
    QStringList lastData() const { return data.isEmpty() ? QStringList() : data.last().at(0).toStringList(); }
    QStringList lastEvent() const { return events.isEmpty() ? QStringList() : events.last().at(0).toStringList(); }

    //! Starts an exchange for \a text and brings it to the wait for its response.
    bool toResponseWait(const QString &text = QStringLiteral("GET JOBS PROFILE"))
    {
        // sendCommand() writes nothing yet: the opening frame goes out from the event loop once
        // the opening delay has passed, which is why the spy has to wait for it.
        link->sendCommand(text);
        if (!writes.wait() || lastWrite() != HytorcHcpComm::buildOpeningFrame())
            return false;
        // The first ack answers the opening frame and makes the link write the command; the second
        // answers the command and moves the link to WaitResponse. Both are handled inside feed(),
        // so no further waiting is needed.
        feed(ack());
        feed(ack());
        // Two writes are the opening frame and the command. The count holds only on a link that
        // has written nothing before, and tests that go on from here count their acks from 2.
        return link->state() == HytorcHcpComm::WaitResponse && writes.size() == 2;
    }

    std::unique_ptr<QObject> owner;
    HytorcHcpComm *link;
    QSignalSpy writes;
    QSignalSpy data;
    QSignalSpy events;
    QSignalSpy errors;
    QSignalSpy junk;
    // Number of the last chunk fed; feed() raises it before use.
    int number = 0;
};

} // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot ending in _data
// only fills the table for the test of the same name, which then runs once per row, with init()
// and cleanup() around every row.
class TestHytorcHcpLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fixedFrames_data();
    void fixedFrames();
    void firstCommandOfAFreshLink();
    void sequenceNumbersFollowEachOther();
    void parseFrame_data();
    void parseFrame();

    void aResponseEndsTheExchange();
    void chunksAreCutIntoFrames_data();
    void chunksAreCutIntoFrames();
    void aRepeatedDeliveryIsReadOnce();
    void noiseAndOverflowEmptyTheBuffer_data();
    void noiseAndOverflowEmptyTheBuffer();
    void anAckOutsideItsWaitChangesNothing_data();
    void anAckOutsideItsWaitChangesNothing();
    void aResponseBeforeTheAckIsLost();
    void anErrorLineEndsTheExchange();
    void eventsAreAckedAndCollectedInAnyState();
    void anEventMessageKeepsItsNewestHundredLines();
    void aHandlerMayResetTheLinkWhileFramesAreCut();
    void aRestartDoesNotCollectTheReplyTwice();

    void aSilentToolGetsSixOpeningFramesThenOneError();
    void theDefaultWaits();

private:
    // Holds the override between init() and cleanup(). An optional lets it begin and end with a
    // test, although the test object itself lives through the whole run.
    std::optional<StationTimings::Override> m_waits;
};

void TestHytorcHcpLink::init()
{
    // One millisecond instead of the default 200 keeps the tests short. The delay is still a
    // timer, so the opening frame is never written inside sendCommand() itself.
    m_waits.emplace(StationTimings::Override::Entries { { Timings::hcpOpeningDelay, 1 } });
}

void TestHytorcHcpLink::cleanup()
{
    // Overrides that a test declares locally are gone by now, since they end when the test
    // returns. The overrides therefore come off in the reverse of the order they were put on.
    m_waits.reset();
}

void TestHytorcHcpLink::fixedFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    // A frame is four header bytes, the payload and a two-byte checksum. Here the fourth byte is
    // the payload length, 5 for "UIC\r\n". The bytes before the checksum add up to 0x017E, and
    // 0x10000 - 0x017E gives 0xFE82.
    QTest::newRow("opening") << HytorcHcpComm::buildOpeningFrame() << hex("000180055549430D0AFE82");
    QTest::newRow("ack") << HytorcHcpComm::buildAckFrame() << hex("00014800FFB7");
    QTest::newRow("nack") << HytorcHcpComm::buildNackFrame() << hex("00010800FFF7");
    QTest::newRow("keep-alive") << HytorcHcpComm::buildKeepAliveFrame()
                                << hex("00018C13") + "GET STATE BATTERY\r\n" + hex("FA8D");
    QTest::newRow("tool information, sequence 1")
        << HytorcHcpComm::buildFrame("GET ADMIN TOOL_INFO\r\n", false, true, true, 1)
        << hex("00009C15") + "GET ADMIN TOOL_INFO\r\n" + hex("F9E6");
    // 5 modulo 4 is 1, so both calls must give identical frames, checksum included.
    QTest::newRow("sequence taken modulo 4") << HytorcHcpComm::buildFrame("X", false, false, false, 5)
                                             << HytorcHcpComm::buildFrame("X", false, false, false, 1);
    // 300 is 0x12C, which does not fit in the length byte. The low eight bits, 2C, stay in the
    // fourth byte, and the 1 above them goes into the lowest bits of the third, turning 80 into
    // 81.
    const QByteArray long300(300, 'a');
    QTest::newRow("length bits 9-8") << HytorcHcpComm::buildFrame(long300, false, false, false, 0).left(4)
                                     << hex("0000812C");
}

void TestHytorcHcpLink::fixedFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Compared as spaced hex, so that a failure prints readable bytes.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void TestHytorcHcpLink::firstCommandOfAFreshLink()
{
    Link link;
    // The padding and the line end are there on purpose: the link trims the text and ends it with
    // a single CR LF, so the frame further down holds exactly 21 payload bytes, 0x15.
    link.link->sendCommand(QStringLiteral("  GET ADMIN TOOL_INFO\r\n"));
    QVERIFY(link.writes.wait());
    QCOMPARE(link.lastWrite(), hex("00018005") + "UIC\r\n" + hex("FE82"));
    QCOMPARE(link.link->state(), HytorcHcpComm::WaitUicAck);
    // The command is held back until the opening frame is acknowledged. It is then written at
    // once, inside feed(), so the spy needs no second wait.
    link.feed(ack());
    QCOMPARE(link.writes.size(), 2);
    QCOMPARE(link.lastWrite().toHex(), QByteArray(hex("00009C15") + "GET ADMIN TOOL_INFO\r\n" + hex("F9E6")).toHex());
    QCOMPARE(link.link->state(), HytorcHcpComm::WaitDataAck);
}

void TestHytorcHcpLink::sequenceNumbersFollowEachOther()
{
    Link link;
    QList<int> sequences;
    for (int i = 0; i < 5; ++i) {
        // The loop never returns to the event loop, so the opening delay cannot run out between
        // two calls. Each command takes the next number and replaces the one still pending.
        link.link->sendCommand(QStringLiteral("SET PING INTERVAL\r\n125"));
        sequences.append(link.link->sequenceNumber());
    }
    // The number wraps from 3 to 0, and a fresh link starts at 1, not at 0.
    QCOMPARE(sequences, (QList<int> { 1, 2, 3, 0, 1 }));
    // Without the reset the next command would get 2, the number after the last 1 in the list.
    // With it the count starts over.
    link.link->resetExchange();
    link.link->sendCommand(QStringLiteral("GET JOBS PROFILE"));
    QCOMPARE(link.link->sequenceNumber(), 1);
    // Only the last exchange sends its opening frame.
    QVERIFY(link.writes.wait());
    QCOMPARE(link.writes.size(), 1);
}

void TestHytorcHcpLink::parseFrame_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QVariantMap>("expected");
    // Five bytes, one less than the header and checksum of an empty frame. The map then holds
    // "valid" alone, and parseFrame() finds the other fields of the decoded form at their
    // defaults.
    QTest::newRow("too short") << hex("0001480000") << QVariantMap { { "valid", false } };
    QTest::newRow("ack") << ack()
                         << QVariantMap { { "valid", true }, { "isAck", true }, { "isLast", true },
                                { "isToolInitiated", false }, { "payload", QByteArray() } };
    // Byte 2 is set to C8, which has the ack's 0x40 bit but also the 0x80 bit of a built frame.
    // The second one wins, so the frame is data. The checksum is not recomputed after the change,
    // and the frame still counts as valid.
    QTest::newRow("built frames are no acks")
        << HytorcHcpComm::buildFrame("OK", false, false, true, 0).replace(2, 1, "\xC8")
        << QVariantMap { { "valid", true }, { "isAck", false }, { "isLast", true }, { "isToolInitiated", false },
               { "payload", QByteArray("OK") } };
    QTest::newRow("sent unasked") << toolFrame("E", false, true)
                                  << QVariantMap { { "valid", true }, { "isAck", false }, { "isLast", false },
                                         { "isToolInitiated", true }, { "payload", QByteArray("E") } };
    // The length byte announces 10 payload bytes, which with header and checksum needs 16, but the
    // frame has only 8. The flags are still read from the header; the map gets no "payload" key.
    QTest::newRow("length past the end") << hex("00008C0A4142FFFF")
                                         << QVariantMap { { "valid", false }, { "isAck", false }, { "isLast", true },
                                                { "isToolInitiated", false } };
}

void TestHytorcHcpLink::parseFrame()
{
    QFETCH(QByteArray, frame);
    QFETCH(QVariantMap, expected);
    QCOMPARE(HytorcHcpComm::parseFrame(frame), expected);
    // The link reads the same from the frame's own form.
    const HytorcHcpComm::Frame decoded = HytorcHcpComm::decodeFrame(frame);
    // value() yields an invalid QVariant for a key the row leaves out, which converts to false or
    // to an empty array. A missing key thus demands the default in the decoded frame.
    QCOMPARE(decoded.valid, expected.value("valid").toBool());
    QCOMPARE(decoded.isAck, expected.value("isAck").toBool());
    QCOMPARE(decoded.isLast, expected.value("isLast").toBool());
    QCOMPARE(decoded.isToolInitiated, expected.value("isToolInitiated").toBool());
    QCOMPARE(decoded.payload, expected.value("payload").toByteArray());
}

void TestHytorcHcpLink::aResponseEndsTheExchange()
{
    Link link;
    QVERIFY(link.toResponseWait());
    // Of the four lines only the program line is data: the RESPONSE marker, the echo of the
    // command and the zero error code are dropped before sigDataReady.
    link.feed(toolFrame("RESPONSE\r\nGET JOBS PROFILE\r\nA,TQ,NM,100\r\nERRORCODE,0\r\n", true));
    QCOMPARE(link.data.size(), 1);
    QCOMPARE(link.lastData(), QStringList { "A,TQ,NM,100" });
    QCOMPARE(link.lastWrite(), ack());
    QCOMPARE(link.link->state(), HytorcHcpComm::Idle);
    QVERIFY(link.errors.isEmpty());
}

void TestHytorcHcpLink::chunksAreCutIntoFrames_data()
{
    // "acks" is the number of frames the link must acknowledge, which shows how many it cut out of
    // the chunks, whatever the number of chunks.
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("acks");
    const QByteArray first = toolFrame("A\r\n", false);
    const QByteArray last = toolFrame("B\r\n", true);
    QTest::newRow("two frames in one chunk") << QList<QByteArray> { first + last } << QStringList { "A", "B" } << 2;
    // The frame has nine bytes. Cut after five, the first chunk holds the header and the "B", so
    // the link knows the length and must wait for the other four bytes.
    QTest::newRow("a frame split over two chunks")
        << QList<QByteArray> { last.left(5), last.mid(5) } << QStringList { "B" } << 1;
    // Only two header bytes arrive with the first chunk, so the length is not known yet. The link
    // has to keep them after cutting out the whole frame in front.
    QTest::newRow("split in its header") << QList<QByteArray> { first + last.left(2), last.mid(2) }
                                         << QStringList { "A", "B" } << 2;
    QTest::newRow("stray bytes before the start") << QList<QByteArray> { "xyz" + last } << QStringList { "B" } << 1;
    QTest::newRow("six bytes without a start are dropped")
        << QList<QByteArray> { "abcdef", last } << QStringList { "B" } << 1;
    QByteArray wrongChecksum = last;
    wrongChecksum[wrongChecksum.size() - 1] = '\x00';
    QTest::newRow("a wrong checksum is read anyway") << QList<QByteArray> { wrongChecksum } << QStringList { "B" } << 1;
}

void TestHytorcHcpLink::chunksAreCutIntoFrames()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, lines);
    QFETCH(int, acks);
    Link link;
    QVERIFY(link.toResponseWait(QStringLiteral("GET ADMIN TOOL_INFO")));
    for (const QByteArray &chunk : chunks)
        link.feed(chunk);
    // One signal for the whole message: the lines of a frame that is not the last are held until
    // the last one arrives.
    QCOMPARE(link.data.size(), 1);
    QCOMPARE(link.lastData(), lines);
    // The 2 are the opening frame and the command written by toResponseWait().
    QCOMPARE(link.writes.size(), 2 + acks);
}

void TestHytorcHcpLink::aRepeatedDeliveryIsReadOnce()
{
    Link link;
    // An event is used because the link reads it without an exchange, so the result depends on the
    // chunk numbers alone. The calls go round feed(), which would give each chunk a new number.
    const QByteArray event = toolFrame("SET EVENT LOG,1\r\n", true, true);
    // The first chunk is read whatever its number.
    link.link->processRawData(event, 0);
    link.link->processRawData(event, 0);
    QCOMPARE(link.events.size(), 1);
    link.link->processRawData(event, 7);
    link.link->processRawData(event, 7);
    QCOMPARE(link.events.size(), 2);
    // One ack for each event read; a skipped chunk is not acknowledged either.
    QCOMPARE(link.writes.size(), 2);
}

void TestHytorcHcpLink::noiseAndOverflowEmptyTheBuffer_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("junk");
    QTest::addColumn<QStringList>("errors");
    // Seven bytes, six of them zero: a single other byte does not save a chunk from being taken as
    // noise. The row with six zeros shows that a shorter chunk escapes the rule altogether.
    QTest::newRow("six zeros and a letter are noise") << hex("00000000000041") << 1 << QStringList();
    QTest::newRow("0xFF counts as noise") << hex("FFFF00FFFF00FF41") << 1 << QStringList();
    QTest::newRow("six bytes are never noise") << hex("000000000000") << 0 << QStringList();
    // One byte more than the buffer may hold. This is reported through sigError, not as a junk
    // frame.
    QTest::newRow("a chunk past the bound") << QByteArray(HytorcHcpComm::maxBufferSize() + 1, 'A') << 0
                                            << QStringList { "Raw buffer overflow" };
}

void TestHytorcHcpLink::noiseAndOverflowEmptyTheBuffer()
{
    QFETCH(QByteArray, chunk);
    QFETCH(int, junk);
    QFETCH(QStringList, errors);
    Link link;
    QVERIFY(link.toResponseWait());
    const QByteArray last = toolFrame("B\r\n", true);
    // True for the rows that must empty the buffer. Only they get half a frame planted first; in
    // the remaining row it would survive and spoil the frame that follows.
    const bool purges = junk > 0 || !errors.isEmpty();
    if (purges)
        link.feed(last.left(5)); // the start of a frame, in the buffer
    link.feed(chunk);
    QCOMPARE(link.junk.size(), junk);
    QStringList raised;
    for (const QList<QVariant> &error : qAsConst(link.errors))
        raised.append(error.at(0).toString());
    QCOMPARE(raised, errors);
    if (purges) {
        // The frame's start went with the buffer: its rest alone is no frame.
        link.feed(last.mid(5));
        QCOMPARE(link.data.size(), 0);
    }
    // After a purge the link must still find a whole frame, even with the unusable rest of the
    // earlier one in front of it, and the exchange must still be open to take the response.
    link.feed(last);
    QCOMPARE(link.data.size(), 1);
    QCOMPARE(link.lastData(), QStringList { "B" });
}

void TestHytorcHcpLink::anAckOutsideItsWaitChangesNothing_data()
{
    QTest::addColumn<bool>("inExchange");
    QTest::newRow("idle") << false;
    QTest::newRow("waiting for the response") << true;
}

void TestHytorcHcpLink::anAckOutsideItsWaitChangesNothing()
{
    QFETCH(bool, inExchange);
    Link link;
    if (inExchange)
        QVERIFY(link.toResponseWait());
    const HytorcHcpComm::State before = link.link->state();
    const int written = link.writes.size();
    link.feed(ack());
    QCOMPARE(link.link->state(), before);
    QCOMPARE(link.writes.size(), written);
    if (inExchange) {
        // The exchange must have stayed usable, not merely kept its state: the response is still
        // accepted after the surplus ack.
        link.feed(toolFrame("B\r\n", true));
        QCOMPARE(link.lastData(), QStringList { "B" });
    }
}

void TestHytorcHcpLink::aResponseBeforeTheAckIsLost()
{
    Link link;
    link.link->sendCommand(QStringLiteral("GET JOBS PROFILE"));
    QVERIFY(link.writes.wait());
    // The link still waits for the ack to its opening frame, so this response is dropped without
    // being acknowledged or kept for later.
    link.feed(toolFrame("EARLY\r\n", true));
    QCOMPARE(link.writes.size(), 1); // not acknowledged
    link.feed(ack());
    // Now the command is written but not yet acknowledged. The write count stays at 2, opening
    // frame and command, so this response gets no ack either.
    link.feed(toolFrame("TOO EARLY\r\n", true));
    QCOMPARE(link.writes.size(), 2);
    link.feed(ack());
    link.feed(toolFrame("ON TIME\r\n", true));
    QCOMPARE(link.data.size(), 1);
    QCOMPARE(link.lastData(), QStringList { "ON TIME" });
}

void TestHytorcHcpLink::anErrorLineEndsTheExchange()
{
    Link link;
    QVERIFY(link.toResponseWait(QStringLiteral("SET JOBS PROFILE\r\nP1,TQ,NM,100,0,0,RH")));
    link.feed(toolFrame("RESPONSE\r\nFAILED\r\nA,B,C,D\r\n", true));
    QCOMPARE(link.errors.size(), 1);
    QCOMPARE(link.errors.first().at(0).toString(), QStringLiteral("Tool returned error: FAILED"));
    QVERIFY(link.data.isEmpty());
    // Unlike a response with data, one with an error leaves the state at WaitResponse. The frame
    // is acknowledged all the same, and the line after FAILED is not delivered.
    QCOMPARE(link.link->state(), HytorcHcpComm::WaitResponse);
    QCOMPARE(link.lastWrite(), ack());
}

void TestHytorcHcpLink::eventsAreAckedAndCollectedInAnyState()
{
    Link link;
    QVERIFY(link.toResponseWait());
    // Marked by its text alone, in two frames.
    link.feed(toolFrame("SET EVENT LOG\r\nHCD\r\n", false));
    link.feed(toolFrame("a,b\r\nPASSED\r\n", true, true));
    QCOMPARE(link.events.size(), 1);
    // HCD is dropped, while PASSED, a marker in a response, stays in an event. The lines of both
    // frames arrive together, although only the second carries the tool-initiated mark.
    QCOMPARE(link.lastEvent(), (QStringList { "SET EVENT LOG", "a,b", "PASSED" }));
    // Opening frame, command and one ack for each of the two event frames. The event leaves the
    // exchange as it was, so the response below still completes it.
    QCOMPARE(link.writes.size(), 4);
    QCOMPARE(link.lastWrite(), ack());
    QCOMPARE(link.link->state(), HytorcHcpComm::WaitResponse);
    link.feed(toolFrame("RESPONSE\r\nGET JOBS PROFILE\r\nB\r\n", true));
    QCOMPARE(link.lastData(), QStringList { "B" });
}

void TestHytorcHcpLink::anEventMessageKeepsItsNewestHundredLines()
{
    Link link;
    QByteArray lines;
    for (int i = 1; i <= 150; ++i)
        lines += "L" + QByteArray::number(i) + "\r\n";
    // The 150 lines take 792 bytes, which fits the ten-bit length of one frame. It is not the last
    // frame, so no event may be signalled yet.
    link.feed(toolFrame(lines, false, true));
    QVERIFY(link.events.isEmpty());
    link.feed(toolFrame("END\r\n", true, true));
    const QStringList event = link.lastEvent();
    QCOMPARE(event.size(), HytorcHcpComm::maxEventLines());
    // With END there are 151 lines, and 100 are kept. The oldest 51 go, so the list starts at L52
    // and holds 99 numbered lines and END.
    QCOMPARE(event.first(), QStringLiteral("L52"));
    QCOMPARE(event.last(), QStringLiteral("END"));
}

void TestHytorcHcpLink::aHandlerMayResetTheLinkWhileFramesAreCut()
{
    Link link;
    QVERIFY(link.toResponseWait());
    // Sender and receiver live in one thread, so the slot runs inside feed(), while the link is
    // still working through the chunk. The event behind the response is in the same chunk to show
    // whether cutting goes on.
    connect(link.link, &HytorcHcpComm::sigDataReady, link.link, &HytorcHcpComm::resetExchange);
    link.feed(toolFrame("B\r\n", true) + toolFrame("SET EVENT LOG,1\r\n", true, true));
    QCOMPARE(link.data.size(), 1);
    QCOMPARE(link.events.size(), 0); // the rest of the buffer went with the reset
    QCOMPARE(link.link->state(), HytorcHcpComm::Idle);
    // A handler may also destroy the link.
    Link other;
    QVERIFY(other.toResponseWait());
    // After the signal the link must not touch its own members again. From here on other.link
    // dangles, so the test reads only the spy, which keeps what it recorded.
    connect(other.link, &HytorcHcpComm::sigDataReady, other.link, [&other] { delete other.link; });
    other.feed(toolFrame("B\r\n", true) + toolFrame("C\r\n", true));
    QCOMPARE(other.data.size(), 1);
}

void TestHytorcHcpLink::aRestartDoesNotCollectTheReplyTwice()
{
    // Shortens only the response wait; the opening delay stays at the 1 ms set by init().
    const StationTimings::Override shortResponse { { Timings::hcpResponse, 10 } };
    Link link;
    QVERIFY(link.toResponseWait());
    link.feed(toolFrame("RESPONSE\r\nGET JOBS PROFILE\r\nA,TQ,NM,100\r\n", false));
    // The tool never sends the rest: the exchange starts again, and the
    // tool sends its whole reply again.
    QVERIFY(link.writes.wait());
    QCOMPARE(link.lastWrite(), HytorcHcpComm::buildOpeningFrame());
    QCOMPARE(link.link->retryCount(), 1);
    link.feed(ack());
    link.feed(ack());
    link.feed(toolFrame("RESPONSE\r\nGET JOBS PROFILE\r\nA,TQ,NM,100\r\n", false));
    link.feed(toolFrame("B,TQ,FTLB,55.5\r\nERRORCODE,0\r\n", true));
    QCOMPARE(link.data.size(), 1);
    // The lines gathered before the restart must be discarded with it. If they were kept,
    // "A,TQ,NM,100" would be listed twice.
    QCOMPARE(link.lastData(), (QStringList { "A,TQ,NM,100", "B,TQ,FTLB,55.5" }));
}

void TestHytorcHcpLink::aSilentToolGetsSixOpeningFramesThenOneError()
{
    const int delay = 20;
    const int wait = 40;
    // With 20 and 40 ms the frames are due at about 20, 60, 100, 140, 180 and 220 ms and the error
    // at 260 ms. The opening delay counts once; a restart follows directly on the expired wait.
    const StationTimings::Override shortWaits { { Timings::hcpOpeningDelay, delay }, { Timings::hcpOpeningAck, wait } };
    Link link;
    QList<qint64> writtenAt;
    QElapsedTimer clock;
    connect(link.link, &HytorcHcpComm::sigWriteRequest, link.link, [&] { writtenAt.append(clock.elapsed()); });
    qint64 errorAt = -1;
    connect(link.link, &HytorcHcpComm::sigError, link.link, [&] { errorAt = clock.elapsed(); });
    // Started before sendCommand(), so the first entry includes the whole opening delay.
    clock.start();
    link.link->sendCommand(QStringLiteral("SET JOBS PROFILE\r\nP1,TQ,NM,100,0,0,RH"));
    QVERIFY(link.errors.wait(10000));
    QCOMPARE(link.errors.first().at(0).toString(), QStringLiteral("Tool communication timeout"));
    QCOMPARE(link.writes.size(), 6);
    for (const QList<QVariant> &write : qAsConst(link.writes))
        QCOMPARE(write.at(0).toByteArray(), HytorcHcpComm::buildOpeningFrame());
    // A timer may fire late on a loaded machine, and a coarse one up to 5 %
    // early, never more: each wait is as long as asked, within that margin.
    const auto atLeast = [](qint64 ms) { return ms * 95 / 100 - 1; };
    QVERIFY(writtenAt.first() >= atLeast(delay));
    for (int i = 1; i < writtenAt.size(); ++i)
        QVERIFY2(writtenAt.at(i) - writtenAt.at(i - 1) >= atLeast(wait), qPrintable(QString::number(writtenAt.at(i))));
    QVERIFY(errorAt - writtenAt.last() >= atLeast(wait));
    QVERIFY(errorAt >= atLeast(delay + 6 * wait));

    // Nothing follows: a timer of this thread due later than any retry
    // would be fires after it.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy laterSpy(&later, &QTimer::timeout);
    // 200 ms, well beyond the 60 ms that a further opening delay and ack wait would take together.
    later.start(5 * wait);
    QVERIFY(laterSpy.wait());
    QCOMPARE(link.writes.size(), 6);
    QCOMPARE(link.errors.size(), 1);
}

void TestHytorcHcpLink::theDefaultWaits()
{
    // Takes off the 1 ms from init(), which would otherwise be read instead of the default 200.
    // The later reset in cleanup() finds the optional empty and does nothing.
    m_waits.reset();
    QCOMPARE(Timings::hcpOpeningDelay.ms(), 200);
    QCOMPARE(Timings::hcpOpeningAck.ms(), 3000);
    QCOMPARE(Timings::hcpDataAck.ms(), 4000);
    QCOMPARE(Timings::hcpResponse.ms(), 8000);
    QCOMPARE(Timings::hcpRestarts.count(), 5);
    // A silent tool: six opening frames at 200, 3200 … 15200 ms, the error at 18200 ms.
    QCOMPARE(Timings::hcpOpeningDelay.ms() + (Timings::hcpRestarts.count() + 1) * Timings::hcpOpeningAck.ms(), 18200);
}

// Runs the tests under a QCoreApplication: the timers need an event loop, but no display. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHytorcHcpLink)
#include "tst_hytorc_hcp_link.moc"
