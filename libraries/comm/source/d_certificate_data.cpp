/*
 * Reads one certificate from a file and serves its expiry date, fingerprint and names as list
 * roles. Loading first clears the old values, then parses the content and caches the fields that
 * the getters return, so a failed load leaves an empty, invalid object. Expiry is not cached as a
 * verdict: isExpired() and daysUntilExpiry() compare the stored date with the clock at each call.
 */
#include <comm/d_certificate_data.h>

#include <utilities/logging/d_utilities_log.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

using __qobjectsqmllist::makeRoleDefinition;
using __qobjectsqmllist::RoleDefinition;

int DCertificateData::m_lastRoleIndex = Qt::UserRole;
int DCertificateData::m_lastColumnIndex = -1;

DCertificateData::DCertificateData(QObject *parent)
    : DCertificateData(QString(), parent)
{
}

DCertificateData::DCertificateData(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    if (!filePath.isEmpty())
        loadFromFile(filePath);
}

DCertificateData::~DCertificateData()
{
    clear();
}

QSharedPointer<DCertificateData> DCertificateData::create(const QString &filePath)
{
    return QSharedPointer<DCertificateData>::create(filePath);
}

bool DCertificateData::loadFromFile(const QString &filePath)
{
    clear();
    if (filePath.isEmpty())
        return false;

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        D_PLAIN_LOG(warning).noquote() << "DCertificateData: Failed to open certificate file:" << filePath;
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();

    // Service folders hold both forms under the same suffixes (".cer" is
    // either), so the content decides, not the name.
    QSslCertificate certificate(content, QSsl::Pem);
    if (certificate.isNull())
        certificate = QSslCertificate(content, QSsl::Der);
    if (certificate.isNull()) {
        D_PLAIN_LOG(warning).noquote() << "DCertificateData: Failed to parse certificate from file:" << filePath;
        return false;
    }

    m_certificate = certificate;
    m_filePath = filePath;
    parseCertificate();
    return true;
}

void DCertificateData::setFilePath(const QString &filePath)
{
    if (filePath == m_filePath)
        return;
    // Stored before the load, which itself records the path only on success: reload() can then
    // retry a file that could not be read yet.
    m_filePath = filePath;
    loadFromFile(filePath);
    Q_EMIT filePathChanged();
}

bool DCertificateData::reload()
{
    return loadFromFile(m_filePath);
}

// m_filePath must stay untouched here: reload() hands it by reference to loadFromFile(), which
// calls clear() before it looks at the path.
void DCertificateData::clear()
{
    m_certificate.clear();
    m_isValid = false;
    m_expiryDate = QDateTime();
    m_fingerprint.clear();
    m_issuer.clear();
    m_subject.clear();
}

// Each field is stored before its signal, and validityChanged() comes last, when the whole object
// describes the new certificate.
void DCertificateData::parseCertificate()
{
    if (m_certificate.isNull()) {
        m_isValid = false;
        return;
    }
    // Valid means parsed and not on Qt's blacklist. Dates play no part: an expired certificate can
    // be valid here, and isExpired() tells the rest.
    m_isValid = !m_certificate.isBlacklisted();

    m_expiryDate = m_certificate.expiryDate();
    Q_EMIT expirationChanged();

    // The 32 digest bytes become 64 hex digits with 31 colons between the pairs, 95 characters in
    // all.
    m_fingerprint = QString::fromLatin1(m_certificate.digest(QCryptographicHash::Sha256).toHex(':'));
    Q_EMIT fingerprintChanged();

    // A name may carry several common names or none; value(0) takes the first, or an empty string
    // from an empty list.
    m_issuer = m_certificate.issuerInfo(QSslCertificate::CommonName).value(0);
    Q_EMIT issuerChanged();

    m_subject = m_certificate.subjectInfo(QSslCertificate::CommonName).value(0);
    Q_EMIT subjectChanged();

    Q_EMIT validityChanged();
}

QString DCertificateData::getFileName() const
{
    return QFileInfo(m_filePath).fileName();
}

QString DCertificateData::getExpiration() const
{
    // Certificates carry their dates in UTC; the text keeps that date.
    return m_expiryDate.isValid() ? m_expiryDate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool DCertificateData::isExpired() const
{
    // A certificate without a readable date counts as expired, as does an object with nothing
    // loaded.
    return !m_expiryDate.isValid() || m_expiryDate < QDateTime::currentDateTime();
}

int DCertificateData::daysUntilExpiry() const
{
    if (!m_expiryDate.isValid())
        return -1;
    // Calendar dates are counted, not spans of 24 hours: from 23:00 to 01:00 on the next date is 1
    // day. A date already past gives a negative number.
    return static_cast<int>(QDateTime::currentDateTime().daysTo(m_expiryDate));
}

const QList<RoleDefinition> &DCertificateData::getRoleDefinitions()
{
    // Built at the first call and kept, so the translated titles stay in the language that was
    // active then.
    static const QList<RoleDefinition> definitions = [] {
        QList<RoleDefinition> list {
            makeRoleDefinition<DCertificateData>(QStringLiteral("fileName"), true, qtTrId("ServiceItem_Cert_File")),
            makeRoleDefinition<DCertificateData>(
                QStringLiteral("expiration"), true, qtTrId("ServiceItem_Cert_Expiration")),
            makeRoleDefinition<DCertificateData>(
                QStringLiteral("fingerprint"), true, qtTrId("ServiceItem_Cert_Fingerprint")),
        };
        for (const char *property : { "filePath", "issuer", "subject", "isValid", "isExpired", "daysUntilExpiry" }) {
            const QString propertyName = QString::fromLatin1(property);
            list.append(makeRoleDefinition<DCertificateData>(propertyName, false, propertyName));
        }
        return list;
    }();
    return definitions;
}

void DCertificateData::registerClass()
{
    __qobjectsqmllist::registerQmlTypesOnce<DCertificateData, OLM_DCertificateData, OLPM_DCertificateData>();
}
