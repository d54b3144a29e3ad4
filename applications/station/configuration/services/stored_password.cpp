#include <station/configuration/services/stored_password.h>

#include <comm/d_password_crypto.h>

QString StoredPassword::read(const QString &scrambled)
{
    const QString password = DPasswordCrypto::decrypt(scrambled, false);
    // A text that does not decode is not written back.
    m_scrambled = password.isEmpty() ? QString() : scrambled;
    m_password = password;
    return password;
}

QString StoredPassword::scrambled(const QString &password)
{
    if (m_scrambled.isEmpty() || m_password != password) {
        m_scrambled = DPasswordCrypto::encrypt(password);
        m_password = password;
    }
    return m_scrambled;
}
