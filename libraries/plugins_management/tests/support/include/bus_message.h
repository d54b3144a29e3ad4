#pragma once

#include <plugins_management/bus/i_messenger.h>

#include <QList>
#include <QMetaType>
#include <QUuid>
#include <QVariantMap>

namespace StationTest {

//! One bus message as it travelled: the five values of the bus signal.
struct BusMessage
{
    qulonglong id = 0;
    QUuid src;
    QUuid dst;
    IMessenger::EnMessageType type = IMessenger::Undefined;
    QVariantMap body;

    bool isValid() const { return id != 0; }
};

//! The messages of \a type (and, unless null, to \a dst) among \a messages, in their order.
QList<BusMessage> filterMessages(const QList<BusMessage> &messages, IMessenger::EnMessageType type,
                                 const QUuid &dst = QUuid());

} // namespace StationTest
