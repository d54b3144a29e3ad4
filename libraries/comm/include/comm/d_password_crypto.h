#pragma once

#include <comm/commlib_global.h>

#include <QString>

/*!
 * The one place where passwords kept in configuration files are scrambled
 * and read back, so that every writer and reader uses the same key and
 * settings: the "p12Password" of a service file, the certificate manager's
 * custom container password, the main program's service settings.
 *
 * The key is the station setting DCommSettings::passwordScramblerKey().
 * Scrambling keeps a password from being read at a glance in a file; anyone
 * who holds the key can read it back. The empty text stands for "no
 * password" both ways and is never scrambled. No password, clear or
 * scrambled, is ever written to a log line.
 *
 * Both operations build their own scrambler, so they may run on any thread.
 */
class COMMLIB_EXPORT DPasswordCrypto
{
public:
    DPasswordCrypto() = delete;

    /*!
     * The scrambled text of \a password (automatic compression, SHA-1
     * integrity block); a random byte enters every call, so two calls give
     * different texts. Empty for an empty password or on failure.
     */
    static QString encrypt(const QString &password);

    /*!
     * The password that \a text scrambles. On failure (a plain password, a
     * damaged text, another key) the result is empty, or \a text unchanged
     * when \a fallbackToInput is true, for callers that may meet a password
     * stored in either form.
     */
    static QString decrypt(const QString &text, bool fallbackToInput);
};
