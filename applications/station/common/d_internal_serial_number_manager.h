#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QString>

/*!
 * The station's own serial numbers, for products that carry none.
 *
 * A default serial number is the prefix followed by a decimal counter,
 * zero-padded so that the whole text has the configured length:
 * SN0000000001, SN0000000002, … with the defaults "SN" and 12. A counter
 * too long for the padding is written in full, and a prefix as long as the
 * length (or longer) gets no padding at all ("SN" with length 2 gives SN1).
 *
 * The last number with which a sequence was launched is kept in the
 * sequence history file, so that numbering goes on across restarts. The
 * file is a JSON array of objects; the program writes one object,
 * {"last_sequence_serialNumber": <number>}, and reads the first element
 * whose number is one of its own:
 * \code
 * [
 *     {
 *         "last_sequence_serialNumber": "SN0000000041"
 *     }
 * ]
 * \endcode
 *
 * The prefix and the length come from the system configuration's optional
 * section "defaultSerialNumber" ({"prefix": "SN", "length": 12}); a change
 * takes effect at the next start. The prefix is matched literally: a prefix
 * such as "A+" or "[X]" recognises exactly its own numbers.
 *
 * Before init() no text is a default serial number and the next number is
 * the first one. Failures are logged only; none reaches the caller. Used on
 * the main thread; file access is synchronous.
 */
class DInternalSerialNumberManager : public QObject
{
    Q_OBJECT

public:
    //! The key of a number in the sequence history file.
    static const QString c_historyKey;
    //! The configuration section read by init().
    static const QString c_configurationSection;
    static const QString c_defaultPrefix;
    static constexpr int DefaultLength = 12;

    /*!
     * Keeps its history in \a historyFilePath, the configuration
     * directory's "sequence_history.json" on a station
     * (PreConfiguration::sequencesHistoryFilePath()).
     */
    explicit DInternalSerialNumberManager(const QString &historyFilePath, QObject *parent = nullptr);

    /*!
     * Takes the prefix and the length from \a configuration, the system
     * configuration document (read under its lock; null keeps the current
     * values), then loads the history file, creating an empty one when it
     * is missing. Calling it again with the same configuration leaves the
     * same state.
     */
    void init(const QSharedPointer<QJsonObject> &configuration);

    /*!
     * Whether the whole of \a serialNumber is the prefix followed by a
     * decimal counter that fits 64 unsigned bits; the counter goes to
     * \a counter when given.
     */
    bool matchDefaultSerialNumber(const QString &serialNumber, quint64 *counter = nullptr) const;

    /*!
     * The number that follows the last one, or the first number when there
     * is no last one. Nothing is stored: two calls without a launch in
     * between give the same number.
     */
    QString getNewDefaultSerialNumber() const;

    /*!
     * Records \a serialNumber, with which a sequence is launched, and
     * rewrites the history file with it. A text that is not a default
     * serial number (scanned or typed) changes nothing. A failure to write
     * is logged; the number is kept in memory all the same.
     */
    void setLastSerialNumber(const QString &serialNumber);

    /*!
     * Takes the last number from the history file \a filePath: the first
     * element that holds a default serial number. A missing file is created
     * holding an empty array. Returns false when the file could not be
     * read, parsed or created; the last number then stays as it was.
     */
    bool loadSnHistoryFromFile(const QString &filePath);

    QString lastSerialNumber() const { return m_lastSerialNumber; }
    QString prefix() const { return m_prefix; }
    int length() const { return m_length; }

private:
    enum class WriteResult { Written, CannotCreate, CannotWrite };
    static WriteResult writeHistory(const QString &filePath, const QJsonDocument &document);

    QString m_historyFilePath;
    QString m_lastSerialNumber;
    QString m_prefix = c_defaultPrefix;
    int m_length = DefaultLength;
    // Nothing matches before init().
    bool m_initialized = false;
    QRegularExpression m_pattern;
};
