#pragma once

#include <QSharedPointer>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <memory>

class DInformationServer;
class DMessenger;

namespace InfoServerTest {

/*!
 * The information server as the application makes it, on the real
 * plug-in manager's relay, with its network services configured in a
 * folder of the bench's own ("api_server" plain, on a free loopback port),
 * and a messenger of its own that plays the sequence execution: it sends
 * "updateStatus" to the information server over the bus.
 *
 * Other programs on the machine may hold the fixed Modbus port, so while
 * the bench lives the status registers are served on a free port of its
 * own (modbusPort()). Both ports are picked outside the range the system
 * hands out for port 0, where no other program's connection takes them
 * between the bench's start and the servers' (re)starts.
 */
class StatusBench
{
public:
    StatusBench();
    ~StatusBench();
    StatusBench(const StatusBench &) = delete;
    StatusBench &operator=(const StatusBench &) = delete;

    //! False when the bus, the service folder or the sender could not be set up.
    bool isValid() const { return m_valid; }
    //! The port the status registers are served on.
    quint16 modbusPort() const { return m_modbusPort; }
    //! The port "api_server" is configured on.
    quint16 apiPort() const { return m_apiPort; }
    //! Writes "config_<service>.json" into the bench's service folder.
    bool writeServiceFile(const QString &service, const QVariantMap &content) const;
    //! A port nobody listens on now, outside the system's own range (StationTest::freeStationPort()); 0 when none could be found.
    static quint16 freeLoopbackPort();

    //! Makes the information server with \a parameters (the application's map).
    DInformationServer *start(const QVariantMap &parameters = QVariantMap());
    //! Destroys the information server, stopping its workers.
    void stop();
    DInformationServer *server() const { return m_server.get(); }

    /*!
     * Sends \a data as "updateStatus" on the bus and waits until the
     * information server has handed the merged status to its workers and
     * each worker has applied it. False when the update did not come.
     */
    bool update(const QVariantMap &data);
    //! Sends \a data as "updateStatus" and returns at once.
    void send(const QVariantMap &data);
    /*!
     * Returns once every event posted to the workers' threads before the
     * call has been handled there.
     */
    void settleWorkers() const;

private:
    bool m_valid = false;
    QTemporaryDir m_services;
    quint16 m_apiPort = 0;
    quint16 m_modbusPort = 0;
    QSharedPointer<DMessenger> m_sender;
    std::unique_ptr<DInformationServer> m_server;
};

} // namespace InfoServerTest
