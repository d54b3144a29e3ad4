#include <information_server/d_information_server.h>

#include <information_server/modbus_server_worker.h>
#include <information_server/results_server_worker.h>

#include <plugins_management/bus/d_instruction_runner.h>
#include <plugins_management/bus/d_messenger.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/run/run_endpoints.h>

#include <QMetaObject>
#include <QQmlEngine>
#include <QReadLocker>
#include <QSemaphore>
#include <QThread>
#include <QWriteLocker>

#include <memory>

namespace {

// How long a suspension waits for the worker to close its port: longer than
// the longest thing the worker does at a time (a reachability check, 3 s).
constexpr int c_suspendWaitMs = 5000;

} // namespace

// The sequence execution addresses its status updates to this endpoint: one
// identity for both sides of the bus.
const QUuid DInformationServer::c_informationServerId = RunEndpoints::c_informationServerId;

DInformationServer::DInformationServer(const QVariantMap &parameters, QObject *parent)
    : QObject(parent)
    , m_parameters(parameters)
    , m_uuid(c_informationServerId)
{
    setObjectName(QStringLiteral("InformationServer"));

    m_messenger = DMessenger::createAndInitMessenger(objectName(), m_uuid, nullptr);
    if (!m_messenger || !m_messenger->connectToManager()) {
        D_LOG(critical) << "Failed to initialize messenger";
        return;
    }
    m_messenger->declareCommand(QStringLiteral("updateStatus"),
                                DMessenger::CommandHandler(this, &DInformationServer::cmdUpdateStatus));
    m_instructionRunner = new DInstructionRunner(m_messenger, this);

    m_isEditorOnly = m_parameters.value(QStringLiteral("isEditorOnly")).toBool();

    if (!m_isEditorOnly) {
        m_modbusServer = new ModbusServer();
        // The station's setting, when it has one; out-of-range values keep the default.
        const uint port = m_parameters.value(QStringLiteral("modbusPort")).toUInt();
        if (port <= 65535)
            m_modbusServer->setPort(static_cast<quint16>(port));
        m_modbusServer->setLimits(
            InformationServerSettings::station().withOverrides(m_parameters.value(QStringLiteral("limits")).toMap()));
        m_modbusThread = new QThread(this);
        m_modbusServer->moveToThread(m_modbusThread);
        connect(m_modbusThread, &QThread::started, m_modbusServer, &ModbusServer::sltStartServer);
        connect(m_modbusThread, &QThread::finished, m_modbusServer, &QObject::deleteLater);
        connect(m_modbusServer, &ModbusServer::sigServerReady, this, &DInformationServer::sltModbusServerReady);
        connect(this, &DInformationServer::sigUpdateStatus, m_modbusServer, &ModbusServer::sltUpdateStatus,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        m_modbusThread->start();
    }

    m_resultsServer = new ResultsServer(m_parameters, m_isEditorOnly, this, nullptr);
    m_resultsThread = new QThread(this);
    m_resultsServer->moveToThread(m_resultsThread);
    connect(m_resultsServer, &ResultsServer::sigServerReady, this, &DInformationServer::sltResultsServerReady);
    connect(m_resultsServer, &ResultsServer::sigNewConfigLoaded, this, &DInformationServer::sigNewConfigLoaded);
    connect(m_resultsServer, &ResultsServer::sigListeningChanged, this,
            &DInformationServer::sigApiServerListeningChanged);
    connect(this, &DInformationServer::sigCheckTargetIp, m_resultsServer, &ResultsServer::sltCheckTargetIp);
    connect(m_resultsServer, &ResultsServer::sigSendTargetStatus, this, &DInformationServer::sigRecieveTargetStatus);
    connect(m_resultsServer, &ResultsServer::sigStartSequence, this, &DInformationServer::sigStartSequence);
    connect(this, &DInformationServer::sigSendCommand, m_resultsServer, &ResultsServer::sltSendCommand);
    connect(m_resultsServer, &ResultsServer::sigReturnCommandResult, this,
            &DInformationServer::sigReturnCommandResult);
    connect(this, &DInformationServer::sigStopApiServer, m_resultsServer, &ResultsServer::sltStopServer);
    connect(this, &DInformationServer::sigStartApiServer, m_resultsServer, &ResultsServer::sltRestartServer);
    connect(this, &DInformationServer::sigSetClientOverridePath, m_resultsServer,
            &ResultsServer::sltSetClientOverridePath);
    connect(m_resultsThread, &QThread::started, m_resultsServer, &ResultsServer::sltStartServer);
    connect(m_resultsThread, &QThread::finished, m_resultsServer, &QObject::deleteLater);
    m_resultsThread->start();
}

DInformationServer::~DInformationServer()
{
    // Each worker is deleted on its own thread as that thread finishes; the
    // Modbus port closes first, then the API port.
    for (QThread *thread : { m_modbusThread, m_resultsThread }) {
        if (!thread)
            continue;
        thread->quit();
        thread->wait();
    }
    m_modbusServer = nullptr;
    m_resultsServer = nullptr;
    delete m_instructionRunner;
    m_instructionRunner = nullptr;
}

void DInformationServer::registerClass()
{
    static const bool registered = [] {
        qmlRegisterUncreatableType<DInformationServer>("App", 1, 0, "DInformationServer",
                                                       QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

void DInformationServer::cmdUpdateStatus(const QUuid &srcUuid, const QString &command, const QVariantMap &data)
{
    Q_UNUSED(srcUuid)
    Q_UNUSED(command)
    // Always through the event loop, so that the system data is written by
    // one slot only, one update at a time.
    QMetaObject::invokeMethod(this, [this, data] { onSystemDataChanged(data); }, Qt::QueuedConnection);
}

void DInformationServer::onSystemDataChanged(const QVariantMap &data)
{
    QVariantMap snapshot;
    {
        QWriteLocker locker(&m_systemDataLock);
        for (auto it = data.constBegin(); it != data.constEnd(); ++it)
            m_systemData.insert(it.key(), it.value());
        snapshot = m_systemData;
    }
    emit sigUpdateStatus(snapshot);
}

QVariantMap DInformationServer::getInfoSystem() const
{
    QReadLocker locker(&m_systemDataLock);
    return m_systemData;
}

void DInformationServer::checkTargetHalvoConnection(const QString &targetIp)
{
    if (m_resultsServer && !targetIp.isEmpty())
        emit sigCheckTargetIp(targetIp);
}

void DInformationServer::suspendApiServer()
{
    emit sigStopApiServer();
    // The port is free once the worker has closed it: wait for that, a
    // bounded time, so that the caller may take the port at once. The
    // worker never waits for this thread, so this cannot lock both.
    if (!m_resultsServer || !m_resultsThread || !m_resultsThread->isRunning()
        || QThread::currentThread() == m_resultsThread)
        return;
    const auto closed = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(m_resultsServer, [closed] { closed->release(); }, Qt::QueuedConnection);
    if (!closed->tryAcquire(1, c_suspendWaitMs))
        D_LOG(warning) << "[DInformationServer] The API server did not confirm its stop within" << c_suspendWaitMs
                       << "ms";
}

void DInformationServer::resumeApiServer()
{
    emit sigStartApiServer();
}

void DInformationServer::setClientOverridePath(const QString &overridePath)
{
    emit sigSetClientOverridePath(overridePath);
}

void DInformationServer::sltModbusServerReady() {}

void DInformationServer::sltResultsServerReady() {}
