#pragma once

#include <bus_relay.h>
#include <instruction_sender.h>
#include <manager_bench.h>
#include <scripted_peer.h>

#include <QList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <wait_helpers.h>

/*
 * The multispindle tool plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted device on the real bus: the test plays
 * the tightening step (the bench's instruction sender) and the Open
 * Protocol controller device (a scripted peer that the test answers
 * instruction by instruction), so that it sees what went down and when.
 */
namespace MultispindleTest {

const QUuid c_pluginId(QStringLiteral("{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}"));

//! One instruction as the device received it.
struct Sent
{
    StationTest::BusMessage message;
    QString name;
    //! Its parameters without the bus's own "replyTimeout" and "parentInstructionId".
    QVariantMap parameters;
    int replyTimeout = 0;
};

class Bench : public StationTest::InstructionSender
{
public:
    Bench();
    ~Bench();

    //! Loads the plug-in file; true once the manager reports it.
    bool start();
    //! Makes a tool instance of \a configuration above the scripted device; its id, null on failure.
    QUuid addTool(const QVariantMap &configuration);
    //! The instance the factory made for \a objectId.
    DAbstractPlugin *instance(const QUuid &objectId) const { return m_manager.instanceOf(objectId); }
    StationTest::ManagerBench &manager() { return m_manager; }
    StationTest::ScriptedPeer &device() { return m_device; }
    //! Every message that went over the bus, Errors included.
    StationTest::BusRelay &relay() const { return *m_relay.relay(); }

    //! The instructions the device received, in order.
    QList<Sent> sent() const;
    //! Runs the event loop until the device has received \a count instructions.
    bool waitForSent(int count, int timeoutMs = StationTest::c_eventuallyMs) const;
    //! Whether no further instruction comes within \a ms: the tool waits for an answer.
    bool nothingMoreWithin(int ms) const;
    //! Forgets what the device received.
    void clearSent() { m_device.clear(); }

    //! Acknowledges \a instruction as an order of its own (recurrent with \a stopName); the order id.
    qulonglong accept(const Sent &instruction, const QString &stopName = QString());
    //! Sends \a reply on the order \a orderId of the tool \a toolId; \a finished ends the order.
    void reply(const QUuid &toolId, qulonglong orderId, const QVariantMap &reply, bool finished = false);
    //! Acknowledges \a instruction and answers it with \a reply, which ends it.
    void answer(const Sent &instruction, const QVariantMap &reply);

private:
    // Made first: every endpoint of the bench talks through it.
    StationTest::ScopedBusRelay m_relay;
    QTemporaryDir m_root;
    StationTest::ManagerBench m_manager;
    StationTest::ScriptedPeer m_device;
    QList<QUuid> m_tools;
    qulonglong m_nextOrderId = 100;
};

} // namespace MultispindleTest
