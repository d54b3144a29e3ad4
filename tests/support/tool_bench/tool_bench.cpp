#include <test_support/tool_bench/tool_bench.h>

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <plugins_management/workers/d_local_destination.h>
#include <test_support/plugin_files.h>
#include <signal_log.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>

namespace StationTest {

namespace {

//! Whether \a instance has no worker of its own, or its worker has reported its link up; read on the instance's thread.
bool ownWorkerHasReported(DAbstractPlugin *instance)
{
    bool reported = false;
    QMetaObject::invokeMethod(
        instance,
        [&] {
            const auto *destination
                = instance->getFromParameters(QStringLiteral("localDestination")).value<DLocalDestination *>();
            reported = !destination || destination->isConnected();
        },
        Qt::BlockingQueuedConnection);
    return reported;
}

} // namespace

ToolBench::ToolBench(const QString &pluginFile, const QUuid &pluginId)
    : m_pluginFile(pluginFile)
    , m_pluginId(pluginId)
{
}

ToolBench::~ToolBench()
{
    leaveBus();
    for (const QUuid &tool : qAsConst(m_tools))
        m_manager.remove(tool);
    waitUntil(
        [&] {
            for (const QUuid &tool : qAsConst(m_tools)) {
                if (m_manager.manager()->getElement(tool))
                    return false;
            }
            return true;
        },
        c_eventuallyMs);
}

bool ToolBench::start()
{
    if (!m_root.isValid() || !m_device.connectToRelay())
        return false;
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    return copyPluginFiles({ m_pluginFile }, folder)
        && m_manager.load({ folder }) == 1;
}

QUuid ToolBench::addTool(const QVariantMap &configuration, const QString &lowerRole)
{
    const QUuid toolId = QUuid::createUuid();
    const pDElement element = m_manager.create(m_pluginId, toolId).first;
    if (!element
        || !waitUntil(
            [&] { return !element->pluginCommandList().isEmpty(); }, c_eventuallyMs))
        return {};
    m_tools.append(toolId);
    SignalLog initialised;
    initialised.watch(m_manager.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    QMetaObject::invokeMethod(m_manager.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, toolId), Q_ARG(QVariantMap, (QVariantMap { { lowerRole, m_device.id() } })),
        Q_ARG(QVariantMap, configuration));
    if (!initialised.waitFor(QStringLiteral("initDone")))
        return {};
    DAbstractPlugin *instance = m_manager.instanceOf(toolId);
    // A tool with a worker of its own weighs its lowers again when that
    // worker first reports its link, and finds the scripted device unknown
    // to the manager: told of its lowers before that, it would go down again.
    if (!waitUntil([&] { return ownWorkerHasReported(instance); }, c_eventuallyMs))
        return {};
    // The scripted device is no element of the manager's, whose state the
    // tool could follow: the tool is told that its lowers are up, as a real
    // device's connection would tell it.
    QMetaObject::invokeMethod(instance, "sltPluginConnexionChanged", Qt::QueuedConnection, Q_ARG(bool, true));
    if (!waitUntil([&] { return element->isConnected(); }, c_eventuallyMs))
        return {};
    return toolId;
}

QList<SentInstruction> ToolBench::sent() const
{
    QList<SentInstruction> sent;
    for (const BusMessage &message : m_device.received(IMessenger::Instruction)) {
        QVariantMap parameters = message.body.value(QStringLiteral("instructionParameters")).toMap();
        const int replyTimeout = parameters.take(QStringLiteral("replyTimeout")).toInt();
        parameters.remove(QStringLiteral("parentInstructionId"));
        sent.append({ message, message.body.value(QStringLiteral("commandName")).toString(), parameters, replyTimeout });
    }
    return sent;
}

bool ToolBench::waitForSent(int count, int timeoutMs) const
{
    return m_device.waitFor(IMessenger::Instruction, count, timeoutMs);
}

bool ToolBench::nothingMoreWithin(int ms) const
{
    const int count = m_device.received(IMessenger::Instruction).size();
    return !m_device.waitFor(IMessenger::Instruction, count + 1, ms);
}

qulonglong ToolBench::accept(const SentInstruction &instruction, const QString &stopName)
{
    const qulonglong orderId = m_nextOrderId++;
    m_device.acknowledgeInstruction(instruction.message, orderId, stopName);
    return orderId;
}

void ToolBench::reply(const QUuid &toolId, qulonglong orderId, const QVariantMap &reply, bool finished)
{
    m_device.reply(toolId, orderId, reply, finished);
}

void ToolBench::answer(const SentInstruction &instruction, const QVariantMap &reply)
{
    this->reply(instruction.message.src, accept(instruction), reply);
}

} // namespace StationTest
