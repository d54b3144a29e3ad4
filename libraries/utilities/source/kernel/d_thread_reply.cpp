#include <utilities/kernel/d_thread_reply.h>

#include <QMetaObject>
#include <QObject>

#include <mutex>

namespace {

// Stands for the reply on the context's thread and goes with the context.
class ReplyReceiver : public QObject
{
public:
    using QObject::QObject;
};

} // namespace

/*
 * The worker touches no Qt object but the receiver, and that only under
 * the lock while the receiver lives.
 */
struct DThreadReply::Channel
{
    std::mutex mutex;
    QObject *receiver = nullptr;
    bool sent = false;
};

DThreadReply::DThreadReply(QObject *context) : m_channel(std::make_shared<Channel>())
{
    if (!context)
        return;
    auto *receiver = new ReplyReceiver(context);
    m_channel->receiver = receiver;
    const std::weak_ptr<Channel> channel = m_channel;
    QObject::connect(receiver, &QObject::destroyed, [channel] {
        if (const std::shared_ptr<Channel> shared = channel.lock()) {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->receiver = nullptr;
        }
    });
}

void DThreadReply::send(std::function<void()> deliver) const
{
    const std::lock_guard<std::mutex> lock(m_channel->mutex);
    if (!m_channel->receiver || m_channel->sent)
        return;
    m_channel->sent = true;
    QObject *receiver = m_channel->receiver;
    QMetaObject::invokeMethod(
        receiver,
        [receiver, deliver = std::move(deliver)] {
            receiver->deleteLater();
            if (deliver)
                deliver();
        },
        Qt::QueuedConnection);
}
