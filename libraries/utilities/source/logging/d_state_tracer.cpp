#include <utilities/logging/d_state_tracer.h>

#include <utilities/logging/d_utilities_log.h>

#include <QList>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QScxmlStateMachine>

#include <atomic>

namespace {

std::atomic<int> s_liveTracers { 0 };

// One attached machine: the registry's own reference keeps it alive while it
// is traced, and its tracers follow the order of the machine's state names.
struct TracedMachine
{
    QSharedPointer<QScxmlStateMachine> machine;
    QList<DStateTracer *> tracers;
};

void release(TracedMachine entry)
{
    while (!entry.tracers.isEmpty())
        delete entry.tracers.takeLast();
    // The machine reference goes last, once no tracer can be reached from it.
}

// Every step plug-in runs in its own thread and attaches its machine from
// there, so the registry is only ever touched under its lock. Tracers are
// created and deleted outside the lock: their connections and the release of
// the last machine reference must not run while other threads wait.
class StateTracerRegistry
{
public:
    // Machines still attached at process exit are released with their tracers.
    ~StateTracerRegistry()
    {
        for (TracedMachine &entry : m_machines)
            release(std::move(entry));
    }

    // Stores \a entry and hands back what was stored for the same machine.
    TracedMachine replace(TracedMachine entry)
    {
        QMutexLocker locker(&m_mutex);
        TracedMachine previous = m_machines.take(entry.machine.data());
        m_machines.insert(entry.machine.data(), std::move(entry));
        return previous;
    }

    TracedMachine take(QScxmlStateMachine *machine)
    {
        QMutexLocker locker(&m_mutex);
        return m_machines.take(machine);
    }

private:
    QMutex m_mutex;
    QMap<QScxmlStateMachine *, TracedMachine> m_machines;
};

Q_GLOBAL_STATIC(StateTracerRegistry, s_registry)

} // namespace

void traceStateMachineChanges(QSharedPointer<QScxmlStateMachine> machine)
{
    if (machine.isNull()) {
        D_STATIC_LOG(critical) << "traceStateMachineChanges: machine is null";
        return;
    }

    TracedMachine entry { machine, {} };
    const QStringList names = machine->stateNames(false);
    entry.tracers.reserve(names.size());
    for (const QString &name : names)
        entry.tracers.append(new DStateTracer(machine.data(), name));

    release(s_registry->replace(std::move(entry)));
}

void stopStateMachineTracing(QSharedPointer<QScxmlStateMachine> machine)
{
    if (machine.isNull())
        return;
    release(s_registry->take(machine.data()));
}

DStateTracer::DStateTracer(QScxmlStateMachine *machine, const QString &stateName)
    : m_machine(machine)
    , m_stateName(stateName)
{
    ++s_liveTracers;
    // Entry and exit are bound to the machine's lifetime, and the functors
    // that onEntry() and onExit() build skip a deleted tracer. They are still
    // ended with the tracer, or a machine attached again and again would
    // gather dead connections.
    m_entryExit[0]
        = machine->connectToState(stateName, machine, QScxmlStateMachine::onEntry(this, &DStateTracer::sltOnEntry));
    m_entryExit[1]
        = machine->connectToState(stateName, machine, QScxmlStateMachine::onExit(this, &DStateTracer::sltOnExit));
    machine->connectToState(stateName, this, &DStateTracer::sltOnStateActiveChanged);
}

DStateTracer::~DStateTracer()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_entryExit))
        QObject::disconnect(connection);
    --s_liveTracers;
}

int DStateTracer::liveCount()
{
    return s_liveTracers.load();
}

void DStateTracer::sltOnStateActiveChanged(bool active)
{
    if (active)
        onActivate();
    else
        onDisable();
}

void DStateTracer::sltOnEntry()
{
    traceState(QStringLiteral("Enter in"), QStringLiteral(">>>>>>>>>>>>"));
}

void DStateTracer::sltOnExit()
{
    traceState(QStringLiteral("Leave"), QStringLiteral("<<<<<<<<<<<<"));
}

void DStateTracer::onActivate()
{
    traceState(QStringLiteral("Activate"), QStringLiteral("++++++++++++"));
}

void DStateTracer::onDisable()
{
    traceState(QStringLiteral("Disable"), QStringLiteral("------------"));
}

void DStateTracer::traceState(const QString &action, const QString &marker)
{
    if (m_machine.isNull()) {
        D_LOG(critical) << "DStateTracer::traceState: m_machine is null";
        return;
    }
    // State changes of a living machine are not written: step plug-ins change
    // state many times a second, and the trace log would drown in them. The
    // words stay so that a debugging session can turn the line back on.
    Q_UNUSED(action)
    Q_UNUSED(marker)
}
