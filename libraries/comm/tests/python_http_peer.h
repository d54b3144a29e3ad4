#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace CommTest {

/*!
 * python3's own http.server on 127.0.0.1, run from http_peer.py (see there
 * for what it answers), as an HTTP peer nobody here wrote. HTTPS when
 * started with a certificate and key.
 */
class PythonHttpPeer
{
public:
    struct Options
    {
        QString root;          //!< folder served under /files/
        QString certificate;   //!< PEM chain; empty for plain HTTP
        QString key;           //!< PEM key of the certificate
        QString clientCa;      //!< when set, clients must present a certificate from this CA
    };

    PythonHttpPeer() = default;
    ~PythonHttpPeer();
    PythonHttpPeer(const PythonHttpPeer &) = delete;
    PythonHttpPeer &operator=(const PythonHttpPeer &) = delete;

    //! Starts the peer and waits until it listens; false (see errorString()) if it did not.
    bool start(const Options &options);
    QString errorString() const { return m_error; }
    quint16 port() const { return m_port; }
    //! "<scheme>://<host>:<port><path>", host 127.0.0.1 unless given.
    QUrl url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;

private:
    QProcess m_process;
    QString m_error;
    quint16 m_port = 0;
    bool m_https = false;
};

} // namespace CommTest
