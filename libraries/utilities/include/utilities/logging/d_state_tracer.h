#pragma once

#include <utilities/utilslib_global.h>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class QScxmlStateMachine;

/*!
 * \file
 * Tracing of the state charts that step plug-ins run.
 *
 * After creating its machine a step plug-in calls traceStateMachineChanges();
 * every state of the machine then gets one DStateTracer that is called on each
 * entry into, exit from and change of activity of that state. The process keeps
 * one registry of traced machines, shared by every plug-in thread and guarded by
 * a lock; an attached machine is kept alive by the registry until
 * stopStateMachineTracing() detaches it.
 *
 * Tracers live in the thread that attached their machine, and their slots run
 * there, so a machine should be detached from the thread that attached it.
 */

/*!
 * Attaches one tracer to every state of \a machine, nested states included.
 *
 * A machine that is already attached is detached first, so its earlier tracers
 * are deleted rather than left connected. A null machine is refused with the
 * critical line "traceStateMachineChanges: machine is null".
 */
UTILSLIB_EXPORT void traceStateMachineChanges(QSharedPointer<QScxmlStateMachine> machine);

/*!
 * Detaches \a machine: deletes its tracers, the last one first, and releases the
 * registry's reference to it. A machine that is not attached is left alone.
 */
UTILSLIB_EXPORT void stopStateMachineTracing(QSharedPointer<QScxmlStateMachine> machine);

/*!
 * Watches one state of a state machine. Tracers are made and deleted only by
 * traceStateMachineChanges() and stopStateMachineTracing().
 */
class UTILSLIB_EXPORT DStateTracer : public QObject
{
    Q_OBJECT

public:
    //! Connects to the entry, exit and activity of \a stateName in \a machine.
    DStateTracer(QScxmlStateMachine *machine, const QString &stateName);
    ~DStateTracer() override;

    //! The state this tracer watches.
    QString stateName() const { return m_stateName; }

    //! The number of tracers alive in the process; lets tests see that none is leaked.
    static int liveCount();

private slots:
    void sltOnStateActiveChanged(bool active);
    void sltOnEntry();
    void sltOnExit();
    void onActivate();
    void onDisable();

private:
    void traceState(const QString &action, const QString &marker);

    QPointer<QScxmlStateMachine> m_machine;
    QString m_stateName;
    QMetaObject::Connection m_entryExit[2];
};
