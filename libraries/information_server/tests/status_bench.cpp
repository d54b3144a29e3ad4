#include "status_bench.h"

#include <bus_relay.h>
#include <wait_helpers.h>

#include <d_connection_manager.h>
#include <d_information_server.h>
#include <d_messenger.h>

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>

namespace InfoServerTest {

namespace {

quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool writeServiceFile(const QString &folder, const QString &service, const QVariantMap &content)
{
    QSaveFile file(QDir(folder).filePath(QStringLiteral("config_%1.json").arg(service)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument::fromVariant(content).toJson());
    return file.commit();
}

} // namespace

StatusBench::StatusBench()
{
    StationTest::pluginsManagerOnThread();
    m_apiPort = freeLoopbackPort();
    m_valid = m_services.isValid() && m_apiPort != 0
        && writeServiceFile(m_services.path(), QStringLiteral("api_server"),
                            { { QStringLiteral("customizeService"), true },
                              { QStringLiteral("tlsMode"), 0 },
                              { QStringLiteral("port"), m_apiPort } });
    DConnectionManager::instance()->setConfigurationBasePath(m_services.path());

    m_sender = DMessenger::createAndInitMessenger(QStringLiteral("SequenceExecution"), QUuid::createUuid());
    m_valid = m_sender && m_sender->connectToManager() && m_valid;
}

StatusBench::~StatusBench()
{
    stop();
}

DInformationServer *StatusBench::start(const QVariantMap &parameters)
{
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
        if (!thread->isRunning())
            continue;
        // The dispatcher is made by the thread itself, once it runs.
        StationTest::waitUntil([thread] { return QAbstractEventDispatcher::instance(thread) != nullptr; });
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread))
            QMetaObject::invokeMethod(dispatcher, [] {}, Qt::BlockingQueuedConnection);
    }
}

} // namespace InfoServerTest
