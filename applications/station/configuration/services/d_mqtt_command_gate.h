#pragma once

#include <QMutex>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

/*!
 * One remote command as the plant sent it on the command topic, read from
 * a document such as
 *
 * \code
 * {"header": {"correlation_id": "c1", "sender_id": "mes-01"},
 *  "payload": {"command_id": "start_sequence",
 *              "parameters": {"job_id": "J", "feedback_level": "step"}}}
 * \endcode
 *
 * A member that is missing or of another JSON type reads as an empty text,
 * and so does one longer than the gate's field bound, whose name is then
 * listed in oversizedFields: what a sender writes beyond the bound is never
 * kept, logged nor sent back.
 */
struct DMqttRemoteCommand
{
    QString correlationId;
    QString senderId;
    QString commandId;
    QString jobId;
    QString jobVersion;
    QString jobName;
    QString serialNo;
    QString feedbackLevel;
    //! The members ("job_id" …) whose text was longer than the field bound.
    QStringList oversizedFields;
};

/*!
 * Decides whether a remote command may run, before anything of it is done.
 *
 * The checks, in this order:
 * 1. A correlation id seen before (among the last 1000 non-empty ones) is a
 *    redelivery: the command is dropped without an answer. Every command
 *    that reaches the gate is remembered, whatever its outcome, so a
 *    refused command delivered twice is refused once.
 * 2. A text member longer than maxFieldLength() characters (the
 *    configuration's "maxCommandFieldLength", c_defaultMaxFieldLength
 *    unless set) is refused with "field_too_long"; the member was read as
 *    empty, so the refusal does not carry it back either.
 * 3. A command id outside start_sequence, continue_sequence, stop_sequence
 *    and reset_sequence is refused with "unknown_command".
 * 4. The header's "sender_id" must be one of the accepted senders (the
 *    configuration's "acceptedSenders"; an empty list accepts nobody),
 *    else "sender_not_accepted".
 *
 * The accepted sender is the requester's identity: who is logged in at the
 * station's screen, and whether anybody is, plays no part, so that a plant
 * system runs a station nobody attends. Whether the station may start or
 * stop a run at that moment is the launch handshake's decision.
 *
 * Thread-safe: the MQTT client's worker thread checks each command as it
 * arrives, while the service's thread sets the accepted senders.
 */
class DMqttCommandGate
{
public:
    enum EnVerdict {
        CeRun, //!< every check passed
        CeRefuse, //!< answer with a failure carrying reason()
        CeDrop, //!< a redelivery: neither run nor answered
    };

    struct Decision
    {
        EnVerdict verdict = CeDrop;
        QString reason; //!< the "error_message" of a refusal
    };

    //! How many correlation ids are remembered; the oldest is forgotten first.
    static constexpr int c_correlationHistorySize = 1000;
    //! The longest text member of a command, in characters: ids, names and serial numbers are short.
    static constexpr int c_defaultMaxFieldLength = 256;
    //! The error of a command with a text member beyond maxFieldLength().
    static const QString c_fieldTooLong;
    /*!
     * The largest command document read, in bytes: far above what the
     * members of a command take, each within its bound. A larger one is
     * refused with c_fieldTooLong unread, so that a flood of large
     * documents costs the station no parsing; its answer carries no
     * correlation id.
     */
    static constexpr int c_maxCommandBytes = 64 * 1024;

    //! Sets the field bound; 0 or less gives c_defaultMaxFieldLength.
    void setMaxFieldLength(int characters);
    int maxFieldLength() const;

    void setAcceptedSenders(const QStringList &senders);
    QStringList acceptedSenders() const;

    //! The checks above, in order; remembers the command's correlation id.
    Decision check(const DMqttRemoteCommand &command);

    //! Whether \a commandId is one of the four commands of the station.
    static bool isKnownCommand(const QString &commandId);

private:
    //! True when \a correlationId was seen already; otherwise remembers it.
    bool isRedelivery(const QString &correlationId);

    mutable QMutex m_mutex;
    QStringList m_acceptedSenders;
    int m_maxFieldLength = c_defaultMaxFieldLength;
    QSet<QString> m_seenIds;
    QQueue<QString> m_seenOrder;
};
