/*
 * Builds the bench in steps that depend on each other: the plug-in is loaded first, then a driver
 * is created and initialized, then instructions go out through the device. Sending yields a
 * message id, the acknowledgement turns it into an order id, and replies are found by that order
 * id. Waits on the manager compare a log count taken before the request with the count after it.
 */
#include "driver_tcp_bench.h"

#include <test_support/plugin_files.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>

using StationTest::BusMessage;

namespace DriverTcpTest {

namespace {

const QString c_initDone = QStringLiteral("initDone");

} // namespace

bool DriverBench::loadPlugin()
{
    if (m_loaded)
        return true;
    const QString folder = m_root.filePath(QStringLiteral("plugins"));
    if (!m_root.isValid() || !StationTest::copyPluginFiles({ QStringLiteral("plgn_driver_tcp") }, folder))
        return false;
    // Watched ahead of createDriver, which counts these entries to know that its own
    // initialization is done.
    m_manager.log().watch(m_manager.manager(), &DPluginsManager::sigInstanceInitDone, c_initDone);
    m_loaded = m_manager.load({ folder }) == 1;
    return m_loaded;
}

bool DriverBench::createDriver()
{
    // A new peer and a new device per driver, so that connections and messages of an earlier one
    // are not counted again.
    m_peer = std::make_unique<StationTest::ScriptedTcpPeer>();
    m_device = std::make_unique<StationTest::ScriptedPeer>();
    if (!m_peer->isListening() || !m_device->connectToRelay())
        return false;
    m_driverId = QUuid::createUuid();
    if (!m_manager.create(pluginId, m_driverId).first)
        return false;
    // The element's own settings, as the station's topology hands them to a driver.
    const int before = m_manager.log().count(c_initDone);
    const QVariantMap parameters { { QStringLiteral("host"), QStringLiteral("127.0.0.1") },
        { QStringLiteral("port"), m_peer->port() } };
    // The slot is looked up at run time by its name and argument types, so a change of its
    // signature shows as a failed call here, not as a build error.
    QMetaObject::invokeMethod(m_manager.manager(), "sltInitPluginInstance", Qt::QueuedConnection,
        Q_ARG(QUuid, m_driverId), Q_ARG(QVariantMap, QVariantMap()), Q_ARG(QVariantMap, parameters));
    return m_manager.log().waitFor(c_initDone, before + 1);
}

void DriverBench::deleteDriver()
{
    if (m_driverId.isNull())
        return;
    const QString deleted = QStringLiteral("deleted");
    const int before = m_manager.log().count(deleted);
    m_manager.remove(m_driverId);
    m_manager.log().waitFor(deleted, before + 1);
    // The null id makes a second call return at once.
    m_driverId = QUuid();
}

DAbstractPlugin *DriverBench::driver() const
{
    return m_manager.instanceOf(m_driverId);
}

qulonglong DriverBench::send(const QString &command, const QVariantMap &parameters, int replyTimeout)
{
    return m_device->send(m_driverId, IMessenger::Instruction,
        { { QStringLiteral("commandName"), command }, { QStringLiteral("instructionParameters"), parameters },
            { QStringLiteral("replyTimeout"), replyTimeout } });
}

quint64 DriverBench::orderOf(qulonglong messageId, int timeoutMs) const
{
    quint64 orderId = 0;
    // The acknowledgements are scanned anew at each check; on a timeout orderId is still 0, which
    // is what the caller gets.
    StationTest::waitUntil(
        [&] {
            for (const BusMessage &ack : m_device->received(IMessenger::Acknowledge))
                if (ack.body.value(QStringLiteral("originalMessageId")).toULongLong() == messageId)
                    orderId = ack.body.value(QStringLiteral("orderId")).toULongLong();
            return orderId != 0;
        },
        timeoutMs);
    return orderId;
}

QList<QVariantMap> DriverBench::repliesOf(quint64 orderId) const
{
    QList<QVariantMap> replies;
    for (const BusMessage &reply : m_device->received(IMessenger::Reply))
        if (reply.body.value(QStringLiteral("orderId")).toULongLong() == orderId)
            replies << reply.body.value(QStringLiteral("replyData")).toMap();
    return replies;
}

bool DriverBench::waitForReplies(quint64 orderId, int count, int timeoutMs) const
{
    return StationTest::waitUntil([=] { return repliesOf(orderId).size() >= count; }, timeoutMs);
}

quint64 DriverBench::connectDriver()
{
    const quint64 orderId = orderOf(send(QStringLiteral("connect"), QVariantMap()));
    const bool connected = StationTest::waitUntil([=] {
        // The order may reply more than once, so its latest reply tells the state of the link.
        const QList<QVariantMap> replies = repliesOf(orderId);
        return !replies.isEmpty() && replies.last().value(QStringLiteral("connected")).toBool();
    });
    return connected && m_peer->waitForConnections(m_peer->connections()) ? orderId : 0;
}

qulonglong DriverBench::stop(const QString &stopName, quint64 orderId)
{
    // The order to stop travels as a parameter; the id returned is that of the stop instruction
    // itself.
    return send(stopName, { { QStringLiteral("orderId"), QVariant::fromValue<qulonglong>(orderId) } });
}

} // namespace DriverTcpTest
