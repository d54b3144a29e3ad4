#pragma once

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/workers/d_local_destination.h>
#include <plugins_management/bus/d_messenger.h>

#include <QList>
#include <QThread>
#include <QUuid>
#include <QVariantMap>

#include <functional>

namespace PluginTest {

/*!
 * A plug-in instance for the tests: the real plug-in base with no commands
 * of its own (the test declares them) and a few handles on its state.
 *
 * Its messenger joins the bus when it is made, so the relay must exist by
 * then. Its type decides whether it counts as connected from the start
 * (a Step does, the other kinds wait for a connection).
 */
class TestPlugin : public DAbstractPlugin
{
    Q_OBJECT

public:
    static const QUuid c_pluginUuid;

    explicit TestPlugin(const QString &name, const QUuid &objectId = QUuid::createUuid(),
                        IPlugin::Type type = IPlugin::Step, bool bypass = false);

    IPlugin *createInstance(const QUuid &objectUuid) const override;
    const char *pluginSubTypeName() const override { return "test"; }

    //! Creates, moves to \a thread and returns a plug-in there.
    static TestPlugin *createOn(QThread *thread, const QString &name, const QUuid &objectId,
                                IPlugin::Type type = IPlugin::Step, bool bypass = false);
    //! Runs \a function on the plug-in's thread and waits for it.
    void runHere(const std::function<void()> &function);

    QUuid objectId() const { return objectUuid(); }
    //! The live parameter map every command clone reads through "pluginParameters".
    QVariantMap &pluginParameters() { return instanceParameters(); }
    //! Initialises the instance with \a lowers (role to element id), or gives it other lowers later.
    bool setLowers(const QVariantMap &lowers);
    //! Sets the connection state as the instance's worker or lowers would.
    void setConnected(bool connected);

    //! The clone of \a Command that an order runs now, null when none.
    template<typename Command>
    Command *runningCommand() const
    {
        for (Command *command : findChildren<Command *>(QString(), Qt::FindDirectChildrenOnly))
            if (command->getOrderId() != 0)
                return command;
        return nullptr;
    }

    int orderCount() const { return orderIds().size(); }
    int stopRegistrationCount() const { return stoppableOrders().size(); }
    DLocalDestination *localDestination() const;

    //! Hands the instance an instruction as its messenger does.
    void receiveInstruction(qulonglong msgId, const QUuid &src, const QString &commandName,
                            const QVariantMap &parameters, int replyTimeout);

    void sltOrderFinished(qulonglong orderId, bool doneOk) override;

signals:
    //! The order \a orderId reported its end and the plug-in forgot it.
    void sigOrderDropped(qulonglong orderId, bool doneOk);

protected:
    void initPluginCommands() override;
};

//! A test plug-in on a thread of its own ("<object name>_Thread"), gone with the object.
class PluginOnThread
{
public:
    explicit PluginOnThread(const QString &name = QStringLiteral("Plugin"), const QUuid &id = QUuid::createUuid(),
                            IPlugin::Type type = IPlugin::Step, bool bypass = false)
    {
        m_thread.start();
        m_plugin = TestPlugin::createOn(&m_thread, name, id, type, bypass);
        m_thread.setObjectName(m_plugin->objectName() + QStringLiteral("_Thread"));
    }
    ~PluginOnThread()
    {
        TestPlugin *plugin = m_plugin;
        plugin->runHere([plugin] { delete plugin; });
        m_thread.quit();
        m_thread.wait();
    }
    PluginOnThread(const PluginOnThread &) = delete;
    PluginOnThread &operator=(const PluginOnThread &) = delete;

    TestPlugin *operator->() const { return m_plugin; }
    TestPlugin *get() const { return m_plugin; }

private:
    QThread m_thread;
    TestPlugin *m_plugin = nullptr;
};

} // namespace PluginTest
