#pragma once

#include <QString>

namespace StationTest {
class TestCertificates;
}

namespace CommTest {

//! The files of a certificate that names another host than the one the test reaches.
struct ElsewhereIdentity
{
    QString certificatePath; //!< PEM
    QString keyPath; //!< PEM, unencrypted
    QString chainPath; //!< PEM: the certificate, then its CA
};

/*!
 * A certificate signed by the station CA of \a certificates (or by its
 * foreign CA), whose only name is "elsewhere.invalid" (common name and
 * subject alternative name), so that a peer reached as 127.0.0.1 or
 * localhost presenting it gives a HostNameMismatch and nothing else. Made
 * by the openssl command in \a folder; empty paths, and the reason in
 * \a error, when openssl failed.
 */
/*!
 * Writes the PEM file \a chainPath: the certificate of \a certificatePath,
 * then that of \a caPath, as a TLS server sends them. Returns \a chainPath,
 * empty when a file could not be read or written.
 */
QString writeChainFile(const QString &certificatePath, const QString &caPath, const QString &chainPath);

ElsewhereIdentity makeIdentityNamedElsewhere(const StationTest::TestCertificates &certificates, const QString &folder,
                                             bool foreign, QString *error);

} // namespace CommTest
