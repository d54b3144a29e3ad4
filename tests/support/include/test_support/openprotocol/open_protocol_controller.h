#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

class QTcpServer;
class QTcpSocket;

namespace StationTest {

/*!
 * Plays an Open Protocol tightening controller on 127.0.0.1, on the test's
 * event loop, for one client at a time.
 *
 * It cuts the incoming stream into frames by their 4-digit length field,
 * drops the NUL after each and records every frame. It answers MID 0001
 * with 0002, 9999 with 9999, and 0042/0043 with 0005 naming them; any other
 * MID gets the frames scripted for it, optionally delayed, or silence.
 *
 * It can play what real controllers do beside that: go down and come back
 * on its port (stop(), start(port)), refuse the communication start in the
 * revisions it does not speak, answer the MIDs it does not implement with
 * MID 0004 error 99 ("unknown MID"), and hold the result subscriptions of
 * its connection as a controller does: one per MID for the whole link, a
 * second one answered with error 09 ("already exists"), an unsubscription
 * of none with error 10, all of them gone with the connection.
 *
 * Frames are built and read with its own few lines, not with the code of
 * the link under test, so a framing fault of that link shows here.
 */
class OpenProtocolController : public QObject
{
    Q_OBJECT

public:
    struct Frame
    {
        int mid = -1;
        int revision = -1;
        int spindle = -1;
        QByteArray data;
        //! The whole frame as received, NUL excluded.
        QByteArray raw;
    };

    explicit OpenProtocolController(QObject *parent = nullptr);
    ~OpenProtocolController() override;

    bool start();
    //! Listens on \a port, as the controller that comes back where it was.
    bool start(quint16 port);
    //! Goes down: the client's link is cut and the port refuses connections until start() again.
    void stop();
    bool isListening() const;
    quint16 port() const;

    //! A frame of \a mid: length, MID, revision, blank flags, \a spindle (blank when 0), the data.
    static QByteArray frame(int mid, const QByteArray &data = QByteArray(), int revision = 1, int spindle = 0);

    //! MID 0041 tool data, 81 characters counted by hand: serial "TOOLSERIAL0001", field 2 "0000001234".
    static QByteArray toolDataFixture();
    //! MID 0013 data of parameter set 004, 104 characters counted by hand: name "Wheel nut", field 10 "00007".
    static QByteArray parameterSetFixture();
    //! MID 0035 job info of spindle 01: job "AB", field 04 "0003".
    static QByteArray jobInfoFixture();
    //! MID 0061 last tightening result of spindle 01, 231 characters counted by hand: field 09 "1", 15 "001234".
    static QByteArray lastResultFixture();

    //! What one last tightening result (MID 0061, revision 1) says.
    struct Result
    {
        int spindle = 1;
        int job = 1;
        int parameterSet = 3;
        //! Field 09: 1 OK, 0 not OK.
        int tighteningStatus = 1;
        //! Fields 10 and 11: 0 low, 1 OK, 2 high.
        int torqueStatus = 1;
        int angleStatus = 1;
        //! Field 15, in hundredths of a newton metre.
        int torque = 1234;
        //! Field 19, in degrees.
        int angle = 190;
        //! Field 20, the controller's own time of the tightening.
        QByteArray timeStamp = "2026-01-02:03:04:05";
        //! Field 22: 0 not completed, 1 OK, 2 not used.
        int batchStatus = 1;
        //! Field 23, the controller's number of the tightening.
        qint64 tighteningId = 12345;
    };
    //! The MID 0061 frame of \a result, its 23 fields laid out by the revision 1 widths.
    static QByteArray resultFrame(const Result &result);

    //! Answers every \a mid with \a frames, \a delayMs later; replaces a default answer.
    void script(int mid, const QList<QByteArray> &frames, int delayMs = 0);
    //! Answers \a mid no more.
    void silence(int mid);
    //! Forgets the script of \a mid: its default answer, if it has one, comes back.
    void clearScript(int mid);
    //! Sends \a frame to the client by itself, as subscribed data.
    void push(const QByteArray &frame);
    //! Writes raw bytes as they are, for split or garbled streams.
    void writeRaw(const QByteArray &bytes);
    void closeClient();
    //! false plays a controller that stopped answering keep-alives.
    void setKeepAliveEcho(bool echo);
    /*!
     * Plays a controller that speaks only the communication start
     * revisions \a revisions: MID 0001 in any other is answered MID 0004
     * with \a errorCode (97 "MID revision unsupported", or 98 as some
     * controllers answer). An empty list takes every revision.
     */
    void setStartRevisions(const QList<int> &revisions, int errorCode = 97);
    //! Plays a controller that does not implement \a mid: answered MID 0004 error 99, whatever a script says.
    void setUnknown(int mid, bool unknown = true);
    /*!
     * With \a held, MID 0060 and 0063 (when not scripted) are answered as a
     * controller holds the subscription of its connection: MID 0005 for the
     * first, MID 0004 error 09 while one stands, error 10 to unsubscribe
     * from none. Every new connection starts with none.
     */
    void setSubscriptionsHeld(bool held);
    //! Whether the connection holds the last tightening result subscription (setSubscriptionsHeld()).
    bool isSubscribed() const { return m_subscribed; }
    //! Pushes \a frame as a subscribed result; false, sending nothing, while no subscription stands.
    bool pushSubscribed(const QByteArray &frame);
    /*!
     * Sends each frame at once (Nagle's algorithm off on the client's
     * connection), this one and those accepted later. By default a frame
     * written while the station has not yet acknowledged the one before
     * waits for that acknowledgement, which the station may delay.
     */
    void setLowDelay(bool lowDelay);

    const QList<Frame> &frames() const { return m_frames; }
    //! The received frames of \a mid.
    QList<Frame> framesOf(int mid) const;
    void clearFrames();
    int acceptedClients() const { return m_accepted; }
    bool hasClient() const;

signals:
    void frameReceived(int mid);
    void clientClosed();

private:
    void onNewConnection();
    void onReadyRead();
    void answer(const Frame &frame);
    //! The answer of a controller that holds its link's subscription, for MID 0060 and 0063.
    QList<QByteArray> subscriptionAnswer(int mid);
    void send(const QList<QByteArray> &frames);

    QTcpServer *m_server;
    QPointer<QTcpSocket> m_client;
    bool m_lowDelay = false;
    QByteArray m_buffer;
    QList<Frame> m_frames;
    struct Script
    {
        QList<QByteArray> frames;
        int delayMs = 0;
    };
    QHash<int, Script> m_scripts;
    bool m_keepAliveEcho = true;
    int m_accepted = 0;
    QList<int> m_startRevisions;
    int m_startRefusal = 97;
    QSet<int> m_unknown;
    bool m_subscriptionsHeld = false;
    bool m_subscribed = false;
};

} // namespace StationTest
