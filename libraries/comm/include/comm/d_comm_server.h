#pragma once

#include <comm/commlib_global.h>

#include <QObject>
#include <QString>

/*!
 * The server counterpart of DCommClient: a service's server, started and
 * stopped by its owner, reporting its state and its failures.
 * DCommServerHttpAdapter serves HTTP; the connection manager makes one for
 * a service of the server role (DConnectionManager::createServer()).
 */
class COMMLIB_EXPORT DCommServer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(DCommServer::State state READ state NOTIFY stateChanged)

public:
    enum State {
        Stopped = 0,
        Listening = 1,
    };
    Q_ENUM(State)

    //! Registers State with the meta-type system, so that queued connections and spies carry it.
    explicit DCommServer(QObject *parent = nullptr);

    virtual State state() const = 0;

public slots:
    //! Starts serving; serverReady() or errorOccurred() tells the outcome.
    virtual void startServer() = 0;
    //! Stops serving; stopped() follows.
    virtual void stopServer() = 0;

signals:
    void stateChanged(DCommServer::State newState);
    void serverReady();
    void errorOccurred(const QString &error);
    void stopped();
};
