#include "bus_message.h"

namespace StationTest {

QList<BusMessage> filterMessages(const QList<BusMessage> &messages, IMessenger::EnMessageType type,
                                 const QUuid &dst)
{
    QList<BusMessage> result;
    for (const BusMessage &message : messages) {
        if (message.type == type && (dst.isNull() || message.dst == dst))
            result << message;
    }
    return result;
}

} // namespace StationTest
