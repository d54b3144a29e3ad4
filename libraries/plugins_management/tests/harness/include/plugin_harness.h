#pragma once

#include "d_abstract_command.h"
#include "d_messenger.h"
#include "d_order.h"

#include <QMap>
#include <QMultiMap>
#include <QObject>
#include <QSharedPointer>
#include <QUuid>
#include <QVariantMap>

class DLocalDestination;
class ILocalWorker;

namespace PluginTest {

/*!
 * The plug-in side of an instruction, as the plug-in base does it: a
 * messenger, declared command prototypes, the plug-in parameter map, the
 * order map and the stop-name registrations, and the local destination of
 * a driver's worker.
 *
 * Create it, move it to its own thread, then call setUp() on that thread
 * (PluginHarness::runOn() does both).
 */
class PluginHarness : public QObject
{
    Q_OBJECT

public:
    PluginHarness(const QString &name, const QUuid &objectId);
    ~PluginHarness() override;

    //! Creates the messenger and connects it to the relay; to be called on the harness's thread.
    bool setUp();
    //! Creates the messenger without connecting it, for tests that watch its signals directly.
    void createMessenger();
    //! Creates, moves to \a thread and sets up a harness there; blocks until done.
    static PluginHarness *createOn(QThread *thread, const QString &name, const QUuid &objectId);
    //! Runs \a function on the harness's thread and waits for it.
    void runHere(const std::function<void()> &function);

    QUuid objectId() const { return m_objectId; }
    QSharedPointer<DMessenger> messenger() const { return m_messenger; }
    //! The live parameter map every command clone reads through "pluginParameters".
    QVariantMap &pluginParameters() { return m_pluginParameters; }
    //! Sets "objectIds": \a lowers (role to element id) plus "Me".
    void setLowers(const QVariantMap &lowers);
    void setConnected(bool connected) { m_connected = connected; }
    bool isConnected() const { return m_connected; }

    //! Registers \a command (parented to the harness) under its name, replacing an earlier one.
    void declareInstructionCommand(DAbstractCommand *command);
    //! As the plug-in base does for a driver: the worker's destination, published as "localDestination".
    void initLocalDestination(ILocalWorker *worker);
    DLocalDestination *localDestination() const { return m_localDestination; }

    //! The clone of \a Command that an order runs now, null when none.
    template<typename Command>
    Command *runningCommand() const
    {
        for (Command *command : findChildren<Command *>(QString(), Qt::FindDirectChildrenOnly))
            if (command->getOrderId() != 0)
                return command;
        return nullptr;
    }

    int orderCount() const { return m_orders.size(); }
    QList<quint64> orderIds() const { return m_orders.keys(); }
    int stopRegistrationCount() const { return m_stopNames.size(); }

public slots:
    void sltReceiveAnInstruction(qulonglong msgId, const QUuid &src, const QString &commandName,
                                 const QVariantMap &parameters, int replyTimeout);
    void sltOrderFinished(qulonglong orderId, bool doneOk);

signals:
    void sigPluginConnectionChanged(QUuid objectId, bool isConnected);
    void sigPluginConnectionError(QUuid objectId);
    void sigOrderDropped(qulonglong orderId, bool doneOk);

private slots:
    void sltPluginConnexionChanged(bool connected);
    void sltPluginConnexionError();

private:
    bool stopRegisteredOrders(qulonglong msgId, const QUuid &src, const QString &commandName,
                              const QVariantMap &parameters);
    void sendError(qulonglong msgId, IMessenger::EnErrorCode code, QVariantMap data, const QUuid &src,
                   const QString &commandName, const QVariantMap &parameters);
    void refuse(qulonglong msgId, const QUuid &src);

    QUuid m_objectId;
    QSharedPointer<DMessenger> m_messenger;
    QVariantMap m_pluginParameters;
    QMap<QString, QSharedPointer<DAbstractCommand>> m_commands;
    QMap<quint64, QSharedPointer<DOrder>> m_orders;
    QMultiMap<QString, quint64> m_stopNames;
    DLocalDestination *m_localDestination = nullptr;
    bool m_connected = true;
};

} // namespace PluginTest
