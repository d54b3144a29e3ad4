/*
 * Runs the GPIO plug-in under a plug-in manager for the tests. load() comes first; addElement()
 * then writes a configuration section, creates the instance, hooks the worker log to it and
 * initialises it. Upper elements take a similar road through makeUpper(), where the section is
 * optional. Steps that finish later are waited for with waitUntil() or a SignalLog, and a failing
 * step gives a null id. The bench holds one GPIO element in m_elementId and the uppers in
 * m_uppers, and removeElement() empties both.
 */
#include "gpio_bench.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/workers/d_local_destination.h>
#include <utilities/configuration/d_main_configuration_lock.h>
#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QJsonObject>
#include <QReadWriteLock>

using StationTest::waitUntil;

namespace GpioTest {

namespace {

const QString c_elementsKey = QStringLiteral("elements");

QVariantMap setting(const QString &id, const QVariant &value)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id }, { QStringLiteral("comment"), id },
        { QStringLiteral("visibility"), QStringLiteral("readonly") }, { QStringLiteral("value"), value } };
}

} // namespace

QVariantMap channel(const QString &id, const QVariantMap &settings)
{
    QVariantList values;
    // A QVariantMap iterates in key order, so the settings come out sorted by id, not in the order
    // the caller wrote them.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        values.append(setting(it.key(), it.value()));
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), id },
        { QStringLiteral("visibility"), QStringLiteral("public") }, { QStringLiteral("value"), values } };
}

QVariantMap input(const QString &id, int pin, bool inverted)
{
    // The pin travels as text, and no range is checked here: a pin of -1 becomes the register
    // "-1", which DGpioFiles::checkedRegister() answers with an empty pin.
    return channel(id,
        { { QStringLiteral("register"), QString::number(pin) }, { QStringLiteral("direction"), QStringLiteral("input") },
            { QStringLiteral("type"), QStringLiteral("digitalInput") }, { QStringLiteral("inverted"), inverted } });
}

QVariantMap output(const QString &id, int pin, bool initial)
{
    return channel(id,
        { { QStringLiteral("register"), QString::number(pin) }, { QStringLiteral("direction"), QStringLiteral("output") },
            { QStringLiteral("type"), QStringLiteral("digitalOutput") }, { QStringLiteral("initial"), initial } });
}

GpioBench::GpioBench()
    : m_configuration(pConfigObject::create())
    , m_workerLog(new StationTest::SignalLog)
{
}

GpioBench::~GpioBench()
{
    // Has to come before the delete, since removeElement() still clears m_workerLog.
    removeElement();
    delete m_workerLog;
}

bool GpioBench::load(const QStringList &others)
{
    const QStringList files = StationTest::pluginFiles(QStringList { QStringLiteral("plgn_driver_gpio") } + others);
    // Without a temporary folder nothing is loaded. The count must match the whole list, so one
    // plug-in file that fails makes the load fail.
    return m_root.isValid()
        && m_manager.loadCopies(files, m_root.filePath(QStringLiteral("plugins")), m_configuration) == files.size();
}

QUuid GpioBench::addElement(const QVariantList &channels)
{
    removeElement();
    const QUuid objectId = QUuid::createUuid();
    {
        // The instance reads its element's section when it is made, on the
        // manager's thread: the section is in place before it is asked for.
        QWriteLocker locker(&mainConfigurationLock());
        QJsonObject section;
        section.insert(QStringLiteral("plgId"), pluginId.toString());
        section.insert(QStringLiteral("channels"), QJsonValue::fromVariant(channels));
        // toObject() gives a copy, so the changed object has to be inserted again below. Starting
        // from the present one keeps the sections of other elements.
        QJsonObject elements = m_configuration->value(c_elementsKey).toObject();
        elements.insert(objectId.toString(), section);
        m_configuration->insert(c_elementsKey, elements);
    }
    if (!m_manager.create(pluginId, objectId).first)
        return {};
    // Set before the steps that can still fail, so that removeElement() also takes down an element
    // that was created but never became ready.
    m_elementId = objectId;
    const pDElement element = m_manager.manager()->getElement(objectId);
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); }))
        return {};

    DAbstractPlugin *plugin = instance();
    // Made with the commands, before the first instruction can reach the element.
    auto *destination = plugin ? plugin->findChild<DLocalDestination *>() : nullptr;
    if (!destination)
        return {};
    m_workerLog->clear();
    // Watched before initialise(), so that orders caused by the initialisation itself are logged
    // too.
    m_workerLog->watch(destination, &DLocalDestination::sigStartOrder, QStringLiteral("order"));
    m_workerLog->watch(destination, &DLocalDestination::sigOrderFinished, QStringLiteral("finished"));

    return initialise(objectId, {}) ? objectId : QUuid();
}

QSharedPointer<StationTest::Exchange> GpioBench::connectElement(
    StationTest::InstructionSender &sender, const QVariantList &channels, int timeoutMs)
{
    const QUuid id = addElement(channels);
    if (id.isNull() || !sender.joinBus(id))
        return {};
    return sender.send(QStringLiteral("connect"), {}, true, timeoutMs);
}

bool GpioBench::connectedOf(const QSharedPointer<StationTest::Exchange> &exchange)
{
    // An error ends the wait as well as a reply does, so a refused connect gives false without
    // waiting for the time-out.
    if (!exchange || !waitUntil([&] { return !exchange->replies.isEmpty() || !exchange->errors.isEmpty(); }))
        return false;
    return !exchange->replies.isEmpty() && exchange->replies.last().value(QStringLiteral("connected")).toBool();
}

void GpioBench::describe(const QUuid &pluginId, const QUuid &objectId, const QVariantMap &parameters)
{
    QWriteLocker locker(&mainConfigurationLock());
    QJsonObject section;
    section.insert(QStringLiteral("plgId"), pluginId.toString());
    // Only these two keys reach the section. Other entries of the parameters are left out here,
    // though makeUpper() still hands the full map to initialise().
    for (const QString &key : { QStringLiteral("channels"), QStringLiteral("parameters") }) {
        if (parameters.contains(key))
            section.insert(key, QJsonValue::fromVariant(parameters.value(key)));
    }
    QJsonObject elements = m_configuration->value(c_elementsKey).toObject();
    elements.insert(objectId.toString(), section);
    m_configuration->insert(c_elementsKey, elements);
}

QUuid GpioBench::addDescribedUpper(const QUuid &pluginId, const QVariantMap &lowers, const QVariantMap &parameters)
{
    return makeUpper(pluginId, lowers, parameters, true);
}

QUuid GpioBench::addUpper(const QUuid &pluginId, const QVariantMap &lowers, const QVariantMap &parameters)
{
    return makeUpper(pluginId, lowers, parameters, false);
}

QUuid GpioBench::makeUpper(const QUuid &pluginId, const QVariantMap &lowers, const QVariantMap &parameters, bool described)
{
    const QUuid objectId = QUuid::createUuid();
    // The instance reads its section when it is made.
    if (described)
        describe(pluginId, objectId, parameters);
    if (!m_manager.create(pluginId, objectId).first)
        return {};
    // Noted before the waits below, so that an upper which fails to get ready is still removed by
    // removeElement().
    m_uppers.append(objectId);
    const pDElement element = m_manager.manager()->getElement(objectId);
    if (!element || !waitUntil([&] { return !element->pluginCommandList().isEmpty(); }))
        return {};
    return initialise(objectId, lowers, parameters) ? objectId : QUuid();
}

bool GpioBench::initialise(const QUuid &objectId, const QVariantMap &lowers, const QVariantMap &parameters)
{
    StationTest::SignalLog initialised;
    // Watching starts before the call is queued; the other way round, a quick initialisation could
    // end unseen.
    initialised.watch(m_manager.manager(), &DPluginsManager::sigInstanceInitDone, QStringLiteral("initDone"));
    QMetaObject::invokeMethod(m_manager.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, objectId), Q_ARG(QVariantMap, lowers), Q_ARG(QVariantMap, parameters));
    // No object id is compared, so the answer is right only while a single initialisation runs at
    // a time. A wait that runs out gives false.
    return initialised.waitFor(QStringLiteral("initDone")) && initialised.last(QStringLiteral("initDone")).value(1).toBool();
}

void GpioBench::removeElement()
{
    // Uppers first, as a station takes its elements down.
    while (!m_uppers.isEmpty())
        remove(m_uppers.takeLast());
    if (m_elementId.isNull())
        return;
    // The member is cleared before the removal, so instance() and isConnected() no longer look the
    // element up by its id while it goes down.
    const QUuid objectId = m_elementId;
    m_elementId = QUuid();
    // Emptied here so that the log afterwards holds what the element asks of its worker during its
    // removal.
    m_workerLog->clear();
    remove(objectId);
}

void GpioBench::remove(const QUuid &objectId)
{
    m_manager.remove(objectId);
    waitUntil([&] { return !m_manager.manager()->getElement(objectId); });
}

DAbstractPlugin *GpioBench::instance() const
{
    return m_manager.instanceOf(m_elementId);
}

QStringList GpioBench::workerFunctions() const
{
    QStringList names;
    for (const QVariantList &order : m_workerLog->emissions(QStringLiteral("order")))
        names.append(order.value(1).toString());
    return names;
}

// Matches the two logs by order id, because a "finished" entry is not read for a function name.
// With orders 7 and 9 of the function and 8 of another, all finished, a count of 2 is met by 7 and
// 9, and doneOk holds the result of 9. Orders logged before the last clear() do not count.
bool GpioBench::waitForWorker(const QString &function, int count, bool *doneOk) const
{
    const auto ended = [&] {
        QList<qulonglong> ids;
        for (const QVariantList &order : m_workerLog->emissions(QStringLiteral("order")))
            if (order.value(1).toString() == function)
                ids.append(order.value(0).toULongLong());
        int seen = 0;
        for (const QVariantList &end : m_workerLog->emissions(QStringLiteral("finished"))) {
            if (!ids.contains(end.value(0).toULongLong()))
                continue;
            ++seen;
            // Overwritten on each pass, so it can hold a result even when the wait runs out before
            // the count is reached.
            if (doneOk)
                *doneOk = end.value(1).toBool();
        }
        return seen >= count;
    };
    return waitUntil(ended);
}

bool GpioBench::isConnected() const
{
    return isConnected(m_elementId);
}

bool GpioBench::isConnected(const QUuid &objectId) const
{
    const pDElement element = m_manager.manager()->getElement(objectId);
    // An element the manager no longer knows counts as not connected.
    return element && element->isConnected();
}

} // namespace GpioTest
