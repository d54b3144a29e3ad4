#include <utilities/tools/d_utilities_versions.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr int c_versionParts = 4;
constexpr int c_versionPartBits = 16;
constexpr int c_versionPartMax = 0xFFFF;

const QLatin1String c_uidAlphabet("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.+");
constexpr int c_uidBase = 64;
constexpr int c_uidDigitBits = 6;

// The elapsed counter is restarted before it passes 32 bits of nanoseconds,
// so the base time is refreshed every few seconds and drift stays small.
constexpr qint64 c_uidElapsedLimit = 4294967295LL;

quint16 versionPart(quint64 version, int index)
{
    const int shift = (c_versionParts - 1 - index) * c_versionPartBits;
    return quint16((version >> shift) & c_versionPartMax);
}

} // namespace

QString versionToString(quint64 version, _enVersionLevel level, QChar separator)
{
    if (level < CeVlMajor)
        return QString();
    const int parts = qMin<int>(level, CeVlBuild) + 1;
    QString text = QString::number(versionPart(version, 0));
    for (int index = 1; index < parts; ++index)
        text += separator + QString::number(versionPart(version, index));
    return text;
}

quint64 versionFromString(const QString &text, bool *ok, QChar separator)
{
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts);
    quint64 version = 0;
    for (int index = 0; index < parts.size(); ++index) {
        bool isNumber = false;
        const int part = parts.at(index).toInt(&isNumber, 10);
        // A fifth part has no field of its own: it fails like a bad part
        // rather than being shifted by a negative count.
        if (!isNumber || part < 0 || part > c_versionPartMax || index >= c_versionParts) {
            if (ok)
                *ok = false;
            return version;
        }
        version += quint64(part) << ((c_versionParts - 1 - index) * c_versionPartBits);
    }
    if (ok)
        *ok = true;
    return version;
}

QString increaseVersionNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^(?<major>\\d+)\\.(?<minor>\\d+)\\.(?<patch>\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    // toInt() gives 0 for a part that does not fit an int, which is the
    // intended reading of an oversized part.
    const int major = match.captured(QStringLiteral("major")).toInt();
    const int minor = match.captured(QStringLiteral("minor")).toInt();
    const int patch = match.captured(QStringLiteral("patch")).toInt();
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(qint64(patch) + 1);
}

int getNextId(const QString &id, const QString &prefix, int current)
{
    if (!id.startsWith(prefix))
        return current;
    bool isNumber = false;
    const int number = id.midRef(prefix.size()).toInt(&isNumber, 10);
    if (!isNumber)
        return current;
    return qMax(current, number + 1);
}

QString getListId(const QString &prefix, int number)
{
    return prefix + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

QString addLastPathSepIfNeeded(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString delLastPathSepIfPresent(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

QUuid toUuid(const QString &text)
{
    const QByteArray latin1 = text.toLatin1();
    return QUuid::fromString(QLatin1String(latin1));
}

QUuid newUuid()
{
    return QUuid::createUuid();
}

quint64 newUid()
{
    static QMutex mutex;
    static qint64 baseMSecs = 0;
    static QElapsedTimer elapsed;

    QMutexLocker locker(&mutex);
    if (!elapsed.isValid()) {
        baseMSecs = QDateTime::currentMSecsSinceEpoch();
        elapsed.start();
    }
    qint64 nanoseconds = elapsed.nsecsElapsed();
    if (nanoseconds > c_uidElapsedLimit) {
        elapsed.restart();
        baseMSecs = QDateTime::currentMSecsSinceEpoch();
        nanoseconds = elapsed.nsecsElapsed();
    }
    return quint64(baseMSecs) * 1000000ULL + quint64(nanoseconds);
}

QString uidToString(quint64 uid)
{
    QString text;
    while (uid != 0) {
        text.prepend(c_uidAlphabet.at(int(uid % c_uidBase)));
        uid /= c_uidBase;
    }
    return text;
}

quint64 uidFromString(const QString &text)
{
    quint64 uid = 0;
    for (const QChar character : text) {
        const int digit = c_uidAlphabet.indexOf(character);
        // A foreign character would add a digit of -1 and give a plausible
        // but wrong id; no id is the honest answer.
        if (digit < 0)
            return 0;
        uid = (uid << c_uidDigitBits) + quint64(digit);
    }
    return uid;
}

QString replaceTagsInText(const QString &text, const QVariantMap &values)
{
    if (text.isEmpty() || values.isEmpty())
        return text;
    static const QRegularExpression tagPattern(QStringLiteral("(?<={{)(.*?)(?=}})"));
    QString result = text;
    QRegularExpressionMatchIterator matches = tagPattern.globalMatch(text);
    while (matches.hasNext()) {
        const QString tag = matches.next().captured(1);
        const auto value = values.constFind(tag);
        if (value == values.constEnd())
            continue;
        const QString replacement = value->userType() == QMetaType::Bool
            ? (value->toBool() ? QStringLiteral("OK") : QStringLiteral("NOK"))
            : value->toString();
        result.replace(QStringLiteral("{{") + tag + QStringLiteral("}}"), replacement);
    }
    return result;
}

QString getAssociatedDirectoryPath(const QString &filePath)
{
    const QFileInfo file(filePath);
    const QString folder = file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
    return QFileInfo(folder).isDir() ? folder : QString();
}

bool backupFile(const QString &path, const QString &suffix)
{
    if (!QFile::exists(path))
        return true;
    const QString backupPath = path + suffix;
    if (QFile::exists(backupPath))
        QFile::remove(backupPath);
    if (QFile::rename(path, backupPath))
        return true;
    D_STATIC_LOG(critical) << "ERROR: Failed to save file:" << path;
    return false;
}

int readBracketedIndex(const QString &text, int *status, int min, int max)
{
    int result = 0;
    int state = 4;
    if (text.size() >= 3 && text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
        bool isNumber = false;
        const int number = text.midRef(1, text.size() - 2).toInt(&isNumber, 10);
        if (!isNumber) {
            state = 3;
        } else if (number < min || number > max) {
            state = 1;
        } else {
            state = 0;
            result = number;
        }
    }
    if (status)
        *status = state;
    return result;
}
