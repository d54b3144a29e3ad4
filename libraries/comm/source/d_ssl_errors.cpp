/*
 * Gives QSslError values readable text for logs and messages: the enumerator's name alone, the
 * name after Qt's own description, or one such line for each error of a list.
 */
#include <comm/d_ssl_errors.h>

#include <QStringList>

#include <array>

namespace {

// Indexed by the enumerator's value plus one, so that -1 is the first entry.
constexpr std::array<const char *, 38> c_names = {
    "UnspecifiedError",
    "NoError",
    "UnableToGetIssuerCertificate",
    "UnableToDecryptCertificateSignature",
    "UnableToDecodeIssuerPublicKey",
    "CertificateSignatureFailed",
    "CertificateNotYetValid",
    "CertificateExpired",
    "InvalidNotBeforeField",
    "InvalidNotAfterField",
    "SelfSignedCertificate",
    "SelfSignedCertificateInChain",
    "UnableToGetLocalIssuerCertificate",
    "UnableToVerifyFirstCertificate",
    "CertificateRevoked",
    "InvalidCaCertificate",
    "PathLengthExceeded",
    "InvalidPurpose",
    "CertificateUntrusted",
    "CertificateRejected",
    "SubjectIssuerMismatch",
    "AuthorityIssuerSerialNumberMismatch",
    "NoPeerCertificate",
    "HostNameMismatch",
    "NoSslSupport",
    "CertificateBlacklisted",
    "CertificateStatusUnknown",
    "OcspNoResponseFound",
    "OcspMalformedRequest",
    "OcspMalformedResponse",
    "OcspInternalError",
    "OcspTryLater",
    "OcspSigRequred",
    "OcspUnauthorized",
    "OcspResponseCannotBeTrusted",
    "OcspResponseCertIdUnknown",
    "OcspResponseExpired",
    "OcspStatusUnknown",
};

} // namespace

// CertificateExpired has the value 6, so index 7 of the table is read. The last entry belongs to
// value 36; a value outside the table, such as 37, gives "UnknownSslError(37)". An enumerator's
// place in the table is its meaning, so names may only be added in the order of Qt's values.
QString sslErrorName(QSslError::SslError error)
{
    const int value = static_cast<int>(error);
    const int index = value + 1;
    if (index >= 0 && index < static_cast<int>(c_names.size()))
        return QString::fromLatin1(c_names[static_cast<std::size_t>(index)]);
    return QStringLiteral("UnknownSslError(%1)").arg(value);
}

QString sslErrorDescription(const QSslError &error)
{
    // One substitution, so that a '%' inside Qt's text is never read as a placeholder.
    return QStringLiteral("%1 (%2)").arg(error.errorString(), sslErrorName(error.error()));
}

// The order of the errors is kept, with no line break after the last; an empty list gives an empty
// string.
QString sslErrorDescriptions(const QList<QSslError> &errors)
{
    QStringList lines;
    lines.reserve(errors.size());
    for (const QSslError &error : errors)
        lines.append(sslErrorDescription(error));
    return lines.join(QLatin1Char('\n'));
}
