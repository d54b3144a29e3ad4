/*
 * Checks the Open Protocol layer from single frames up to the live link. The first tests need no
 * traffic: they build MIDs through the table, read frames back and compare fields. The others
 * drive a DOpenProtocol against the simulated controller, which they script, push from or have
 * write raw bytes, and they watch the link through its signals. The controller and the timings are
 * set afresh before each test, so a test that wants other waits has to change them before it makes
 * its link.
 */
#include <test_support/openprotocol/open_protocol_controller.h>
#include <test_support/wait_helpers.h>

#include <openprotocollib/d_open_protocol.h>
#include <openprotocollib/d_open_protocol_map.h>
#include <openprotocollib/d_open_protocol_mid.h>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

using StationTest::OpenProtocolController;

namespace {

// The fixtures are whole frames, header included and closing NUL left out; the size checks and the
// cuts at byte 20 further down rest on that.
const QByteArray c_mid0041 = OpenProtocolController::toolDataFixture();
const QByteArray c_mid0013 = OpenProtocolController::parameterSetFixture();
const QByteArray c_mid0061 = OpenProtocolController::lastResultFixture();

} // namespace

/*
 * The Open Protocol link against a controller simulator on 127.0.0.1,
 * which reads and writes frames with its own code.
 */
class TestOpenProtocol : public QObject
{
    Q_OBJECT

private:
    //! A link connected to m_controller, or null.
    std::unique_ptr<DOpenProtocol> connectedLink(int opRev = -1);
    // The number has to be in the table, as the factory is used without a null check. The default
    // spindle is 1, so a header carries 01 unless the test asks for something else.
    static mid_ptr make(int mid, const DataFields &payload = {}, int revision = 1, int spindle = 1);

    // Made in init() and dropped in cleanup(); a test may also reset it early to be left without a
    // listener.
    std::unique_ptr<OpenProtocolController> m_controller;
    //! The waits of the links the test makes; init() shortens the connection and answer waits.
    DOpenProtocolTimings m_timings;

private slots:
    // Qt Test finds these slots by name: initTestCase() runs once, init() and cleanup() run around
    // each test, and a slot ending in _data fills the rows for the test it is named after.
    void initTestCase();
    void init();
    void cleanup();

    void theTableHoldsTheKnownMidsOnly();
    void factoriesRefuseRevisionsAndSpindlesOutOfRange_data();
    void factoriesRefuseRevisionsAndSpindlesOutOfRange();
    void outgoingDataFollowsThePayload_data();
    void outgoingDataFollowsThePayload();
    void headersAreWrittenAndRead();
    void malformedFramesGiveNoMid_data();
    void malformedFramesGiveNoMid();
    void incomingDataIsSplitByLayout();

    void connectingSendsCommunicationStartAtTheRevision_data();
    void connectingSendsCommunicationStartAtTheRevision();
    void doConnectRefusesWithoutEmitting_data();
    void doConnectRefusesWithoutEmitting();
    void aFailedAttemptEndsWithDisconnected_data();
    void aFailedAttemptEndsWithDisconnected();
    void aRefusedRevisionIsAskedInTheNext_data();
    void aRefusedRevisionIsAskedInTheNext();
    void receivedDataFitsItsLayoutOrNot_data();
    void receivedDataFitsItsLayoutOrNot();

    void requestsGoOneAtATimeAndGetTheirAnswers();
    void anUnansweredRequestTimesOutAndTheNextGoes();
    void acknowledgementsGoAtOnceAndExpectNothing();
    void pushedMidsAreHandedOnButStrayAnswersAndEchoesAreNot();
    void framesArriveSplitTogetherOrGarbled();
    void randomBytesNeitherCrashNorStopTheLink();

    void anIdleLinkKeepsAliveAndADeadControllerDropsIt();
    void aRemoteCloseDropsPendingRequestsSilently();
    void droppingWhatIsPendingKeepsTheLinkUp();
    void deletingTheLinkEmitsNothing();
};

std::unique_ptr<DOpenProtocol> TestOpenProtocol::connectedLink(int opRev)
{
    // The spy is set up before doConnect(), so the signal cannot slip by unseen. QVERIFY returns
    // without a value on failure and does not fit in here, so a failed connection comes back as
    // null and each caller has to check it.
    auto link = std::make_unique<DOpenProtocol>(m_timings);
    QSignalSpy connected(link.get(), &DOpenProtocol::connected);
    QString host = QStringLiteral("127.0.0.1");
    if (!link->doConnect(host, opRev, m_controller->port()) || !connected.wait(StationTest::c_eventuallyMs))
        return nullptr;
    return link;
}

mid_ptr TestOpenProtocol::make(int mid, const DataFields &payload, int revision, int spindle)
{
    return DOpenProtocolMap::getMap().value(mid)->create(revision, payload, spindle);
}

void TestOpenProtocol::initTestCase()
{
    // The station's waits, which every other test shortens.
    const DOpenProtocol link;
    // A link made without timings shows the defaults of the class, in milliseconds. It is never
    // connected, so these waits cost the test nothing.
    QCOMPARE(link.timings().connectMs, 5000);
    QCOMPARE(link.timings().answerMs, 3000);
    QCOMPARE(link.timings().keepAliveMs, 10000);
}

void TestOpenProtocol::init()
{
    // init() also runs before each row of a data-driven test, so a wait changed in one, such as
    // answerMs at 200, does not reach the next. The keep-alive stays at 10 seconds, which keeps
    // MID 9999 out of the tests that count frames.
    m_timings.connectMs = 1000;
    m_timings.answerMs = 1000;
    m_timings.keepAliveMs = 10000;
    m_controller = std::make_unique<OpenProtocolController>();
    QVERIFY(m_controller->start());
}

void TestOpenProtocol::cleanup()
{
    // The links are locals of the test functions, so they are gone before the controller is.
    m_controller.reset();
}

void TestOpenProtocol::theTableHoldsTheKnownMidsOnly()
{
    // keys() of a QMap comes sorted, so a MID added to the table has to be added here at its place
    // in ascending order.
    const QList<int> known { 1, 2, 3, 4, 5, 10, 11, 12, 13, 18, 30, 31, 34, 35, 36, 37, 38, 40, 41, 42, 43, 60, 61, 62,
        63, 9999 };
    QCOMPARE(DOpenProtocolMap::getMap().keys(), known);
    for (const int absent : { 0, 52, 9876 })
        QVERIFY(!DOpenProtocolMap::getMap().contains(absent));
    // Compares addresses: repeated calls have to give the one shared table and not a copy.
    QCOMPARE(&DOpenProtocolMap::getMap(), &DOpenProtocolMap::getMap());
}

void TestOpenProtocol::factoriesRefuseRevisionsAndSpindlesOutOfRange_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("spindle");
    QTest::addColumn<bool>("made");
    // Both ends of each range are accepted and the next value beyond is refused: 1 to 999 for the
    // revision, 0 to 99 for the spindle.
    QTest::newRow("lowest") << 1 << 0 << true;
    QTest::newRow("highest") << 999 << 99 << true;
    QTest::newRow("revision 0") << 0 << 1 << false;
    QTest::newRow("revision 1000") << 1000 << 1 << false;
    QTest::newRow("spindle -1") << 1 << -1 << false;
    QTest::newRow("spindle 100") << 1 << 100 << false;
}

void TestOpenProtocol::factoriesRefuseRevisionsAndSpindlesOutOfRange()
{
    QFETCH(int, revision);
    QFETCH(int, spindle);
    QFETCH(bool, made);
    const DOpenProtocolMidFactory *factory = DOpenProtocolMap::getMap().value(40);
    const mid_ptr mid = factory->create(revision, {}, spindle);
    QCOMPARE(!mid.isNull(), made);
    // In the refused rows the MID is null and there is nothing more to ask of it.
    if (mid) {
        QCOMPARE(mid->midNumber(), 40);
        QCOMPARE(mid->revision(), revision);
        QCOMPARE(mid->getSpindleId(), spindle);
    }
    // The 5 is the spindle: the overload without a revision has to settle on revision 1.
    QCOMPARE(factory->create({}, 5)->revision(), 1);
}

void TestOpenProtocol::outgoingDataFollowsThePayload_data()
{
    QTest::addColumn<DataFields>("payload");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("none") << DataFields() << QByteArray();
    QTest::newRow("whole data") << DataFields { { -1, "abc" } } << QByteArray("abc");
    QTest::newRow("raw key 0") << DataFields { { 0, "004" } } << QByteArray("004");
    // The pairs stand out of order here, yet the data has to follow the keys: id 01 with "5", then
    // id 02 with "x".
    QTest::newRow("numbered") << DataFields { { 2, "x" }, { 1, "5" } }
                              << QByteArray("015"
                                            "02x");
    // Key 0 sorts ahead of the numbered fields and gets no id, so its "05" opens the data as it
    // stands.
    QTest::newRow("raw, then numbered") << DataFields { { 0, "05" }, { 12, "yy" } }
                                        << QByteArray("05"
                                                      "12yy");
}

void TestOpenProtocol::outgoingDataFollowsThePayload()
{
    QFETCH(DataFields, payload);
    QFETCH(QByteArray, data);
    // MID 0018 has no field layout, and create() does not hold a payload against a layout, so each
    // of these payloads can be sent with it.
    const mid_ptr mid = make(18, payload);
    QCOMPARE(mid->data(), data);
    QCOMPARE(mid->getDataFields(), payload);
    // The length field has to grow with the data: 20 for an empty payload, 23 for "004".
    QCOMPARE(mid->toFrame().left(4).toInt(), 20 + data.size());
}

void TestOpenProtocol::headersAreWrittenAndRead()
{
    // Reads as length 0020, MID 0040, revision 001, three blanks for the flag and the station,
    // spindle 01, and four blanks for the sequence and the parts.
    QCOMPARE(make(40)->toFrame(), QByteArray("00200040001   01    "));
    // With spindle 0 its two places are blank too, so nine blanks stand between revision 002 and
    // the data.
    QCOMPARE(make(12, { { 0, "004" } }, 2, 0)->toFrame(), QByteArray("00230012002         004"));

    // Twelve blanks follow the MID number, so neither revision nor spindle is given; they have to
    // be read as 1 and 0.
    const mid_ptr blank = DOpenProtocolMid::fromFrame("00240005            0018");
    QVERIFY(blank);
    QCOMPARE(blank->midNumber(), 5);
    QCOMPARE(blank->revision(), 1);
    QCOMPARE(blank->getSpindleId(), 0);
    QCOMPARE(blank->data(), QByteArray("0018"));
    QCOMPARE(blank->getDataFields(), (DataFields { { -1, "0018" } }));
    // Revision 000 also stands for 1. The closing NUL is not counted by the length 0020 and has to
    // be taken off before the two are compared.
    QCOMPARE(DOpenProtocolMid::fromFrame(QByteArray("00209999000         ") + '\0')->revision(), 1);
    QVERIFY(blank->toQString().startsWith(QStringLiteral("MID 0005 rev 1 spindle 0 data=0018")));
}

void TestOpenProtocol::malformedFramesGiveNoMid_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("empty") << QByteArray();
    // The length 0015 is true to the 15 bytes here, so it is the minimum header size that refuses
    // this frame.
    QTest::newRow("short header") << QByteArray("00150005001    ");
    QTest::newRow("length not digits") << QByteArray("00x00005001         ");
    // Claims 30 bytes where 20 are present.
    QTest::newRow("length differs") << QByteArray("00300005001         ");
    // The length is right in this row, so the frame gets as far as the number 0A05 and is refused
    // there.
    QTest::newRow("MID not digits") << QByteArray("00200A05001         ");
}

void TestOpenProtocol::malformedFramesGiveNoMid()
{
    QFETCH(QByteArray, frame);
    QVERIFY(!DOpenProtocolMid::fromFrame(frame));
}

void TestOpenProtocol::incomingDataIsSplitByLayout()
{
    // The sizes follow from the layouts: MID 0041 has 20 header bytes, four ids of 2 and values of
    // 14, 10, 19 and 10, which makes 81. A fixture of another size would show up here before the
    // field comparisons.
    QCOMPARE(c_mid0041.size(), 81);
    QCOMPARE(c_mid0013.size(), 104);
    QCOMPARE(c_mid0061.size(), 231);
    const mid_ptr tool = DOpenProtocolMid::fromFrame(c_mid0041);
    QVERIFY(tool);
    QCOMPARE(tool->getDataFields(),
        (DataFields {
            { 1, "TOOLSERIAL0001" }, { 2, "0000001234" }, { 3, "2026-01-02:03:04:05" }, { 4, "0000000042" } }));

    const mid_ptr result = DOpenProtocolMid::fromFrame(c_mid0061);
    QVERIFY(result);
    QCOMPARE(result->getSpindleId(), 1);
    const DataFields fields = result->getDataFields();
    // 23 fields and no key -1 show that the data was read to the end of its layout and not kept as
    // one piece.
    QCOMPARE(fields.size(), 23);
    QVERIFY(!fields.contains(-1));
    // Values stay the bytes that were sent, leading zeros included; turning them into numbers is
    // left to whoever uses them.
    QCOMPARE(fields.value(5), QByteArray("01"));
    QCOMPARE(fields.value(6), QByteArray("003"));
    QCOMPARE(fields.value(9), QByteArray("1"));
    QCOMPARE(fields.value(15), QByteArray("001234"));
    QCOMPARE(fields.value(19), QByteArray("00190"));
    QCOMPARE(fields.value(22), QByteArray("1"));
    QCOMPARE(fields.value(23), QByteArray("0000012345"));

    const mid_ptr parameterSet = DOpenProtocolMid::fromFrame(c_mid0013);
    QVERIFY(parameterSet);
    // The name in field 2 keeps its padding up to the full 25 bytes.
    QCOMPARE(parameterSet->getDataFields(),
        (DataFields { { 1, "004" }, { 2, "Wheel nut                " }, { 3, "1" }, { 4, "02" }, { 5, "001000" },
            { 6, "001500" }, { 7, "001200" }, { 8, "00030" }, { 9, "00090" }, { 10, "00007" } }));
    // The "AB" in field 1 passes because parse() goes by ids and widths alone; whether a value has
    // to be a number is for fits() to say.
    QCOMPARE(DOpenProtocolMid::fromFrame(OpenProtocolController::jobInfoFixture())->getDataFields(),
        (DataFields {
            { 1, "AB" }, { 2, "1" }, { 3, "0" }, { 4, "0003" }, { 5, "0002" }, { 6, "2026-01-02:03:04:05" } }));

    // A wrong parameter id stops the reading; what came before stays.
    const mid_ptr broken = DOpenProtocolMid::fromFrame(OpenProtocolController::frame(41, "01TOOLSERIAL000199xx"));
    // Field 1 takes 2 + 14 bytes, so the next id is read at byte 16, where 99 stands in place of
    // 02.
    QCOMPARE(broken->getDataFields(), (DataFields { { 1, "TOOLSERIAL0001" } }));
    // The last field may be short; values stay untrimmed.
    QCOMPARE(DOpenProtocolMid::fromFrame(OpenProtocolController::frame(2,
                                             "010001"
                                             "0201"
                                             "03ab "))
                 ->getDataFields(),
        (DataFields { { 1, "0001" }, { 2, "01" }, { 3, "ab " } }));
    // Counted lists: the count first, then each id.
    QCOMPARE(DOpenProtocolMid::fromFrame(OpenProtocolController::frame(11, "002004007"))->getDataFields(),
        (DataFields { { 0, "002" }, { 1, "004" }, { 2, "007" } }));
    // Entries are 2 bytes wide in this list, against 3 in MID 0011.
    QCOMPARE(DOpenProtocolMid::fromFrame(OpenProtocolController::frame(31, "020305"))->getDataFields(),
        (DataFields { { 0, "02" }, { 1, "03" }, { 2, "05" } }));
    // Another revision, or no layout: the whole data.
    QCOMPARE(DOpenProtocolMid::fromFrame(OpenProtocolController::frame(41, "01abc", 2))->getDataFields(),
        (DataFields { { -1, "01abc" } }));
    // MID 0004 is in the table without a layout, while 0052 is not in the table at all; both have
    // to end up whole under key -1.
    QCOMPARE(DOpenProtocolMid::fromFrame(OpenProtocolController::frame(4, "006310"))->getDataFields(),
        (DataFields { { -1, "006310" } }));
    QCOMPARE(DOpenProtocolMid::fromFrame(OpenProtocolController::frame(52, "xyz"))->getDataFields(),
        (DataFields { { -1, "xyz" } }));
}

void TestOpenProtocol::connectingSendsCommunicationStartAtTheRevision_data()
{
    QTest::addColumn<int>("opRev");
    QTest::addColumn<int>("revision");
    // Both -1 and 1000 lead to revision 1: a revision the header cannot hold does not make
    // doConnect() fail, the link starts with the default.
    QTest::newRow("none") << -1 << 1;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("out of range") << 1000 << 1;
}

void TestOpenProtocol::connectingSendsCommunicationStartAtTheRevision()
{
    QFETCH(int, opRev);
    QFETCH(int, revision);
    DOpenProtocol link(m_timings);
    QSignalSpy connected(&link, &DOpenProtocol::connected);
    QSignalSpy disconnected(&link, &DOpenProtocol::disconnected);
    QString host = QStringLiteral("127.0.0.1");
    // True says only that the attempt has begun. The link counts as connected once communication
    // start is answered, so isConnected() is still false on the next line.
    QVERIFY(link.doConnect(host, opRev, m_controller->port()));
    QVERIFY(!link.isConnected());
    QVERIFY(connected.wait(StationTest::c_eventuallyMs));
    QVERIFY(link.isConnected());
    QCOMPARE(m_controller->frames().size(), 1);
    QCOMPARE(m_controller->frames().first().mid, 1);
    QCOMPARE(m_controller->frames().first().revision, revision);
    // A length of 0020 is the bare header: communication start carries no data.
    QCOMPARE(m_controller->frames().first().raw.left(4), QByteArray("0020"));
    // A second attempt on a link that is up has to be refused and must leave it alone, which the
    // two signal counts check.
    QVERIFY(!link.doConnect(host, opRev, m_controller->port()));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(disconnected.size(), 0);
}

void TestOpenProtocol::doConnectRefusesWithoutEmitting_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // Arguments that can't be used are turned down by the return value alone, whereas an attempt
    // that has begun and then fails reports itself through disconnected.
    QTest::newRow("no host") << QString() << 4545;
    QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0;
    QTest::newRow("port 65536") << QStringLiteral("127.0.0.1") << 65536;
}

void TestOpenProtocol::doConnectRefusesWithoutEmitting()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    DOpenProtocol link(m_timings);
    QSignalSpy connected(&link, &DOpenProtocol::connected);
    QSignalSpy disconnected(&link, &DOpenProtocol::disconnected);
    QVERIFY(!link.doConnect(host, 1, port));
    // Without a connection a MID is turned down and not kept for later; a null MID has to be
    // refused as well.
    QVERIFY(!link.sendMid(make(40)));
    QVERIFY(!link.sendMid(mid_ptr()));
    // Gives signals posted to the event loop a chance to come out, so that the count of zero
    // covers them too.
    QCoreApplication::processEvents();
    QCOMPARE(connected.size() + disconnected.size(), 0);
}

void TestOpenProtocol::aFailedAttemptEndsWithDisconnected_data()
{
    QTest::addColumn<QString>("controller");
    // In each of these rows doConnect() returns true first and the failure comes afterwards.
    QTest::newRow("refused start") << QStringLiteral("refuses");
    QTest::newRow("silent start") << QStringLiteral("silent");
    QTest::newRow("no listener") << QStringLiteral("absent");
}

void TestOpenProtocol::aFailedAttemptEndsWithDisconnected()
{
    QFETCH(QString, controller);
    m_timings.connectMs = 300;
    // Read while the controller still exists, as the "absent" row destroys it before the link is
    // made.
    int port = m_controller->port();
    if (controller == QLatin1String("refuses")) {
        // The data names the refused MID, 0001, and then the error, 96, which is not one that
        // makes the link try another revision.
        m_controller->script(1, { OpenProtocolController::frame(4, "000196") });
    } else if (controller == QLatin1String("silent")) {
        m_controller->silence(1);
    } else {
        m_controller.reset();
    }
    DOpenProtocol link(m_timings);
    QSignalSpy connected(&link, &DOpenProtocol::connected);
    QSignalSpy disconnected(&link, &DOpenProtocol::disconnected);
    QString host = QStringLiteral("127.0.0.1");
    QVERIFY(link.doConnect(host, 1, port));
    QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    // Waits on after the first signal, so that a second disconnected would be counted.
    QTest::qWait(50);
    QCOMPARE(disconnected.size(), 1);
    QCOMPARE(connected.size(), 0);
    QVERIFY(!link.isConnected());
}

void TestOpenProtocol::aRefusedRevisionIsAskedInTheNext_data()
{
    // The link asks its own revision first and then goes from 6 down to 1, leaving out the one
    // already asked. With 3 configured and only 2 spoken that is 3, 6, 5, 4, 2. The errors 97 and
    // 98 keep it asking, and when the last revision is refused too the attempt fails.
    QTest::addColumn<int>("opRev");
    QTest::addColumn<QList<int>>("spoken");
    QTest::addColumn<int>("refusal");
    //! The revisions of MID 0001 the link sends, in order, and whether one was taken.
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<bool>("started");
    QTest::newRow("revision 1 refused with 98, 6 taken") << -1 << QList<int> { 6 } << 98 << QList<int> { 1, 6 } << true;
    QTest::newRow("configured 3 refused with 97, down to 2")
        << 3 << QList<int> { 2 } << 97 << QList<int> { 3, 6, 5, 4, 2 } << true;
    QTest::newRow("configured 6 refused, 1 taken last")
        << 6 << QList<int> { 1 } << 97 << QList<int> { 6, 5, 4, 3, 2, 1 } << true;
    QTest::newRow("refused in every revision") << -1 << QList<int> { 7 } << 97 << QList<int> { 1, 6, 5, 4, 3, 2 } << false;
    // Another refusal ("client already connected") is no question of revision.
    QTest::newRow("refused for another reason") << -1 << QList<int> { 6 } << 96 << QList<int> { 1 } << false;
}

void TestOpenProtocol::aRefusedRevisionIsAskedInTheNext()
{
    QFETCH(int, opRev);
    QFETCH(QList<int>, spoken);
    QFETCH(int, refusal);
    QFETCH(QList<int>, asked);
    QFETCH(bool, started);
    m_controller->setStartRevisions(spoken, refusal);
    DOpenProtocol link(m_timings);
    QSignalSpy connected(&link, &DOpenProtocol::connected);
    QSignalSpy disconnected(&link, &DOpenProtocol::disconnected);
    QString host = QStringLiteral("127.0.0.1");
    QVERIFY(link.doConnect(host, opRev, m_controller->port()));
    // Waits for either signal, so a row that ends the wrong way fails on the counts below and does
    // not sit out the timeout.
    QVERIFY(QTest::qWaitFor([&] { return connected.size() + disconnected.size() > 0; }, StationTest::c_eventuallyMs));
    QCOMPARE(connected.size(), started ? 1 : 0);
    QCOMPARE(link.isConnected(), started);
    QList<int> sent;
    // Looks at MID 0001 alone, so other traffic on the link cannot disturb the order that is
    // compared.
    for (const OpenProtocolController::Frame &frame : m_controller->framesOf(1))
        sent.append(frame.revision);
    QCOMPARE(sent, asked);
    // Every question went on the one connection.
    QCOMPARE(m_controller->acceptedClients(), 1);
    // The revision that was taken is the last one asked; after a failed start there is none to
    // compare.
    if (started)
        QCOMPARE(link.startRevision(), asked.last());
}

void TestOpenProtocol::receivedDataFitsItsLayoutOrNot_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("readable");
    QByteArray letters = c_mid0061;
    // Turns the value of field 15 from 001234 into 00x234. The length stays the same, so the frame
    // itself is sound and only the value can be rejected.
    letters.replace("15001234", "1500x234");
    QByteArray noStatus = c_mid0061;
    // Field 9 keeps its id but has a blank for its value. isNumber() trims first, so blanks alone
    // are no number.
    noStatus.replace("091", "09 ");
    QTest::newRow("a whole result") << c_mid0061 << true;
    // The 17 data bytes hold fields 1 and 2, which take 10, and then id 03 with 5 of its 25 bytes.
    // The header counts 37, so this is a well-formed frame whose data stops too early.
    QTest::newRow("a result cut to 37 bytes")
        << OpenProtocolController::frame(61, c_mid0061.mid(20, 17)) << false;
    QTest::newRow("a torque that is no number") << letters << false;
    QTest::newRow("a blank tightening status") << noStatus << false;
    // The layout describes revision 1, so the same bytes sent as revision 2 cannot be vouched for.
    QTest::newRow("a result in a revision not laid out")
        << OpenProtocolController::frame(61, c_mid0061.mid(20), 2) << false;
    QTest::newRow("a list") << OpenProtocolController::frame(11, "002004007") << true;
    QTest::newRow("a list of letters") << OpenProtocolController::frame(11, "002abc007") << false;
    // A count of 3 with 2-byte entries needs (3 + 1) * 2 = 8 bytes, and there are 4.
    QTest::newRow("a list shorter than its count") << OpenProtocolController::frame(31, "0301") << false;
    QTest::newRow("a list count that is no number") << OpenProtocolController::frame(31, "xx0105") << false;
    QTest::newRow("preset data") << c_mid0013 << true;
    // The name may be padded or cut short, it is a text.
    QTest::newRow("a short last text") << OpenProtocolController::frame(2, "0100010201" "03ab ") << true;
    QTest::newRow("no layout") << OpenProtocolController::frame(4, "006399") << true;
}

void TestOpenProtocol::receivedDataFitsItsLayoutOrNot()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, readable);
    const mid_ptr mid = DOpenProtocolMid::fromFrame(frame);
    // Data that does not fit still gives a MID, not null, so receivers have to ask isReadable() as
    // well.
    QVERIFY(mid);
    QCOMPARE(mid->isReadable(), readable);
    // What is made to be sent is never in question.
    QVERIFY(make(mid->midNumber() == 4 ? 40 : 60)->isReadable());
}

void TestOpenProtocol::requestsGoOneAtATimeAndGetTheirAnswers()
{
    // The three requests cover the three kinds of answer: a MID of its own (41), a plain
    // acceptance (5) and an error (4). A refusal is an answer too and has to release the next
    // request just the same.
    m_controller->script(40, { c_mid0041 }, 100);
    m_controller->script(18, { OpenProtocolController::frame(5, "0018") });
    m_controller->script(63, { OpenProtocolController::frame(4, "006310") });
    const auto link = connectedLink();
    QVERIFY(link);
    // Forgets the communication start sent by connectedLink(), so the counts below begin with the
    // first request.
    m_controller->clearFrames();

    const mid_ptr tool = make(40);
    const mid_ptr select = make(18, { { 0, "007" } });
    const mid_ptr unsubscribe = make(63);
    QSignalSpy toolAnswered(tool.data(), &DOpenProtocolMid::onResponse);
    QSignalSpy selectAnswered(select.data(), &DOpenProtocolMid::onResponse);
    QSignalSpy unsubscribeAnswered(unsubscribe.data(), &DOpenProtocolMid::onResponse);
    // The three are handed over without waiting; sendMid() returning true means the link took the
    // request, not that it has been sent.
    QVERIFY(link->sendMid(tool));
    QVERIFY(link->sendMid(select));
    QVERIFY(link->sendMid(unsubscribe));
    QVERIFY(m_controller->framesOf(40).isEmpty() || m_controller->frames().size() == 1);
    // The first request has to be out alone, while the other two wait for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->frames().size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->frames().first().mid, 40);
    QVERIFY(toolAnswered.wait(StationTest::c_eventuallyMs));
    QCOMPARE(tool->getResponse()->midNumber(), 41);
    // Waiting for the last answer is enough: requests go in order, so by then the second has had
    // its answer too.
    QTRY_COMPARE_WITH_TIMEOUT(unsubscribeAnswered.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(selectAnswered.size(), 1);
    QCOMPARE(select->getResponse()->midNumber(), 5);
    QCOMPARE(unsubscribe->getResponse()->midNumber(), 4);
    QCOMPARE(m_controller->framesOf(18).first().data, QByteArray("007"));
    QCOMPARE(m_controller->frames().size(), 3);
    // Checked again at the end: the answers to the later requests must not be handed to the first
    // one as well.
    QCOMPARE(toolAnswered.size(), 1);
}

void TestOpenProtocol::anUnansweredRequestTimesOutAndTheNextGoes()
{
    // Has to be set before connectedLink(), which gives m_timings to the new link.
    m_timings.answerMs = 200;
    m_controller->script(18, { OpenProtocolController::frame(5, "0018") });
    const auto link = connectedLink();
    QVERIFY(link);
    const mid_ptr silent = make(30);
    const mid_ptr next = make(18);
    QSignalSpy silentAnswered(silent.data(), &DOpenProtocolMid::onResponse);
    QSignalSpy nextAnswered(next.data(), &DOpenProtocolMid::onResponse);
    QVERIFY(link->sendMid(silent));
    QVERIFY(link->sendMid(next));
    QVERIFY(silentAnswered.wait(StationTest::c_eventuallyMs));
    // Running out of time also emits onResponse(), but with a null response, so whoever waits for
    // the signal has to check getResponse() before using it.
    QVERIFY(!silent->getResponse());
    QVERIFY(nextAnswered.wait(StationTest::c_eventuallyMs));
    QCOMPARE(next->getResponse()->midNumber(), 5);
    // One request without an answer does not cost the connection.
    QVERIFY(link->isConnected());
}

void TestOpenProtocol::acknowledgementsGoAtOnceAndExpectNothing()
{
    m_timings.answerMs = 300;
    const auto link = connectedLink();
    QVERIFY(link);
    m_controller->clearFrames();
    const mid_ptr waiting = make(30);
    // MID 0062 has Answer::None in the table, so it need not queue behind the request that is
    // still waiting.
    const mid_ptr ack = make(62);
    QSignalSpy ackAnswered(ack.data(), &DOpenProtocolMid::onResponse);
    QSignalSpy waitingAnswered(waiting.data(), &DOpenProtocolMid::onResponse);
    QVERIFY(link->sendMid(waiting));
    QVERIFY(link->sendMid(ack));
    // Both frames have to arrive although MID 0030 is unanswered; were the acknowledgement queued,
    // it would go only after the 300 ms had run out.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->frames().size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(m_controller->frames().at(1).mid, 62);
    QVERIFY(waitingAnswered.wait(StationTest::c_eventuallyMs));
    // Counted after the other request has timed out, so a timeout wrongly started for the
    // acknowledgement would have had about as long to show.
    QCOMPARE(ackAnswered.size(), 0);
}

void TestOpenProtocol::pushedMidsAreHandedOnButStrayAnswersAndEchoesAreNot()
{
    const auto link = connectedLink();
    QVERIFY(link);
    QSignalSpy pushed(link.get(), &DOpenProtocol::onSubscription);
    // An acceptance, an error and a keep-alive, none of which belongs to a request in progress.
    // The result is pushed last: the bytes arrive in order, so once it has come out the three
    // before it have been dealt with.
    m_controller->push(OpenProtocolController::frame(5, "0060"));
    m_controller->push(OpenProtocolController::frame(4, "006009"));
    m_controller->push(OpenProtocolController::frame(9999));
    m_controller->push(c_mid0061);
    QVERIFY(pushed.wait(StationTest::c_eventuallyMs));
    // Leaves time for a signal too many to turn up before the count.
    QTest::qWait(50);
    QCOMPARE(pushed.size(), 1);
    // The spy keeps signal arguments as QVariants, which is why mid_ptr has to be known to Qt's
    // type system.
    const mid_ptr result = pushed.first().first().value<mid_ptr>();
    QCOMPARE(result->midNumber(), 61);
    QCOMPARE(result->getDataFields().value(15), QByteArray("001234"));
}

void TestOpenProtocol::framesArriveSplitTogetherOrGarbled()
{
    const auto link = connectedLink();
    QVERIFY(link);
    QSignalSpy pushed(link.get(), &DOpenProtocol::onSubscription);
    const QByteArray result = c_mid0061 + '\0';
    // 50 bytes include the full header with its length of 231, so the link knows how much is
    // missing and has to hold back.
    m_controller->writeRaw(result.left(50));
    QVERIFY(!pushed.wait(100));
    // One write completes the result, brings a whole second frame and opens a third with 10 bytes,
    // which is less than a header.
    m_controller->writeRaw(result.mid(50) + OpenProtocolController::frame(52, "a") + '\0'
        + OpenProtocolController::frame(52, "b").left(10));
    QTRY_COMPARE_WITH_TIMEOUT(pushed.size(), 2, StationTest::c_eventuallyMs);
    m_controller->writeRaw(OpenProtocolController::frame(52, "b").mid(10) + '\0');
    QTRY_COMPARE_WITH_TIMEOUT(pushed.size(), 3, StationTest::c_eventuallyMs);
    // A garbled length loses its own frame only.
    m_controller->writeRaw(
        QByteArray("00x5junk") + '\0' + QByteArray("0019short") + '\0' + OpenProtocolController::frame(52, "c") + '\0');
    // Just one more MID may come out of that write: "00x5" is no number and 0019 is below the
    // header size, so each of the two is dropped up to its NUL.
    QTRY_COMPARE_WITH_TIMEOUT(pushed.size(), 4, StationTest::c_eventuallyMs);
    QCOMPARE(pushed.at(0).first().value<mid_ptr>()->midNumber(), 61);
    // Index 2 is the frame that was cut inside its header, now put together again.
    QCOMPARE(pushed.at(2).first().value<mid_ptr>()->data(), QByteArray("b"));
    QCOMPARE(pushed.at(3).first().value<mid_ptr>()->data(), QByteArray("c"));
    QVERIFY(link->isConnected());
}

void TestOpenProtocol::randomBytesNeitherCrashNorStopTheLink()
{
    // Cuts of the real frames, with bytes flipped at random, and noise: each
    // parse keeps within its frame, and what comes out is a well-formed MID.
    QRandomGenerator random(20261219);
    const QList<QByteArray> fixtures { c_mid0041, c_mid0013, c_mid0061,
                                       OpenProtocolController::frame(11, "003001002003"),
                                       OpenProtocolController::frame(31, "0301") };
    // The generator has a fixed seed, so each run goes through the same rounds and a failure can
    // be repeated. The fixtures are taken in turn.
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = fixtures.at(round % fixtures.size());
        // bounded() leaves out its upper end, so the added 1 lets a frame also stay uncut; 0 gives
        // an empty one.
        bytes.truncate(int(random.bounded(bytes.size() + 1)));
        // Overwrites up to three bytes. An empty cut is passed over, as it has no byte to index.
        for (int flips = int(random.bounded(4)); flips > 0 && !bytes.isEmpty(); --flips)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        if (round % 7 == 0) {
            // A valid length and header over random data.
            QByteArray data(int(random.bounded(240)), Qt::Uninitialized);
            for (char &c : data)
                c = char(random.bounded(256));
            const QList<int> numbers = DOpenProtocolMap::getMap().keys();
            // The header matches its data here, so the random bytes get through to parse() and
            // fits(); a frame cut short already falls at the length check.
            bytes = OpenProtocolController::frame(numbers.at(int(random.bounded(numbers.size()))), data);
        }
        const mid_ptr mid = DOpenProtocolMid::fromFrame(bytes);
        // Being refused is a proper outcome for noise; the checks below are for what was accepted.
        if (!mid)
            continue;
        // Fields are slices of the data, and the data is a slice of the frame. Anything longer
        // would mean that reading had gone beyond its source.
        QVERIFY(mid->data().size() <= bytes.size());
        const DataFields fields = mid->getDataFields();
        for (const QByteArray &field : fields)
            QVERIFY(field.size() <= mid->data().size());
    }

    // The same noise on a live link: it survives, and a clean frame after a
    // NUL-closed burst still gets through.
    const auto link = connectedLink();
    QVERIFY(link);
    QSignalSpy pushed(link.get(), &DOpenProtocol::onSubscription);
    for (int burst = 0; burst < 50; ++burst) {
        // Between 1 and 63 bytes, as the upper bound is left out.
        QByteArray noise(int(random.bounded(1, 64)), Qt::Uninitialized);
        for (char &c : noise)
            c = char(random.bounded(256));
        // No length field that could claim the frames behind it.
        noise.replace(0, 4, "zzzz");
        // "zzzz" is no length, so the reader starts skipping and looks for the next frame after a
        // NUL.
        m_controller->writeRaw(noise + '\0');
    }
    m_controller->writeRaw(OpenProtocolController::frame(52, "last") + '\0');
    // Looks at the last MID handed on and not at the number of them, since only the clean frame's
    // arrival matters here.
    QTRY_VERIFY_WITH_TIMEOUT(
        !pushed.isEmpty() && pushed.last().first().value<mid_ptr>()->data() == "last", StationTest::c_eventuallyMs);
    QVERIFY(link->isConnected());
}

void TestOpenProtocol::anIdleLinkKeepsAliveAndADeadControllerDropsIt()
{
    // Short waits, so that several keep-alives and then the loss of the controller fit into one
    // test.
    m_timings.keepAliveMs = 150;
    m_timings.answerMs = 300;
    const auto link = connectedLink();
    QVERIFY(link);
    QSignalSpy disconnected(link.get(), &DOpenProtocol::disconnected);
    // Three frames show that the keep-alive repeats as long as the controller echoes it.
    QTRY_VERIFY_WITH_TIMEOUT(m_controller->framesOf(9999).size() >= 3, StationTest::c_eventuallyMs);
    // A bare header in revision 001 with a blank spindle.
    QCOMPARE(m_controller->framesOf(9999).first().raw, QByteArray("00209999001         "));
    QVERIFY(link->isConnected());
    QCOMPARE(disconnected.size(), 0);

    // The controller keeps the connection open and merely stops echoing, so the link has to find
    // out by the missing echo. The table lists no answer for MID 9999, which makes this watch
    // separate from that of the requests.
    m_controller->setKeepAliveEcho(false);
    QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    QVERIFY(!link->isConnected());
    QVERIFY(!link->sendMid(make(40)));
    // Time for a second disconnected to show, were the loss reported twice.
    QTest::qWait(50);
    QCOMPARE(disconnected.size(), 1);
}

void TestOpenProtocol::aRemoteCloseDropsPendingRequestsSilently()
{
    m_timings.answerMs = 200;
    const auto link = connectedLink();
    QVERIFY(link);
    QSignalSpy disconnected(link.get(), &DOpenProtocol::disconnected);
    const mid_ptr waiting = make(30);
    const mid_ptr queued = make(40);
    QSignalSpy waitingAnswered(waiting.data(), &DOpenProtocolMid::onResponse);
    QSignalSpy queuedAnswered(queued.data(), &DOpenProtocolMid::onResponse);
    QVERIFY(link->sendMid(waiting));
    QVERIFY(link->sendMid(queued));
    // Makes sure that one request is on its way and the other still queued when the connection
    // closes.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(30).size(), 1, StationTest::c_eventuallyMs);
    m_controller->closeClient();
    QVERIFY(disconnected.wait(StationTest::c_eventuallyMs));
    // Twice the answer wait of 200 ms, so a timer left running for the sent request would have
    // fired by now.
    QTest::qWait(400);
    QCOMPARE(disconnected.size(), 1);
    // Unlike a timeout, a lost connection gives no onResponse(), so code that waits for an answer
    // has to watch disconnected too.
    QCOMPARE(waitingAnswered.size() + queuedAnswered.size(), 0);
    // A new attempt may follow by hand.
    QSignalSpy connected(link.get(), &DOpenProtocol::connected);
    QString host = QStringLiteral("127.0.0.1");
    // The same object has to be able to connect again, with nothing left over from the first
    // connection.
    QVERIFY(link->doConnect(host, 1, m_controller->port()));
    QVERIFY(connected.wait(StationTest::c_eventuallyMs));
}

void TestOpenProtocol::droppingWhatIsPendingKeepsTheLinkUp()
{
    m_controller->script(18, { OpenProtocolController::frame(5, "0018") });
    const auto link = connectedLink();
    QVERIFY(link);
    QSignalSpy disconnected(link.get(), &DOpenProtocol::disconnected);
    QSignalSpy pushed(link.get(), &DOpenProtocol::onSubscription);
    const mid_ptr waiting = make(30);
    const mid_ptr queued = make(40);
    QSignalSpy waitingAnswered(waiting.data(), &DOpenProtocolMid::onResponse);
    QSignalSpy queuedAnswered(queued.data(), &DOpenProtocolMid::onResponse);
    QVERIFY(link->sendMid(waiting));
    QVERIFY(link->sendMid(queued));
    // As soon as the controller has MID 0030, one request is unanswered and the other is queued,
    // which are the two cases dropPending() has to clear.
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->framesOf(30).size(), 1, StationTest::c_eventuallyMs);
    const QByteArray result = c_mid0061 + '\0';
    m_controller->writeRaw(result.left(50));
    // Half a frame causes no signal, so pendingBytes() is the way to know that the 50 bytes are in
    // and there is something to drop.
    QTRY_COMPARE_WITH_TIMEOUT(link->pendingBytes(), 50, StationTest::c_eventuallyMs);

    link->dropPending();
    QCOMPARE(link->pendingBytes(), 0);
    QVERIFY(link->isConnected());

    // The next request goes at once, the queued one never does, and the
    // rest of the half frame is no frame of its own.
    const mid_ptr next = make(18);
    QSignalSpy nextAnswered(next.data(), &DOpenProtocolMid::onResponse);
    // Were the dropped request still counted as waiting, this one would be held back until that
    // had timed out.
    QVERIFY(link->sendMid(next));
    QVERIFY(nextAnswered.wait(StationTest::c_eventuallyMs));
    QCOMPARE(next->getResponse()->midNumber(), 5);
    // The remaining 182 bytes, NUL included, begin in the middle of field 3, a name. They have to
    // be thrown away up to that NUL, after which the frame behind them is read as usual.
    m_controller->writeRaw(result.mid(50) + OpenProtocolController::frame(52, "a") + '\0');
    QTRY_COMPARE_WITH_TIMEOUT(pushed.size(), 1, StationTest::c_eventuallyMs);
    QCOMPARE(pushed.first().first().value<mid_ptr>()->midNumber(), 52);
    // Requests that are dropped end silently, as they do when the connection is lost.
    QCOMPARE(waitingAnswered.size() + queuedAnswered.size(), 0);
    // Asked at the end, after later traffic has passed, since the queued request could have
    // slipped out with it.
    QVERIFY(m_controller->framesOf(40).isEmpty());
    QCOMPARE(disconnected.size(), 0);
}

void TestOpenProtocol::deletingTheLinkEmitsNothing()
{
    auto link = connectedLink();
    QVERIFY(link);
    QSignalSpy disconnected(link.get(), &DOpenProtocol::disconnected);
    // Watches from the controller's side, as the link can report nothing once it is gone.
    QSignalSpy closed(m_controller.get(), &OpenProtocolController::clientClosed);
    // Destroys the link while it is connected. A disconnected emitted on the way down would reach
    // the spy directly and be counted on the next line.
    link.reset();
    QCOMPARE(disconnected.size(), 0);
    // The link stays silent, but the connection must really be closed and the controller has to
    // see it.
    QVERIFY(closed.wait(StationTest::c_eventuallyMs));
}

// Sets up a QCoreApplication, which the sockets, timers and waits need, without asking for a
// display.
QTEST_GUILESS_MAIN(TestOpenProtocol)
#include "tst_open_protocol.moc"
