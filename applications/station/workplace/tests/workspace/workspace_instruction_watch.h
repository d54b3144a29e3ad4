#pragma once

#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/i_messenger.h>
#include <station/workplace/workspace/workspace.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariantMap>

namespace StationTest {

/*!
 * Every instruction the workspace puts on the bus, as the plug-in manager
 * relays it: the bus's own view of what was sent, in sending order, whether
 * or not the destination answers or records it.
 *
 * A later instruction of the workspace that has been seen proves that an
 * earlier one was either seen before it or never sent, so a test waits for
 * a marker instruction in place of waiting for nothing to happen.
 *
 * It also counts the workspace's acknowledgements of replies, by
 * destination: the instruction runner acknowledges a reply just before it
 * hands it to its callback, on the same call, so once an acknowledgement has
 * been seen the callback has run.
 */
class WorkspaceInstructionWatch : public QObject
{
    Q_OBJECT

public:
    struct Sent
    {
        qulonglong messageId = 0;
        QUuid destination;
        QString name;
        QVariantMap parameters;
    };

    //! Starts watching; false when the plug-in manager cannot be reached.
    bool start()
    {
        QObject *manager = getPluginsManagerToConnect();
        if (!manager)
            return false;
        qRegisterMetaType<IMessenger::EnMessageType>("IMessenger::EnMessageType");
        return connect(manager, SIGNAL(sigSendMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                       this, SLOT(sltBusMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                       Qt::QueuedConnection);
    }

    //! The instructions seen, of \a name only when given, in relay order.
    QList<Sent> sent(const QString &name = QString(), const QUuid &destination = QUuid()) const
    {
        QList<Sent> result;
        for (const Sent &instruction : m_sent) {
            if ((name.isEmpty() || instruction.name == name)
                && (destination.isNull() || instruction.destination == destination))
                result.append(instruction);
        }
        return result;
    }
    int count(const QString &name, const QUuid &destination = QUuid()) const { return sent(name, destination).size(); }
    //! The replies of \a destination the workspace has taken, since the start or the last clear().
    int acknowledgedReplies(const QUuid &destination) const { return m_acknowledged.value(destination); }
    void clear()
    {
        m_sent.clear();
        m_acknowledged.clear();
    }

private Q_SLOTS:
    void sltBusMessage(qulonglong msgId, QUuid src, QUuid dst, IMessenger::EnMessageType msgType, QVariantMap message)
    {
        if (src != Workspace::c_workspaceId)
            return;
        // Acknowledgements of instructions name a stop command; those of replies do not.
        if (msgType == IMessenger::Acknowledge && message.contains(QStringLiteral("orderId"))
            && !message.contains(QStringLiteral("stopCommandName"))) {
            ++m_acknowledged[dst];
            return;
        }
        if (msgType != IMessenger::Instruction)
            return;
        m_sent.append({msgId, dst, message.value(QStringLiteral("commandName")).toString(),
                       message.value(QStringLiteral("instructionParameters")).toMap()});
    }

private:
    QList<Sent> m_sent;
    QHash<QUuid, int> m_acknowledged;
};

} // namespace StationTest
