#pragma once

// An element's command run in the process, as the element's order runs it,
// for the targets of what a command reads in the replies of the element
// below it (a device's lines, a controller element's answers). Header only:
// the frame's support library needs no plug-in framework; a target that
// includes it links pluginframework.
//
// The command is a real clone in a real DOrder, on a messenger of the
// bench's that is joined to no bus: what the order answers its caller and
// every instruction the command sends are read off the messenger as they
// leave, and a reply goes straight to the command's own reply handling
// (DAbstractCommand::sltReplyReceived(), its callbacks), with no bus, no
// acknowledgement and no event-loop turn in between; only the end of a
// command, which reaches its order through a queued call, is delivered with
// what else was queued (deliverPostedEvents()). Timers (keep-alives, reply
// time-outs) are never waited for. With STATION_FUZZ_LOG set, every
// instruction and answer is logged, to see what one input does.

#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/commands/d_abstract_command.h>
#include <plugins_management/commands/d_order.h>

#include <QDebug>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <utility>

#include "fuzz_stream.h"
#include "variant_fuzz.h"

namespace StationFuzz {

class CommandBench
{
public:
    //! An instruction the command sent to an element below it.
    struct Sent
    {
        QUuid destination;
        QString name;
        QVariantMap parameters;
        //! The command's own id of it, to which its replies are given.
        quint64 instructionId = 0;
    };

    /*!
     * A bench for commands of an element whose live parameters are
     * \a elementParameters ("objectIds": the element's own id under "Me",
     * its lower elements' under their roles; its configured values under
     * "parameters"): the map every clone reads as "pluginParameters".
     */
    explicit CommandBench(QVariantMap *elementParameters)
        : m_elementParameters(elementParameters)
        , m_messenger(takeMessenger())
    {
        m_link = QObject::connect(m_messenger.data(), &DMessenger::sigSendMessage, &m_owner,
            [this](qulonglong messageId, const QUuid &, const QUuid &dst, IMessenger::EnMessageType type,
                const QVariantMap &body) {
                if (type == IMessenger::Instruction || type == IMessenger::Reply)
                    m_watched.append(messageId);
                take(dst, type, body);
            },
            Qt::DirectConnection);
    }

    ~CommandBench()
    {
        // An instruction stopped before its element acknowledged it is kept
        // until its finish time-out, which no input waits for: each one
        // still out ends now, as that time-out would end it, so that none
        // outlives its input.
        for (const Sent &instruction : qAsConst(m_sent)) {
            if (!m_finished.contains(instruction.instructionId))
                finish(instruction.instructionId, false);
        }
        m_order.reset();
        m_command.reset();
        QObject::disconnect(m_link);
        deliverPostedEvents();
        // The messenger watches every instruction and answer it sent until
        // it is acknowledged: the peers that would acknowledge them do so
        // now, once nothing of this bench is left to hear of it, so that the
        // messenger goes to the next bench with no watch.
        for (const qulonglong messageId : qAsConst(m_watched)) {
            m_messenger->sltReceiveMessage(messageId, c_caller, m_messenger->uuid(), IMessenger::Acknowledge,
                { { QStringLiteral("originalMessageId"), messageId }, { QStringLiteral("orderId"), 0 } });
        }
        freeMessengers().append(std::exchange(m_messenger, {}));
        deliverPostedEvents();
    }

    CommandBench(const CommandBench &) = delete;
    CommandBench &operator=(const CommandBench &) = delete;

    /*!
     * Runs a clone of \a prototype for the instruction \a parameters, as the
     * element runs an instruction it received: its order acknowledges it,
     * then starts the command, which may answer at once (a command that
     * refused to start ends so). False only when no order could be made.
     */
    bool start(DAbstractCommand &prototype, const QVariantMap &parameters, int replyTimeoutMs = 20000)
    {
        QVariantMap cloneParameters = parameters;
        cloneParameters.insert(QStringLiteral("replyTimeout"), replyTimeoutMs);
        cloneParameters.insert(QStringLiteral("pluginParameters"), QVariant::fromValue(m_elementParameters));
        m_command = prototype.clone(cloneParameters);
        m_order = DOrder::createAndInitOrder(c_instructionMessage, c_caller, m_command, replyTimeoutMs, &m_owner,
            m_messenger);
        if (!m_order)
            return false;
        m_order->executeTheOrder(c_instructionMessage, m_command->commandName());
        return true;
    }

    //! The clone that runs, null before start().
    DAbstractCommand *command() const { return dynamic_cast<DAbstractCommand *>(m_command.data()); }

    //! Hands \a reply to the command as its lower element's answer to \a instructionId.
    void reply(quint64 instructionId, const QVariantMap &reply)
    {
        if (DAbstractCommand *running = command())
            running->sltReplyReceived(instructionId, reply);
    }

    /*!
     * Ends the command's instruction \a instructionId, as the instruction
     * reports its end once its element answered for the last time (\a doneOk)
     * or its reply time-out passed (false).
     */
    void finish(quint64 instructionId, bool doneOk)
    {
        m_finished.insert(instructionId);
        if (DAbstractCommand *running = command())
            running->sltInstructionFinished(instructionId, doneOk);
        // The command tells its order of its end through a queued call.
        deliverPostedEvents();
    }

    //! Stops the order as its caller stops it: with the command's stop instruction.
    void stop()
    {
        if (m_order && !m_ended && !m_command->stopCommandName().isEmpty())
            m_order->executeTheOrder(c_stopMessage, m_command->stopCommandName());
        deliverPostedEvents();
    }

    /*!
     * Gives the command at most \a most replies read from \a input to its
     * instruction \a instructionId, each a step byte and a map of
     * \a replies; a step byte with bit 7 set ends the instruction there
     * instead, done when bit 6 is set. Then ends the exchange as the
     * command's element and caller would: the instruction of a one-shot
     * command ends (done unless the input said otherwise), a recurrent
     * command is stopped. The number of replies given.
     */
    int replyAndEnd(quint64 instructionId, InputReader &input, VariantReader &replies, int most)
    {
        bool ended = false;
        bool doneOk = true;
        int replied = 0;
        for (; !input.atEnd() && replied < most; ++replied) {
            const quint8 step = input.byte();
            if (step & 0x80) {
                ended = true;
                doneOk = step & 0x40;
                break;
            }
            reply(instructionId, replies.map());
        }
        const bool recurrent = command() && command()->isRecurrent();
        if (!recurrent || ended)
            finish(instructionId, doneOk);
        if (recurrent)
            stop();
        return replied;
    }

    //! The instructions the command sent, in order.
    const QList<Sent> &sent() const { return m_sent; }
    //! The first instruction named \a name; an empty one when none went.
    Sent sentNamed(const QString &name) const
    {
        for (const Sent &instruction : m_sent) {
            if (instruction.name == name)
                return instruction;
        }
        return {};
    }
    //! What the order answered its caller, each Reply's data, in order.
    const QList<QVariantMap> &answers() const { return m_answers; }
    //! Whether the order told its caller that it ended ("orderFinished", or a one-shot's only answer).
    bool ended() const { return m_ended; }

    /*!
     * The first entry of an answer that is neither a result the command
     * declares nor one with which an order ends ("doneOk", "errDetails",
     * "orderFinished", "commandStopped"); empty when every entry is one.
     */
    QString undeclaredAnswer() const
    {
        static const QSet<QString> endKeys { QStringLiteral("doneOk"), QStringLiteral("errDetails"),
            QStringLiteral("orderFinished"), QStringLiteral("commandStopped") };
        const QStringList declared = command() ? command()->getResultVariableName() : QStringList();
        for (const QVariantMap &answer : m_answers) {
            for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
                if (!declared.contains(it.key()) && !endKeys.contains(it.key()))
                    return it.key();
            }
        }
        return {};
    }

private:
    static constexpr quint64 c_instructionMessage = 1;
    static constexpr quint64 c_stopMessage = 2;
    static inline const QUuid c_caller { QStringLiteral("{6b7e6f0e-2f43-4d8e-9a51-0c7c2b1f5a01}") };

    /*!
     * A messenger for a new bench: one a bench of an earlier input left, or
     * a new one. Making a messenger costs more than most inputs; benches
     * alive at once each have their own, since each hears all that its
     * messenger sends.
     */
    static QSharedPointer<DMessenger> takeMessenger()
    {
        QList<QSharedPointer<DMessenger>> &free = freeMessengers();
        if (!free.isEmpty())
            return free.takeLast();
        return DMessenger::createAndInitMessenger(QStringLiteral("bench"), QUuid::createUuid());
    }
    static QList<QSharedPointer<DMessenger>> &freeMessengers()
    {
        static QList<QSharedPointer<DMessenger>> free;
        return free;
    }

    void take(const QUuid &destination, IMessenger::EnMessageType type, const QVariantMap &body)
    {
        static const bool traced = qEnvironmentVariableIsSet("STATION_FUZZ_LOG");
        if (traced && (type == IMessenger::Instruction || type == IMessenger::Reply))
            qInfo() << (m_command ? m_command->commandName() : QString()) << type << body;
        if (type == IMessenger::Instruction) {
            const QVariantMap parameters = body.value(QStringLiteral("instructionParameters")).toMap();
            m_sent.append({ destination, body.value(QStringLiteral("commandName")).toString(), parameters,
                parameters.value(QStringLiteral("parentInstructionId")).toULongLong() });
        } else if (type == IMessenger::Reply && destination == c_caller) {
            const QVariantMap answer = body.value(QStringLiteral("replyData")).toMap();
            m_answers.append(answer);
            if (answer.contains(QStringLiteral("orderFinished")) || !m_command || !m_command->isRecurrent())
                m_ended = true;
        }
    }

    QObject m_owner;
    QMetaObject::Connection m_link;
    QVariantMap *m_elementParameters;
    QSharedPointer<DMessenger> m_messenger;
    QSharedPointer<ICommand> m_command;
    QSharedPointer<DOrder> m_order;
    QList<Sent> m_sent;
    QSet<quint64> m_finished;
    //! The messages the messenger watches until they are acknowledged.
    QList<qulonglong> m_watched;
    QList<QVariantMap> m_answers;
    bool m_ended = false;
};

} // namespace StationFuzz
