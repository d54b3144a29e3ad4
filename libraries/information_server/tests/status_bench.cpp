/*
 * Runs an information server on temporary service files and free ports, and feeds it status
 * updates over the messenger bus. The constructor sets the ports and the configuration folder, so
 * they are in place before start() creates the server. update() sends one status, waits for the
 * server's signal and then lets the worker threads catch up, so that a test can query them
 * afterwards.
 */
#include "status_bench.h"

#include <bus_relay.h>
#include <test_support/free_ports.h>
#include <test_support/wait_helpers.h>

#include <comm/d_connection_manager.h>
#include <information_server/d_information_server.h>
#include <plugins_management/bus/d_messenger.h>
#include <information_server/modbus_server_worker.h>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QThread>

namespace InfoServerTest {

quint16 StatusBench::freeLoopbackPort()
{
    return StationTest::freeStationPort();
}

bool StatusBench::writeServiceFile(const QString &service, const QVariantMap &content) const
{
    // QSaveFile replaces the target only in commit(), so a reader never meets a half-written file.
    QSaveFile file(QDir(m_services.path()).filePath(QStringLiteral("config_%1.json").arg(service)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument::fromVariant(content).toJson());
    return file.commit();
}

StatusBench::StatusBench()
{
    StationTest::pluginsManagerOnThread();
    const QList<quint16> ports = StationTest::freeStationPorts(2);
    // value() gives 0 for a missing entry, which makes the bench invalid below.
    m_apiPort = ports.value(0);
    m_modbusPort = ports.value(1);
    ModbusServer::setListenPort(m_modbusPort);
    m_valid = m_services.isValid() && m_apiPort != 0 && m_modbusPort != 0
        && writeServiceFile(QStringLiteral("api_server"),
                            { { QStringLiteral("customizeService"), true },
                              { QStringLiteral("tlsMode"), 0 },
                              { QStringLiteral("port"), m_apiPort } });
    DConnectionManager::instance()->setConfigurationBasePath(m_services.path());

    m_sender = DMessenger::createAndInitMessenger(QStringLiteral("SequenceExecution"), QUuid::createUuid());
    // m_valid stands last so that the connection is attempted even after an earlier failure.
    m_valid = m_sender && m_sender->connectToManager() && m_valid;
}

StatusBench::~StatusBench()
{
    // The server goes first, while its Modbus port setting still stands; the setting is shared by
    // the whole process and must not outlive the bench.
    stop();
    ModbusServer::setListenPort(0);
}

DInformationServer *StatusBench::start(const QVariantMap &parameters)
{
    // The new server is built before the old one is destroyed, so call stop() first when
    // restarting. The bench keeps ownership of the returned object.
    m_server = std::make_unique<DInformationServer>(parameters);
    return m_server.get();
}

void StatusBench::stop()
{
    m_server.reset();
}

void StatusBench::send(const QVariantMap &data)
{
    m_sender->sendACommand(DInformationServer::c_informationServerId, QStringLiteral("updateStatus"), data);
}

bool StatusBench::update(const QVariantMap &data)
{
    if (!m_server)
        return false;
    // Listens before sending, so a signal emitted during send() is not missed.
    QSignalSpy updates(m_server.get(), &DInformationServer::sigUpdateStatus);
    send(data);
    if (!StationTest::waitUntil([&] { return !updates.isEmpty(); }))
        return false;
    settleWorkers();
    return true;
}

void StatusBench::settleWorkers() const
{
    if (!m_server)
        return;
    // Events of one thread are handled in the order they were posted: an
    // empty call posted now returns after every update posted before it.
    const auto threads = m_server->findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (QThread *thread : threads) {
        // A blocking call to a thread that is not running would never return.
        if (!thread->isRunning())
            continue;
        // The dispatcher is made by the thread itself, once it runs.
        StationTest::waitUntil([thread] { return QAbstractEventDispatcher::instance(thread) != nullptr; });
        // Asked again because the wait may have timed out. The call blocks until that thread
        // handles it, so this method must not run on one of the worker threads.
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread))
            QMetaObject::invokeMethod(dispatcher, [] {}, Qt::BlockingQueuedConnection);
    }
}

} // namespace InfoServerTest
