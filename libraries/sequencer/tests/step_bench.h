#pragma once

#include <sequencer/run/d_gui_tool.h>
#include <manager_bench.h>
#include <sequence_plugin_records.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <test_support/wait_helpers.h>

class DGuiStep;

namespace StationTest {

/*!
 * The Commands that the run objects send to the fixed endpoints (results
 * manager, information server, application), in the order the bus
 * carried them. Nobody answers at those endpoints.
 */
class EndpointTraffic : public QObject
{
    Q_OBJECT

public:
    struct Command
    {
        QUuid destination;
        QString code;
        QVariantMap data;
    };

    explicit EndpointTraffic(QObject *parent = nullptr);
    bool connectToBus();

    QList<Command> commands(const QUuid &destination = QUuid(), const QString &code = QString()) const;
    //! The codes sent to \a destination, in order.
    QStringList codes(const QUuid &destination) const;
    bool waitFor(const QUuid &destination, const QString &code, int count = 1, int timeoutMs = c_eventuallyMs) const;
    void clear() { m_commands.clear(); }

private:
    QList<Command> m_commands;
    QList<QObject *> m_observers;
};

/*!
 * The real plug-in manager on its thread with the sequence test plug-ins
 * loaded, what the test plug-ins and the fixed endpoints receive, and the
 * tools "T1" and "T2" of a running sequence (bound to fixed element ids).
 */
class StepBench
{
public:
    StepBench();

    //! Loads the test plug-ins and starts recording; false when something is missing.
    bool start();

    SequencePluginRecords &plugins() { return m_records; }
    EndpointTraffic &traffic() { return m_traffic; }
    ManagerBench &manager() { return m_manager; }

    static QUuid toolElementId(const QString &name);
    //! The sequence's tools "T1" and "T2", by name; makeStep() hands them to its steps.
    QSharedPointer<QMap<QString, pDGuiTool>> tools() const { return m_tools; }
    //! New tools "T1" and "T2", without fields yet.
    static QSharedPointer<QMap<QString, pDGuiTool>> newTools();

    //! A step node of \a type served by the test step plug-in, with the UUID \a id.
    static QVariantMap stepMap(const QUuid &id, const QVariantMap &extra = QVariantMap(),
                               const QString &type = QStringLiteral("testStep"));
    //! A step of \a map with the sequence's tools, as the running sequence makes it.
    QSharedPointer<DGuiStep> makeStep(const QVariantMap &map, int index = 0);
    //! Starts \a step with \a order and waits until its instance has "startStep".
    bool startStep(DGuiStep *step, int order = 1);

private:
    ManagerBench m_manager;
    SequencePluginRecords m_records;
    EndpointTraffic m_traffic;
    QSharedPointer<QMap<QString, pDGuiTool>> m_tools;
};

} // namespace StationTest
