#pragma once

#include <QSslConfiguration>

/*!
 * What every TLS server of the station offers its peers, whoever built its
 * configuration: TLS 1.2 or later, and only the cipher suites it uses,
 * authenticated encryption with forward secrecy (TLS 1.3's suites, and
 * ECDHE with AES-GCM or ChaCha20-Poly1305 in TLS 1.2). Qt's default list
 * also holds the PSK suites (a server socket always answers PSK clients)
 * and CBC suites with SHA-1, which a plant's scan rightly reports and no
 * client of the station needs.
 *
 * A server that asks for client certificates names the certificate
 * authorities it accepts in its request, so that a client holding several
 * certificates presents the right one: nameTrustedAuthorities() makes
 * every server-side TLS connection of the process send the subjects of
 * the CA certificates its configuration trusts (the request's
 * "certificate_authorities"). Qt offers no setting for that list; it is
 * set on each OpenSSL connection as OpenSSL creates it.
 */
namespace ServerTlsPolicy {

//! \a configuration restricted to the station's server protocols and suites.
QSslConfiguration restricted(const QSslConfiguration &configuration);

//! The suites a station's server offers, strongest first.
QList<QSslCipher> ciphers();

//! From now on, every server connection that verifies its peers names the CAs it trusts; any thread, once.
void nameTrustedAuthorities();

} // namespace ServerTlsPolicy
