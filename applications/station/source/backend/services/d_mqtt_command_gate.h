#pragma once

#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QStringList>

class AccessControlManager;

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
 * A member that is missing or of another JSON type reads as an empty text.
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
};

/*!
 * Decides whether a remote command may run, before anything of it is done.
 *
 * The checks, in this order:
 * 1. A correlation id seen before (among the last 1000 non-empty ones) is a
 *    redelivery: the command is dropped without an answer. Every command
 *    that reaches the gate is remembered, whatever its outcome, so a
 *    refused command delivered twice is refused once.
 * 2. A command id outside start_sequence, continue_sequence, stop_sequence
 *    and reset_sequence is refused with "unknown_command".
 * 3. The header's "sender_id" must be one of the accepted senders (the
 *    configuration's "acceptedSenders"; an empty list accepts nobody),
 *    else "sender_not_accepted".
 * 4. A user must be logged in to the access-control manager ("no_user_logged"
 *    without a manager or a user) and hold the command's right
 *    ("right_missing"): "O" to start or reset a sequence, "N" to continue
 *    it, "S" to stop it.
 *
 * Lives on the thread of the MQTT service, without locks.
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

    void setAcceptedSenders(const QStringList &senders);
    QStringList acceptedSenders() const { return m_acceptedSenders; }
    //! Weak reference; null refuses every command with "no_user_logged".
    void setAccessControlManager(AccessControlManager *manager);

    //! The checks above, in order; remembers the command's correlation id.
    Decision check(const DMqttRemoteCommand &command);

    //! The right letter a command needs, empty for an unknown command.
    static QString requiredRight(const QString &commandId);

private:
    //! True when \a correlationId was seen already; otherwise remembers it.
    bool isRedelivery(const QString &correlationId);

    QStringList m_acceptedSenders;
    QPointer<AccessControlManager> m_accessControl;
    QSet<QString> m_seenIds;
    QQueue<QString> m_seenOrder;
};
