#pragma once

#include <QString>

/*!
 * A password as a service's configuration file keeps it: scrambled with
 * DPasswordCrypto.
 *
 * The scrambling is salted anew at each call, so scrambling the same
 * password twice gives two texts. The text last read or written is kept
 * and written again for as long as the password it stands for stays the
 * same: saving an unchanged configuration then gives the same bytes, and
 * its file is left as it is.
 */
class StoredPassword
{
public:
    //! The password that \a scrambled stands for; a text that does not decode gives an empty one.
    QString read(const QString &scrambled);
    //! The text to store for \a password: the one last read or written while it still stands for it.
    QString scrambled(const QString &password);

private:
    QString m_scrambled;
    QString m_password;
};
