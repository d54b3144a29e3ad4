/*
 * Turns a password into text and back with SimpleCrypt, under the scrambler key of the station's
 * settings. Text can be read back only while those settings still give the key it was made with.
 */
#include <comm/d_password_crypto.h>

#include <comm/d_comm_settings.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/simple_crypt.h>

QString DPasswordCrypto::encrypt(const QString &password)
{
    if (password.isEmpty())
        return QString();
    SimpleCrypt crypt(DCommSettings::station().passwordScramblerKey());
    crypt.setCompressionMode(SimpleCrypt::CompressionAuto);
    // The hash travels inside the text, which lets decrypt() notice a wrong key or damaged text
    // through lastError().
    crypt.setIntegrityProtectionMode(SimpleCrypt::ProtectionHash);
    const QString result = crypt.encryptToString(password);
    if (crypt.lastError() != SimpleCrypt::ErrorNoError) {
        D_STATIC_LOG(critical) << "DPasswordCrypto: Failed to encrypt password, error:"
                               << static_cast<int>(crypt.lastError());
        return QString();
    }
    return result;
}

QString DPasswordCrypto::decrypt(const QString &text, bool fallbackToInput)
{
    if (text.isEmpty())
        return QString();
    SimpleCrypt crypt(DCommSettings::station().passwordScramblerKey());
    const QString result = crypt.decryptToString(text);
    if (crypt.lastError() == SimpleCrypt::ErrorNoError)
        return result;
    // Covers values that were stored as plain text: the input comes back unchanged and nothing is
    // logged.
    if (fallbackToInput)
        return text;
    D_STATIC_LOG(critical) << "DPasswordCrypto: Failed to decrypt password, error:"
                           << static_cast<int>(crypt.lastError());
    return QString();
}
