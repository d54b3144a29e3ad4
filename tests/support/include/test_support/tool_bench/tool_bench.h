#pragma once

#include <bus_relay.h>
#include <instruction_sender.h>
#include <manager_bench.h>
#include <scripted_peer.h>

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

class DAbstractPlugin;

namespace StationTest {

//! One instruction as the scripted lower element received it.
struct SentInstruction
{
    BusMessage message;
    QString name;
    //! Its parameters without the bus's own "replyTimeout" and "parentInstructionId".
    QVariantMap parameters;
    int replyTimeout = 0;
};

/*
 * A tool plug-in, loaded from its built file by the real plug-in manager,
 * above a scripted lower element on the real bus. The test plays the step
 * (the bench is the instruction sender) and the device below the tool (a
 * scripted peer that the test answers instruction by instruction), so it
 * sees every instruction the tool sends, with its parameters and reply
 * time-out, and decides what comes back: an acknowledgement, replies,
 * silence or a bus error.
 */
class ToolBench : public InstructionSender
{
public:
    //! A bench for the plug-in built as \a pluginFile (its target name) with the id \a pluginId.
    ToolBench(const QString &pluginFile, const QUuid &pluginId);
    ~ToolBench();

    //! Loads the plug-in file; true once the manager reports it.
    bool start();
    /*!
     * Makes a tool instance of \a configuration with the scripted peer as its
     * lower element under \a lowerRole ("device" for tools); its id, null on
     * failure. The instance has finished its initialisation and is
     * connected when this returns; one with a worker of its own once that
     * worker has reported its link up, so that the report cannot take the
     * connection back.
     */
    QUuid addTool(const QVariantMap &configuration, const QString &lowerRole = QStringLiteral("device"));
    //! The instance the factory made for \a objectId.
    DAbstractPlugin *instance(const QUuid &objectId) const { return m_manager.instanceOf(objectId); }
    ManagerBench &manager() { return m_manager; }
    ScriptedPeer &device() { return m_device; }
    //! Every message that went over the bus, Errors included.
    BusRelay &relay() const { return *m_relay.relay(); }

    //! The instructions the scripted lower element received, in order.
    QList<SentInstruction> sent() const;
    //! Runs the event loop until the lower element has received \a count instructions.
    bool waitForSent(int count, int timeoutMs = c_eventuallyMs) const;
    //! Whether no further instruction comes within \a ms: the tool waits for an answer.
    bool nothingMoreWithin(int ms) const;
    //! Forgets what the lower element received.
    void clearSent() { m_device.clear(); }

    //! Acknowledges \a instruction as an order of its own (recurrent with \a stopName); the order id.
    qulonglong accept(const SentInstruction &instruction, const QString &stopName = QString());
    //! Sends \a reply on the order \a orderId of the tool \a toolId; \a finished ends the order.
    void reply(const QUuid &toolId, qulonglong orderId, const QVariantMap &reply, bool finished = false);
    //! Acknowledges \a instruction and answers it with \a reply, which ends it.
    void answer(const SentInstruction &instruction, const QVariantMap &reply);

private:
    // Made first: every endpoint of the bench talks through it.
    ScopedBusRelay m_relay;
    QTemporaryDir m_root;
    ManagerBench m_manager;
    ScriptedPeer m_device;
    const QString m_pluginFile;
    const QUuid m_pluginId;
    QList<QUuid> m_tools;
    qulonglong m_nextOrderId = 100;
};

} // namespace StationTest
