#pragma once

#include <plugins_management/plugin/d_plugins_manager.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <station/workplace/workspace/workspace.h>
#include <test_support/wait_helpers.h>
#include <workspace_bench.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <initializer_list>
#include <memory>

/*!
 * Small helpers of the loading, chain and query tests: topologies written
 * as element objects, and a recorder of the initialisation exchange seen
 * from both ends (the workspace's requests, the manager's answers).
 */
namespace WorkspaceCoreTest {

using StationTest::WorkspaceBench;

//! The elements object of an element file, each element under its "objId".
inline QJsonObject elementsOf(std::initializer_list<QJsonObject> elements)
{
    QJsonObject result;
    for (const QJsonObject &element : elements)
        result.insert(element.value(QStringLiteral("objId")).toString(), element);
    return result;
}

//! The root workplace element linking to \a lowers.
inline QJsonObject rootLinking(const QList<QUuid> &lowers)
{
    QJsonArray links;
    for (const QUuid &id : lowers)
        links.append(WorkspaceBench::link(id));
    return WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, QStringLiteral("Workplace"),
                                   QString(), links);
}

//! An empty end element closing a chain of links.
inline QJsonObject endElement(const QUuid &id)
{
    return WorkspaceBench::element(id, Workspace::c_endPluginId, QString());
}

//! The elements of a station with one device "Press" on \a device, closed by the end element \a end.
inline QJsonObject oneDeviceElements(const QUuid &device, const QUuid &end)
{
    return elementsOf({rootLinking({device}),
                       WorkspaceBench::element(device, WorkspaceBench::c_devicePluginId, QStringLiteral("Press"),
                                               QString(), QJsonArray{WorkspaceBench::link(end)}),
                       endElement(end)});
}

//! \a count fresh object ids in ascending order, the order in which a root requests them.
inline QList<QUuid> sortedIds(int count)
{
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i)
        ids.append(QUuid::createUuid());
    std::sort(ids.begin(), ids.end());
    return ids;
}

//! A workspace over the bench's main configuration, with spies on its loading signals.
struct WatchedWorkspace
{
    explicit WatchedWorkspace(WorkspaceBench &bench)
        : workspace(std::make_unique<Workspace>(nullptr, bench.mainConfig()))
        , builds(workspace.get(), &Workspace::sigBuildInstance)
        , inits(workspace.get(), &Workspace::sigInitPluginInstance)
        , done(workspace.get(), &Workspace::sigInitPluginsDone)
    {
    }
    Workspace *operator->() const { return workspace.get(); }
    Workspace *get() const { return workspace.get(); }

    std::unique_ptr<Workspace> workspace;
    QSignalSpy builds;
    QSignalSpy inits;
    QSignalSpy done;
};

/*!
 * Whether \a spy has caught its signal, waiting for it when it has not yet.
 * QSignalSpy::wait() alone would miss a signal that came while an earlier
 * wait ran the event loop, and then wait for a second one in vain.
 */
inline bool caught(const QSignalSpy &spy, int timeoutMs = StationTest::c_eventuallyMs)
{
    return StationTest::waitUntil([&spy] { return !spy.isEmpty(); }, timeoutMs);
}

inline DPluginsManager *manager() { return qobject_cast<DPluginsManager *>(getPluginsManagerToConnect()); }

/*!
 * The initialisation exchange in the order it happened: "init <id>" when
 * the workspace asks, "answer <id>" when the manager answers. The answer is
 * recorded on the manager's thread as it is emitted, before the workspace
 * can hear it, so an "init" that follows an answer in the list really came
 * after it.
 */
class InitExchange
{
public:
    explicit InitExchange(Workspace *workspace)
    {
        m_answers = QObject::connect(manager(), &DPluginsManager::sigInstanceInitDone, &m_context,
                                     [this](const QUuid &id, bool) { add(QStringLiteral("answer ") + id.toString()); },
                                     Qt::DirectConnection);
        QObject::connect(workspace, &Workspace::sigInitPluginInstance, &m_context,
                         [this](const QUuid &id) { add(QStringLiteral("init ") + id.toString()); });
    }
    ~InitExchange() { QObject::disconnect(m_answers); }

    QStringList events() const
    {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }

private:
    void add(const QString &event)
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }

    QObject m_context;
    QMetaObject::Connection m_answers;
    mutable QMutex m_mutex;
    QStringList m_events;
};

} // namespace WorkspaceCoreTest
