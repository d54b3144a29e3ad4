/*
 * Sends instructions over the bus as a device would and gathers what comes back in an Exchange.
 * joinBus() has to succeed before anything can be sent, because the runner that does the sending
 * is made only then. Replies and errors reach the exchange through callbacks, and ask() wraps the
 * whole round trip in one blocking call.
 */
#include "instruction_sender.h"

#include <test_support/wait_helpers.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>

namespace StationTest {

InstructionSender::InstructionSender() = default;

InstructionSender::~InstructionSender()
{
    leaveBus();
}

bool InstructionSender::joinBus(const QUuid &receiver)
{
    // Leaving first lets a sender join again with another receiver without leaking the former
    // runner.
    leaveBus();
    m_receiver = receiver;
    m_messenger = DMessenger::createAndInitMessenger(QStringLiteral("Device"), QUuid::createUuid(), &m_context);
    // On failure the runner stays null, so send() still returns an exchange but sends nothing.
    if (!m_messenger->connectToManager())
        return false;
    m_runner = new DInstructionRunner(m_messenger, &m_context);
    return true;
}

void InstructionSender::leaveBus()
{
    // The runner was built on the messenger, so it goes first.
    delete m_runner;
    m_runner = nullptr;
    m_messenger.clear();
}

QSharedPointer<Exchange> InstructionSender::send(
    const QString &command, const QVariantMap &parameters, bool recurrent, int timeout)
{
    auto exchange = QSharedPointer<Exchange>::create();
    exchange->recurrent = recurrent;
    if (!m_runner)
        return exchange;
    // The callbacks hold only a weak reference: once the caller drops the exchange, late replies
    // and errors are ignored instead of keeping it alive.
    QWeakPointer<Exchange> weak = exchange;
    exchange->id = m_runner->sendAnInstruction(m_receiver, command, parameters,
        DReplyCallback(&m_context,
            [weak](qulonglong, const QVariantMap &reply) {
                if (const auto exchange = weak.toStrongRef())
                    exchange->replies.append(reply);
                return true;
            }),
        timeout, DErrorCallback(&m_context, [weak](qulonglong, IMessenger::EnErrorCode code, const QVariantMap &) {
            if (const auto exchange = weak.toStrongRef())
                exchange->errors.append(int(code));
            return true;
        }));
    return exchange;
}

QVariantMap InstructionSender::ask(const QString &command, const QVariantMap &parameters)
{
    const auto exchange = send(command, parameters);
    if (!waitUntil([&] { return exchange->ended(); }))
        return {};
    // An exchange that ended without a reply, for example by an error, gives an empty map, just as
    // a time-out does.
    return exchange->replies.value(0);
}

qulonglong InstructionSender::stop(const Exchange &exchange)
{
    return m_runner ? m_runner->stopTheInstruction(exchange.id) : 0;
}

} // namespace StationTest
