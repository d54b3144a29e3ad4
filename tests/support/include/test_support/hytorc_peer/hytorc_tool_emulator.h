#pragma once

#include <test_support/pseudo_terminal.h>
#include <test_support/wait_helpers.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

namespace StationTest {

/*!
 * A HYTORC tool on the master side of a pseudo-terminal pair, speaking
 * HCP as the tool does. It frames and checks bytes with its own code, so
 * a test of the station's framing does not lean on the code it tests.
 *
 * Frame: 0x00, control, flags and length bits 9-8, length low, payload,
 * a 16-bit checksum (high byte first) that makes all bytes sum to 0.
 *
 * What it does with each frame the station writes:
 * - an opening frame (control bit 0, payload "UIC\r\n"): ACK;
 * - a command frame (data bit): ACK, then the reply set for the command's
 *   first line (setReply()), by default one last frame
 *   "RESPONSE\r\n<the command's lines>\r\nERRORCODE,0\r\n";
 * - ACKs from the station and anything else: recorded only.
 * While silent (setSilent()) it records and answers nothing.
 *
 * sendEvent() sends a tightening event unasked (tool-initiated frame).
 * The master side is read on a short timer of the test's event loop:
 * nothing blocks, and the test waits on what was received.
 */
class HytorcToolEmulator : public QObject
{
    Q_OBJECT

public:
    //! One frame the station wrote.
    struct Frame
    {
        QByteArray bytes;
        quint8 control = 0;
        quint8 flags = 0;
        QByteArray payload;
        bool checksumOk = false;
        qint64 atMs = 0; //!< when it was read, from the emulator's start

        bool isAck() const { return (flags & 0xC0) == 0x40; }
        bool isOpening() const { return (control & 0x01) && payload == "UIC\r\n"; }
        bool isCommand() const { return !(control & 0x01) && (flags & 0x04); }
        int sequence() const { return (flags >> 4) & 0x03; }
    };

    explicit HytorcToolEmulator(PseudoTerminal &line, QObject *parent = nullptr);

    //! A frame as the tool builds it; \a control 0x02 marks a frame sent unasked.
    static QByteArray frame(const QByteArray &payload, quint8 control, bool last, bool data = true);
    //! The tool's fixed ACK frame, 00 01 48 00 FF B7.
    static QByteArray ackFrame();
    //! A reply payload: "RESPONSE", \a echo lines, \a lines, then \a code ("ERRORCODE,0" by default).
    static QByteArray replyPayload(const QList<QByteArray> &echo, const QList<QByteArray> &lines,
                                   const QByteArray &code = QByteArrayLiteral("ERRORCODE,0"));

    /*!
     * The reply frames' payloads to a command whose first line is
     * \a commandLine (without CR LF); all but the last are sent without
     * the last flag. An empty list: the command is acknowledged and left
     * unanswered.
     */
    void setReply(const QByteArray &commandLine, const QList<QByteArray> &payloads);
    /*!
     * The reply to the next command whose first line is \a commandLine
     * only, before the one setReply() gives; queued replies are used in
     * turn. With \a complete false even the last frame goes without the
     * last flag: the tool stops in the middle of its answer.
     */
    void queueReply(const QByteArray &commandLine, const QList<QByteArray> &payloads, bool complete = true);
    //! Records everything and answers nothing, or answers again.
    void setSilent(bool silent) { m_silent = silent; }
    //! Sends one tool-initiated frame with \a payload.
    bool sendEvent(const QByteArray &payload, bool last = true);
    //! Writes \a bytes as they are.
    bool send(const QByteArray &bytes);

    QList<Frame> frames() const { return m_frames; }
    QList<Frame> openingFrames() const;
    QList<Frame> commandFrames() const;
    QList<Frame> ackFrames() const;
    //! Forgets what was received.
    void clear() { m_frames.clear(); }

    bool waitForFrames(int count, int timeoutMs = c_eventuallyMs);
    bool waitForCommands(int count, int timeoutMs = c_eventuallyMs);
    bool waitForAcks(int count, int timeoutMs = c_eventuallyMs);

private slots:
    void readLine();

private:
    void answer(const Frame &frame);

    PseudoTerminal &m_line;
    QTimer m_reader;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QList<Frame> m_frames;
    struct Reply
    {
        QList<QByteArray> payloads;
        bool complete = true;
    };
    QHash<QByteArray, QList<QByteArray>> m_replies;
    QHash<QByteArray, QList<Reply>> m_queued;
    bool m_silent = false;
};

} // namespace StationTest
