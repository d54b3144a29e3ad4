#pragma once

#include <information_server/infoserver_global.h>
#include <information_server/information_server_settings.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class DTcpServer;
class ListenRetry;
class ModbusStatusConnection;
class PeerWarnings;
class QModbusTcpServer;
class QTcpSocket;
class QTimer;

/*!
 * The run status as Modbus TCP holding registers 0 to 4 on every IPv4
 * address, port 5000, unit 1: sequence running, result of the last run,
 * current step, its type code and the result of the last step.
 *
 * A worker of the information server on a thread of its own: started when
 * that thread starts, fed the whole accumulated status after every update.
 * Clients may read the whole map; their writes are refused, so that what
 * plant systems read is always what the station published.
 *
 * The register map and the answers to requests are those of Qt's Modbus
 * server; the connections are the worker's own, bounded by its limits
 * (InformationServerSettings): at most maxModbusConnections() clients at a
 * time, each dropped after modbusIdleTimeoutMs() without a request, read
 * no further while it leaves more than modbusMaxUnsentBytes() of answers
 * unread, and dropped when it does so for modbusUnsentTimeoutMs(). At the
 * limit a new client takes the place of the one silent longest, once that
 * one has been silent for InformationServerSettings::c_replacementAgeMs;
 * when none has, the new client is closed at once, nothing of it read, so
 * that any number of clients that never read their answers cost the
 * station no more than the clients it serves. What clients make it log
 * (dropped connections, malformed frames) is bounded per client address by
 * warningBurst() and warningWindowMs().
 *
 * A port that cannot be opened at the start (another program holds it) is
 * tried again every listenRetryMs() until it opens; the registers then
 * show the status published meanwhile.
 */
class INFOSERVER_EXPORT ModbusServer : public QObject
{
    Q_OBJECT

public:
    //! The port plant systems read the registers on.
    static constexpr quint16 c_defaultPort = 5000;

    explicit ModbusServer(QObject *parent = nullptr);
    ~ModbusServer() override;

    /*!
     * The port of the workers made from now on: c_defaultPort unless moved
     * by setListenPort(). The station never moves it; tests do, since other
     * programs on the same machine may hold the fixed port.
     */
    static quint16 listenPort();
    //! Moves the port of the workers made from now on; 0 gives c_defaultPort back.
    static void setListenPort(quint16 port);

    /*!
     * The code register 3 shows for each step type name (exact, letter case
     * included; the empty name gives 0, as any name not listed does).
     */
    static const QHash<QString, quint16> &stepTypeCodes();

    //! The port this worker opens: listenPort() when it was made, unless setPort() moved it.
    quint16 port() const;
    //! Moves this worker's port before sltStartServer(), as a station's setting does; 0 is ignored.
    void setPort(quint16 port);

    //! The limits of the connections accepted from now on (the station's unless set).
    void setLimits(const InformationServerSettings &limits);
    InformationServerSettings limits() const { return m_limits; }
    //! The clients served now.
    int connectionCount() const { return m_connections.size(); }
    //! Whether the port is open.
    bool isListening() const;

Q_SIGNALS:
    void sigServerReady();

public Q_SLOTS:
    /*!
     * Opens the port and installs the register map; when the port cannot
     * be opened, logs it and tries again every listenRetryMs().
     */
    void sltStartServer();
    //! Applies the status keys of \a data, in ascending key order.
    void sltUpdateStatus(const QVariantMap &data);

private:
    using Handler = void (ModbusServer::*)(const QVariant &);

    // One handler per status key.
    void applySequenceStatus(const QVariant &value);
    void applyCurrentStepIndex(const QVariant &value);
    void applyLastStepStatus(const QVariant &value);
    void applyStepType(const QVariant &value);

    //! One attempt to open the port; \a port gets the port tried, \a reason why it did not open.
    bool listenOnce(quint16 *port, QString *reason);

    //! Writes holding register \a address; nothing happens before the map is installed.
    void writeRegister(int address, quint16 value);

    // The clients.
    void takeConnections();
    //! Closes \a socket, a client beyond the limit, without reading from it.
    void refuseConnection(QTcpSocket *socket);
    //! Drops the client silent longest when it may give its place; false when none may yet.
    bool replaceSilentConnection();
    void onConnectionFinished();
    QByteArray answer(const QByteArray &requestPdu);

    QModbusTcpServer *m_modbusDevice = nullptr;
    QHash<QString, Handler> m_commands;
    quint16 m_port;
    DTcpServer *m_server = nullptr;
    ListenRetry *m_listenRetry = nullptr;
    //! The server's last error, the reason of a failed listen.
    QString m_lastServerError;
    //! The last status published, for a port opened late.
    QVariantMap m_status;
    QList<ModbusStatusConnection *> m_connections;
    InformationServerSettings m_limits;
    //! Shared with the connections, which may outlive a change of the limits.
    std::shared_ptr<PeerWarnings> m_warnings;
};
