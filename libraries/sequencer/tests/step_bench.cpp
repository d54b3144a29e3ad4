#include "step_bench.h"

#include <sequencer/run/run_endpoints.h>

#include <plugins_management/bus/d_bus_observer.h>
#include <sequencer/run/d_gui_step.h>
#include <test_support/wait_helpers.h>

namespace StationTest {

EndpointTraffic::EndpointTraffic(QObject *parent)
    : QObject(parent)
{
    for (const QUuid &endpoint : { RunEndpoints::c_resultsManagerId, RunEndpoints::c_informationServerId,
                                   RunEndpoints::c_applicationId }) {
        auto *observer = new DBusObserver(endpoint, this);
        connect(observer, &DBusObserver::commandObserved, this,
                [this, endpoint](const QUuid &, const QString &code, const QVariantMap &data) {
                    m_commands.append({ endpoint, code, data });
                });
        m_observers.append(observer);
    }
}

bool EndpointTraffic::connectToBus()
{
    bool connected = true;
    for (QObject *observer : qAsConst(m_observers))
        connected = static_cast<DBusObserver *>(observer)->connectToBus() && connected;
    return connected;
}

QList<EndpointTraffic::Command> EndpointTraffic::commands(const QUuid &destination, const QString &code) const
{
    QList<Command> selected;
    for (const Command &command : m_commands) {
        if ((destination.isNull() || command.destination == destination)
            && (code.isEmpty() || command.code == code))
            selected.append(command);
    }
    return selected;
}

QStringList EndpointTraffic::codes(const QUuid &destination) const
{
    QStringList list;
    for (const Command &command : commands(destination))
        list.append(command.code);
    return list;
}

bool EndpointTraffic::waitFor(const QUuid &destination, const QString &code, int count, int timeoutMs) const
{
    return waitUntil([&] { return commands(destination, code).size() >= count; }, timeoutMs);
}

StepBench::StepBench() = default;

bool StepBench::start()
{
    if (m_manager.load({ SequencePluginRecords::pluginDirectory() }) < 4)
        return false;
    if (!m_records.connectToBus() || !m_traffic.connectToBus())
        return false;
    m_tools = newTools();
    return true;
}

QSharedPointer<QMap<QString, pDGuiTool>> StepBench::newTools()
{
    auto tools = QSharedPointer<QMap<QString, pDGuiTool>>::create();
    for (const QString &name : { QStringLiteral("T1"), QStringLiteral("T2") })
        tools->insert(name, pDGuiTool::create(name, toolElementId(name), SequencePluginRecords::toolPluginId()));
    return tools;
}

QUuid StepBench::toolElementId(const QString &name)
{
    return QUuid::createUuidV5(QUuid(QStringLiteral("{0f6b3c2e-5a1d-4c7e-8b9f-3d2e1a0c4b5f}")), name);
}

QVariantMap StepBench::stepMap(const QUuid &id, const QVariantMap &extra, const QString &type)
{
    QVariantMap map { { QStringLiteral("id"), id.toString() },
                      { QStringLiteral("type"), type },
                      { QStringLiteral("label"), QString(QStringLiteral("Step ") + id.toString().mid(1, 4)) },
                      { QStringLiteral("info"), QStringLiteral("Step information") },
                      { QStringLiteral("pluginId"), QVariant::fromValue(SequencePluginRecords::stepPluginId()) } };
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

QSharedPointer<DGuiStep> StepBench::makeStep(const QVariantMap &map, int index)
{
    QSharedPointer<DGuiStep> step(new DGuiStep(map, index, nullptr, QSharedPointer<Sequencer>()));
    step->sltSetSeqTools(m_tools);
    return step;
}

bool StepBench::startStep(DGuiStep *step, int order)
{
    const QUuid id(step->getId());
    const int before = m_records.records(id, QStringLiteral("Instruction"), QStringLiteral("startStep")).size();
    step->sltStartStep(step->getId(), order);
    return m_records.waitFor(id, QStringLiteral("Instruction"), QStringLiteral("startStep"), before + 1);
}

} // namespace StationTest
