/*
 * Checks a typed text against a derived key held in a file. The check first judges the file by its
 * type, permissions and owner, then parses its single line, and only then derives a key from the
 * text with the file's own salt and iteration count. Each failed step ends in false.
 */
#include <station/shell/application/recovery_code.h>

#include <utilities/logging/d_utilities_log.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>

#include <unistd.h>

namespace StationApplication {

const QString RecoveryCode::c_fileName = QStringLiteral("recovery_code");

namespace {

const QByteArray c_scheme = QByteArrayLiteral("pbkdf2-sha256");
constexpr int c_keyLength = 32;
constexpr int c_maxFileSize = 1024;

struct Reference
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Compares two keys of the same length without an early exit, so that the
// time taken tells nothing about where they differ.
bool sameKey(const QByteArray &left, const QByteArray &right)
{
    // Both keys have 32 bytes when matches() calls this, since parseReference() refuses any other
    // length.
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left.at(i) ^ right.at(i));
    return difference == 0;
}

bool isHex(const QByteArray &text)
{
    // QByteArray::fromHex() skips characters that are not hexadecimal, so a damaged field would
    // decode to something shorter without this test.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return !text.isEmpty() && text.size() % 2 == 0;
}

bool parseReference(const QByteArray &line, Reference &reference)
{
    // Trimming lets the line end with a newline. A valid key field has 64 hexadecimal digits for
    // its 32 bytes.
    const QList<QByteArray> fields = line.trimmed().split(':');
    if (fields.size() != 4 || fields.at(0) != c_scheme || !isHex(fields.at(2)) || !isHex(fields.at(3)))
        return false;
    bool converted = false;
    reference.iterations = fields.at(1).toInt(&converted);
    reference.salt = QByteArray::fromHex(fields.at(2));
    reference.key = QByteArray::fromHex(fields.at(3));
    // The reference is already filled at this point, so its contents count only when the result is
    // true.
    return converted && reference.iterations > 0 && reference.iterations <= RecoveryCode::c_maxIterations
        && reference.key.size() == c_keyLength;
}

} // namespace

bool RecoveryCode::matches(const QString &text) const
{
    if (text.isEmpty() || m_filePath.isEmpty())
        return false;
    const QFileInfo info(m_filePath);
    if (!info.exists())
        return false;

    const QFileDevice::Permissions openToOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The link test is separate because isFile() is also true for a link that points to a regular
    // file.
    if (!info.isFile() || info.isSymLink() || (info.permissions() & openToOthers)
        || info.ownerId() != static_cast<uint>(::geteuid())) {
        D_LOG(warning) << qPrintable(QStringLiteral("WARNING: The recovery code file %1 is not a file of the "
                                                    "station's account alone: recovery is off")
                                         .arg(m_filePath));
        return false;
    }

    QFile file(m_filePath);
    Reference reference;
    // Parsing is skipped when opening fails, and both cases share one warning.
    if (!file.open(QIODevice::ReadOnly) || !parseReference(file.read(c_maxFileSize), reference)) {
        D_LOG(warning) << qPrintable(
            QStringLiteral("WARNING: The recovery code file %1 cannot be read or is malformed: recovery is off")
                .arg(m_filePath));
        return false;
    }
    // Asks for as many bytes as the stored key has, so the two can be compared whole.
    const QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, text.toUtf8(), reference.salt, reference.iterations, c_keyLength);
    return sameKey(derived, reference.key);
}

} // namespace StationApplication
