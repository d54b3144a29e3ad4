#pragma once

#include <comm/d_certificate_manager.h>
#include <comm/d_station_certificates.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslKey>
#include <QString>
#include <QTimer>

class QSslSocket;

//! One set of TLS material: what a container and a CA file give.
struct DCertificateMaterial
{
    QSslCertificate localCertificate;
    QSslKey privateKey;
    QList<QSslCertificate> caCertificates;
};

/*!
 * The state and work of DCertificateManager, one source file per concern:
 * - d_certificate_manager.cpp: construction, start-up, config.json, audit
 *   lines, export, the public operations;
 * - d_certificate_material.cpp: containers and the checks of one
 *   certificate, shared by every concern (they touch no state), and the
 *   thread-safe readers;
 * - d_certificate_manager_loading.cpp: the built-in and custom material;
 * - d_certificate_manager_validation.cpp: validation runs and expiry;
 * - d_certificate_manager_modes.cpp: the two switches;
 * - d_certificate_manager_own.cpp: the station's own material: made,
 *   renewed, its client package exported; the other stations' CAs;
 * - d_certificate_manager_tls.cpp: the role configuration and the peer policy;
 * - d_certificate_manager_service.cpp: configurations of single services and
 *   the check of a user's container.
 *
 * Threads: the manager lives on the main thread, where start-up, switches,
 * validation and the timer run; switches and revalidation are main-thread
 * operations. Worker threads read the configuration through
 * cachedConfiguration() and materialCopy(); everything those read (mode,
 * material, cached configuration) is written under \c mutex, and readers
 * copy under it. The loaders read candidate material without touching the
 * manager's; installMaterial() replaces it in one step, so a failed loading
 * or switch leaves the material and its configuration as they were.
 */
class DCertificateManagerPrivate : public QObject
{
    Q_OBJECT

public:
    using CertificateMode = DCertificateManager::CertificateMode;
    using CertificateRole = DCertificateManager::CertificateRole;

    static constexpr int c_expiryWarningDays = 30;
    static constexpr int c_validationIntervalMs = 24 * 60 * 60 * 1000;

    explicit DCertificateManagerPrivate(DCertificateManager *q);

    // --- Material helpers (d_certificate_material.cpp); no state, any thread.

    /*!
     * Opens the PKCS#12 container \a path (a file, or a resource ":/…") with
     * \a password; writes the certificate, the key and the further
     * certificates only on success. Logs each step, never the password.
     */
    static bool loadP12File(const QString &path, const QString &password, QSslCertificate *certificate,
                            QSslKey *key, QList<QSslCertificate> *chain);
    //! Checks the dates and the blacklist of \a certificate; the first failing rule's text into \a error.
    static bool isCertificateValid(const QSslCertificate &certificate, QString *error = nullptr);
    /*!
     * The configuration of \a material: TLS 1.2 or later, VerifyPeer,
     * depth 3, its CA list and \a peerAuthorities only.
     */
    static QSslConfiguration configurationFor(const DCertificateMaterial &material,
                                              const QList<QSslCertificate> &peerAuthorities = {});

    // --- Thread-safe readers.
    CertificateMode currentMode() const;
    QSslConfiguration cachedConfiguration() const;
    DCertificateMaterial materialCopy() const;

    //! The mode's material and the other stations' CAs, one copy under the lock.
    QList<QSslCertificate> peerAuthoritiesCopy() const;

    // --- Start-up, config.json, audit, export (d_certificate_manager.cpp).
    void initialize();
    void loadModeConfig();
    bool saveModeConfig();
    //! Writes config.json for \a savedMode (the custom fields with it) before the mode is taken.
    bool saveModeConfig(CertificateMode savedMode);
    void auditLog(const QString &event, const QString &details, bool flag) const;
    bool exportConfiguration(const QString &destinationPath) const;
    QString customP12Path() const { return customDir + QLatin1Char('/') + customP12FileName; }
    QString customCaPath() const { return customDir + QLatin1Char('/') + customCaFileName; }

    // --- Loading (d_certificate_manager_loading.cpp).
    bool loadDefaultCertificates();
    bool loadCustomCertificates();
    /*!
     * Reads the built-in material of the run-time kind into \a candidate
     * without touching the manager's; \a label receives "HALVO" or "Editor".
     */
    bool readDefaultMaterial(DCertificateMaterial *candidate, QString *label) const;
    /*!
     * Reads a custom container \a p12Path (password \a password, in clear)
     * and the PEM CA file \a caPath into \a candidate without touching the
     * manager's material; the container's own chain is not used.
     */
    static bool readCustomMaterial(const QString &p12Path, const QString &password, const QString &caPath,
                                   DCertificateMaterial *candidate);
    //! Replaces the material with \a newMaterial and rebuilds the cached configuration.
    void installMaterial(const DCertificateMaterial &newMaterial);
    //! The same, with the mode of the new material set in the same step.
    void installMaterial(const DCertificateMaterial &newMaterial, CertificateMode newMode);
    void rebuildSslConfiguration();
    void setMode(CertificateMode newMode);

    // --- Validation (d_certificate_manager_validation.cpp).
    bool checkExpiryWarning(const QSslCertificate &certificate, int thresholdDays);
    /*!
     * The certificate checks of a validation run on \a candidate: the local
     * certificate, then each CA certificate. The first failing one is logged
     * and its error text goes out on certificatesInvalid(); nothing else.
     */
    bool checkMaterial(const DCertificateMaterial &candidate);
    bool validateCertificates();
    bool validateCACertificate(const QString &caFilePath) const;
    //! Starts the daily timer when it is stopped, on the manager's thread.
    void ensureValidationTimerRunning();

    // --- Switches (d_certificate_manager_modes.cpp).
    bool switchToDefaultModeImpl(bool confirmDelete);
    bool switchToCustomModeImpl(const QString &p12FilePath, const QString &password, const QString &caFilePath);
    void deleteCustomCertificates();

    // --- The station's own material (d_certificate_manager_own.cpp).
    //! The names the station's certificate should carry now.
    DStationCertificates::Names ownNames() const;
    bool makeOwnMaterialImpl(const QString &stationName);
    bool renewOwnMaterialImpl();
    //! Whether the own material's certificate ends within c_renewalDays or lacks a name it should carry.
    bool ownMaterialIsDue(const QSslCertificate &certificate) const;
    bool exportClientPackageImpl(const QString &folder, const QString &password, QString *error) const;
    //! The CA certificates of the other stations' folder, read anew.
    QList<QSslCertificate> readPeerAuthorities() const;
    //! Removes the files only the station's own material has (its CA's key, its client package).
    void deleteOwnFiles();
    void forgetOwnMaterial();
    QString ownAuthorityPath() const { return customDir + QLatin1Char('/') + ownAuthorityFileName; }
    QString ownClientPath() const { return customDir + QLatin1Char('/') + ownClientFileName; }
    //! Records why the manager holds no material (empty: it does).
    void setMaterialError(const QString &error);
    bool customMaterialConfigured() const { return customConfigured; }

    // --- Peer policy (d_certificate_manager_tls.cpp).
    void handleSslErrors(QSslSocket *socket, const QList<QSslError> &errors);

    DCertificateManager *q = nullptr;

    // Written under mutex, read by any thread through the readers above.
    mutable QMutex mutex;
    CertificateMode mode = DCertificateManager::DefaultMode;
    DCertificateMaterial material;
    //! The CA certificates of the other stations this one talks to; trusted besides the material's.
    QList<QSslCertificate> peerAuthorities;
    QSslConfiguration sslConfiguration;
    QString materialError;
    bool ownMaterial = false;
    //! config.json names the custom mode, whether its material loaded or not.
    bool customConfigured = false;

    // Fixed at construction.
    QString customDir;
    QString configFile;
    QString peerAuthoritiesDir;
    const QString caResource = QStringLiteral(":/certificates/ca_default.crt");
    const QString stationContainerResource = QStringLiteral(":/certificates/halvo_cert.p12");
    const QString editorContainerResource = QStringLiteral(":/certificates/editor_cert.p12");
    const QString stationPasswordResource = QStringLiteral(":/certificates/halvo_password.txt");
    const QString editorPasswordResource = QStringLiteral(":/certificates/editor_password.txt");

    // Main thread only. The built-in containers' passwords are read at each
    // built-in loading and never kept here.
    QString customCaFileName = QStringLiteral("ca.crt");
    QString customP12FileName = QStringLiteral("client.p12");
    QString scrambledCustomPassword;
    // The station's own material: what renews it and what it hands its clients.
    QString ownStationName;
    QString ownAuthorityFileName = QStringLiteral("station-ca.p12");
    QString scrambledAuthorityPassword;
    QString ownClientFileName = QStringLiteral("station-client.p12");
    QString scrambledClientPassword;
    int daysUntilExpiry = -1;
    bool expiryWarning = false;
    QTimer validationTimer;

private slots:
    void onValidationTimerTimeout();
};
