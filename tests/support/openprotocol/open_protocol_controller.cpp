/*
 * Simulates a tightening controller that speaks Open Protocol to one client at a time over
 * loopback. Received bytes are cut into frames by their length field, recorded, and passed to
 * answer(), which picks a refusal, a subscription reply or the frames scripted for that message
 * id. Tests can also push frames unasked. Scripts and switches outlast a connection, while the
 * input buffer and the subscription start afresh with each one.
 */
#include <test_support/openprotocol/open_protocol_controller.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace StationTest {

namespace {

QByteArray padded(qint64 value, int width)
{
    // Fills up with zeros but never cuts: 7 in width 4 is "0007", while a value too long for its
    // width shifts all fields behind it.
    return QByteArray::number(value).rightJustified(width, '0');
}

} // namespace

OpenProtocolController::OpenProtocolController(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &OpenProtocolController::onNewConnection);
    // Cell 0001, channel 01, the controller's name.
    script(
        1, { frame(2, "010001" + QByteArray("0201") + "03" + QByteArray("Test controller").leftJustified(25, ' ')) });
    // Accepted with message 5, which names the message it accepts. Like the other built-in
    // answers, this is an ordinary script that a test can replace or clear.
    script(42, { frame(5, "0042") });
    script(43, { frame(5, "0043") });
}

OpenProtocolController::~OpenProtocolController()
{
    // Aborting here lets the disconnected handler run while the members it uses still exist.
    if (m_client)
        m_client->abort();
}

bool OpenProtocolController::start()
{
    return start(0);
}

bool OpenProtocolController::start(quint16 port)
{
    // A controller that already listens keeps its port, whatever port is asked for.
    if (m_server->isListening())
        return true;
    return m_server->listen(QHostAddress::LocalHost, port);
}

void OpenProtocolController::stop()
{
    m_server->close();
    // Closing the server only ends listening; the open connection has to be cut separately.
    // Scripts and recorded frames stay for the next start().
    if (m_client)
        m_client->abort();
    m_subscribed = false;
}

bool OpenProtocolController::isListening() const
{
    return m_server->isListening();
}

quint16 OpenProtocolController::port() const
{
    return m_server->serverPort();
}

QByteArray OpenProtocolController::frame(int mid, const QByteArray &data, int revision, int spindle)
{
    // The header is 20 characters: length, message id, revision, three blanks, spindle, four
    // blanks. The length counts header and data but not the closing zero byte, which send() adds.
    // With data "0042" it is "0024".
    return padded(20 + data.size(), 4) + padded(mid, 4) + padded(revision, 3) + "   "
        + (spindle > 0 ? padded(spindle, 2) : QByteArray("  ")) + "    " + data;
}

// Each field is its parameter id, then its value, as a controller sends them.
// clang-format off
QByteArray OpenProtocolController::toolDataFixture()
{
    // The length is written by hand: 20 for the header and 61 for the fields make 0081. Changing
    // the width of a value here or in the other fixtures means changing the length too.
    return "00810041001         "
           "01" "TOOLSERIAL0001"
           "02" "0000001234"
           "03" "2026-01-02:03:04:05"
           "04" "0000000042";
}

QByteArray OpenProtocolController::parameterSetFixture()
{
    return "01040013001         "
           "01" "004" "02" "Wheel nut                " "03" "1" "04" "02"
           "05" "001000" "06" "001500" "07" "001200" "08" "00030" "09" "00090" "10" "00007";
}

QByteArray OpenProtocolController::jobInfoFixture()
{
    return "00630035001   01    "
           "01" "AB" "02" "1" "03" "0" "04" "0003" "05" "0002" "06" "2026-01-02:03:04:05";
}

QByteArray OpenProtocolController::lastResultFixture()
{
    // Here the 23 fields take 211 characters, hence 0231.
    return "02310061001   01    "
           "01" "0001" "02" "01" "03" "Station 1                "
           "04" "VIN0000000000000000000001" "05" "01" "06" "003" "07" "0001" "08" "0002"
           "09" "1" "10" "1" "11" "1"
           "12" "000100" "13" "000200" "14" "000150" "15" "001234" "16" "00010" "17" "00360"
           "18" "00180" "19" "00190" "20" "2026-01-02:03:04:05" "21" "2026-01-01:00:00:00"
           "22" "1" "23" "0000012345";
}
// clang-format on

QByteArray OpenProtocolController::resultFrame(const Result &result)
{
    // Each field: its two-digit id, then its value in the width revision 1 gives it.
    const QList<QByteArray> values {
        "0001", "01", QByteArray("Station 1").leftJustified(25, ' '),
        QByteArray("VIN0000000000000000000001"), padded(result.job, 2), padded(result.parameterSet, 3), "0001",
        "0002", padded(result.tighteningStatus, 1), padded(result.torqueStatus, 1), padded(result.angleStatus, 1),
        "000100", "000200", "000150", padded(result.torque, 6), "00010", "00360", "00180", padded(result.angle, 5),
        result.timeStamp.leftJustified(19, ' ', true), "2026-01-01:00:00:00", padded(result.batchStatus, 1),
        padded(result.tighteningId % 10000000000LL, 10),
    };
    // Ids come from the position in the list, so inserting a value renumbers all that follow. The
    // time stamp is cut or filled to 19 characters, and the tightening id keeps its last ten
    // digits: 12345678901 becomes 2345678901.
    QByteArray data;
    for (int i = 0; i < values.size(); ++i)
        data += padded(i + 1, 2) + values.at(i);
    return frame(61, data, 1, result.spindle);
}

void OpenProtocolController::script(int mid, const QList<QByteArray> &frames, int delayMs)
{
    // Replaces any earlier script for this id. The frames are not used up: each request with this
    // id gets the whole list again.
    m_scripts.insert(mid, { frames, delayMs });
}

void OpenProtocolController::silence(int mid)
{
    // An empty script still counts as one, so it also suppresses the subscription answers for 60
    // and 63. Requests are recorded all the same.
    m_scripts.insert(mid, {});
}

void OpenProtocolController::clearScript(int mid)
{
    // Removes the built-in answers to 1, 42 and 43 as well; those ids then stay unanswered.
    m_scripts.remove(mid);
}

void OpenProtocolController::push(const QByteArray &frame)
{
    // Goes out whether or not the client has subscribed; pushSubscribed() is the one that checks.
    send({ frame });
}

void OpenProtocolController::writeRaw(const QByteArray &bytes)
{
    // Sends the bytes as they are, without the closing zero byte, so a test can split or damage
    // frames.
    if (m_client)
        m_client->write(bytes);
}

void OpenProtocolController::closeClient()
{
    // Unlike the abort in stop(), this still sends what is waiting to be written.
    if (m_client)
        m_client->disconnectFromHost();
}

void OpenProtocolController::setKeepAliveEcho(bool echo)
{
    m_keepAliveEcho = echo;
}

void OpenProtocolController::setStartRevisions(const QList<int> &revisions, int errorCode)
{
    // An empty list accepts every revision.
    m_startRevisions = revisions;
    m_startRefusal = errorCode;
}

void OpenProtocolController::setUnknown(int mid, bool unknown)
{
    if (unknown)
        m_unknown.insert(mid);
    else
        m_unknown.remove(mid);
}

void OpenProtocolController::setSubscriptionsHeld(bool held)
{
    m_subscriptionsHeld = held;
}

bool OpenProtocolController::pushSubscribed(const QByteArray &frame)
{
    // The flag is set only by subscriptionAnswer(), so this needs setSubscriptionsHeld(true) and
    // no script for message 60.
    if (!m_subscribed || !hasClient())
        return false;
    push(frame);
    return true;
}

QList<OpenProtocolController::Frame> OpenProtocolController::framesOf(int mid) const
{
    QList<Frame> found;
    for (const Frame &frame : m_frames)
        if (frame.mid == mid)
            found.append(frame);
    return found;
}

void OpenProtocolController::clearFrames()
{
    m_frames.clear();
}

bool OpenProtocolController::hasClient() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void OpenProtocolController::setLowDelay(bool lowDelay)
{
    m_lowDelay = lowDelay;
    // Takes effect on the open connection at once; onNewConnection() applies the stored value to
    // later ones.
    if (m_client)
        m_client->setSocketOption(QAbstractSocket::LowDelayOption, lowDelay ? 1 : 0);
}

void OpenProtocolController::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_client)
            m_client->abort();
        m_client = socket;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, m_lowDelay ? 1 : 0);
        m_buffer.clear();
        // A subscription belongs to the connection it was made on.
        m_subscribed = false;
        ++m_accepted;
        connect(socket, &QTcpSocket::readyRead, this, &OpenProtocolController::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            // A replaced socket that closes late must not end the subscription of the new
            // connection.
            if (socket == m_client) {
                m_subscribed = false;
                emit clientClosed();
            }
        });
    }
}

void OpenProtocolController::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket != m_client)
        return;
    m_buffer += socket->readAll();
    for (;;) {
        // The zero byte that closes a frame is not in its length, so it is still at the front when
        // the next frame is read.
        while (m_buffer.startsWith('\0'))
            m_buffer.remove(0, 1);
        if (m_buffer.size() < 4)
            return;
        bool ok = false;
        const int length = m_buffer.left(4).toInt(&ok);
        // A length below 20 cannot even hold the header. Without a usable length the next frame
        // cannot be found, so everything buffered is dropped.
        if (!ok || length < 20) {
            qWarning("Open Protocol controller: bad length field %s", m_buffer.left(4).constData());
            m_buffer.clear();
            return;
        }
        if (m_buffer.size() < length)
            return;
        Frame frame;
        frame.raw = m_buffer.left(length);
        m_buffer.remove(0, length);
        frame.mid = frame.raw.mid(4, 4).toInt();
        // Blank revision or spindle fields convert to 0; answer() treats revision 0 as 1.
        frame.revision = frame.raw.mid(8, 3).trimmed().toInt();
        frame.spindle = frame.raw.mid(14, 2).trimmed().toInt();
        frame.data = frame.raw.mid(20);
        // Recorded before answering, so frames that get a refusal or no answer are in the list
        // too.
        m_frames.append(frame);
        emit frameReceived(frame.mid);
        answer(frame);
    }
}

void OpenProtocolController::answer(const Frame &frame)
{
    if (frame.mid == 9999) {
        if (m_keepAliveEcho)
            send({ OpenProtocolController::frame(9999) });
        return;
    }
    // A refusal is message 4 with the refused id and a two-digit code: code 99 for message 42
    // carries "004299".
    const auto refusal = [&frame](int code) { return OpenProtocolController::frame(4, padded(frame.mid, 4) + padded(code, 2)); };
    // A blank revision is revision 1.
    if (frame.mid == 1 && !m_startRevisions.isEmpty() && !m_startRevisions.contains(qMax(frame.revision, 1))) {
        send({ refusal(m_startRefusal) });
        return;
    }
    if (m_unknown.contains(frame.mid)) {
        send({ refusal(99) });
        return;
    }
    const auto script = m_scripts.constFind(frame.mid);
    // A script for 60 or 63 takes precedence over the simulated subscription.
    if (script == m_scripts.constEnd() && m_subscriptionsHeld && (frame.mid == 60 || frame.mid == 63)) {
        send(subscriptionAnswer(frame.mid));
        return;
    }
    if (script == m_scripts.constEnd() || script->frames.isEmpty())
        return;
    if (script->delayMs <= 0) {
        send(script->frames);
        return;
    }
    // Copied for the timer, because the script may be replaced or cleared before it fires.
    const QList<QByteArray> frames = script->frames;
    QTimer::singleShot(script->delayMs, this, [this, frames] { send(frames); });
}

QList<QByteArray> OpenProtocolController::subscriptionAnswer(int mid)
{
    const int subscribe = 60;
    if (mid == subscribe) {
        // Subscribing twice is refused with code 09, and unsubscribing without a subscription with
        // code 10; neither changes the state.
        if (m_subscribed)
            return { frame(4, "006009") };
        m_subscribed = true;
        return { frame(5, "0060") };
    }
    if (!m_subscribed)
        return { frame(4, "006310") };
    m_subscribed = false;
    return { frame(5, "0063") };
}

void OpenProtocolController::send(const QList<QByteArray> &frames)
{
    if (!m_client)
        return;
    for (const QByteArray &frame : frames)
        m_client->write(frame + '\0');
}

} // namespace StationTest
