#pragma once

#include <comm/commlib_global.h>

#include <QByteArray>
#include <QObject>
#include <QString>

/*!
 * The one client interface through which a service exchanges bytes with its
 * configured peer, whatever the transport: DCommClientTcpAdapter (TCP,
 * optionally TLS) and DCommClientUdpAdapter (UDP).
 *
 * The state levels are ordered: a higher value is a better-secured
 * connection. A client has a security level it expects, and
 * communicationEstablished() tells that the connection has reached it, once
 * per connection (again after each reconnection). Send only after it.
 *
 * Errors are short English texts on errorOccurred(); nothing is thrown.
 */
class COMMLIB_EXPORT DCommClient : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DCommClient::State state READ state NOTIFY stateChanged)

public:
    enum State {
        Disconnected = 0, //!< No connection.
        Connecting = 1,   //!< A TCP connection is being set up.
        Connected = 2,    //!< The transport is connected (TCP) or bound with a resolved peer (UDP).
        Encrypted = 3,    //!< TLS is up; the client presented no certificate of its own.
        Identified = 4,   //!< TLS is up and the client's own TLS configuration carries a certificate.
    };
    Q_ENUM(State)

    //! Registers State with the meta-type system, so that queued connections and spies carry it.
    explicit DCommClient(QObject *parent = nullptr);

    //! The current state, as the implementation last set it with updateState(); Disconnected at first.
    virtual State state() const;

public slots:
    virtual void connectToHost() = 0;
    virtual void disconnectFromHost() = 0;
    virtual void sendData(const QByteArray &data) = 0;

signals:
    void stateChanged(DCommClient::State newState);
    //! The connection has reached the expected security level.
    void communicationEstablished();
    void dataReceived(const QByteArray &data);
    void errorOccurred(const QString &error);
    //! A connection ended (for TCP: the TCP client reported its end).
    void disconnected();

protected:
    /*!
     * Sets the state and emits stateChanged() when it differs from the
     * current one, so that every real change is told once and a repeated
     * state never.
     */
    void updateState(DCommClient::State state);

private:
    State m_state = Disconnected;
};
