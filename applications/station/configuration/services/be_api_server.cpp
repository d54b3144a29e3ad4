#include <station/configuration/services/be_api_server.h>

#include <comm/d_certificate_manager.h>
#include <comm/d_connection_manager.h>
#include <comm/d_http_client.h>
#include <comm/d_http_server.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/q_object_list_model.h>
#include <utilities/ui/user_text.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHostAddress>
#include <QQmlEngine>
#include <QTimer>

namespace {

const QString c_serviceName = QStringLiteral("api_server");

QSslCertificate servedByTheLiveServer()
{
    DConnectionManager *connections = DConnectionManager::instance();
    return connections ? connections->servedCertificate(c_serviceName) : QSslCertificate();
}

} // namespace

BeApiServer::BeApiServer(QObject *parent)
    : BeApiBase(QStringLiteral("config_api_server.json"), QStringLiteral("api_server"), parent)
{
    setObjectName(QStringLiteral("BeApiServer"));
    loadConfiguration();
    m_suppressConfigurationChanged = false;
    // Told on the thread that holds the server: queued to this one.
    if (DConnectionManager *connections = DConnectionManager::instance()) {
        connect(connections, &DConnectionManager::serverStateChanged, this, [this](const QString &serviceName) {
            if (serviceName == c_serviceName)
                emit servingChanged();
        }, Qt::QueuedConnection);
    }
    if (DCertificateManager *manager = certificateManager())
        connect(manager, &DCertificateManager::certificatesChanged, this, &BeApiServer::servingChanged);
}

QString BeApiServer::servingError() const
{
    DConnectionManager *connections = DConnectionManager::instance();
    return connections ? connections->serverError(c_serviceName) : QString();
}

QString BeApiServer::servedSubject() const
{
    return servedByTheLiveServer().subjectInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
}

QString BeApiServer::servedIssuer() const
{
    return servedByTheLiveServer().issuerInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
}

QStringList BeApiServer::servedNames() const
{
    const auto names = servedByTheLiveServer().subjectAlternativeNames();
    return names.values(QSsl::DnsEntry) + names.values(QSsl::IpAddressEntry);
}

QString BeApiServer::servedUntil() const
{
    const QSslCertificate certificate = servedByTheLiveServer();
    return certificate.isNull() ? QString() : certificate.expiryDate().toLocalTime().date().toString(Qt::ISODate);
}

QString BeApiServer::servedFingerprint() const
{
    const QSslCertificate certificate = servedByTheLiveServer();
    if (certificate.isNull())
        return QString();
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (int i = 0; i < digest.size(); i += 2)
        pairs.append(QString::fromLatin1(digest.mid(i, 2)));
    return pairs.join(QLatin1Char(':'));
}

bool BeApiServer::servesOwnMaterial() const
{
    const QSslCertificate served = servedByTheLiveServer();
    DCertificateManager *manager = certificateManager();
    return !served.isNull() && manager && manager->hasOwnMaterial() && manager->localCertificate() == served;
}

BeApiServer::~BeApiServer()
{
    cleanupTestResources();
}

void BeApiServer::registerClass()
{
    static const bool registered = [] {
        BeApiBase::registerClass();
        qmlRegisterType<BeApiServer>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeApiServer");
        return true;
    }();
    Q_UNUSED(registered)
}

void BeApiServer::enterConfigurationMode()
{
    // Nothing is suspended yet: the plant keeps its API while the page is
    // only shown. A test asks for the port when it needs it.
    m_configurationMode = true;
}

void BeApiServer::exitConfigurationMode()
{
    // The live server takes the port back as soon as it hears of this: a
    // self-test still running gives the port up first. The page leaves the
    // mode only as it closes, and the test goes with it.
    cleanupTestResources();
    m_configurationMode = false;
    // Also without a test: the live server then listens on the port just saved.
    emit configurationModeExited();
}

void BeApiServer::suspendLiveServer()
{
    if (!m_configurationMode || m_liveServerSuspended)
        return;
    m_liveServerSuspended = true;
    emit configurationModeEntered();
}

void BeApiServer::resumeLiveServer()
{
    if (!m_liveServerSuspended)
        return;
    m_liveServerSuspended = false;
    emit configurationModeExited();
}

// The server has no settings beyond the common ones.
void BeApiServer::loadSpecificConfiguration(const QJsonObject &) {}
void BeApiServer::saveSpecificConfiguration(QJsonObject &) const {}

void BeApiServer::performConnectionTest()
{
    // The server cannot be disabled; a flag written through the property is
    // put right without a notification or a change of the file.
    if (!isServiceEnabled()) {
        const bool suppressed = m_suppressConfigurationChanged;
        m_suppressConfigurationChanged = true;
        const QSignalBlocker blocker(this);
        setServiceEnabled(true);
        m_suppressConfigurationChanged = suppressed;
    }

    cleanupTestResources();

    testServer = new DHttpServer(this);
    testTimer = new QTimer(this);
    testTimer->setSingleShot(true);
    testTimer->setInterval(testTimeout());
    connect(testTimer, &QTimer::timeout, this, &BeApiServer::onTestTimeout);
    testTimer->start();

    if (usesTls()) {
        // Settings the live server could not serve on fail the test at once, with the live server's reason.
        QString error;
        const QSslConfiguration configuration = getSslConfiguration(DCertificateManager::ServerRole, &error);
        if (configuration.isNull()) {
            //% "The API server cannot serve on these settings: %1"
            failTest(UserText::filled(QT_TRID_NOOP("BeApiServer_test_unusable_settings"), { error }));
            return;
        }
        testServer->setSslConfiguration(configuration);
        testServer->setIgnoreTrustErrors(false);
    }

    testServer->registerRoute(QStringLiteral("GET"), QStringLiteral("/test"),
        [this](const QString &, const QString &, const QVariantMap &, const QByteArray &) {
            testRequestReceived = true;
            return QVariantMap {
                { QStringLiteral("status"), QStringLiteral("ok") },
                { QStringLiteral("message"), QStringLiteral("Test successful") },
            };
        });

    suspendLiveServer();
    if (!testServer->listen(QHostAddress::Any, quint16(port()))) {
        //% "Port %1 is already in use: stop the program that holds it and try again"
        failTest(UserText::filled(QT_TRID_NOOP("BeApiServer_test_port_occupied"), { QString::number(port()) }));
        return;
    }

    QCoreApplication::processEvents();
    QTimer::singleShot(requestDelay(), Qt::PreciseTimer, this, &BeApiServer::sendTestRequest);
}

void BeApiServer::sendTestRequest()
{
    if (!testServer) {
        D_LOG(critical) << "[BeApiServer] Test server was destroyed before sending request";
        cleanupTestResources();
        //% "The test server stopped before the test request"
        onConnectionTestCompleted(false, qtTrId("BeApiServer_test_server_destroyed"));
        return;
    }

    testClient = new DHttpClient(this);
    if (usesTls()) {
        testClient->setSslConfiguration(getSslConfiguration(DCertificateManager::ClientRole));
        testClient->setIgnoreTrustErrors(false);
    }
    const QUrl url = DHttpClient::buildApiUrl(QStringLiteral("localhost"), quint16(port()),
        QStringLiteral("test"), usesTls());
    // The reply counts only while its client is still the test's own: once
    // the test ended, a late reply (or the cancellation that releasing the
    // client causes) is dropped.
    const QPointer<DHttpClient> client = testClient;
    testClient->getWithCallback(url, {}, [this, client](bool ok, int statusCode, const QVariantMap &reply) {
        if (client && client == testClient)
            onTestHttpResponse(ok, statusCode, reply);
    });
}

void BeApiServer::onTestHttpResponse(bool success, int statusCode, QVariantMap response)
{
    if (testTimer)
        testTimer->stop();

    if (!testRequestReceived) {
        //% "The test request did not reach the server (check the TLS mode and the certificates)"
        failTest(qtTrId("BeApiServer_test_no_request"));
        return;
    }
    if (success && statusCode == 200) {
        cleanupTestResources();
        //% "The API server answered on port %1"
        onConnectionTestCompleted(
            true, UserText::filled(QT_TRID_NOOP("BeApiServer_test_success"), { QString::number(port()) }));
        return;
    }
    //% "The test request failed: %1"
    failTest(UserText::filled(
        QT_TRID_NOOP("BeApiServer_test_failed_http"), { response.value(QStringLiteral("error")).toString() }));
}

void BeApiServer::onTestTimeout()
{
    D_LOG(critical) << "[BeApiServer] Test timeout after" << testTimeout() << "ms";
    cleanupTestResources();
    //% "The API server did not answer within 5 seconds"
    onConnectionTestCompleted(false, qtTrId("BeApiServer_test_timeout"));
}

void BeApiServer::failTest(const QString &message)
{
    D_LOG(critical) << "[BeApiServer]" << qPrintable(message);
    cleanupTestResources();
    onConnectionTestCompleted(false, message);
}

void BeApiServer::cleanupTestResources()
{
    if (testTimer) {
        testTimer->stop();
        testTimer->deleteLater();
    }
    if (testClient) {
        // Dropping the client drops its request: a late reply is lost.
        testClient->disconnect();
        testClient->deleteLater();
    }
    if (testServer) {
        testServer->disconnect(this);
        testServer->close();
        testServer->deleteLater();
    }
    testTimer.clear();
    testClient.clear();
    testServer.clear();
    testRequestReceived = false;
    // The test's port is closed: the live server may have it back.
    resumeLiveServer();
}
