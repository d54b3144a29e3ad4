#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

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

    //! Answers every \a mid with \a frames, \a delayMs later; replaces a default answer.
    void script(int mid, const QList<QByteArray> &frames, int delayMs = 0);
    //! Answers \a mid no more.
    void silence(int mid);
    //! Sends \a frame to the client by itself, as subscribed data.
    void push(const QByteArray &frame);
    //! Writes raw bytes as they are, for split or garbled streams.
    void writeRaw(const QByteArray &bytes);
    void closeClient();
    //! false plays a controller that stopped answering keep-alives.
    void setKeepAliveEcho(bool echo);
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
};

} // namespace StationTest
