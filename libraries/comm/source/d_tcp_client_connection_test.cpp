#include <comm/d_tcp_client.h>

#include <comm/d_certificate_manager.h>
#include <comm/d_password_crypto.h>
#include <comm/d_ssl_errors.h>
#include <comm/d_tls_material.h>
#include <utilities/logging/d_utilities_log.h>

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QVariantMap>
#include <QVector>

#include <initializer_list>
#include <utility>

namespace {

// Fixed texts, as the stations have always shown them.
const QString c_tcpTimeoutText = QStringLiteral("Timeout connexion au %1%2:%3 (%4 ms)");
const QString c_tlsTimeoutText = QStringLiteral("Timeout connexion TLS au %1%2:%3 (%4 ms)");
//! How long a mutual-TLS connection must stand after its handshake to count as accepted.
constexpr int c_mutualTlsSettleMs = 3000;

/*!
 * \a text with each "%1" … "%9" replaced by the argument of that number, in
 * one pass: a value that holds a "%" sign is never read as a placeholder,
 * and a translation that leaves out a placeholder still gets the others right.
 */
QString fillPlaceholders(const QString &text, std::initializer_list<QString> arguments)
{
    const QVector<QString> values(arguments);
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const int number = text.at(i + 1).digitValue();
            if (number >= 1 && number <= values.size()) {
                result += values.at(number - 1);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

/*!
 * One running connection test: the probe, the test's deadline and its one
 * report. A child of the test's context, so that deleting the context ends
 * the test silently, with the probe and the timers.
 *
 * The probe's handlers, the deadline and the mutual-TLS settle time may all
 * fall due before the probe is gone (a certificate failure is followed by
 * the handshake's own error, the probe's connect time-out falls due with
 * the test's). The first to conclude reports; the others find the test
 * concluded and do nothing.
 */
class ConnectionTest : public QObject
{
public:
    ConnectionTest(QObject *context, const DTcpClient::TestCallback &callback, const QString &label,
                   const QString &host, quint16 port, int timeoutMs)
        : QObject(context)
        , m_callback(callback)
        , m_label(label.isEmpty() ? QString() : label + QLatin1Char(' '))
        , m_host(host)
        , m_port(port)
        , m_timeoutMs(timeoutMs)
    {
        // A coarse timer may fire early: the peer gets its full time.
        m_deadline.setSingleShot(true);
        m_deadline.setTimerType(Qt::PreciseTimer);
        m_settle.setSingleShot(true);
        m_settle.setTimerType(Qt::PreciseTimer);
    }

    void startPlain();
    void startTls(const QString &certificatesPath, const QString &p12FilePath, const QString &p12Password,
                  bool mutualTls);

private:
    //! The translation of \a id, filled with the label, the host, the port and \a detail.
    QString userText(const char *id, const QString &detail = QString()) const
    {
        return filled(qtTrId(id), detail);
    }
    QString filled(const QString &text, const QString &detail = QString()) const
    {
        return fillPlaceholders(text, {m_label, m_host, QString::number(m_port), detail});
    }

    /*!
     * Reports once, then lets the probe go: \a close ends it in an orderly
     * way, otherwise it is aborted. The probe is closed and deleted after
     * the signal being handled has returned, and the test no longer hangs on
     * the context, so the callback may delete the context.
     */
    void conclude(bool success, const QString &text, bool close);
    bool isConcluded() const { return m_concluded; }

    DTcpClient::TestCallback m_callback;
    const QString m_label;
    const QString m_host;
    const quint16 m_port;
    const int m_timeoutMs;
    QTimer m_deadline{this};
    QTimer m_settle{this};
    QPointer<QTcpSocket> m_socket;
    QPointer<DTcpClient> m_client;
    bool m_concluded = false;
};

void ConnectionTest::conclude(bool success, const QString &text, bool close)
{
    if (m_concluded)
        return;
    m_concluded = true;
    m_deadline.stop();
    m_settle.stop();

    setParent(nullptr);
    QMetaObject::invokeMethod(
        this,
        [this, close] {
            if (m_socket) {
                if (close)
                    m_socket->disconnectFromHost();
                else
                    m_socket->abort();
            }
            if (m_client && close)
                m_client->disconnectFromHost();
            // The client aborts whatever is left when it is deleted.
            deleteLater();
        },
        Qt::QueuedConnection);

    const DTcpClient::TestCallback callback = std::exchange(m_callback, DTcpClient::TestCallback());
    callback(success, text);
}

void ConnectionTest::startPlain()
{
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QAbstractSocket::connected, this, [this] {
        if (!isConcluded() && m_socket) {
            //% "TCP connection to %1%2:%3 succeeded"
            conclude(true, userText(QT_TRID_NOOP("TcpClient_TCP_Success")), true);
        }
    });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] {
        if (!isConcluded() && m_socket) {
            //% "Connection to %1%2:%3 failed: %4"
            conclude(false, userText(QT_TRID_NOOP("TcpClient_Connection_Failed"), m_socket->errorString()), false);
        }
    });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!isConcluded() && m_socket && m_socket->state() != QAbstractSocket::ConnectedState)
            conclude(false, filled(c_tcpTimeoutText, QString::number(m_timeoutMs)), false);
    });
    m_deadline.start(m_timeoutMs);
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void ConnectionTest::startTls(const QString &certificatesPath, const QString &p12FilePath,
                              const QString &p12Password, bool mutualTls)
{
    m_client = new DTcpClient(this);
    const bool confirmMutualTls = mutualTls && !p12FilePath.isEmpty();

    connect(m_client, &DTcpClient::encrypted, this, [this, confirmMutualTls] {
        if (isConcluded() || !m_client)
            return;
        // The handshake completed in time.
        m_deadline.stop();
        if (!confirmMutualTls) {
            //% "TLS connection to %1%2:%3 succeeded"
            conclude(true, userText(QT_TRID_NOOP("TcpClient_TLS_Success")), true);
            return;
        }
        // Under TLS 1.3 the server judges the client's certificate after
        // the client's handshake is done: a refusal shows as an error or a
        // closed connection within the settle time.
        m_settle.start(c_mutualTlsSettleMs);
    });
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (isConcluded() || !m_client)
            return;
        if (m_client->state() == DTcpClient::Connected && m_client->isEncrypted()) {
            //% " (client certificate accepted)"
            const QString validated = qtTrId("TcpClient_mTLS_Validated");
            conclude(true, userText(QT_TRID_NOOP("TcpClient_TLS_Success")) + validated, true);
        } else {
            //% "%1%2:%3 refused the station's client certificate"
            conclude(false, userText(QT_TRID_NOOP("TcpClient_mTLS_Rejected")), false);
        }
    });
    connect(m_client, &DTcpClient::sslErrors, this, [this](const QList<QSslError> &errors) {
        if (!isConcluded() && m_client) {
            //% "The certificate of %1%2:%3 failed verification:\n%4"
            conclude(false, userText(QT_TRID_NOOP("TcpClient_TLS_Cert_Failed"), sslErrorDescriptions(errors)), false);
        }
    });
    connect(m_client, &DTcpClient::errorOccurred, this, [this](const QString &error) {
        if (isConcluded() || !m_client)
            return;
        // The same errors reach sslErrors() right after, with their names.
        if (error.startsWith(QLatin1String("SSL Error:")))
            return;
        //% "TLS connection to %1%2:%3 failed: %4"
        conclude(false, userText(QT_TRID_NOOP("TcpClient_TLS_Connection_Failed"), error), false);
    });

    QVariantMap serviceConfig;
    serviceConfig.insert(QStringLiteral("tlsMode"), mutualTls ? 2 : 1);
    serviceConfig.insert(QStringLiteral("customizeService"), !p12FilePath.isEmpty());
    serviceConfig.insert(QStringLiteral("certificatesPath"), certificatesPath);
    serviceConfig.insert(QStringLiteral("p12FilePath"), p12FilePath);
    // Configuration maps carry the password in clear; the caller holds the stored form.
    serviceConfig.insert(QStringLiteral("p12Password"), DPasswordCrypto::decrypt(p12Password, true));

    DCertificateManager *manager = DCertificateManager::instance();
    if (!manager) {
        D_STATIC_LOG(critical) << "DTcpClient::testConnection: Failed to get DCertificateManager instance";
        conclude(false, QStringLiteral("Internal error: certificate manager unavailable"), false);
        return;
    }
    const QSslConfiguration configuration =
        manager->buildSslConfiguration(DCertificateManager::ClientRole, serviceConfig);
    if (configuration.isNull()) {
        D_STATIC_LOG(critical) << "DTcpClient::testConnection: Failed to build SSL configuration";
        //% "The TLS settings cannot be built: check the certificates"
        conclude(false, qtTrId("TcpClient_TLS_Config_Error"), false);
        return;
    }
    m_client->setSslConfiguration(configuration);
    m_client->setTimeout(m_timeoutMs, 0);
    // A refused setting has been reported through errorOccurred().
    if (isConcluded())
        return;

    // Judged by the handshake, not by the TCP connection: a peer that takes
    // the connection and never answers the handshake times out too. Started
    // before the probe's own connect time-out of the same length, so it
    // falls due first.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!isConcluded() && m_client && !m_client->isEncrypted())
            conclude(false, filled(c_tlsTimeoutText, QString::number(m_timeoutMs)), false);
    });
    m_deadline.start(m_timeoutMs);
    m_client->connectToHost(m_host, m_port);
}

} // namespace

void DTcpClient::testConnection(const QString &host, quint16 port, int timeoutMs, QObject *context,
                                const TestCallback &callback, const QString &label, bool useTls,
                                const QString &certificatesPath, const QString &p12FilePath,
                                const QString &p12Password, bool mutualTls)
{
    if (host.isEmpty()) {
        if (callback)
            callback(false, QStringLiteral("Host address cannot be empty"));
        return;
    }
    if (port == 0) {
        if (callback)
            callback(false, QStringLiteral("Port cannot be zero"));
        return;
    }
    if (!context) {
        D_STATIC_LOG(critical) << "DTcpClient::testConnection: null context, cannot manage client lifecycle";
        if (callback)
            callback(false, QStringLiteral("Internal error: null context"));
        return;
    }
    if (!callback) {
        D_STATIC_LOG(critical) << "DTcpClient::testConnection: no callback provided";
        return;
    }

    if (mutualTls) {
        if (p12FilePath.isEmpty()) {
            D_STATIC_LOG(critical) << "DTcpClient::testConnection: mTLS requested but no P12 certificate provided";
            //% "Mutual TLS needs a client certificate (PKCS#12 file): none is set"
            callback(false, qtTrId("TcpClient_mTLS_P12_Missing"));
            return;
        }
        TlsMaterial material;
        if (!material.loadP12Package(p12FilePath, p12Password)) {
            D_STATIC_LOG(critical) << "DTcpClient::testConnection: P12 validation failed:" << material.errorString();
            //% "The client certificate cannot be used: %1"
            callback(false, fillPlaceholders(qtTrId("TcpClient_mTLS_Config_Error"), {material.errorString()}));
            return;
        }
    }

    auto *test = new ConnectionTest(context, callback, label, host, port, timeoutMs);
    if (useTls)
        test->startTls(certificatesPath, p12FilePath, p12Password, mutualTls);
    else
        test->startPlain();
}
