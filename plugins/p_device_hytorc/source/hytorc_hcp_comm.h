#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QTimer;

namespace HytorcDevice {

/*!
 * One HCP link to a HYTORC tool: the framing, the cutting of frames out
 * of the driver's byte chunks, the acknowledgement of the tool's data
 * frames, and one command exchange at a time with its retry timer.
 *
 * The object never touches the port. It asks its owner to write a frame
 * (sigWriteRequest()); the owner feeds it every chunk the serial driver
 * delivers, with the driver's delivery number (processRawData()).
 *
 * Frame: start byte 0x00, control byte (bit 0: opening, keep-alive, ACK
 * and NACK frames; bit 1: sent by the tool unasked), flags and length
 * high (bit 7: built by the program; bit 6: acknowledgement; bits 5-4:
 * sequence number; bit 3: last frame of a message; bit 2: data; bits 1-0:
 * length bits 9-8), length low, payload, and a 16-bit checksum, high
 * byte first, that makes all bytes sum to 0 modulo 65536.
 *
 * An exchange (sendCommand()): after openingDelayMs the opening frame
 * "UIC\r\n"; once the tool acknowledges it, the command frame; once that
 * is acknowledged, the tool's response frames, each acknowledged, their
 * lines collected (HytorcHcpText::responseLines()) until the frame marked
 * last: sigDataReady(). An error line ends it with sigError(). Every wait
 * that expires restarts the exchange from the opening frame, with the
 * lines collected so far dropped, so a tool that sends its whole reply
 * again is not read twice; after five restarts the next expiry raises
 * sigError("Tool communication timeout") once. The waits are
 * named station timings (hytorc_timings.h).
 *
 * Frames the tool sends unasked (tool-initiated, or beginning "SET EVENT
 * LOG") are acknowledged and collected, at most 100 lines, in any state,
 * and handed over whole with sigEventReady() at their last frame.
 *
 * Several links may listen to one serial line at once (the driver hands
 * every chunk to every listener): a link reads response frames only while
 * its own exchange waits for them.
 *
 * Signals are emitted directly, from within processRawData() or a timer
 * slot; a handler may reset the link or start the next exchange then, and
 * may destroy it (a later frame of the same chunk is then not read).
 * Everything runs on the owner's thread.
 */
class HytorcHcpComm : public QObject
{
    Q_OBJECT

public:
    //! The exchange states.
    enum State {
        Idle = 0,        //!< no exchange, or the last one finished
        WaitUicAck = 1,  //!< the opening frame went out
        WaitDataAck = 2, //!< the command frame went out
        WaitResponse = 3 //!< the command was acknowledged; response frames are read
    };
    Q_ENUM(State)

    //! The most bytes kept while frames are cut.
    static constexpr int maxBufferSize() { return 65536; }
    //! The most event lines kept for one tool message.
    static constexpr int maxEventLines() { return 100; }
    //! The longest payload a frame can carry.
    static constexpr int maxPayloadSize() { return 1023; }

    //! \a owner is also the parent; no frame is sent once it is gone.
    explicit HytorcHcpComm(QObject *owner);

    /*!
     * Starts an exchange for \a text, trimmed and ended with CR LF: the
     * response lines and the receive buffer are emptied, the sequence
     * number goes up by one (modulo 4; the first exchange uses 1) and the
     * opening frame follows after Timings::hcpOpeningDelay (200 ms).
     */
    void sendCommand(const QString &text);
    /*!
     * Takes one chunk delivered by the driver. A chunk whose \a number is
     * the one taken last is a repeated delivery and is ignored. Noise (a
     * chunk of more than 6 bytes, at least 85 % of them 0x00 or 0xFF)
     * empties the buffer with sigJunkFrameDetected(); a chunk that would
     * take the buffer over maxBufferSize() empties it with
     * sigError("Raw buffer overflow"). Otherwise every complete frame is
     * handled in order, and an incomplete one kept for the next chunk.
     */
    void processRawData(const QByteArray &chunk, int number);
    //! Stops the timer, empties the response lines and the buffer; state, sequence and restarts back to 0.
    void resetExchange();

    //! The frame for \a payload (at most maxPayloadSize() bytes) with the flags asked for.
    static QByteArray buildFrame(const QByteArray &payload, bool controlBit0, bool dataBit, bool lastBit,
                                 int sequence);
    //! The fixed ACK frame 00 01 48 00 FF B7.
    static QByteArray buildAckFrame();
    //! The fixed NACK frame 00 01 08 00 FF F7, the tool's answer to the keep-alive frame.
    static QByteArray buildNackFrame();
    //! The opening frame: "UIC\r\n", control bit 0, sequence 0.
    static QByteArray buildOpeningFrame();
    //! The keep-alive frame: "GET STATE BATTERY\r\n", all three flags, sequence 0.
    static QByteArray buildKeepAliveFrame();
    //! What a frame says (decodeFrame()).
    struct Frame
    {
        //! 6 bytes or more, and a length field that fits them.
        bool valid = false;
        bool isAck = false;
        bool isLast = false;
        bool isToolInitiated = false;
        QByteArray payload;
    };
    /*!
     * Decodes \a frame: the flags for a frame of 6 bytes or more, and the
     * payload when the length field fits the frame. The checksum is not
     * checked.
     */
    static Frame decodeFrame(const QByteArray &frame);
    /*!
     * decodeFrame() as a map: "valid", and for a frame of 6 bytes or more
     * "isAck", "isLast", "isToolInitiated", and "payload" when the length
     * field fits the frame.
     */
    static QVariantMap parseFrame(const QByteArray &frame);
    //! Handles one complete frame.
    void processFrame(const QByteArray &frame);

    State state() const { return m_state; }
    int sequenceNumber() const { return m_sequence; }
    int retryCount() const { return m_retryCount; }
    //! The command text of the running exchange, trimmed and ended with CR LF.
    QString commandText() const { return m_commandText; }

signals:
    //! \a packet is to be written to the tool.
    void sigWriteRequest(QByteArray packet);
    //! The exchange finished; \a payloadLines are its response lines.
    void sigDataReady(QStringList payloadLines);
    //! A message of the tool's own is complete; its event lines.
    void sigEventReady(QStringList payloadLines);
    //! "Tool communication timeout", "Raw buffer overflow" or "Tool returned error: " and the line.
    void sigError(QString errorMsg);
    //! A chunk was judged to be noise and the buffer emptied.
    void sigJunkFrameDetected();

public slots:
    void sendUicHeader();
    void sendDataPayload();
    void onRetryTimeout();

private:
    //! decodeFrame() of the \a size bytes at \a frame.
    static Frame decodeFrame(const char *frame, int size);
    //! Handles one decoded frame.
    void takeFrame(const Frame &decoded);
    void write(const QByteArray &frame);
    void armRetryTimer(int ms);
    void handleEventFrame(const Frame &decoded);
    void handleResponseFrame(const Frame &decoded);

    QPointer<QObject> m_owner;
    QString m_commandText;
    QByteArray m_buffer;
    // Bumped whenever the buffer is emptied from outside the cutting, so the cutting stops.
    quint64 m_bufferGeneration = 0;
    QStringList m_responseLines;
    QStringList m_eventLines;
    State m_state = Idle;
    int m_sequence = 0;
    int m_retryCount = 0;
    int m_lastChunkNumber = -1;
    QTimer *m_retryTimer = nullptr;
    // Bumped by every sendCommand() and resetExchange(): a pending opening delay of an older exchange is void.
    quint64 m_exchangeGeneration = 0;
};

} // namespace HytorcDevice
