/*
 * Runs the built plug-in in a real plug-in manager, with a scripted device in place of the
 * controller. start() has to succeed before addTool(), which creates, initialises and connects one
 * tool. After that a test reads what the device received with sent() and answers it, either in one
 * go with answer() or in two steps with accept() and reply(). The order id returned by accept()
 * ties the two steps together.
 */
#include "multispindle_bench.h"

#include <d_abstract_plugin.h>
#include <d_plugins_manager.h>
#include <plugin_files.h>
#include <signal_log.h>
#include <wait_helpers.h>

#include <QDir>
#include <QFile>

namespace MultispindleTest {

Bench::Bench() = default;

Bench::~Bench()
{
    leaveBus();
    for (const QUuid &tool : qAsConst(m_tools))
        m_manager.remove(tool);
    // Removal may take effect after remove() has returned, so the bench waits until the manager no
    // longer knows any of its tools, while m_manager still exists.
    StationTest::waitUntil(
        [&] {
            for (const QUuid &tool : qAsConst(m_tools)) {
                if (m_manager.manager()->getElement(tool))
                    return false;
            }
            return true;
        },
        StationTest::c_eventuallyMs);
}

bool Bench::start()
{
    if (!m_root.isValid() || !m_device.connectToRelay())
        return false;
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    // Exactly one plug-in must load from the fresh folder; 0 counts as a failed start.
    return StationTest::copyPluginFiles({ QStringLiteral("plgn_tool_multispindle") }, folder)
        && m_manager.load({ folder }) == 1;
}

QUuid Bench::addTool(const QVariantMap &configuration)
{
    const QUuid toolId = QUuid::createUuid();
    const pDElement element = m_manager.create(c_pluginId, toolId).first;
    if (!element
        || !StationTest::waitUntil(
            [&] { return !element->pluginCommandList().isEmpty(); }, StationTest::c_eventuallyMs))
        return {};
    // Noted before the initialisation, so that the destructor also removes a tool whose later
    // steps fail.
    m_tools.append(toolId);
    StationTest::SignalLog initialised;
    // The watch has to be in place before the call is queued, or a quick initDone could be missed.
    initialised.watch(m_manager.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    QMetaObject::invokeMethod(m_manager.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, toolId), Q_ARG(QVariantMap, (QVariantMap { { QStringLiteral("device"), m_device.id() } })),
        Q_ARG(QVariantMap, configuration));
    if (!initialised.waitFor(QStringLiteral("initDone")))
        return {};
    // The scripted device is no element of the manager's, whose state the
    // tool could follow: the tool is told that its lowers are up, as a real
    // device's connection would tell it.
    QMetaObject::invokeMethod(
        m_manager.instanceOf(toolId), "sltPluginConnexionChanged", Qt::QueuedConnection, Q_ARG(bool, true));
    if (!StationTest::waitUntil([&] { return element->isConnected(); }, StationTest::c_eventuallyMs))
        return {};
    return toolId;
}

QList<Sent> Bench::sent() const
{
    QList<Sent> sent;
    for (const StationTest::BusMessage &message : m_device.received(IMessenger::Instruction)) {
        QVariantMap parameters = message.body.value(QStringLiteral("instructionParameters")).toMap();
        // replyTimeout is taken out into its own field and parentInstructionId is dropped, so
        // tests can compare the remaining parameters as a whole map.
        const int replyTimeout = parameters.take(QStringLiteral("replyTimeout")).toInt();
        parameters.remove(QStringLiteral("parentInstructionId"));
        sent.append({ message, message.body.value(QStringLiteral("commandName")).toString(), parameters, replyTimeout });
    }
    return sent;
}

bool Bench::waitForSent(int count, int timeoutMs) const
{
    return m_device.waitFor(IMessenger::Instruction, count, timeoutMs);
}

bool Bench::nothingMoreWithin(int ms) const
{
    // Counts from the moment of the call: instructions that came earlier go unnoticed, so tests
    // also check the size of sent().
    const int count = m_device.received(IMessenger::Instruction).size();
    return !m_device.waitFor(IMessenger::Instruction, count + 1, ms);
}

qulonglong Bench::accept(const Sent &instruction, const QString &stopName)
{
    const qulonglong orderId = m_nextOrderId++;
    m_device.acknowledgeInstruction(instruction.message, orderId, stopName);
    return orderId;
}

void Bench::reply(const QUuid &toolId, qulonglong orderId, const QVariantMap &reply, bool finished)
{
    m_device.reply(toolId, orderId, reply, finished);
}

void Bench::answer(const Sent &instruction, const QVariantMap &reply)
{
    // The reply goes back to the sender of the instruction; "this->" is needed because the
    // parameter hides the method of the same name.
    this->reply(instruction.message.src, accept(instruction), reply);
}

} // namespace MultispindleTest
