/*
 * Builds the station the step tests run on and takes it down again, from the pin files up through
 * driver and tool to the step. start() must succeed first, since addStep() and startStep() rely on
 * the loaded plug-ins and the connected tool. A watcher on the bus then copies each instruction
 * for the tool into m_instructions, which the query and wait methods read. The step, its runner
 * and the list of steps are shared state: startStep() fills them, and endStep() empties them
 * before the next step is made.
 */
#include "gpio_step_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/bus/d_bus_routes.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <gpio_tool_bench.h>
#include <test_support/wait_helpers.h>

#include <QFile>

using StationTest::waitUntil;

namespace GpioStepTest {

namespace {

const QUuid c_toolPluginId(QStringLiteral("{78c1adc4-57e9-4b97-bb64-a19f85c099a2}"));

} // namespace

GpioStepBench::GpioStepBench() = default;

GpioStepBench::~GpioStepBench()
{
    // The watcher goes first, so the stops sent during the teardown are no longer recorded. The
    // steps go before the sender leaves the bus and before the driver element, since endStep()
    // still asks the tool for its open orders.
    DBusRoutes::removeEndpoint(this);
    endStep();
    // removeStep() takes the id off the list before it waits, so this loop ends even when a step
    // does not go in time.
    while (!m_steps.isEmpty())
        removeStep(m_steps.last());
    m_sender.leaveBus();
    m_bench.removeElement();
}

bool GpioStepBench::start(const QStringList &stepTargets)
{
    if (!m_tree.isValid())
        return false;
    for (int pin : { c_lampPin, c_hornPin, c_sensorPin, c_doorPin })
        if (!m_tree.addPin(pin))
            return false;
    if (!m_bench.load(QStringList { QStringLiteral("plgn_tool_gpio") } + stepTargets))
        return false;
    const auto connection = m_bench.connectElement(m_sender,
        { GpioTest::output("out1", c_lampPin), GpioTest::output("out2", c_hornPin), GpioTest::input("in1", c_sensorPin),
            GpioTest::input("in2", c_doorPin) });
    if (!GpioTest::GpioBench::connectedOf(connection))
        return false;
    using GpioToolTest::toolChannel;
    m_tool = m_bench.addUpper(c_toolPluginId, { { QStringLiteral("device"), m_bench.elementId() } },
        { { "name", "GPIO" },
            { "channels",
                QVariantList { toolChannel("lamp", "out", "digitalInput"), toolChannel("horn", "out", "digitalInput"),
                    toolChannel("sensor", "in", "digitalOutput"), toolChannel("door", "in", "digitalOutput") } },
            { "links",
                GpioToolTest::links({ { "out1", "lamp" }, { "out2", "horn" }, { "in1", "sensor" }, { "in2", "door" } }) } });
    // The watcher is added only once the tool is connected, so nothing sent while it came up is in
    // the list.
    if (m_tool.isNull() || !waitUntil([&] { return m_bench.isConnected(m_tool); }))
        return false;
    // Every instruction that reaches the tool, as the relay hands it over.
    return DBusRoutes::addWatcher(m_tool, this,
        [this](qulonglong, const QUuid &, const QUuid &, IMessenger::EnMessageType type, const QVariantMap &message) {
            if (type != IMessenger::Instruction)
                return;
            // The bus adds the sender's own bookkeeping to what the step sent.
            QVariantMap parameters = message.value(QStringLiteral("instructionParameters")).toMap();
            // Without these two entries a test can compare the whole parameter map with what the
            // step sent. The reply time-out is read from the message itself instead.
            parameters.remove(QStringLiteral("parentInstructionId"));
            parameters.remove(QStringLiteral("replyTimeout"));
            m_instructions.append({ message.value(QStringLiteral("commandName")).toString(), parameters,
                message.value(QStringLiteral("replyTimeout")).toInt() });
        });
}

QUuid GpioStepBench::addStep(const QUuid &pluginId)
{
    const QUuid objectId = QUuid::createUuid();
    if (!m_bench.manager().create(pluginId, objectId).first)
        return {};
    // The id is noted before the wait, so the destructor also removes a step whose commands never
    // showed up.
    m_steps.append(objectId);
    const pDElement element = m_bench.manager().manager()->getElement(objectId);
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); }))
        return {};
    return objectId;
}

bool GpioStepBench::removeStep(const QUuid &stepId)
{
    m_steps.removeAll(stepId);
    m_bench.manager().remove(stepId);
    return waitUntil([&] { return !m_bench.manager().manager()->getElement(stepId); });
}

bool GpioStepBench::startStep(const QUuid &pluginId, const QVariantMap &stepMap,
    const std::function<void(StationTest::StepRunner &)> &beforeStart, const QVariantMap &parameters)
{
    // m_step is set before anything else can fail, so endStep() cleans up after a start that went
    // only halfway.
    m_step = addStep(pluginId);
    if (m_step.isNull())
        return false;
    m_runner.reset(new StationTest::StepRunner(m_step));
    if (!m_runner->initialize({ { QStringLiteral("tool"), m_tool } }, stepMap))
        return false;
    if (beforeStart)
        beforeStart(*m_runner);
    return m_runner->start(parameters) != 0 && m_runner->waitForAcknowledge();
}

bool GpioStepBench::endStep()
{
    // A failed stage does not stop the later ones: removeStep() and waitForNoOpenOrder() stand
    // left of their && and therefore run even when ended is already false.
    bool ended = true;
    if (m_runner && !m_runner->hasEnded()) {
        m_runner->stop();
        ended = m_runner->waitForEnd();
    }
    m_runner.reset();
    if (!m_step.isNull())
        ended = removeStep(m_step) && ended;
    m_step = QUuid();
    return waitForNoOpenOrder() && ended;
}

bool GpioStepBench::resetInputs()
{
    m_instructions.clear();
    return setLevel(c_sensorPin, false) && setLevel(c_doorPin, false);
}

bool GpioStepBench::setLevel(int pin, bool high)
{
    return m_tree.write(pin, QStringLiteral("value"), high ? "1" : "0");
}

QByteArray GpioStepBench::level(int pin) const
{
    return m_tree.read(pin, QStringLiteral("value")).trimmed();
}

bool GpioStepBench::refuseWrites(int pin)
{
    return m_tree.makeRefusing(pin, QStringLiteral("value"));
}

bool GpioStepBench::restorePin(int pin)
{
    // The refusing file has to go first, so that the write below makes a plain one.
    QFile::remove(m_tree.pinFile(pin, QStringLiteral("value")));
    return m_tree.write(pin, QStringLiteral("value"), "0");
}

QList<ToolInstruction> GpioStepBench::instructions(const QString &name) const
{
    QList<ToolInstruction> named;
    for (const ToolInstruction &instruction : m_instructions)
        if (instruction.name == name)
            named.append(instruction);
    return named;
}

bool GpioStepBench::waitForInstructions(const QString &name, int count) const
{
    return waitUntil([&] { return instructions(name).size() >= count; });
}

int GpioStepBench::openOrders() const
{
    DAbstractPlugin *tool = m_bench.manager().instanceOf(m_tool);
    QList<quint64> ids;
    // The orders are read in the tool's own thread while the caller blocks, so a call from that
    // thread would deadlock. Without a tool the count is 0 and waitForNoOpenOrder() succeeds at
    // once.
    if (tool)
        QMetaObject::invokeMethod(tool, [&] { ids = GpioToolTest::OpenOrders::of(*tool); }, Qt::BlockingQueuedConnection);
    return ids.size();
}

bool GpioStepBench::waitForNoOpenOrder() const
{
    return waitUntil([&] { return openOrders() == 0; });
}

} // namespace GpioStepTest
