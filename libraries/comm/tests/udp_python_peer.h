#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

/*!
 * A UDP peer nobody here wrote: python3's socket module on 127.0.0.1,
 * started by the test and driven through the script udp_peer.py.
 *
 * Every wait is bounded by StationTest::c_eventuallyMs; a failed wait leaves
 * the result empty (or 0) so that the test's comparison fails with it.
 */
class UdpPythonPeer
{
public:
    UdpPythonPeer() = default;
    ~UdpPythonPeer();
    UdpPythonPeer(const UdpPythonPeer &) = delete;
    UdpPythonPeer &operator=(const UdpPythonPeer &) = delete;

    //! Starts python3 bound on \a port (0: the system chooses); false when it did not start.
    bool start(quint16 port = 0);
    //! The port the peer's socket is bound to.
    quint16 port() const { return m_port; }
    //! Sends \a data to 127.0.0.1:\a port; returns the bytes python3 sent, -1 on failure.
    qint64 send(quint16 port, const QByteArray &data);
    //! The next datagram the peer receives; \a senderPort gets its sender's port.
    QByteArray receive(quint16 *senderPort = nullptr);
    //! What went wrong when a call failed: the peer's error output.
    QString errorOutput();

private:
    QStringList command(const QString &line);

    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_pending;
};
