#include "tightening_step_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QReadWriteLock>

namespace StationTest {

namespace {

const QString c_elementsKey = QStringLiteral("elements");

} // namespace

TighteningStepBench::TighteningStepBench()
    : m_configuration(pConfigObject::create())
{
}

TighteningStepBench::~TighteningStepBench()
{
    // Uppers first, as a station takes its elements down.
    const QList<QUuid> instances = m_instances;
    for (auto it = instances.crbegin(); it != instances.crend(); ++it)
        remove(*it);
}

QString TighteningStepBench::stepPluginFile()
{
    return StationTest::pluginFile(QStringLiteral("plgn_step_tightening"));
}

QUuid TighteningStepBench::stepPluginId()
{
    return QUuid(QStringLiteral("{5643e712-6ad6-4976-ac38-7077b29f601b}"));
}

bool TighteningStepBench::start(const QStringList &pluginFiles)
{
    if (!m_root.isValid())
        return false;
    QStringList files = pluginFiles;
    files.append(TestTighteningTool::pluginFile());
    return m_bench.loadCopies(files, m_root.filePath(QStringLiteral("plugins")), m_configuration) == files.size();
}

QUuid TighteningStepBench::addTool(const QString &role, const QVariantMap &configuration)
{
    const QUuid objectId = QUuid::createUuid();
    {
        // The instance reads its element's section when it is made, on the
        // manager's thread: the section is in place before it is asked for.
        QWriteLocker locker(&mainConfigurationLock());
        QJsonObject section = QJsonObject::fromVariantMap(configuration);
        section.insert(QStringLiteral("plgId"), TestTighteningTool::pluginId().toString());
        section.insert(QStringLiteral("role"), role);
        QJsonObject elements = m_configuration->value(c_elementsKey).toObject();
        elements.insert(objectId.toString(), section);
        m_configuration->insert(c_elementsKey, elements);
    }
    if (!m_bench.create(TestTighteningTool::pluginId(), objectId).first)
        return {};
    m_instances.append(objectId);
    DAbstractPlugin *instance = m_bench.instanceOf(objectId);
    if (!instance || !waitForCommands(objectId))
        return {};
    // The manager listens to the instance from its creation on; the
    // instance may have come up before: it tells again, so that the element
    // counts as connected for the step above, as it would in a station.
    QMetaObject::invokeMethod(instance, "announceConnection", Qt::BlockingQueuedConnection);
    const pDElement element = m_bench.manager()->getElement(objectId);
    if (!waitUntil([&] { return element->isConnected(); }))
        return {};
    m_tools.insert(objectId, new TestTighteningTool(instance, &m_context));
    return objectId;
}

void TighteningStepBench::setMainConfigurationValue(const QString &key, const QJsonValue &value)
{
    QWriteLocker locker(&mainConfigurationLock());
    m_configuration->insert(key, value);
}

QUuid TighteningStepBench::addStep(const QUuid &pluginId)
{
    const QUuid objectId = QUuid::createUuid();
    if (!m_bench.create(pluginId, objectId).first)
        return {};
    m_instances.append(objectId);
    return waitForCommands(objectId) ? objectId : QUuid();
}

bool TighteningStepBench::remove(const QUuid &objectId)
{
    if (!m_bench.manager()->getElement(objectId))
        return true;
    delete m_tools.take(objectId);
    m_instances.removeAll(objectId);
    m_bench.remove(objectId);
    return waitUntil([&] { return !m_bench.manager()->getElement(objectId); });
}

bool TighteningStepBench::waitForCommands(const QUuid &objectId)
{
    const pDElement element = m_bench.manager()->getElement(objectId);
    return element && waitUntil([&] { return !element->pluginCommandList().isEmpty(); });
}

} // namespace StationTest
