/*
 * Loads a certificate, its private key and any further certificates from a PKCS#12 file. Each
 * failure leaves through fail(), which stores the text and returns false, and the key and
 * certificates already held are replaced only after all checks have passed.
 */
#include <comm/d_tls_material.h>

#include <comm/d_password_crypto.h>

#include <QFile>

bool TlsMaterial::fail(const QString &error)
{
    m_errorString = error;
    return false;
}

bool TlsMaterial::loadP12Package(const QString &path, const QString &password)
{
    m_errorString.clear();
    if (path.isEmpty())
        return fail(QStringLiteral("P12 package path is empty"));

    // Stored passwords are scrambled; one typed in a form is not. Either opens the package.
    const QString passPhrase = DPasswordCrypto::decrypt(password, true);

    if (!QFile::exists(path))
        return fail(QStringLiteral("P12 package file does not exist: %1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Failed to open P12 package file: %1").arg(file.errorString()));

    // The import writes into locals, so a package that is rejected here leaves the identity loaded
    // before it untouched; only the error text has changed by then.
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> further;
    const bool imported = QSslCertificate::importPkcs12(&file, &key, &certificate, &further, passPhrase.toUtf8());
    file.close();
    if (!imported)
        return fail(QStringLiteral("Failed to import P12 package (invalid format or wrong password)"));
    if (certificate.isNull())
        return fail(QStringLiteral("P12 package does not contain a valid certificate"));
    if (key.isNull())
        return fail(QStringLiteral("P12 package does not contain a valid private key"));

    m_localCertificate = certificate;
    m_privateKey = key;
    m_hasClientIdentity = true;
    // A package without further certificates leaves the CA list and its flag as they were, instead
    // of emptying them.
    if (!further.isEmpty()) {
        m_caCertificates = further;
        m_hasCaCertificates = true;
    }
    return true;
}
