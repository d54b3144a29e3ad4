/*
 * Sends instructions over the message bus and records what comes back. connectToBus() must have
 * succeeded first, since send() and stop() use the runner it creates; ask() is send() plus a wait
 * for the end.
 */
#include "device_caller.h"

#include <test_support/wait_helpers.h>

namespace QuendoTest {

DeviceCaller::DeviceCaller() = default;

bool DeviceCaller::connectToBus()
{
    m_messenger = DMessenger::createAndInitMessenger(QStringLiteral("QuendoTool"), QUuid::createUuid(), &m_context);
    if (!m_messenger || !m_messenger->connectToManager())
        return false;
    m_runner = new DInstructionRunner(m_messenger, &m_context);
    return true;
}

QSharedPointer<Exchange> DeviceCaller::send(
    const QUuid &destination, const QString &command, const QVariantMap &parameters, bool recurrent, int timeoutMs)
{
    auto exchange = QSharedPointer<Exchange>::create();
    exchange->recurrent = recurrent;
    // The callbacks hold the exchange weakly: once the caller lets go of it, a late reply or error
    // is dropped instead of keeping it alive.
    QWeakPointer<Exchange> weak = exchange;
    exchange->id = m_runner->sendAnInstruction(destination, command, parameters,
        DReplyCallback(&m_context,
            [weak](qulonglong, const QVariantMap &reply) {
                if (const auto strong = weak.toStrongRef())
                    strong->replies.append(reply);
                return true;
            }),
        timeoutMs, DErrorCallback(&m_context, [weak](qulonglong, IMessenger::EnErrorCode code, const QVariantMap &) {
            if (const auto strong = weak.toStrongRef())
                strong->errors.append(int(code));
            return true;
        }));
    return exchange;
}

QVariantMap DeviceCaller::ask(
    const QUuid &destination, const QString &command, const QVariantMap &parameters, int timeoutMs)
{
    const auto exchange = send(destination, command, parameters, false, timeoutMs);
    // The extra second lets a time-out error, due at about timeoutMs, arrive and end the exchange
    // before the wait itself gives up.
    if (!StationTest::waitUntil([&] { return exchange->ended(); }, timeoutMs + 1000))
        return {};
    return exchange->last();
}

void DeviceCaller::stop(const QSharedPointer<Exchange> &exchange)
{
    m_runner->stopTheInstruction(exchange->id);
}

} // namespace QuendoTest
