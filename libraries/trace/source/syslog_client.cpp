#include <trace/syslog_client.h>
#include <utilities/json/json_tools.h>

#include <trace/i_log_emitter.h>

#include <configuration/d_be_configuration.h>
#include <comm/d_comm_client.h>
#include <comm/d_connection_manager.h>
#include <comm/d_password_crypto.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/configuration/pre_configuration_management.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

const QString SyslogClient::c_configurationFileName = QStringLiteral("config_syslog_client.json");
const QString SyslogClient::c_serviceName = QStringLiteral("syslog_client");

namespace {

const int c_defaultPort = 514;
const int c_tcpProtocol = 1;
// How long the end of a connection may take to send what is still buffered.
const int c_disconnectTimeoutMs = 1000;

SyslogClient::Options sanitized(SyslogClient::Options options)
{
    const SyslogClient::Options defaults;
    if (options.maxQueuedLines < 1)
        options.maxQueuedLines = defaults.maxQueuedLines;
    if (options.retryIntervalMs < 1)
        options.retryIntervalMs = defaults.retryIntervalMs;
    if (options.connectionRetries < 0)
        options.connectionRetries = defaults.connectionRetries;
    if (options.connectionRetryDelayMs < 0)
        options.connectionRetryDelayMs = defaults.connectionRetryDelayMs;
    return options;
}

} // namespace

SyslogClient *SyslogClient::initialize(QObject *parent, ILogEmitter *emitter, const Options &options)
{
    auto *thread = new QThread;
    auto *client = new SyslogClient(options);
    if (!client->isEnabled() || !client->hasCommunicationClient()) {
        delete client;
        delete thread;
        return nullptr;
    }

    thread->setObjectName(QStringLiteral("SyslogClient_Thread"));
    client->m_thread = thread;
    client->moveToThread(thread);

    connect(thread, &QThread::started, client, &SyslogClient::connectToServer);
    connect(thread, &QThread::finished, client, &SyslogClient::handleThreadFinished);
    if (parent)
        connect(parent, &QObject::destroyed, thread, &QThread::quit);
    if (emitter) {
        connect(emitter, &ILogEmitter::sendLogMessage, client, &SyslogClient::sendLog);
        connect(client, &SyslogClient::errorOccurred, emitter, &ILogEmitter::onErrorOccurred);
    }

    thread->start(QThread::InheritPriority);
    return client;
}

SyslogClient::SyslogClient(const Options &options)
    : m_options(sanitized(options))
    , m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(m_options.retryIntervalMs);
    connect(m_retryTimer, &QTimer::timeout, this, &SyslogClient::retryConnection);

    if (!loadConfiguration()) {
        D_PLAIN_LOG(warning) << "SyslogClient: Failed to load configuration";
        return;
    }
    if (!m_enabled)
        return;
    buildDescription();
    createCommunicationClient();
}

SyslogClient::~SyslogClient()
{
    // The disconnection below must not arm another attempt.
    m_connectionWanted = false;
    if (m_thread && QThread::currentThread() != m_thread) {
        // Deleted from another thread: the end of the client's thread must
        // not delete it a second time, and its sockets and timer are closed
        // by the thread they belong to, while it still runs.
        disconnect(m_thread, nullptr, this, nullptr);
        if (m_thread->isRunning()) {
            QMetaObject::invokeMethod(
                m_retryTimer,
                [this] {
                    m_retryTimer->stop();
                    if (m_communicationClient) {
                        m_communicationClient->disconnectFromHost();
                        delete m_communicationClient.data();
                    }
                },
                Qt::BlockingQueuedConnection);
        }
        m_thread->quit();
        m_thread->wait();
    } else if (m_thread) {
        m_thread->quit();
    }
    if (m_communicationClient)
        m_communicationClient->disconnectFromHost();
    if (m_thread)
        m_thread->deleteLater();
}

bool SyslogClient::loadConfiguration()
{
    const DBeConfiguration *configuration = DBeConfiguration::getInstance();
    if (!configuration) {
        D_LOG(critical) << "SyslogClient: Cannot get DBeConfiguration instance";
        return false;
    }
    const QString path = QDir(configuration->configurationDirectoryPath()).filePath(c_configurationFileName);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "SyslogClient: Cannot open configuration file" << path;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = JsonTools::parseDocument(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        D_LOG(critical) << "SyslogClient: JSON parse error in" << path << ":" << parseError.errorString();
        return false;
    }
    if (!document.isObject()) {
        D_LOG(critical) << "SyslogClient: Invalid JSON format in" << path;
        return false;
    }

    const QJsonObject object = document.object();
    m_enabled = object.value(QLatin1String("enabled")).toBool(true);
    m_serverAddress = object.value(QLatin1String("serverAddress")).toString(m_serverAddress);
    const QJsonValue port = object.value(QLatin1String("port"));
    if (port.isDouble()) {
        // A number outside the port range would wrap to another port.
        const double value = port.toDouble();
        if (value >= 1 && value <= 65535 && value == static_cast<int>(value))
            m_port = static_cast<quint16>(value);
        else
            D_LOG(warning) << "SyslogClient: Invalid port" << value << "in" << path << "- using" << m_port;
    }
    m_protocol = object.value(QLatin1String("protocol")).toInt(0);
    m_tlsMode = object.value(QLatin1String("tlsMode")).toInt(0);
    m_p12FilePath = object.value(QLatin1String("p12FilePath")).toString();
    // The file keeps the password scrambled; maps carry it in clear.
    m_p12Password = DPasswordCrypto::decrypt(object.value(QLatin1String("p12Password")).toString(), false);
    return true;
}

void SyslogClient::buildDescription()
{
    m_description.clear();
    m_description.insert(QStringLiteral("serviceName"), c_serviceName);
    m_description.insert(QStringLiteral("serverAddress"), m_serverAddress);
    m_description.insert(QStringLiteral("serverPort"), static_cast<int>(m_port));
    m_description.insert(QStringLiteral("protocol"), m_protocol);
    if (m_protocol != c_tcpProtocol)
        return;

    m_description.insert(QStringLiteral("tlsMode"), m_tlsMode);
    m_description.insert(QStringLiteral("customizeService"), true);
    // The TCP client's own reconnection; retryConnection() takes over once it gives up.
    m_description.insert(QStringLiteral("autoReconnect"), true);
    m_description.insert(QStringLiteral("maxRetries"), m_options.connectionRetries);
    m_description.insert(QStringLiteral("retryDelay"), m_options.connectionRetryDelayMs);
    if (m_tlsMode <= 0)
        return;

    const QString certificatesPath
        = PreConfiguration::getData(QStringLiteral("certificatesDirPath")).toString() + QStringLiteral("/syslog");
    m_description.insert(QStringLiteral("certificatesPath"), certificatesPath);
    m_description.insert(QStringLiteral("p12FilePath"), QString(certificatesPath + QLatin1Char('/') + m_p12FilePath));
    m_description.insert(QStringLiteral("p12Password"), m_p12Password);
}

void SyslogClient::createCommunicationClient()
{
    DConnectionManager *manager = DConnectionManager::instance();
    if (!manager) {
        D_LOG(critical) << "SyslogClient: Failed to get DConnectionManager instance";
        return;
    }
    DCommClient *client = manager->createClient(m_description);
    if (!client) {
        D_LOG(critical) << "SyslogClient: Failed to create communication client";
        return;
    }

    client->setParent(this);
    m_communicationClient = client;
    connect(client, &DCommClient::communicationEstablished, this, &SyslogClient::onConnected);
    connect(client, &DCommClient::errorOccurred, this, &SyslogClient::onClientError);
    connect(client, &DCommClient::stateChanged, this, [this](DCommClient::State state) {
        // A connection below Connected can send nothing: the lines wait for
        // the next communicationEstablished().
        if (state > DCommClient::Connecting)
            return;
        m_established = false;
        if (state == DCommClient::Disconnected)
            armRetryWhenIdle();
    });
    connect(this, &SyslogClient::sigQueueLoaded, this, &SyslogClient::processQueue, Qt::QueuedConnection);
}

bool SyslogClient::hasCommunicationClient() const
{
    return !m_communicationClient.isNull();
}

int SyslogClient::queuedLineCount() const
{
    QMutexLocker locker(&m_queueMutex);
    return m_queue.size();
}

void SyslogClient::connectToServer()
{
    if (!m_communicationClient)
        return;
    m_connectionWanted = true;
    m_communicationClient->connectToHost();
    // A UDP client that cannot resolve its server stays Disconnected without a change of state.
    armRetryWhenIdle();
}

void SyslogClient::disconnectFromServer()
{
    m_connectionWanted = false;
    m_retryTimer->stop();
    if (!m_communicationClient)
        return;
    // Lines queued just before the shutdown have their processQueue() still
    // waiting behind this call: send them now, while the connection stands.
    processQueue();
    m_established = false;
    m_communicationClient->disconnectFromHost();
    waitUntilDisconnected();
    reportDroppedLines();
}

// A TCP socket ends its connection only once what was written is out, in
// this thread's event loop; the thread ends right after this call, and the
// lines still in the socket (the last events, the quit among them) would go
// with it.
void SyslogClient::waitUntilDisconnected()
{
    if (!m_communicationClient || m_communicationClient->state() == DCommClient::Disconnected)
        return;
    QEventLoop loop;
    QTimer::singleShot(c_disconnectTimeoutMs, &loop, &QEventLoop::quit);
    connect(m_communicationClient, &DCommClient::stateChanged, &loop, [&loop](DCommClient::State state) {
        if (state == DCommClient::Disconnected)
            loop.quit();
    });
    loop.exec();
}

void SyslogClient::handleThreadFinished()
{
    deleteLater();
}

void SyslogClient::sendLog(const QString &logMessage)
{
    {
        QMutexLocker locker(&m_queueMutex);
        if (m_queue.size() >= m_options.maxQueuedLines) {
            m_queue.removeFirst();
            ++m_droppedLines;
        }
        m_queue.append(logMessage);
    }
    emit sigQueueLoaded();
}

void SyslogClient::processQueue()
{
    if (!m_communicationClient) {
        D_LOG(critical) << "SyslogClient: Communication client not initialized, cannot process queue";
        return;
    }
    // The queue lock is not held while a line is sent: whatever the
    // communication client does inside a send may log, and a security
    // event logged on this thread comes straight back into sendLog().
    while (m_established && m_communicationClient && m_communicationClient->state() >= DCommClient::Connected) {
        QString line;
        {
            QMutexLocker locker(&m_queueMutex);
            if (m_queue.isEmpty())
                break;
            line = m_queue.takeFirst();
        }
        writeData(line.toUtf8());
    }
    if (queuedLineCount() == 0)
        reportDroppedLines();
}

void SyslogClient::writeData(const QByteArray &data)
{
    if (!m_communicationClient) {
        D_LOG(critical) << "SyslogClient: Communication client is null in writeData()";
        return;
    }
    m_communicationClient->sendData(data);
}

void SyslogClient::onConnected()
{
    m_retryTimer->stop();
    m_established = true;
    processQueue();
}

void SyslogClient::onClientError(const QString &error)
{
    emit errorOccurred(QStringLiteral("Syslog client error: ") + error);
}

void SyslogClient::retryConnection()
{
    if (!m_connectionWanted || !m_communicationClient)
        return;
    if (m_communicationClient->state() == DCommClient::Disconnected)
        m_communicationClient->connectToHost();
    armRetryWhenIdle();
}

// Every change to Disconnected starts the period again, so that it runs out
// only after the TCP client's own attempts have ended. An attempt that is
// still under way is looked at again one period later.
void SyslogClient::armRetryWhenIdle()
{
    if (!m_connectionWanted || !m_communicationClient || m_established)
        return;
    // Without a server nothing can ever connect: the file is read once.
    if (m_serverAddress.isEmpty())
        return;
    if (m_communicationClient->state() == DCommClient::Disconnected || !m_retryTimer->isActive())
        m_retryTimer->start();
}

void SyslogClient::reportDroppedLines()
{
    int dropped = 0;
    {
        QMutexLocker locker(&m_queueMutex);
        dropped = m_droppedLines;
        m_droppedLines = 0;
    }
    if (dropped > 0)
        emit errorOccurred(QStringLiteral("Syslog queue full, %1 events dropped").arg(dropped));
}
