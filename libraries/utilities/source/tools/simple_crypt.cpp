#include <utilities/tools/simple_crypt.h>

#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_maps.h>

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr char c_version = 3;

enum Flag : char {
    FlagCompressed = 0x01,
    FlagChecksum = 0x02,
    FlagHash = 0x04,
};

constexpr int c_checksumSize = 2;
constexpr int c_hashSize = 20;
//! The most deflate makes of one byte: a compressed block claiming more for its size is no block it wrote.
constexpr quint64 c_deflateMostRatio = 1032;

QByteArray bigEndian16(quint16 value)
{
    QByteArray bytes(c_checksumSize, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

SimpleCrypt::SimpleCrypt(quint64 key)
    : m_key(key)
{
    splitKey();
    // The scrambling operations are const; the error they report reaches the object through its own signal.
    connect(this, &SimpleCrypt::errorOccurred, this, &SimpleCrypt::keepError, Qt::DirectConnection);
}

void SimpleCrypt::setKey(quint64 key)
{
    m_key = key;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    m_keyBytes.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = char((m_key >> (8 * i)) & 0xff);
}

void SimpleCrypt::keepError(SimpleCrypt::Error error)
{
    m_error = error;
}

QByteArray SimpleCrypt::encryptToByteArray(const QByteArray &plaintext) const
{
    char flags = 0;
    QByteArray payload = plaintext;
    if (m_compression == CompressionAlways || m_compression == CompressionAuto) {
        const QByteArray compressed = qCompress(plaintext, 9);
        if (m_compression == CompressionAlways || compressed.size() < plaintext.size()) {
            payload = compressed;
            flags |= FlagCompressed;
        }
    }

    QByteArray integrity;
    if (m_integrity == ProtectionChecksum) {
        integrity = bigEndian16(checksum(payload));
        flags |= FlagChecksum;
    } else if (m_integrity == ProtectionHash) {
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
        flags |= FlagHash;
    }

    QByteArray body;
    body.reserve(1 + integrity.size() + payload.size());
    body.append(char(QRandomGenerator::global()->generate() & 0xff));
    body.append(integrity);
    body.append(payload);

    char previous = 0;
    for (int position = 0; position < body.size(); ++position) {
        body[position] = char(body.at(position) ^ m_keyBytes.at(position % 8) ^ previous);
        previous = body.at(position);
    }

    QByteArray result;
    result.reserve(2 + body.size());
    result.append(c_version);
    result.append(flags);
    result.append(body);
    emit errorOccurred(ErrorNoError);
    return result;
}

QByteArray SimpleCrypt::encryptToByteArray(const QString &plaintext) const
{
    return encryptToByteArray(plaintext.toUtf8());
}

QString SimpleCrypt::encryptToString(const QByteArray &plaintext) const
{
    return QString::fromLatin1(encryptToByteArray(plaintext).toBase64());
}

QString SimpleCrypt::encryptToString(const QString &plaintext) const
{
    return encryptToString(plaintext.toUtf8());
}

QByteArray SimpleCrypt::decryptToByteArray(const QByteArray &cypher) const
{
    if (cypher.size() < 3) {
        emit errorOccurred(ErrorCypherTooShort);
        return {};
    }
    if (cypher.at(0) != c_version) {
        emit errorOccurred(ErrorUnknownVersion);
        D_LOG(warning) << "Invalid version or not a cyphertext.";
        return {};
    }

    const char flags = cypher.at(1);
    QByteArray body = cypher.mid(2);
    char previous = 0;
    for (int position = 0; position < body.size(); ++position) {
        const char scrambled = body.at(position);
        body[position] = char(scrambled ^ m_keyBytes.at(position % 8) ^ previous);
        previous = scrambled;
    }
    body.remove(0, 1); // the random byte

    // A value that claims both blocks is checked by its checksum alone, as it always was.
    bool intact = true;
    if (flags & FlagChecksum) {
        if (body.size() < c_checksumSize) {
            intact = false;
        } else {
            const quint16 stored = qFromBigEndian<quint16>(body.constData());
            body.remove(0, c_checksumSize);
            intact = stored == checksum(body);
        }
    } else if (flags & FlagHash) {
        if (body.size() < c_hashSize) {
            intact = false;
        } else {
            const QByteArray stored = body.left(c_hashSize);
            body.remove(0, c_hashSize);
            intact = stored == QCryptographicHash::hash(body, QCryptographicHash::Sha1);
        }
    }
    if (!intact) {
        emit errorOccurred(ErrorIntegrityFailed);
        return {};
    }

    if (flags & FlagCompressed) {
        // qUncompress() allocates the size the block's first four bytes
        // claim before it inflates anything: a value that passed its short
        // checksum by chance could otherwise ask for gigabytes.
        if (body.size() >= 4
            && qFromBigEndian<quint32>(body.constData()) > quint64(body.size() - 4) * c_deflateMostRatio) {
            emit errorOccurred(ErrorIntegrityFailed);
            return {};
        }
        body = qUncompress(body);
    }
    emit errorOccurred(ErrorNoError);
    return body;
}

QByteArray SimpleCrypt::decryptToByteArray(const QString &cypherText) const
{
    return decryptToByteArray(QByteArray::fromBase64(cypherText.toLatin1()));
}

QString SimpleCrypt::decryptToString(const QByteArray &cypher) const
{
    return QString::fromUtf8(decryptToByteArray(cypher));
}

QString SimpleCrypt::decryptToString(const QString &cypherText) const
{
    return QString::fromUtf8(decryptToByteArray(cypherText));
}
