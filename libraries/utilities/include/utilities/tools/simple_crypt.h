#pragma once

#include <utilities/utilslib_global.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

/*!
 * Scrambles short secrets, in practice passwords kept in configuration
 * files, under a 64-bit key, and reads them back with an integrity check.
 *
 * This is obfuscation, not encryption: it keeps a password from being read
 * at a glance in a file, nothing more. The key belongs to the caller, who
 * keeps it in a setting; the scrambler never logs a key or a clear text.
 *
 * A scrambled value is laid out as
 *
 *     version (always 3) | flags | body
 *
 * where the body is one random byte, the integrity block (the big-endian
 * checksum() of d_utilities_maps.h or a SHA-1 digest of the payload, or
 * nothing) and the payload (the clear bytes, or their qCompress() form at
 * level 9). Flag 1 marks a compressed payload, 2 a checksum, 4 a SHA-1
 * digest. Every body byte is XORed with key byte (position mod 8), least
 * significant key byte first, and with the previous scrambled byte, so the
 * random byte changes the whole value. The text form is that value in
 * standard Base64.
 *
 * Stored values depend on this layout byte for byte: it must not change.
 *
 * Unscrambling follows the flags of its input, whatever the modes of the
 * object. Each operation ends with errorOccurred(), NoError on success;
 * lastError() keeps the result of the latest one. Use an object from one
 * thread at a time.
 */
class UTILSLIB_EXPORT SimpleCrypt : public QObject
{
    Q_OBJECT

public:
    //! The result of the latest operation.
    enum Error : int {
        ErrorNoError = 0, //!< success
        ErrorCypherTooShort = 1, //!< the scrambled input holds fewer than 3 bytes
        ErrorUnknownVersion = 3, //!< the first byte is not the version 3: not a scrambled value
        ErrorIntegrityFailed = 4, //!< wrong key, damaged value, or too short for its integrity block
    };
    Q_ENUM(Error)

    //! When scrambling compresses the payload.
    enum CompressionMode : int {
        CompressionAuto = 0, //!< only when that makes the payload shorter (default)
        CompressionAlways = 1,
        CompressionNever = 2, //!< as any value other than 0 and 1
    };
    Q_ENUM(CompressionMode)

    //! Which integrity block scrambling adds.
    enum IntegrityProtectionMode : int {
        ProtectionNone = 0, //!< as any value other than 1 and 2
        ProtectionChecksum = 1, //!< 16-bit checksum() (default)
        ProtectionHash = 2, //!< 20-byte SHA-1 digest
    };
    Q_ENUM(IntegrityProtectionMode)

    /*!
     * A scrambler with \a key, automatic compression and the checksum. Key 0
     * is a working key like any other: its values are still chained.
     */
    explicit SimpleCrypt(quint64 key = 0);

    //! Replaces the key; later operations use the new one.
    void setKey(quint64 key);

    void setCompressionMode(CompressionMode mode) { m_compression = mode; }
    CompressionMode compressionMode() const { return m_compression; }

    void setIntegrityProtectionMode(IntegrityProtectionMode mode) { m_integrity = mode; }
    IntegrityProtectionMode integrityProtectionMode() const { return m_integrity; }

    //! The result of the latest operation.
    Error lastError() const { return m_error; }

    //! The scrambled form of \a plaintext. Scrambling cannot fail.
    QByteArray encryptToByteArray(const QByteArray &plaintext) const;
    //! The scrambled form of the UTF-8 bytes of \a plaintext.
    QByteArray encryptToByteArray(const QString &plaintext) const;
    //! The Base64 text of encryptToByteArray().
    QString encryptToString(const QByteArray &plaintext) const;
    QString encryptToString(const QString &plaintext) const;

    /*!
     * The clear bytes of the scrambled value \a cypher, or an empty array
     * with the error reported. A compressed payload that does not inflate
     * gives an empty array with ErrorNoError.
     */
    QByteArray decryptToByteArray(const QByteArray &cypher) const;
    //! Base64-decodes \a cypherText (characters outside the alphabet are skipped) and unscrambles it.
    QByteArray decryptToByteArray(const QString &cypherText) const;
    //! decryptToByteArray() read as UTF-8.
    QString decryptToString(const QByteArray &cypher) const;
    QString decryptToString(const QString &cypherText) const;

signals:
    //! Emitted once at the end of every operation with its result.
    void errorOccurred(SimpleCrypt::Error error) const;

private slots:
    void keepError(SimpleCrypt::Error error);

private:
    void splitKey();

    quint64 m_key;
    QVector<char> m_keyBytes;
    CompressionMode m_compression = CompressionAuto;
    IntegrityProtectionMode m_integrity = ProtectionChecksum;
    Error m_error = ErrorNoError;
};
