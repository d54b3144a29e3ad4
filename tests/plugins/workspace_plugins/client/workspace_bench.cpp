/*
 * Builds a small station for the tests: a temporary folder, the start-up settings, a main
 * configuration and the real plug-in manager. A test then influences the loaded instances in two
 * ways: a behaviour, put into the element file or the behaviours file, is read while an instance
 * is being set up, and a steering command goes over the bus to one that already lives. What the
 * instances did comes back through the records file, which is polled. loadPlugins() has to succeed
 * before anything is steered, since it also joins the bus.
 */
#include "workspace_bench.h"

#include "workspace_test_files.h"

#include <configuration/d_be_configuration.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <plugins_management/bus/d_messenger.h>
#include <plugins_management/plugin/d_plugins_manager.h>
#include <utilities/io/d_utilities_files.h>
#include <test_support/plugin_files.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QReadLocker>
#include <QSaveFile>
#include <QWriteLocker>

#include <algorithm>

namespace StationTest {

const QUuid WorkspaceBench::c_driverPluginId(QStringLiteral(WS_TEST_DRIVER_UUID));
const QUuid WorkspaceBench::c_devicePluginId(QStringLiteral(WS_TEST_DEVICE_UUID));
const QUuid WorkspaceBench::c_toolPluginId(QStringLiteral(WS_TEST_TOOL_UUID));
const QUuid WorkspaceBench::c_gpioDevicePluginId(QStringLiteral(WS_TEST_GPIO_DEVICE_UUID));
const QUuid WorkspaceBench::c_gpioToolPluginId(QStringLiteral(WS_TEST_GPIO_TOOL_UUID));
const QUuid WorkspaceBench::c_nutrunnerPluginId(QStringLiteral(WS_TEST_NUTRUNNER_UUID));
const QUuid WorkspaceBench::c_riveterPluginId(QStringLiteral(WS_TEST_RIVETER_UUID));
const QUuid WorkspaceBench::c_positioningPluginId(QStringLiteral(WS_TEST_POSITIONING_UUID));
const QUuid WorkspaceBench::c_artPluginId(QStringLiteral(WS_TEST_ART_UUID));
// Written out here because c_pluginTargets has no workplace or end plug-in: these ids only fill
// element files.
const QUuid WorkspaceBench::c_workplaceId(QStringLiteral("{7a89fc8e-6b12-42ca-8da3-1afdec0011e1}"));
const QUuid WorkspaceBench::c_workplacePluginId(QStringLiteral("{97186712-18e4-473b-83d5-e5ec093d4fb1}"));
const QUuid WorkspaceBench::c_endPluginId(QStringLiteral("{2f47fd92-9ad7-4df2-94ef-97bb5ed40c8e}"));

namespace {

const QString c_elements = QStringLiteral("elements");

// loadPlugins() compares the manager's count with the length of this list, so a target added here
// that the manager does not accept makes every load fail.
const QStringList c_pluginTargets {
    QStringLiteral("plgn_test_ws_driver"),      QStringLiteral("plgn_test_ws_device"),
    QStringLiteral("plgn_test_ws_tool"),        QStringLiteral("plgn_test_ws_gpio_device"),
    QStringLiteral("plgn_test_ws_gpio_tool"),   QStringLiteral("plgn_test_ws_nutrunner"),
    QStringLiteral("plgn_test_ws_riveter"),     QStringLiteral("plgn_test_ws_positioning"),
    QStringLiteral("plgn_test_ws_art"),
};

} // namespace

WorkspaceBench::WorkspaceBench()
    : m_mainConfig(QSharedPointer<QJsonObject>::create())
{
    // joinBus() passes this name to the messenger and then looks for "(WorkspaceBench)" in the
    // manager's trace, so it has to be set before the bus is joined.
    m_context.setObjectName(QStringLiteral("WorkspaceBench"));
    // The start-up settings as the program builds them, its storage kept in the station folder.
    PreConfiguration::overrideDataStorageRootPath(m_station.makeFolder(QStringLiteral("storage")));
    // QCoreApplication::instance() is null until the application object exists, so the bench has
    // to be made after it.
    PreConfiguration::init(QCoreApplication::instance());
    m_station.makeFolder(QStringLiteral("configuration"));
    {
        // The object is shared with the plug-ins and the workspace, so changes go under its lock;
        // the braces release it before the files below are touched.
        QWriteLocker locker(&mainConfigurationLock());
        m_mainConfig->insert(QStringLiteral("_hidden_"),
                             QJsonObject { { QStringLiteral("configurationDirectoryPath"), configurationPath() } });
        m_mainConfig->insert(QStringLiteral("general"),
                             QJsonObject { { QStringLiteral("workplace_name"), QStringLiteral("Bench") } });
        m_mainConfig->insert(c_elements, QJsonObject());
    }
    // A test program starts with no records and no behaviours of an earlier run.
    WorkspaceTestFiles::clearRecords();
    // This leaves an empty object in the file: no key matches, not even "*", and instances fall
    // back to their defaults.
    WorkspaceTestFiles::writeBehaviours({});
}

WorkspaceBench::~WorkspaceBench()
{
    // The bench lets go of the bus before the configuration is deleted; m_context and m_manager
    // are members declared earlier and outlast this body.
    m_messenger.reset();
    // The configuration runs the synchronisation's threads: left alive, they
    // would go on past the program's end and reach its databases once Qt is
    // gone (a crash at exit, seen on a loaded machine).
    if (m_ownsConfiguration)
        delete DBeConfiguration::getInstance();
}

QString WorkspaceBench::configurationPath() const
{
    return m_station.filePath(QStringLiteral("configuration"));
}

bool WorkspaceBench::loadPlugins()
{
    return loadPlugins(QStringList());
}

bool WorkspaceBench::loadPlugins(const QStringList &extraTargets)
{
    const QStringList targets = c_pluginTargets + extraTargets;
    const QString folder = m_station.makeFolder(QStringLiteral("plugins"));
    if (!m_station.isValid() || !copyPluginFiles(targets, folder))
        return false;
    // The count has to match exactly: with one extra target, the nine standard ones make it 10,
    // and a result of 9 fails the load.
    if (m_manager.load({ folder }, m_mainConfig) != targets.size())
        return false;
    // This comes last because joinBus() asks the loaded manager for the bench's trace.
    return joinBus();
}

bool WorkspaceBench::joinBus()
{
    const QUuid id = QUuid::createUuid();
    m_messenger = DMessenger::createAndInitMessenger(m_context.objectName(), id, &m_context);
    if (!m_messenger || !m_messenger->connectToManager())
        return false;
    // The relay learns the bench's name from its announcement: from then
    // on what the bench sends goes out.
    const QString announced = QStringLiteral("(%1)").arg(m_context.objectName());
    return waitUntil([&] { return m_manager.manager()->tracePlugin(id).contains(announced); });
}

DBeConfiguration *WorkspaceBench::configuration()
{
    // A configuration that already exists is returned as it is; m_ownsConfiguration then stays
    // false and the destructor leaves it alone.
    if (!DBeConfiguration::getInstance()) {
        // The fake timedatectl has to be in place before the configuration is made. As a member it
        // also outlasts the configuration, which the destructor's body deletes first.
        m_succeedingCommands = std::make_unique<SucceedingCommands>(m_station, QStringList{QStringLiteral("timedatectl")});
        m_ownsConfiguration = DBeConfiguration::initInstance(nullptr) != nullptr;
    }
    return DBeConfiguration::getInstance();
}

QJsonObject WorkspaceBench::element(const QUuid &objectId, const QUuid &pluginId, const QString &name,
                                    const QString &reference, const QJsonArray &links, const QJsonObject &behaviour)
{
    QJsonObject element {
        { QStringLiteral("objId"), objectId.toString() },
        { QStringLiteral("plgId"), pluginId.toString() },
        { QStringLiteral("name"), name },
        { QStringLiteral("reference"), reference },
        { QStringLiteral("links"), links },
        { QStringLiteral("channels"), QJsonArray() },
        { QStringLiteral("parameters"), QJsonArray() },
        { QStringLiteral("presets"), QJsonArray() },
        { QStringLiteral("opType"), QString() },
        { QStringLiteral("opRev"), QString() },
    };
    // An empty behaviour is left out on purpose: an own "testBehaviour" object, even an empty one,
    // wins over anything set through setBehaviour().
    if (!behaviour.isEmpty())
        element.insert(QStringLiteral("testBehaviour"), behaviour);
    return element;
}

QJsonObject WorkspaceBench::link(const QUuid &objectId, const QJsonArray &channels)
{
    QJsonObject link { { QStringLiteral("objId"), objectId.toString() } };
    if (!channels.isEmpty())
        link.insert(QStringLiteral("channels"), channels);
    return link;
}

QString WorkspaceBench::elementsFilePath() const
{
    return PreConfiguration::elementsConfigFilePath(configurationPath());
}

QString WorkspaceBench::writeElementsFile(const QJsonObject &elements)
{
    const QString path = elementsFilePath();
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous
    // elements.json as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QJsonDocument(QJsonObject { { c_elements, elements } }).toJson());
    return commitSaveFile(file) ? path : QString();
}

void WorkspaceBench::setBehaviour(const QString &key, const QJsonObject &behaviour)
{
    // Keys add up until clearBehaviours(): after "*" and then a device's id, the file holds both,
    // and that device takes the entry of its own id.
    m_behaviours.insert(key, behaviour);
    if (!WorkspaceTestFiles::writeBehaviours(m_behaviours))
        qWarning() << "WorkspaceBench: cannot write" << WorkspaceTestFiles::behavioursFilePath();
}

void WorkspaceBench::clearBehaviours()
{
    m_behaviours = QJsonObject();
    WorkspaceTestFiles::writeBehaviours(m_behaviours);
}

QList<QVariantMap> WorkspaceBench::records(const QString &event, const QUuid &objectId) const
{
    QList<QVariantMap> chosen;
    // The whole file is parsed on each call, so the list is a snapshot and later records need
    // another call.
    for (const QVariantMap &record : WorkspaceTestFiles::readRecords()) {
        if (!event.isEmpty() && record.value(QStringLiteral("event")).toString() != event)
            continue;
        // Records hold the id as braced text, which toUuid() parses back for the comparison.
        if (!objectId.isNull() && record.value(QStringLiteral("objectId")).toUuid() != objectId)
            continue;
        chosen.append(record);
    }
    return chosen;
}

bool WorkspaceBench::waitForRecord(const std::function<bool(const QVariantMap &)> &predicate, int timeoutMs)
{
    return waitUntil(
        [&] {
            // Each poll looks at everything since the last clearRecords(), so a record written
            // before the wait began satisfies it too. Clear first, or match on a fresh object id,
            // to catch a new one.
            const QList<QVariantMap> all = records();
            return std::any_of(all.cbegin(), all.cend(), predicate);
        },
        timeoutMs);
}

void WorkspaceBench::clearRecords()
{
    WorkspaceTestFiles::clearRecords();
}

void WorkspaceBench::setConnected(const QUuid &objectId, bool connected)
{
    steer(objectId, WorkspaceTestFiles::c_setConnectedCommand, { { QStringLiteral("connected"), connected } });
}

void WorkspaceBench::reply(const QUuid &objectId, const QString &instruction, const QVariantMap &data)
{
    steer(objectId, WorkspaceTestFiles::c_replyCommand,
          { { QStringLiteral("instruction"), instruction }, { QStringLiteral("data"), data } });
}

void WorkspaceBench::endWithError(const QUuid &objectId, const QString &instruction)
{
    steer(objectId, WorkspaceTestFiles::c_endWithErrorCommand, { { QStringLiteral("instruction"), instruction } });
}

void WorkspaceBench::steer(const QUuid &objectId, const QString &code, const QVariantMap &data)
{
    if (!m_messenger) {
        qWarning() << "WorkspaceBench: not on the bus; load the plug-ins first";
        return;
    }
    // An instance takes steering once it declared its commands.
    const pDElement element = m_manager.manager()->getElement(objectId);
    // Only the declaration of commands is waited for: an object id the manager does not know fails
    // at once.
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); })) {
        qWarning() << "WorkspaceBench: no live instance" << objectId << "to steer";
        return;
    }
    // No result comes back here. If the instance has no matching open order it only logs that, so
    // a test has to check the effect itself.
    m_messenger->sendACommand(objectId, code, data);
}

} // namespace StationTest
