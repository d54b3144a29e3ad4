#pragma once

#include <comm/commlib_global.h>

#include <QList>
#include <QSslError>
#include <QString>

/*!
 * \file
 * How the library names a TLS error in its log lines and error texts.
 *
 * Every user (TCP server and client, HTTP client, connection test) writes an
 * error with the same one-line description and only decides how to join the
 * lines, so one handshake failure reads the same everywhere.
 */

/*!
 * The fixed English name of \a error: the enumerator's name for the values
 * -1 to 36 ("OcspSigRequred" spelled as the enumerator is), otherwise
 * "UnknownSslError(<value>)". The table is our own text, neither read from
 * Qt's meta-object nor translated, so log lines stay stable across Qt versions.
 */
COMMLIB_EXPORT QString sslErrorName(QSslError::SslError error);

/*!
 * The one-line description of \a error: Qt's own text, a space and the
 * name in parentheses, for example
 * "The certificate has expired (CertificateExpired)".
 */
COMMLIB_EXPORT QString sslErrorDescription(const QSslError &error);

//! The descriptions of \a errors, one per line, joined with "\n".
COMMLIB_EXPORT QString sslErrorDescriptions(const QList<QSslError> &errors);
