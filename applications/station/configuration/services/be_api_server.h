#pragma once

#include <station/configuration/services/be_api_base.h>

#include <QPointer>
#include <QSslCertificate>
#include <QStringList>
#include <QVariantMap>

class DHttpClient;
class DHttpServer;
class QTimer;

/*!
 * The back-end of the API server's configuration page (service
 * "api_server", file "config_api_server.json"). The server's settings are
 * all those of the common service configuration; this class adds a
 * self-test of them.
 *
 * The self-test starts a temporary HTTP or HTTPS server on the configured
 * port with the single route GET "/test", requests that route from the
 * station itself through "localhost" 200 ms later, and passes when the
 * route was reached and answered with status 200 within five seconds.
 *
 * The live API server keeps serving while the page is shown: only a test,
 * which needs its port, suspends it. In configuration mode (the page's
 * lifetime) a test emits configurationModeEntered() before it listens,
 * which the page turns into the application's suspendApiServer() (that
 * returns once the port is free), and configurationModeExited() once its
 * own server is closed, which lets the live server listen again. Leaving
 * configuration mode emits configurationModeExited() too: the page leaves
 * it after saving, so the live server then listens on the saved port. Out
 * of configuration mode a test suspends nothing, and reports the port as
 * occupied while the live server holds it.
 *
 * With TLS the test client verifies the test server against the trusted
 * certificates of the configuration, and in mutual TLS the server verifies
 * the client alike: a test that passes shows that a peer holding those
 * certificates will be accepted. Trust errors are never waived.
 *
 * Exactly one connectionTestResult() ends each test: the reply, the
 * time-out or a failure to listen. Destroying the back-end during a test
 * releases everything and reports nothing; leaving configuration mode
 * releases the test server first too, so that the live server resumed then
 * finds its port free.
 *
 * The page also says what the live server serves now: the certificate it
 * presents to its clients (the station's own, or the customised service's
 * package), or why it serves nothing (servingError, also reported on the
 * application's notice bar). It follows the server as it takes new
 * material (made again, renewed).
 *
 * Lives on the GUI thread.
 */
class BeApiServer : public BeApiBase
{
    Q_OBJECT
    //! Why the live API server serves nothing; empty while it serves.
    Q_PROPERTY(QString servingError READ servingError NOTIFY servingChanged)
    //! The common name of the certificate the live server presents; empty when none.
    Q_PROPERTY(QString servedSubject READ servedSubject NOTIFY servingChanged)
    //! The common name of its issuer.
    Q_PROPERTY(QString servedIssuer READ servedIssuer NOTIFY servingChanged)
    //! The host names and addresses it names.
    Q_PROPERTY(QStringList servedNames READ servedNames NOTIFY servingChanged)
    //! Its last day, "yyyy-MM-dd"; empty when none.
    Q_PROPERTY(QString servedUntil READ servedUntil NOTIFY servingChanged)
    //! Its SHA-256 fingerprint, colon-separated hexadecimal; empty when none.
    Q_PROPERTY(QString servedFingerprint READ servedFingerprint NOTIFY servingChanged)
    //! Whether it is the station's own material, which the station renews before it ends.
    Q_PROPERTY(bool servesOwnMaterial READ servesOwnMaterial NOTIFY servingChanged)
public:
    //! The time a self-test may take from its start, in ms.
    static constexpr int testTimeout() { return 5000; }
    //! The delay between listening and sending the test request, in ms.
    static constexpr int requestDelay() { return 200; }

    explicit BeApiServer(QObject *parent = nullptr);
    ~BeApiServer() override;

    //! Registers the type in QML module "App" 1.0 as creatable, on the first call only.
    static void registerClass();

    QString servingError() const;
    QString servedSubject() const;
    QString servedIssuer() const;
    QStringList servedNames() const;
    QString servedUntil() const;
    QString servedFingerprint() const;
    bool servesOwnMaterial() const;

signals:
    void servingChanged();

public slots:
    void enterConfigurationMode() override;
    void exitConfigurationMode() override;

protected:
    void loadSpecificConfiguration(const QJsonObject &json) override;
    void saveSpecificConfiguration(QJsonObject &json) const override;
    void performConnectionTest() override;

private slots:
    void onTestTimeout();
    void onTestHttpResponse(bool success, int statusCode, QVariantMap response);
    void sendTestRequest();

private:
    //! Releases the test server, client and timer; safe when no test runs.
    void cleanupTestResources();
    bool usesTls() const { return tlsMode() != NoTls; }
    void failTest(const QString &message);
    //! In configuration mode: asks for the live server's port (once per test).
    void suspendLiveServer();
    //! Gives the live server its port back when a test asked for it.
    void resumeLiveServer();

    bool m_configurationMode = false;
    bool m_liveServerSuspended = false;
    QPointer<DHttpServer> testServer;
    QPointer<DHttpClient> testClient;
    QPointer<QTimer> testTimer;
    bool testRequestReceived = false;
};
