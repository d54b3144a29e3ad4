#pragma once

#include <information_server/infoserver_global.h>

#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>

class DInstructionRunner;
class DMessenger;
class ModbusServer;
class QThread;
class ResultsServer;

/*!
 * The station as plant systems see it: the live run status, published as
 * Modbus TCP holding registers (ModbusServer) and served over HTTP with the
 * station's results, sequences and element file (ResultsServer).
 *
 * The sequence execution sends the bus command "updateStatus" to the fixed
 * endpoint "InformationServer" (c_informationServerId); every update is
 * merged into the system data and the whole data goes to the Modbus worker.
 * The two workers run on threads of their own, created and started by the
 * constructor and stopped by the destructor. On an editor-only computer
 * there is no Modbus worker and the HTTP worker serves nothing; commands
 * are still forwarded to other stations.
 */
class INFOSERVER_EXPORT DInformationServer : public QObject
{
    Q_OBJECT

public:
    //! The bus identity of the information server.
    static const QUuid c_informationServerId;

    /*!
     * Joins the bus and starts the workers. \a parameters is handed whole to
     * the HTTP worker; only "isEditorOnly", "modbusPort" (the status
     * registers' port, 1 to 65535; ModbusServer::listenPort() when absent)
     * and "limits" (a map of InformationServerSettings keys over the
     * station's, for both workers) are read here.
     */
    DInformationServer(const QVariantMap &parameters, QObject *parent = nullptr);
    ~DInformationServer() override;

    //! Registers the type in App 1.0 as "DInformationServer" (uncreatable), once.
    static void registerClass();

    //! Handler of the bus command "updateStatus": posts the update to the object's own thread.
    void cmdUpdateStatus(const QUuid &srcUuid, const QString &command, const QVariantMap &data);
    //! A copy of the accumulated system data; callable from any thread.
    QVariantMap getInfoSystem() const;
    //! Asks whether the API port of the station \a targetIp answers; see sigRecieveTargetStatus().
    Q_INVOKABLE void checkTargetHalvoConnection(const QString &targetIp);
    /*!
     * Stops the API server so that its port may be taken, for the test of
     * the server's settings; returns once the port is closed (at most a
     * few seconds).
     */
    void suspendApiServer();
    //! Listens again, or listens anew, on the port configured now.
    void resumeApiServer();
    //! The "api_client" configuration file used to reach other stations; empty for the default.
    void setClientOverridePath(const QString &overridePath);

    void sltModbusServerReady();
    void sltResultsServerReady();

Q_SIGNALS:
    void sigUpdateStatus(const QVariantMap &data);
    void sigNewConfigLoaded();
    void sigCheckTargetIp(const QString &targetIp);
    void sigRecieveTargetStatus(bool connected);
    void sigSendCommand(const QUuid &srcUuid, const QVariantMap &data);
    void sigReturnCommandResult(const QUuid &commandId, const QVariantMap &results);
    void sigStartSequence(const QString &baseName);
    void sigStopApiServer();
    void sigStartApiServer();
    /*!
     * Whether the API server now listens on \a port; when it does not,
     * \a reason tells why and it tries again every \a retryMs.
     */
    void sigApiServerListeningChanged(bool listening, quint16 port, const QString &reason, int retryMs);
    void sigSetClientOverridePath(const QString &overridePath);

private Q_SLOTS:
    void onSystemDataChanged(const QVariantMap &data);

private:
    DInstructionRunner *m_instructionRunner = nullptr;
    QSharedPointer<DMessenger> m_messenger;
    ModbusServer *m_modbusServer = nullptr;
    QThread *m_modbusThread = nullptr;
    ResultsServer *m_resultsServer = nullptr;
    QThread *m_resultsThread = nullptr;
    mutable QReadWriteLock m_systemDataLock;
    QVariantMap m_systemData;
    QVariantMap m_parameters;
    bool m_isEditorOnly = false;
    QUuid m_uuid;
};
