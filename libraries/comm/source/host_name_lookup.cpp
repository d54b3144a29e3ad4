#include "host_name_lookup_p.h"

#include <QUrl>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <netdb.h>
#include <sys/socket.h>

namespace HostNameLookup {

namespace {

/*
 * What the lookup's thread and its receiver share. The thread touches no Qt
 * object but the receiver, and that only under the lock while the receiver
 * lives: the thread may outlive the whole program's Qt side.
 */
struct Channel
{
    std::mutex mutex;
    QObject *receiver = nullptr;
};

class Receiver : public QObject
{
public:
    Receiver(std::shared_ptr<Channel> channel, std::function<void(const QList<QHostAddress> &)> done,
        QObject *parent)
        : QObject(parent)
        , m_channel(std::move(channel))
        , m_done(std::move(done))
    {
        m_channel->receiver = this;
    }

    ~Receiver() override
    {
        const std::lock_guard<std::mutex> lock(m_channel->mutex);
        m_channel->receiver = nullptr;
    }

    void deliver(const std::vector<sockaddr_storage> &found)
    {
        QList<QHostAddress> addresses;
        for (const sockaddr_storage &address : found) {
            const QHostAddress converted(reinterpret_cast<const sockaddr *>(&address));
            if (!converted.isNull() && !addresses.contains(converted))
                addresses.append(converted);
        }
        const auto done = std::move(m_done);
        deleteLater();
        done(addresses);
    }

private:
    std::shared_ptr<Channel> m_channel;
    std::function<void(const QList<QHostAddress> &)> m_done;
};

std::vector<sockaddr_storage> resolve(const std::string &name)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *result = nullptr;
    std::vector<sockaddr_storage> found;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0)
        return found;
    for (const addrinfo *entry = result; entry; entry = entry->ai_next) {
        if (!entry->ai_addr || entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        sockaddr_storage address {};
        std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
        found.push_back(address);
    }
    freeaddrinfo(result);
    return found;
}

} // namespace

void lookUp(const QString &hostName, QObject *context, std::function<void(const QList<QHostAddress> &)> done)
{
    auto channel = std::make_shared<Channel>();
    new Receiver(channel, std::move(done), context);
    // An international name is asked in its ASCII form, as Qt asks it.
    const std::string name = QUrl::toAce(hostName).toStdString();
    const auto answer = [channel](const std::vector<sockaddr_storage> &found) {
        const std::lock_guard<std::mutex> lock(channel->mutex);
        if (auto *receiver = static_cast<Receiver *>(channel->receiver)) {
            QMetaObject::invokeMethod(
                receiver, [receiver, found] { receiver->deliver(found); }, Qt::QueuedConnection);
        }
    };
    try {
        std::thread([answer, name] { answer(resolve(name)); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the name is not found this time.
        answer({});
    }
}

} // namespace HostNameLookup
