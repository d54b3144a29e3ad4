/*
 * Recognises the station's default serial numbers, derives the next one and keeps the last one in
 * a file. init() must come first: it builds the pattern behind matchDefaultSerialNumber(), then
 * loads the history. That matcher filters both what is loaded and what is recorded, so the last
 * number is either empty or a text that matched when it was stored. Both the loading and the
 * recording path write through writeHistory().
 */
#include <station/common/d_internal_serial_number_manager.h>
#include <utilities/io/d_configuration_file.h>
#include <utilities/json/json_tools.h>

#include <utilities/configuration/d_main_configuration_lock.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonParseError>
#include <QReadLocker>
#include <QSaveFile>
#include <QVariantMap>

// The prefix member starts as a copy of c_defaultPrefix, so a manager must not be constructed
// before these statics are initialised.
const QString DInternalSerialNumberManager::c_historyKey = QStringLiteral("last_sequence_serialNumber");
const QString DInternalSerialNumberManager::c_configurationSection = QStringLiteral("defaultSerialNumber");
const QString DInternalSerialNumberManager::c_defaultPrefix = QStringLiteral("SN");

DInternalSerialNumberManager::DInternalSerialNumberManager(const QString &historyFilePath, QObject *parent)
    : QObject(parent)
    , m_historyFilePath(historyFilePath)
{
}

void DInternalSerialNumberManager::init(const QSharedPointer<QJsonObject> &configuration)
{
    if (configuration) {
        QVariantMap settings;
        {
            // The lock covers only the copy into settings, so it is not held during the file
            // access further down. A section that is not an object converts to an empty map and
            // changes nothing.
            QReadLocker locker(&mainConfigurationLock());
            if (configuration->contains(c_configurationSection))
                settings = configuration->value(c_configurationSection).toVariant().toMap();
        }
        if (settings.contains(QStringLiteral("prefix")))
            m_prefix = settings.value(QStringLiteral("prefix")).toString();
        // A value that does not convert to a number reads as 0, which simply means no padding.
        if (settings.contains(QStringLiteral("length")))
            m_length = settings.value(QStringLiteral("length")).toInt();
    }

    // The prefix is configuration text, not a pattern: "A+" must match "A+" only.
    // Anchored at the very end, as "$" would also match before a final line end.
    m_pattern.setPattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(m_prefix) + QStringLiteral("([0-9]+)")));
    // Must precede the loading: until it is set the matcher refuses everything, and the stored
    // number would be ignored.
    m_initialized = true;

    loadSnHistoryFromFile(m_historyFilePath);
}

bool DInternalSerialNumberManager::matchDefaultSerialNumber(const QString &serialNumber, quint64 *counter) const
{
    if (!m_initialized)
        return false;
    const QRegularExpressionMatch match = m_pattern.match(serialNumber);
    if (!match.hasMatch())
        return false;
    bool converted = false;
    // The pattern accepts a run of digits of whatever length, so the 64-bit limit is enforced
    // here: 18446744073709551615 converts, one more does not. Leading zeros are harmless:
    // "SN0000000041" gives 41.
    const quint64 value = match.captured(1).toULongLong(&converted);
    if (!converted)
        return false;
    if (counter)
        *counter = value;
    return true;
}

QString DInternalSerialNumberManager::getNewDefaultSerialNumber() const
{
    quint64 counter = 0;
    const quint64 next = matchDefaultSerialNumber(m_lastSerialNumber, &counter) ? counter + 1 : 1;
    // With "SN", length 12 and last number SN0000000041, the counter is 42 and 12 - 2 = 10 digits
    // give SN0000000042. The clamp to 0 matters for a long prefix, since a negative field width
    // asks arg() for left alignment.
    const int digits = m_length - m_prefix.size();
    return m_prefix + QStringLiteral("%1").arg(next, qMax(digits, 0), 10, QLatin1Char('0'));
}

void DInternalSerialNumberManager::setLastSerialNumber(const QString &serialNumber)
{
    if (!matchDefaultSerialNumber(serialNumber))
        return;
    m_lastSerialNumber = serialNumber;

    QJsonObject entry;
    // The array is built anew with this single entry, so the file does not grow with each launch.
    entry.insert(c_historyKey, serialNumber);
    switch (writeHistory(m_historyFilePath, QJsonDocument(QJsonArray { entry }))) {
    case WriteResult::Written:
        break;
    case WriteResult::CannotCreate:
        D_LOG(critical) << "ERROR: [-- WORKSPACE --] : Cannot create sequence history file" << m_historyFilePath;
        break;
    case WriteResult::CannotWrite:
        D_LOG(critical) << "ERROR: [-- WORKSPACE --] : Cannot write to sequence history file" << m_historyFilePath;
        break;
    }
}

// True means the history is usable, not that a number was found: with an empty array or no
// matching entry the last number is left untouched.
bool DInternalSerialNumberManager::loadSnHistoryFromFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists()) {
        switch (writeHistory(filePath, QJsonDocument(QJsonArray()))) {
        case WriteResult::Written:
            return true;
        case WriteResult::CannotCreate:
            D_LOG(critical) << "ERROR: Cannot create sequence history file" << filePath;
            return false;
        case WriteResult::CannotWrite:
            D_LOG(critical) << "ERROR: Cannot write to sequence history file" << filePath;
            return false;
        }
    }

    // A file that does not parse is moved aside and its last good version
    // used; without one the history starts anew, never written over the broken.
    const auto isArray = [](const QByteArray &bytes) {
        QJsonParseError error;
        const QJsonDocument document = JsonTools::parseDocument(bytes, &error);
        // Valid JSON with an object at the top is refused as well, and so counts as a broken file.
        return error.error == QJsonParseError::NoError && document.isArray();
    };
    const DConfigurationFile::Reading reading = DConfigurationFile::read(filePath, isArray);
    if (reading.outcome == DConfigurationFile::Outcome::Missing) {
        D_LOG(critical) << "ERROR: cannot read file" << filePath;
        return false;
    }
    // Starting anew counts as success if the empty array could be written; the number in memory is
    // kept.
    if (reading.outcome == DConfigurationFile::Outcome::NoGoodVersion)
        return writeHistory(filePath, QJsonDocument(QJsonArray())) == WriteResult::Written;

    const QJsonArray entries = JsonTools::parseDocument(reading.contents).array();
    for (const QJsonValue &element : entries) {
        if (!element.isObject() || !element.toObject().contains(c_historyKey))
            continue;
        const QString serialNumber = element.toObject().value(c_historyKey).toVariant().toString();
        // Entries with another prefix are passed over: with "SN", a list of "X7" then
        // "SN0000000041" yields the second.
        if (matchDefaultSerialNumber(serialNumber)) {
            m_lastSerialNumber = serialNumber;
            break;
        }
    }
    return true;
}

DInternalSerialNumberManager::WriteResult DInternalSerialNumberManager::writeHistory(
    const QString &filePath, const QJsonDocument &document)
{
    // Written whole, its last good version kept: a crash in the middle leaves
    // the previous number, never half a file.
    const QFileInfo folder(QFileInfo(filePath).absolutePath());
    // Checked first to tell the two failures apart. The folder is not created here, so it has to
    // exist already.
    if (!folder.isDir() || !folder.isWritable())
        return WriteResult::CannotCreate;
    if (!DConfigurationFile::write(filePath, document.toJson(QJsonDocument::Indented)))
        return WriteResult::CannotWrite;
    return WriteResult::Written;
}
