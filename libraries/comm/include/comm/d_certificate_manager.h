#pragma once

#include <comm/commlib_global.h>

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QMetaType>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QVariantMap>

class QSslSocket;
class DCertificateManagerPrivate;

/*!
 * The outcome of checking a PKCS#12 container that a user has chosen
 * (DCertificateManager::validateP12Certificate()). A failed check leaves
 * every flag false and says why in errorMessage.
 */
struct COMMLIB_EXPORT DCertificateValidationResult
{
    Q_GADGET
    Q_PROPERTY(bool isValid MEMBER isValid)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
    Q_PROPERTY(QString subject MEMBER subject)
    Q_PROPERTY(QString issuer MEMBER issuer)
    Q_PROPERTY(QDateTime expiryDate MEMBER expiryDate)
    Q_PROPERTY(int daysUntilExpiry MEMBER daysUntilExpiry)
    Q_PROPERTY(bool hasCertificate MEMBER hasCertificate)
    Q_PROPERTY(bool hasPrivateKey MEMBER hasPrivateKey)
    Q_PROPERTY(bool datesValid MEMBER datesValid)

public:
    bool isValid = false;
    QString errorMessage;
    QString subject; //!< the subject's common names, joined with ", "
    QString issuer; //!< the issuer's common names, joined with ", "
    QDateTime expiryDate;
    int daysUntilExpiry = -1;
    bool hasCertificate = false;
    bool hasPrivateKey = false;
    bool datesValid = false;
};

/*!
 * The station's TLS trust material and the one source of every TLS
 * configuration its services use: a CA list, a local certificate and its
 * private key, the same for the server and the client role.
 *
 * The manager works in one of two modes:
 * - CustomMode: material of the station's own, kept in
 *   "<certificatesDirPath>/custom"; "<certificatesDirPath>/config.json"
 *   remembers the mode, the file names and the passwords in scrambled form
 *   (DPasswordCrypto). Either the station made it itself
 *   (makeOwnMaterial(): a CA of its own, its certificate and a client
 *   package, as a computer makes its SSH host keys), or a user installed a
 *   container and a CA file (switchToCustomMode(): a plant's CA, or on an
 *   editor-only installation the client package a station exported).
 * - DefaultMode: built-in material in the resources (":/certificates/…"):
 *   a CA certificate and a PKCS#12 container for a station or for an
 *   editor-only installation (pre-configuration flag "isEditorOnly"), each
 *   with its password beside it. The station program carries none, so
 *   that no private key is shared by two stations: in DefaultMode it holds
 *   no material, hasMaterial() is false, materialError() says why, and the
 *   services that would run on it serve nothing. Test programs may link
 *   material of their own.
 *
 * A station starts with makeOwnMaterialWhereNone(): a first start, or an
 * older station that ran on built-in material, makes its own. The
 * station's own certificate runs two years and is renewed under the same
 * CA c_renewalDays before it ends (and when it lacks a name the station
 * is reached by), at start and at the daily check, so that the clients
 * that trust its CA notice nothing.
 *
 * The CA certificates of the other stations this one talks to
 * (peerAuthoritiesPath(), the API client's certificates folder) are
 * trusted besides the material's own CA list, in both roles: a station
 * whose CA is there is accepted as a server this one calls and as a client
 * that calls this one.
 *
 * A switch of mode installs new material only once it has loaded and
 * validated; a refused switch keeps the material, the files and the mode
 * that worked before. Every successful switch emits modeChanged() and then
 * certificatesChanged(), on which holders of a copy of the material (the
 * MQTT transport) rebuild theirs.
 *
 * The material is checked at start, after every switch, on request and once
 * every 24 hours; expiryWarningChanged() tells when the local certificate
 * comes within 30 days of its end. Security-relevant events are written as
 * audit lines "DCertificateManager [AUDIT]: <event> - <details>".
 *
 * The manager lives on the main thread, which makes the first instance()
 * call and owns the daily timer; the switches and revalidateCertificates()
 * are main-thread operations. The configuration getters
 * (getSslConfiguration(), buildSslConfiguration()) may be called from any
 * thread: they copy the material under a lock that the switches take too.
 */
class COMMLIB_EXPORT DCertificateManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(CertificateMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool isDefaultMode READ isDefaultMode NOTIFY modeChanged)
    Q_PROPERTY(bool isCustomMode READ isCustomMode NOTIFY modeChanged)
    Q_PROPERTY(QString customCertsPath READ customCertsPath NOTIFY customCertsPathChanged)
    Q_PROPERTY(int daysUntilExpiry READ daysUntilExpiry NOTIFY expiryWarningChanged)
    Q_PROPERTY(bool hasExpiryWarning READ hasExpiryWarning NOTIFY expiryWarningChanged)
    Q_PROPERTY(bool hasMaterial READ hasMaterial NOTIFY certificatesChanged)
    Q_PROPERTY(bool hasOwnMaterial READ hasOwnMaterial NOTIFY certificatesChanged)
    Q_PROPERTY(QString materialError READ materialError NOTIFY certificatesChanged)

public:
    enum CertificateMode {
        DefaultMode = 0, //!< the built-in material
        CustomMode = 1, //!< material supplied by the user
    };
    Q_ENUM(CertificateMode)

    enum CertificateRole {
        ServerRole = 0,
        ClientRole = 1,
    };
    Q_ENUM(CertificateRole)

    using ValidationResult = DCertificateValidationResult;

    //! Days before its end from which the station renews its own certificate.
    static constexpr int c_renewalDays = 60;
    //! The folder of the other stations' CAs below "certificatesDirPath": the API client's.
    static constexpr const char c_peerAuthoritiesFolder[] = "api_client";

    /*!
     * The process-wide manager, created, loaded and validated at the first
     * call (thread-safe; that call must come from the main thread, which
     * then owns the manager). Never destroyed.
     */
    static DCertificateManager *instance();

    /*!
     * A manager of its own, loaded and validated like the instance but never
     * returned by instance(); for tools and tests.
     */
    explicit DCertificateManager(QObject *parent = nullptr);
    ~DCertificateManager() override;

    CertificateMode mode() const;
    bool isDefaultMode() const;
    bool isCustomMode() const;
    //! "<certificatesDirPath>/custom", fixed when the manager was made.
    QString customCertsPath() const;
    //! Whole days to the local certificate's end, as of the last successful validation; -1 before it.
    int daysUntilExpiry() const;
    //! Whether the last successful validation found the local certificate within 30 days of its end.
    bool hasExpiryWarning() const;

    //! Whether a local certificate and its key are loaded.
    bool hasMaterial() const;
    //! Why no material is loaded, for the logs and the screen; empty while it is.
    QString materialError() const;
    //! Whether the material was made by this station, which renews it and gives its client package.
    bool hasOwnMaterial() const;
    //! The certificate the station presents; null without material.
    QSslCertificate localCertificate() const;
    //! The other stations' CAs, as last read from peerAuthoritiesPath().
    QList<QSslCertificate> peerAuthorities() const;
    //! "<certificatesDirPath>/api_client", fixed when the manager was made.
    QString peerAuthoritiesPath() const;

    /*!
     * Makes new material of the station's own, named \a stationName (the
     * host name when empty): a new CA, the station's certificate (two
     * years, naming this computer's host name, addresses and the station
     * setting "certificateNames", DCommSettings) and a client package, and
     * installs it in the custom mode, each file readable by the station's
     * account only. The clients of earlier material are refused from then
     * on. False with errorOccurred() when it could not be made or written;
     * the material in use is kept then.
     */
    Q_INVOKABLE bool makeOwnMaterial(const QString &stationName);
    /*!
     * A station's start: makes its own material (makeOwnMaterial()) when it
     * holds none of its own: no config.json, the default mode of an older
     * station, or own material that no longer loads. Material a user
     * installed is left alone, loaded or not: false when it did not load,
     * with materialError(). Whether the station has material afterwards.
     */
    bool makeOwnMaterialWhereNone(const QString &stationName);
    /*!
     * New certificates for the station and its client package under the
     * station's own CA, for the names of now; what start-up and the daily
     * check do when the certificate is due. False without own material.
     */
    Q_INVOKABLE bool renewOwnMaterial();
    /*!
     * Writes what a client of this station needs into \a folder:
     * "station-ca.crt" (its CA), "client.p12" (its client package, under
     * \a password, readable by the owner only) and "client.crt". Only with
     * material of the station's own; false with \a error otherwise.
     */
    bool exportClientPackage(const QString &folder, const QString &password, QString *error = nullptr);
    //! Reads the other stations' CAs again; certificatesChanged() when they changed.
    Q_INVOKABLE void reloadPeerAuthorities();

    /*!
     * Installs the container \a p12FilePath (password \a password, in clear)
     * and the PEM CA file \a caFilePath as custom material. A container that
     * does not open or whose certificate is not valid, a CA file that cannot
     * be read or holds no PEM certificate are refused with errorOccurred()
     * and change nothing. Material that passes these checks but fails its
     * validation is refused with certificatesInvalid() and changes nothing
     * either. On success the files replace the custom ones, config.json
     * records the mode, and modeChanged() and certificatesChanged() follow;
     * a config.json that cannot be written puts the previous files back and
     * refuses the switch with errorOccurred().
     */
    Q_INVOKABLE bool switchToCustomMode(const QString &p12FilePath, const QString &password,
                                        const QString &caFilePath);
    /*!
     * Goes back to the built-in material. With \a confirmDelete the custom
     * files are removed, once the built-in material has loaded and
     * validated; a failure keeps the current mode, material and files.
     */
    Q_INVOKABLE bool switchToDefaultMode(bool confirmDelete);
    Q_INVOKABLE bool switchToDefaultMode();

    //! Checks a container before it is used; the password as the user typed it.
    Q_INVOKABLE DCertificateValidationResult validateP12Certificate(const QString &p12FilePath,
                                                                    const QString &password);
    //! Checks the dates of every PEM certificate of \a caFilePath without changing anything.
    Q_INVOKABLE bool validateCACertificate(const QString &caFilePath);
    //! Validates the current material now; the result and signals of a validation run.
    Q_INVOKABLE bool revalidateCertificates();
    //! Copies config.json and, in CustomMode, the custom files into \a destinationPath.
    Q_INVOKABLE bool exportConfiguration(const QString &destinationPath);

    //! Every role is available while the manager exists.
    bool isRoleAvailable(CertificateRole role) const;

    /*!
     * The configuration of the current material for \a role (the same for
     * both): TLS 1.2 or later, peer verification with depth 3, the
     * manager's CA list only. With \a custom it is built afresh and only in
     * CustomMode; otherwise a null configuration.
     */
    QSslConfiguration getSslConfiguration(CertificateRole role, bool custom) const;

    /*!
     * Attaches the peer-error policy to \a socket, which must live on the
     * manager's thread: in DefaultMode a host-name mismatch alone is
     * accepted (peers reached by address), every other error fails the
     * handshake; in CustomMode every error fails it and errorOccurred()
     * reports it.
     */
    void setupSslErrorHandling(QSslSocket *socket);

    /*!
     * The TLS configuration of one service from its configuration map
     * ("tlsMode", "customizeService", "p12FilePath", "p12Password" in clear,
     * "certificatesPath"): null when "tlsMode" is 0 and on every failure; the
     * manager's configuration when the service is not customised (null
     * without material); otherwise one built from the service's own
     * container and CA folder.
     */
    QSslConfiguration buildSslConfiguration(CertificateRole role, const QVariantMap &serviceConfig) const;
    /*!
     * The same, with the reason of a failure in \a error, for the screen and
     * the log: no material, no package chosen for a server, a package
     * without a password (which counts as none), a password kept in clear
     * in the file ("p12PasswordUnreadable"), a package that does not open,
     * no client CA for a server of mutual TLS. Empty on success and for
     * tlsMode 0.
     */
    QSslConfiguration buildSslConfiguration(CertificateRole role, const QVariantMap &serviceConfig,
                                            QString *error) const;

signals:
    void modeChanged(DCertificateManager::CertificateMode newMode);
    void certificatesValidated();
    void certificatesInvalid(const QString &reason);
    /*!
     * The material or the trusted CAs were replaced (a switch of mode, own
     * material made or renewed, the other stations' CAs read again):
     * holders of a copy rebuild theirs. May be emitted on any thread the
     * operations were called on; the manager lives on the main thread.
     */
    void certificatesChanged();
    void expiryWarningChanged();
    //! Declared for the property; the path never changes.
    void customCertsPathChanged();
    void errorOccurred(const QString &error);

private:
    friend class DCertificateManagerPrivate;

    DCertificateManagerPrivate *d = nullptr;
};

Q_DECLARE_METATYPE(DCertificateValidationResult)
