#pragma once

#include <comm/commlib_global.h>

#include <utilities/models/q_object_list_model.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QSslCertificate>
#include <QString>

/*!
 * One certificate file as the user interface shows it: the service forms
 * list the CA files of a service with their name, expiry date, SHA-256
 * fingerprint, issuer and subject.
 *
 * The item reads the file once, when it is given a path, and again on
 * reload(). A file may hold a certificate in PEM or in DER form; of a PEM
 * file holding several certificates, the first one is shown. Every property
 * is read-only.
 *
 * A file that cannot be read or holds no certificate leaves the item empty:
 * isValid() false, isExpired() true, daysUntilExpiry() -1 and empty texts.
 * Such a failure is written as a warning line and emits no change signal,
 * so callers check isValid() after setFilePath().
 *
 * Lists of items are shown through OLM_DCertificateData and filtered or
 * sorted through OLPM_DCertificateData. Their named roles are, from 257 on:
 * "fileName" (column 0), "expiration" (column 1), "fingerprint"
 * (column 2), then "filePath", "issuer", "subject", "isValid", "isExpired"
 * and "daysUntilExpiry", which are no columns. The titles of the three
 * columns are the translations of "ServiceItem_Cert_File",
 * "ServiceItem_Cert_Expiration" and "ServiceItem_Cert_Fingerprint", looked
 * up once, when the role definitions are first built: install the
 * translator before the first model is used.
 *
 * Items live on the user-interface thread and take no lock.
 */
class COMMLIB_EXPORT DCertificateData : public QObject
{
    Q_OBJECT
    //! The path of the certificate file.
    Q_PROPERTY(QString filePath READ getFilePath NOTIFY filePathChanged)
    //! The last component of the path.
    Q_PROPERTY(QString fileName READ getFileName NOTIFY filePathChanged)
    //! The expiry date as "yyyy-MM-dd" (UTC), empty without a certificate.
    Q_PROPERTY(QString expiration READ getExpiration NOTIFY expirationChanged)
    //! The SHA-256 digest in lower-case hexadecimal, byte pairs separated by ":".
    Q_PROPERTY(QString fingerprint READ getFingerprint NOTIFY fingerprintChanged)
    //! The issuer's first common name, empty when it has none.
    Q_PROPERTY(QString issuer READ getIssuer NOTIFY issuerChanged)
    //! The subject's first common name, empty when it has none.
    Q_PROPERTY(QString subject READ getSubject NOTIFY subjectChanged)
    //! Whether a certificate was read that Qt does not blacklist; the dates play no part.
    Q_PROPERTY(bool isValid READ isValid NOTIFY validityChanged)
    //! Whether the certificate has ended, or there is no expiry date.
    Q_PROPERTY(bool isExpired READ isExpired NOTIFY validityChanged)
    //! The whole days from now to the expiry date, negative once expired, -1 without a date.
    Q_PROPERTY(int daysUntilExpiry READ daysUntilExpiry NOTIFY expirationChanged)

public:
    //! An empty item.
    explicit DCertificateData(QObject *parent = nullptr);
    //! An item that loads \a filePath at once when it is not empty.
    explicit DCertificateData(const QString &filePath, QObject *parent = nullptr);
    ~DCertificateData() override;

    //! A new item for \a filePath without parent, owned by the returned pointer, as the list models hold them.
    static QSharedPointer<DCertificateData> create(const QString &filePath);

    /*!
     * Reads the certificate of \a filePath, PEM first, then DER. On success
     * the item takes the path and emits the change signals of its values
     * (see parseCertificate()). On failure (empty path, unreadable file, no
     * certificate) it returns false, writes a warning line for the last two
     * and is left empty, its path unchanged and no signal emitted.
     */
    bool loadFromFile(const QString &filePath);

    /*!
     * Points the item at \a filePath and loads it. The same path as now
     * does nothing; another one is stored and filePathChanged() is emitted
     * whether the load succeeds or not.
     */
    void setFilePath(const QString &filePath);

    //! Reads the current file again, for instance after it was replaced; returns whether it loaded.
    bool reload();

    //! Empties the item (certificate, dates and texts) but keeps its path; emits nothing.
    void clear();

    /*!
     * Takes the values from the certificate that was read: expiry date,
     * fingerprint, issuer, subject and validity, emitting in that order
     * expirationChanged(), fingerprintChanged(), issuerChanged(),
     * subjectChanged() and validityChanged(). Without a certificate the item
     * reads as invalid and nothing is emitted.
     */
    void parseCertificate();

    QString getFilePath() const { return m_filePath; }
    QString getFileName() const;
    QString getExpiration() const;
    QString getFingerprint() const { return m_fingerprint; }
    QString getIssuer() const { return m_issuer; }
    QString getSubject() const { return m_subject; }
    bool isValid() const { return m_isValid; }
    bool isExpired() const;
    int daysUntilExpiry() const;

    //! The named roles of the list models, built on first use and kept for the life of the process.
    static const QList<__qobjectsqmllist::RoleDefinition> &getRoleDefinitions();

    //! Registers DCertificateData, OLM_DCertificateData and OLPM_DCertificateData in the QML module "App" 1.0, on the
    //! first call only.
    static void registerClass();

    //! The last role number handed out: Qt::UserRole at load, 265 once the roles are built.
    static int m_lastRoleIndex;
    //! The last header column handed out: -1 at load, 2 once the roles are built.
    static int m_lastColumnIndex;

Q_SIGNALS:
    void filePathChanged();
    void expirationChanged();
    void fingerprintChanged();
    void issuerChanged();
    void subjectChanged();
    void validityChanged();

private:
    QString m_filePath;
    QSslCertificate m_certificate;
    bool m_isValid = false;
    QDateTime m_expiryDate;
    QString m_fingerprint;
    QString m_issuer;
    QString m_subject;
};

//! The object-list model of certificate items.
class COMMLIB_EXPORT OLM_DCertificateData : public __qobjectsqmllist::QObjectListModelBase<DCertificateData>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};

//! The filtering and sorting proxy over an OLM_DCertificateData.
class COMMLIB_EXPORT OLPM_DCertificateData : public __qobjectsqmllist::QObjectListModelProxy<DCertificateData>
{
    Q_OBJECT
    D_OBJECT_LIST_PROXY_MODEL
};
