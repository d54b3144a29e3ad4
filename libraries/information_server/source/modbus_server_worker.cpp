#include <information_server/modbus_server_worker.h>

#include "listen_retry.h"
#include "modbus_status_connection.h"
#include "peer_warnings.h"
#include <information_server/read_only_modbus_server.h>

#include <comm/d_tcp_server.h>
#include <utilities/logging/d_utilities_log.h>

#include <QDataStream>
#include <QHostAddress>
#include <QModbusDataUnit>
#include <QModbusPdu>
#include <QModbusTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <atomic>
#include <utility>

namespace {

const QString c_listenAddress = QStringLiteral("0.0.0.0");
constexpr int c_serverAddress = 1;

std::atomic<quint16> s_listenPort { ModbusServer::c_defaultPort };

// The registers plant systems read.
enum HoldingRegister {
    CeRegSequenceRunning = 0,
    CeRegLastRunResult = 1,
    CeRegCurrentStepIndex = 2,
    CeRegStepType = 3,
    CeRegLastStepStatus = 4,
};

constexpr quint16 c_resultOk = 2;
constexpr quint16 c_resultNok = 3;
// The sequence status of a failure, which a skipped or stopped step reports too.
constexpr int c_sequenceFailureStatus = 11;

/*
 * Codes of the sequence statuses 1 to 11 (running, paused, ..., success,
 * failure): 1 marks a running sequence, 2 and 3 the result of a finished
 * run; every other status, listed or not, means "not running".
 */
constexpr std::array<quint16, 11> c_sequenceStatusCodes { 1, 0, 0, 0, 0, 0, 0, 0, 0, c_resultOk, c_resultNok };

// The pending connections a full server keeps ready; more wait in the system's backlog.
constexpr int c_maxWaitingConnections = 4;

} // namespace

ModbusServer::ModbusServer(QObject *parent)
    : QObject(parent)
    , m_modbusDevice(new ReadOnlyModbusTcpServer(this))
    , m_port(listenPort())
    , m_server(new DTcpServer(this))
    , m_listenRetry(new ListenRetry(QStringLiteral("[ModbusServer]"), QStringLiteral("the status registers"), this))
    , m_limits(InformationServerSettings::station())
    , m_warnings(std::make_shared<PeerWarnings>(m_limits))
{
    // The device holds the map and answers requests; it never opens a port
    // of its own: the worker's server carries its clients.
    m_modbusDevice->setConnectionParameter(QModbusDevice::NetworkAddressParameter, c_listenAddress);
    m_modbusDevice->setConnectionParameter(QModbusDevice::NetworkPortParameter, m_port);
    m_modbusDevice->setServerAddress(c_serverAddress);
    m_server->setMaxPendingConnections(c_maxWaitingConnections);
    connect(m_server, &DTcpServer::newConnection, this, &ModbusServer::takeConnections);
    connect(m_server, &DTcpServer::errorOccurred, this, [this](const QString &error) {
        m_lastServerError = error;
        // A port tried again is told by the retry, at a bounded rate.
        if (m_listenRetry->attempts() <= 1 || m_server->isListening())
            D_LOG(warning) << "[ModbusServer] WARNING:" << qUtf8Printable(error);
    });

    m_commands.insert(QStringLiteral("sequenceStatus"), &ModbusServer::applySequenceStatus);
    m_commands.insert(QStringLiteral("currentStepIndex"), &ModbusServer::applyCurrentStepIndex);
    m_commands.insert(QStringLiteral("lastStepStatus"), &ModbusServer::applyLastStepStatus);
    m_commands.insert(QStringLiteral("stepType"), &ModbusServer::applyStepType);
}

const QHash<QString, quint16> &ModbusServer::stepTypeCodes()
{
    static const QHash<QString, quint16> c_stepTypeCodes {
        { QString(), 0 },
        { QStringLiteral("userInput"), 1 },
        { QStringLiteral("picking"), 2 },
        { QStringLiteral("switch"), 3 },
        { QStringLiteral("tightening"), 4 },
        { QStringLiteral("labelPrint"), 5 },
        { QStringLiteral("photoInput"), 6 },
        { QStringLiteral("digitalInput"), 7 },
        { QStringLiteral("digitalOutput"), 8 },
        { QStringLiteral("analogInput"), 9 },
        { QStringLiteral("message"), 10 },
        { QStringLiteral("buttonInput"), 11 },
        { QStringLiteral("inputPolling"), 12 },
        { QStringLiteral("stopInputPolling"), 13 },
        { QStringLiteral("variablesExtractor"), 14 },
        { QStringLiteral("externalData"), 15 },
        { QStringLiteral("vision"), 16 },
        { QStringLiteral("measurement"), 17 },
    };
    return c_stepTypeCodes;
}

quint16 ModbusServer::listenPort()
{
    return s_listenPort;
}

void ModbusServer::setListenPort(quint16 port)
{
    s_listenPort = port != 0 ? port : c_defaultPort;
}

quint16 ModbusServer::port() const
{
    return m_port;
}

void ModbusServer::setPort(quint16 port)
{
    if (port == 0)
        return;
    m_port = port;
    m_modbusDevice->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
}

void ModbusServer::setLimits(const InformationServerSettings &limits)
{
    m_limits = limits;
    m_warnings = std::make_shared<PeerWarnings>(m_limits);
}

ModbusServer::~ModbusServer()
{
    // The port closes first, then every client's connection.
    m_server->close();
    const QList<ModbusStatusConnection *> connections = std::exchange(m_connections, {});
    qDeleteAll(connections);
}

void ModbusServer::sltStartServer()
{
    // Another program may hold the port for a while: it is tried again
    // until it opens, and the registers are served from then on.
    m_listenRetry->start([this](quint16 *port, QString *reason) { return listenOnce(port, reason); },
        m_limits.listenRetryMs());
}

bool ModbusServer::listenOnce(quint16 *port, QString *reason)
{
    *port = m_port;
    m_lastServerError.clear();
    if (!m_server->listen(QHostAddress(c_listenAddress), m_port)) {
        *reason = m_lastServerError;
        if (m_listenRetry->attempts() <= 1) {
            // The reason came just before, from the server's own warning; the
            // port says which one is taken (another station, another program).
            // The station's messages show it: plant systems read nothing meanwhile.
            const QString message
                = QStringLiteral("CRITICAL: [ModbusServer] ERROR: Modbus server connection error, ip = %1, port = %2; tried again every %3 s")
                      .arg(c_listenAddress)
                      .arg(m_port)
                      .arg(m_limits.listenRetryMs() / 1000.0);
            D_LOG(critical) << qUtf8Printable(message);
        }
        return false;
    }

    m_modbusDevice->setMap(ReadOnlyModbusTcpServer::statusRegisterMap());

    for (int address : { CeRegSequenceRunning, CeRegLastRunResult, CeRegLastStepStatus, CeRegStepType,
                         CeRegCurrentStepIndex })
        writeRegister(address, 0);
    // What the station published while the port was taken.
    if (!m_status.isEmpty())
        sltUpdateStatus(m_status);
    emit sigServerReady();
    return true;
}

bool ModbusServer::isListening() const
{
    return m_server->isListening();
}

void ModbusServer::sltUpdateStatus(const QVariantMap &data)
{
    // The whole status comes each time: what a port opened late shows first.
    m_status = data;
    // The map's own order is ascending: "currentStepIndex", "lastStepStatus",
    // "sequenceStatus", "stepType". The registers depend on it: the sequence
    // status clears the step index unless the run is going on, and clears the
    // step type, which the last step started then writes again.
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        const Handler handler = m_commands.value(it.key(), nullptr);
        if (!handler) {
            D_LOG(critical) << "ERROR: command name not found";
            continue;
        }
        (this->*handler)(it.value());
    }
}

void ModbusServer::applySequenceStatus(const QVariant &value)
{
    const uint status = value.toUInt();
    const quint16 code = (status >= 1 && status <= c_sequenceStatusCodes.size())
        ? c_sequenceStatusCodes.at(status - 1)
        : quint16(0);

    if (code == c_resultOk || code == c_resultNok) {
        writeRegister(CeRegLastRunResult, code);
        writeRegister(CeRegSequenceRunning, 0);
        writeRegister(CeRegCurrentStepIndex, 0);
        writeRegister(CeRegStepType, 0);
        return;
    }
    writeRegister(CeRegSequenceRunning, code);
    if (code == 0) {
        writeRegister(CeRegStepType, 0);
        writeRegister(CeRegCurrentStepIndex, 0);
    }
}

void ModbusServer::applyCurrentStepIndex(const QVariant &value)
{
    writeRegister(CeRegCurrentStepIndex, quint16(value.toUInt() & 0xFFFF));
}

void ModbusServer::applyLastStepStatus(const QVariant &value)
{
    // A step's end comes as a boolean; a skipped step, or a run stopped or
    // aborted, as the failure status of the sequence statuses, which reads
    // true as a number but is no OK.
    const bool failureStatus = value.userType() != QMetaType::Bool && value.toInt() == c_sequenceFailureStatus;
    writeRegister(CeRegLastStepStatus, value.toBool() && !failureStatus ? c_resultOk : c_resultNok);
}

void ModbusServer::applyStepType(const QVariant &value)
{
    writeRegister(CeRegStepType, stepTypeCodes().value(value.toString(), 0));
}

void ModbusServer::writeRegister(int address, quint16 value)
{
    m_modbusDevice->setData(QModbusDataUnit::HoldingRegisters, quint16(address), value);
}

void ModbusServer::takeConnections()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            continue;
        if (m_connections.size() >= m_limits.maxModbusConnections() && !replaceSilentConnection()) {
            refuseConnection(socket);
            continue;
        }
        ModbusStatusConnection::Limits limits;
        limits.idleTimeoutMs = m_limits.modbusIdleTimeoutMs();
        limits.maxUnsentBytes = m_limits.modbusMaxUnsentBytes();
        limits.unsentTimeoutMs = m_limits.modbusUnsentTimeoutMs();
        auto *connection = new ModbusStatusConnection(
            socket, quint8(c_serverAddress), [this](const QByteArray &pdu) { return answer(pdu); }, limits, m_warnings,
            this);
        m_connections.append(connection);
        connect(connection, &ModbusStatusConnection::finished, this, &ModbusServer::onConnectionFinished);
        connection->start();
    }
}

void ModbusServer::refuseConnection(QTcpSocket *socket)
{
    // Every client asked lately: the newcomer is closed at once, before a
    // byte of it is read. Left waiting, it would hold its place in the
    // system's queue, and a client that connects again and again, never
    // reading, would make the station hold whatever it sends meanwhile.
    const QHostAddress peer = socket->peerAddress();
    QString heldBack;
    if (m_warnings->allow(QStringLiteral("refused"), peer, &heldBack)) {
        D_LOG(warning) << "[ModbusServer] WARNING:" << m_connections.size()
                       << "clients served, the limit, none silent for"
                       << InformationServerSettings::c_replacementAgeMs << "ms: client"
                       << qUtf8Printable(QStringLiteral("%1:%2").arg(peer.toString()).arg(socket->peerPort()))
                       << "refused" << qUtf8Printable(heldBack);
    }
    socket->abort();
    socket->deleteLater();
}

bool ModbusServer::replaceSilentConnection()
{
    ModbusStatusConnection *silentLongest = nullptr;
    for (ModbusStatusConnection *connection : qAsConst(m_connections)) {
        if (!silentLongest || connection->silentForMs() > silentLongest->silentForMs())
            silentLongest = connection;
    }
    if (!silentLongest)
        return false;
    const qint64 silentMs = silentLongest->silentForMs();
    if (silentMs < InformationServerSettings::c_replacementAgeMs)
        return false;
    QString heldBack;
    if (m_warnings->allow(QStringLiteral("replaced"), silentLongest->peerAddress(), &heldBack)) {
        D_LOG(warning) << "[ModbusServer] WARNING:" << m_connections.size() << "clients served, the limit: client"
                       << qUtf8Printable(silentLongest->peer()) << "silent for" << silentMs << "ms gives its place"
                       << qUtf8Printable(heldBack);
    }
    m_connections.removeOne(silentLongest);
    silentLongest->disconnect(this);
    silentLongest->deleteLater();
    silentLongest->drop("gave its place to a new client");
    return true;
}

void ModbusServer::onConnectionFinished()
{
    auto *connection = qobject_cast<ModbusStatusConnection *>(sender());
    if (!connection)
        return;
    m_connections.removeOne(connection);
    // The signal comes from inside the connection's own slot.
    connection->deleteLater();
    if (m_server->hasPendingConnections())
        QMetaObject::invokeMethod(this, &ModbusServer::takeConnections, Qt::QueuedConnection);
}

QByteArray ModbusServer::answer(const QByteArray &requestPdu)
{
    QModbusRequest request;
    QDataStream input(requestPdu);
    input >> request;
    if (!request.isValid() && !requestPdu.isEmpty()) {
        // Qt's decoding forgets the function of a request it cannot read; the
        // exception names it, since that is how a client matches it to its
        // request: a function Qt knows was cut short, any other is unknown.
        const auto function = QModbusPdu::FunctionCode(quint8(requestPdu.at(0)) & 0x7F);
        const bool known = QModbusRequest::minimumDataSize(QModbusRequest(function)) >= 0;
        const QModbusExceptionResponse refusal(
            function, known ? QModbusPdu::IllegalDataValue : QModbusPdu::IllegalFunction);
        QByteArray bytes;
        QDataStream output(&bytes, QIODevice::WriteOnly);
        output << refusal;
        return bytes;
    }
    const QModbusResponse response = static_cast<ReadOnlyModbusTcpServer *>(m_modbusDevice)->answer(request);
    QByteArray bytes;
    QDataStream output(&bytes, QIODevice::WriteOnly);
    output << response;
    return bytes;
}
