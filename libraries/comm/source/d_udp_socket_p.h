#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QUdpSocket>

class DUdpSocket;

//! The state of a DUdpSocket: its datagram socket, whose signals it forwards.
class DUdpSocketPrivate : public QObject
{
    Q_OBJECT

public:
    explicit DUdpSocketPrivate(DUdpSocket *owner);

    //! The socket, or null after a warning naming \a operation.
    QUdpSocket *checkedSocket(const char *operation) const;

    QPointer<DUdpSocket> q;
    QPointer<QUdpSocket> socket;

private slots:
    void onReadyRead();
    void onError(QAbstractSocket::SocketError socketError);
};
