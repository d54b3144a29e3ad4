/*
 * Keeps one listening instruction open on the device for as long as the order runs.
 * executeTheCommand() sends it and stores its id, replies go to the derived class, and
 * finishTheCommand() uses the id to stop it before ending the order.
 */
#include <wrench_tool/d_subscription_listen.h>

#include <utility>

namespace WrenchTool {

namespace {

constexpr int c_listenTimeoutMs = 4000;

} // namespace

DSubscriptionListen::DSubscriptionListen(const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(QStringLiteral("startListening"), QStringLiteral("stopListening"), parameters, parent)
{
    setDescription(QStringLiteral("Start listening"));
    declareAResult(QStringLiteral("eventData"), QStringLiteral("varM"), QStringLiteral("Data from subscription"));
}

DSubscriptionListen::~DSubscriptionListen() = default;

bool DSubscriptionListen::executeTheCommand()
{
    if (!commandExecute())
        return false;
    // The handler is virtual, so the pointer to it reaches the derived class's version.
    m_listenId = addInstruction(QStringLiteral("device"), QStringLiteral("listenEventsData"),
        { { QStringLiteral("subscription"), true } }, c_listenTimeoutMs,
        DReplyCallback(this, &DSubscriptionListen::eventDataReceived));
    return m_listenId != 0;
}

bool DSubscriptionListen::finishTheCommand(bool &done)
{
    bool stopped = true;
    // The id is cleared before the stop is called, so a second finish does not stop the same
    // instruction again.
    if (m_listenId != 0)
        stopped = stopTheInstruction(std::exchange(m_listenId, 0));
    // Runs even when the stop failed, so the order is still ended; the return value then reports
    // the failure.
    const bool finished = commandFinish(done);
    return stopped && finished;
}

} // namespace WrenchTool
