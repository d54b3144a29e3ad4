#include <plugins_management/commands/d_cmd_drv_connect.h>

#include <utilities/logging/d_utilities_log.h>

namespace {

const QString c_connect = QStringLiteral("connect");
const QString c_disconnect = QStringLiteral("disconnect");
const QString c_connected = QStringLiteral("connected");
const QString c_disconnected = QStringLiteral("disconnected");
const QString c_host = QStringLiteral("host");
const QString c_port = QStringLiteral("port");
const QString c_timeout = QStringLiteral("timeout");
const QString c_keepAlive = QStringLiteral("keepAlive");
const QString c_keepAliveFunction = QStringLiteral("keepAliveFunction");
const QString c_keepAliveFunctionRegister = QStringLiteral("keepAliveFunctionRegister");
const QString c_httpPort = QStringLiteral("httpPort");
const QString c_opRev = QStringLiteral("opRev");
const QString c_ui16 = QStringLiteral("ui16");

constexpr int c_defaultTimeoutMs = 2000;
constexpr int c_defaultHttpPort = 80;
//! The Open Protocol worker needs time to close its session; the others close at once.
constexpr int c_openProtocolDisconnectTimeoutMs = 2000;

} // namespace

DCmdDrvConnect::DCmdDrvConnect(Driver driver, const QVariantMap &parameters, QObject *parent)
    : DAbstractCommand(c_connect, c_disconnect, parameters, parent)
    , m_driver(driver)
{
    setDescription(QStringLiteral("Connect the driver to an Ethernet device"));
    declareAParameter(c_host, QStringLiteral("strg"), QStringLiteral("Host address of the Ethernet device to connect to"));
    declareAParameter(c_port, c_ui16, QStringLiteral("Port number of the Ethernet device to connect to"));
    declareAParameter(c_timeout, c_ui16, QStringLiteral("maximum delay to answer to a request"),
                      QVariant(c_defaultTimeoutMs));
    if (driver != Driver::OpenProtocol)
        declareAParameter(c_keepAlive, c_ui16,
                          QStringLiteral("interval, in second, to send a command to device to keep connection "
                                         "alive, 0 means no sending"),
                          QVariant(0));
    if (driver == Driver::Modbus)
        declareAParameter(c_httpPort, c_ui16,
                          QStringLiteral("HTTP port for device web interface (e.g., Tessaro point loading)"),
                          QVariant(c_defaultHttpPort));
    declareAResult(c_connected, QStringLiteral("bool"), QStringLiteral("Return TRUE if connected, FALSE otherwise"));
}

DCmdDrvConnect::DCmdDrvConnect(Driver driver, QObject *parent)
    : DCmdDrvConnect(driver, QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdDrvConnect::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdDrvConnect>(new DCmdDrvConnect(m_driver, parameters, parent()));
}

bool DCmdDrvConnect::executeTheCommand()
{
    if (!commandExecute())
        return false;

    const uint timeout = getParameterValue(c_timeout).toUInt();
    QVariantMap parameters {
        { c_host, getParameterValue(c_host).toString() },
        { c_port, getParameterValue(c_port).toUInt() },
        { c_timeout, static_cast<int>(timeout) },
    };
    switch (m_driver) {
    case Driver::Modbus:
        parameters.insert(c_keepAliveFunction, getParameterValue(c_keepAliveFunction, QString()).toString());
        parameters.insert(c_keepAliveFunctionRegister,
                          getParameterValue(c_keepAliveFunctionRegister, QString()).toString());
        parameters.insert(c_httpPort,
                          static_cast<int>(getParameterValue(c_httpPort, QVariant(c_defaultHttpPort)).toUInt() & 0xFFFF));
        break;
    case Driver::OpenProtocol:
        parameters.insert(c_opRev, getParameterValue(c_opRev, QStringLiteral("-1")).toString());
        break;
    case Driver::Tcp:
        parameters.insert(c_keepAliveFunction, getParameterValue(c_keepAliveFunction, QString()).toString());
        break;
    }

    m_connectInstructionId = addInstruction(QString(), c_connect, parameters, static_cast<int>(timeout),
                                            DReplyCallback(this, &DCmdDrvConnect::receiveConnectReply));
    return m_connectInstructionId != 0;
}

bool DCmdDrvConnect::isNews(bool connected) const
{
    if (m_driver == Driver::OpenProtocol)
        return connected != m_connected;
    // Modbus and TCP repeat every failed attempt to their requester, and
    // report a working link only once.
    return !(connected && m_connected);
}

bool DCmdDrvConnect::receiveConnectReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    if (reply.contains(c_connected)) {
        const bool connected = reply.value(c_connected).toBool();
        if (!isNews(connected))
            return true;
        m_connected = connected;
        const bool updated = commandUpdateResult(c_connected, connected);
        if (!connected && m_driver != Driver::OpenProtocol) {
            // The worker gives up its attempt with this answer and tries no
            // more: left open, the order would keep its requester waiting for
            // a link that never comes. It ends, so that the requester hears
            // of the failure and a new attempt starts from a clean worker.
            bool ok = updated;
            finishTheCommand(ok);
        }
        return updated;
    }
    if (reply.contains(c_disconnected)) {
        const bool connected = !reply.value(c_disconnected).toBool();
        const bool news = m_driver == Driver::OpenProtocol ? connected != m_connected : (connected || m_connected);
        if (!news)
            return true;
        m_connected = connected;
        const bool updated = commandUpdateResult(c_connected, connected);
        // The worker has closed the link by itself: stopping the order then
        // has nothing left to ask of it.
        m_connectInstructionId = 0;
        return updated;
    }
    D_LOG(critical) << "ERROR: Invalid reply format";
    return false;
}

bool DCmdDrvConnect::receiveDisconnectReply(quint64 instructionId, const QVariantMap &reply)
{
    Q_UNUSED(instructionId)
    bool ok = true;
    if (!reply.contains(c_disconnected)) {
        D_LOG(critical) << "ERROR: Invalid reply format";
        ok = false;
    } else {
        const bool connected = !reply.value(c_disconnected).toBool();
        if (connected != m_connected) {
            m_connected = connected;
            ok = commandUpdateResult(c_connected, connected);
        }
    }
    // The worker has answered: nothing is left to wait for, whatever it said.
    bool finished = ok;
    commandFinish(finished);
    return ok;
}

bool DCmdDrvConnect::finishTheCommand(bool &ok)
{
    // Finishing stops every instruction still outstanding, so it waits for
    // the answer of "disconnect", or for the end of that instruction, which
    // the base reports here again.
    if (m_disconnectInstructionId == 0 && m_connectInstructionId != 0) {
        if (!stopTheInstruction(m_connectInstructionId)) {
            ok = false;
        } else {
            const int timeout = m_driver == Driver::OpenProtocol ? c_openProtocolDisconnectTimeoutMs : 0;
            m_disconnectInstructionId = addInstruction(
                QString(), c_disconnect, QVariantMap(), timeout,
                DReplyCallback(this, &DCmdDrvConnect::receiveDisconnectReply));
            ok = m_disconnectInstructionId != 0;
            if (ok)
                return true;
        }
    }
    return commandFinish(ok);
}
