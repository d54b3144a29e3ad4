/*
 * Builds a plug-in test double whose protected or slot-level entry points a test can drive
 * directly. Instances are made on the calling thread, moved to a worker thread when asked, and
 * then reached through runHere, which returns after the work is done. Order ends and command
 * declaration are turned into signals the tests can watch.
 */
#include "test_plugin.h"

#include <utilities/tools/d_utilities_versions.h>

namespace PluginTest {

const QUuid TestPlugin::c_pluginUuid(QStringLiteral("{5e7d4a10-3c2b-4f6e-9a81-0b2c3d4e5f60}"));

TestPlugin::TestPlugin(const QString &name, const QUuid &objectId, IPlugin::Type type, bool bypass)
    : DAbstractPlugin(c_pluginUuid, name, type, versionFromString(QStringLiteral("1.0"), nullptr, '.'), objectId,
                      nullptr, bypass)
{
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()));
    // Commands find their own element under "Me" even before an initialisation.
    if (!objectId.isNull())
        pluginParameters().insert(QStringLiteral("objectIds"), QVariantMap { { QStringLiteral("Me"), objectId } });
}

IPlugin *TestPlugin::createInstance(const QUuid &objectUuid) const
{
    // The clone takes name, type and bypass flag from this object; only the object UUID differs,
    // and the caller receives the raw pointer.
    return new TestPlugin(pluginName(), objectUuid, pluginType(), isBypass());
}

TestPlugin *TestPlugin::createOn(QThread *thread, const QString &name, const QUuid &objectId, IPlugin::Type type,
                                 bool bypass)
{
    auto *plugin = new TestPlugin(name, objectId, type, bypass);
    plugin->moveToThreadWithChildren(thread);
    return plugin;
}

void TestPlugin::runHere(const std::function<void()> &function)
{
    // A blocking queued call to the current thread would deadlock, hence the direct branch.
    // Otherwise the target thread needs a running event loop. Callers may capture locals by
    // reference, since the function has ended on return.
    if (thread() == QThread::currentThread())
        function();
    else
        QMetaObject::invokeMethod(this, function, Qt::BlockingQueuedConnection);
}

bool TestPlugin::setLowers(const QVariantMap &lowers)
{
    if (!runInit(lowers, {}))
        return false;
    QVariantMap objectIds = lowers;
    // Inserted after the copy, so a "Me" given by the caller is overwritten with this object's
    // UUID.
    objectIds.insert(QStringLiteral("Me"), objectUuid());
    pluginParameters().insert(QStringLiteral("objectIds"), objectIds);
    return true;
}

DLocalDestination *TestPlugin::localDestination() const
{
    return getFromParameters(QStringLiteral("localDestination")).value<DLocalDestination *>();
}

void TestPlugin::receiveInstruction(qulonglong msgId, const QUuid &src, const QString &commandName,
                                    const QVariantMap &parameters, int replyTimeout)
{
    QMetaObject::invokeMethod(this, "sltReceiveAnInstruction", Qt::DirectConnection, Q_ARG(qulonglong, msgId),
                              Q_ARG(QUuid, src), Q_ARG(QString, commandName), Q_ARG(QVariantMap, parameters),
                              Q_ARG(int, replyTimeout));
}

void TestPlugin::setConnected(bool connected)
{
    // The instance learns its state only from its worker's or lowers' reports.
    QMetaObject::invokeMethod(this, "sltPluginConnexionChanged", Qt::DirectConnection, Q_ARG(bool, connected));
}

void TestPlugin::sltOrderFinished(qulonglong orderId, bool doneOk)
{
    // Looked up before the base call, which takes the order out of the map.
    const bool known = orderIds().contains(orderId);
    DAbstractPlugin::sltOrderFinished(orderId, doneOk);
    if (known)
        emit sigOrderDropped(orderId, doneOk);
}

void TestPlugin::initPluginCommands()
{
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace PluginTest
