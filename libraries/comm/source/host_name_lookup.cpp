#include "host_name_lookup_p.h"

#include <utilities/kernel/d_thread_reply.h>

#include <QUrl>

#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <netdb.h>
#include <sys/socket.h>

namespace HostNameLookup {

namespace {

QList<QHostAddress> addressesOf(const std::vector<sockaddr_storage> &found)
{
    QList<QHostAddress> addresses;
    for (const sockaddr_storage &address : found) {
        const QHostAddress converted(reinterpret_cast<const sockaddr *>(&address));
        if (!converted.isNull() && !addresses.contains(converted))
            addresses.append(converted);
    }
    return addresses;
}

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
    // The thread touches no Qt object: the reply carries its answer over.
    const DThreadReply reply(context);
    // An international name is asked in its ASCII form, as Qt asks it.
    const std::string name = QUrl::toAce(hostName).toStdString();
    const auto answer = [reply, done = std::move(done)](const std::vector<sockaddr_storage> &found) {
        reply.send([done, found] { done(addressesOf(found)); });
    };
    try {
        std::thread([answer, name] { answer(resolve(name)); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the name is not found this time.
        answer({});
    }
}

} // namespace HostNameLookup
