#pragma once

#include <comm/d_certificate_data.h>
#include <station/configuration/services/stored_password.h>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class DCertificateManager;
class DCommClient;
class QTimer;

/*!
 * The common back-end of the configuration pages of the station's network
 * services (API client and server, syslog client, MQTT client).
 *
 * It owns what every service shares: whether it is enabled, whether it uses
 * the built-in certificates or custom ones, the TLS mode, the peer's address
 * and port, the PKCS#12 package with its password, and the list of trusted
 * CA certificates kept in the service's certificates folder
 * ("<certificatesDirPath>/<certificatesFolderName>").
 *
 * saveConfiguration(), which the page calls as it goes, writes nothing
 * unless the user changed something since the configuration was loaded
 * (hasUnsavedChanges()): a page only visited leaves its file as it was, or
 * missing. A service that needs a server address is never saved enabled
 * without one: its settings are written, but as a disabled service, and
 * errorOccurred() says why (serverAddressMissing tells the page at once).
 *
 * The settings live in "config_<service>.json" of the configuration
 * directory. The services metadata (":/comm/services_metadata.json") says
 * per service whether it may be disabled, whether it is a server, whether it
 * uses a server address, and gives its default port and TLS mode. A file is
 * written only when its content changed; it and every package copied in are
 * readable by their owner only. Passwords are scrambled in the file and
 * never written to a log line.
 *
 * A derived class adds its own keys through loadSpecificConfiguration() and
 * saveSpecificConfiguration(), calls loadConfiguration() at the end of its
 * constructor and then clears the notification suppression. It may replace
 * the connection test; every test ends through onConnectionTestCompleted().
 *
 * Lives on the GUI thread.
 */
class BeServiceBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool serviceEnabled READ isServiceEnabled WRITE setServiceEnabled NOTIFY serviceEnabledChanged)
    Q_PROPERTY(bool testRunning READ isTestRunning NOTIFY testRunningChanged)
    Q_PROPERTY(bool canBeDisabled READ canBeDisabled CONSTANT)
    Q_PROPERTY(int tlsMode READ tlsMode WRITE setTlsMode NOTIFY tlsModeChanged)
    Q_PROPERTY(OLM_DCertificateData *serverCertificates READ getServerCertificates NOTIFY certificatesChanged)
    Q_PROPERTY(QString serverAddress READ serverAddress WRITE setServerAddress NOTIFY serverAddressChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(bool customizeService READ customizeService WRITE setCustomizeService NOTIFY customizeServiceChanged)
    Q_PROPERTY(QString p12FilePath READ getP12FilePath WRITE setP12FilePath NOTIFY p12FilePathChanged)
    Q_PROPERTY(QString p12FileName READ getP12FileName NOTIFY p12FilePathChanged)
    Q_PROPERTY(QString p12Password READ getP12Password WRITE setP12Password NOTIFY p12PasswordChanged)
    Q_PROPERTY(bool hasP12File READ hasP12File NOTIFY p12FilePathChanged)
    Q_PROPERTY(QString certificatesPath READ getCertificatesPath CONSTANT)
    Q_PROPERTY(bool allowSelfSigned READ allowSelfSigned WRITE setAllowSelfSigned NOTIFY allowSelfSignedChanged)
    Q_PROPERTY(int securityNotice READ securityNotice NOTIFY securityNoticeChanged)
    Q_PROPERTY(bool serverAddressMissing READ isServerAddressMissing NOTIFY serverAddressMissingChanged)

public:
    enum TlsMode {
        NoTls = 0, //!< plain TCP
        ServerOnly = 1, //!< only the server presents a certificate
        ClientAndServer = 2, //!< mutual TLS
    };
    Q_ENUM(TlsMode)

    //! Who besides the service's rightful peers can use it, as the page has it now.
    enum SecurityNotice {
        NoNotice = 0, //!< off, or TLS on material of the station's own
        BuiltInMaterialNotice = 1, //!< TLS on the built-in certificates: any copy of the program
        PlainNotice = 2, //!< no TLS: anyone on the network
        NoMaterialNotice = 3, //!< TLS on the station's material, and the station has none: nothing is served
    };
    Q_ENUM(SecurityNotice)

    ~BeServiceBase() override;

    //! Registers the type in QML module "App" 1.0 as uncreatable, on the first call only.
    static void registerClass();

    bool isServiceEnabled() const { return m_serviceEnabled; }
    void setServiceEnabled(bool enabled);
    bool isTestRunning() const { return m_testRunning; }
    int tlsMode() const { return m_tlsMode; }
    //! Any integer is stored; the pages offer the TlsMode values.
    void setTlsMode(int mode);
    QString serverAddress() const { return m_serverAddress; }
    void setServerAddress(const QString &address);
    int port() const { return m_port; }
    //! Refuses a port outside 1…65535 with errorOccurred() and keeps the current one.
    void setPort(int port);
    bool customizeService() const { return m_customizeService; }
    void setCustomizeService(bool customize);
    //! Names the package in the certificates folder; nothing is copied.
    void setP12FilePath(const QString &fileName);
    void setP12Password(const QString &password);
    bool allowSelfSigned() const { return m_allowSelfSigned; }
    void setAllowSelfSigned(bool allow);
    bool hasP12File() const { return !m_customizeService || !m_p12FileName.isEmpty(); }
    /*!
     * PlainNotice while the service is enabled without TLS;
     * NoMaterialNotice while it is enabled with TLS on the station's
     * material (not customised) and the certificate manager holds none;
     * BuiltInMaterialNotice when that material is built-in (the certificate
     * manager's default mode: test programs only); NoNotice otherwise.
     */
    int securityNotice() const;
    /*!
     * True while the service is enabled, uses a server address and has
     * none (blanks alone are none): saved so, it would be saved disabled.
     */
    bool isServerAddressMissing() const;
    //! Whether the user changed something since the configuration was loaded or saved.
    bool hasUnsavedChanges() const { return m_unsavedChanges; }

    //! The path of the configuration file; empty without a station configuration.
    QString configFilePath() const { return m_configFilePath; }
    //! "syslog_client" for "config_syslog_client.json"; empty for a name of another form.
    QString serviceName() const { return m_serviceName; }
    QString getCertificatesPath() const;
    //! The package's full path in the certificates folder, empty without a package.
    QString getP12FilePath() const;
    QString getP12FileName() const { return m_p12FileName; }
    QString getP12Password() const { return m_p12Password; }
    OLM_DCertificateData *getServerCertificates() const { return m_serverCertificates; }
    bool canBeDisabled() const;
    bool isServerRole() const;
    bool usesServerAddress() const;
    /*!
     * Whether self-signed roots are accepted: always on a station build;
     * on an editor build only a customised service may refuse them.
     */
    bool effectiveAllowSelfSigned() const;

    Q_INVOKABLE void addServerCertificate(const QString &filePath);
    Q_INVOKABLE void removeServerCertificate(int index);
    Q_INVOKABLE void reloadServerCertificate(int index);
    //! Copies \a filePath into the certificates folder and makes it the service's package.
    Q_INVOKABLE void selectP12File(const QString &filePath);

public slots:
    virtual void loadConfiguration();
    virtual void saveConfiguration();
    virtual void enterConfigurationMode();
    virtual void exitConfigurationMode();
    //! Starts one connection test from the event loop; ignored while one runs.
    void testConnection();

protected:
    virtual void loadSpecificConfiguration(const QJsonObject &json) = 0;
    //! The trusted certificates of the service's folder were added to or removed from; nothing by default.
    virtual void trustedCertificatesChanged() {}
    virtual void saveSpecificConfiguration(QJsonObject &json) const = 0;
    virtual void performConnectionTest();
    //! The description of the service handed to the connection manager; "p12Password" in clear.
    virtual QVariantMap buildConnectionTestConfig() const;

signals:
    void serviceEnabledChanged();
    void tlsModeChanged();
    void serverAddressChanged();
    void portChanged();
    void customizeServiceChanged();
    void allowSelfSignedChanged();
    void p12FilePathChanged();
    void p12PasswordChanged();
    void configurationChanged();
    void errorOccurred(const QString &message);
    void certificatesChanged();
    void connectionTestResult(bool success, const QString &message);
    void testRunningChanged();
    void securityNoticeChanged();
    void serverAddressMissingChanged();
    void configurationModeEntered();
    void configurationModeExited();

protected:
    BeServiceBase(const QString &configFileName, const QString &certificatesFolderName, QObject *parent);

    //! Clears testRunning and emits connectionTestResult(); every connection test ends here.
    void onConnectionTestCompleted(bool success, const QString &message);

    //! Points loading and saving at \a path, for a service whose file may live elsewhere.
    void setConfigFilePath(const QString &path) { m_configFilePath = path; }
    /*!
     * Makes the next save write the file even when its content equals the
     * last one read or written, and even when the user changed nothing.
     */
    void forgetConfigDigest()
    {
        m_configDigest.clear();
        m_unsavedChanges = true;
    }

    void addCertificateToModel(OLM_DCertificateData *model, const QString &filePath, const QString &destinationDir);
    void removeCertificateFromModel(OLM_DCertificateData *model, int index, const QString &certificatesDir);
    void reloadCertificateInModel(OLM_DCertificateData *model, int index);
    void loadCertificatesFromDisk(OLM_DCertificateData *model, const QString &dirPath);

    void loadMetadata() const;
    DCertificateManager *certificateManager() const { return m_certificateManager; }

    bool m_suppressConfigurationChanged = true;

private:
    bool packageApplies(int tlsMode) const;
    bool tlsFieldsApply() const;
    void notifyConfigurationChanged();
    //! Stores \a value, then emits \a changed and configurationChanged(); an equal value does nothing.
    template<typename T>
    void setValue(T &member, const T &value, void (BeServiceBase::*changed)());
    //! Refuses a null model with errorOccurred().
    bool acceptModel(OLM_DCertificateData *model);
    //! Refuses a null model or a row outside it with errorOccurred().
    bool acceptModelRow(OLM_DCertificateData *model, int index);
    //! Copies \a source to \a destination, keeping a file that already is the destination.
    static bool copyInto(const QString &source, const QString &destination);
    void finishTest(bool success, const QString &message);

    QString m_configFilePath;
    QString m_certificatesFolderName;
    QString m_p12FileName;
    QString m_p12Password;
    // Its text in the file, kept while the password is unchanged.
    StoredPassword m_storedP12Password;
    bool m_serviceEnabled = true;
    //! The file said disabled, so its settings were not read.
    bool m_storedSettingsUnread = false;
    //! A load that reads the settings of a file that says disabled.
    bool m_readStoredSettings = false;
    QByteArray m_configDigest;
    //! Set by every configurationChanged(), cleared by a load and by a save that wrote.
    bool m_unsavedChanges = false;
    int m_tlsMode = 0;
    OLM_DCertificateData *m_serverCertificates = nullptr;
    bool m_customizeService = false;
    bool m_allowSelfSigned = false;
    QPointer<DCertificateManager> m_certificateManager;
    QString m_serverAddress;
    int m_port = 0;
    bool m_testRunning = false;
    QString m_serviceName;
    mutable bool m_canBeDisabledValue = true;
    mutable bool m_metadataLoaded = false;
    mutable bool m_serverRole = false;
    mutable bool m_usesServerAddressValue = false;
    mutable QJsonObject m_metadataDefaults;

    QPointer<DCommClient> m_testClient;
    QPointer<QTimer> m_testTimer;
};
