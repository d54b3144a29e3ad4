#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

/*!
 * One JSON file, read and written whole, for C++ and QML alike.
 *
 * read() gives the document as a variant (an object as a QVariantMap, an
 * array as a QVariantList); write() takes a map or a list (a JavaScript
 * object or array from QML) and replaces the file with its indented form,
 * all at once: a failed write leaves the previous file as it was.
 *
 * Failures are told by the result (false, or an invalid variant) and by a
 * translated text in \c error. That text is the last failure's: a later
 * success leaves it in place, so check the result first. Nothing is logged.
 *
 * The translation identifiers of the texts, with their placeholders:
 * - "JsonFile_empty_name": no path set;
 * - "JsonFile_cannot_convert___1__to_JSON_document": %1 the type of the data;
 * - "JsonFile_empty_data": an empty object or array;
 * - "JsonFile_cannot_open_file___1__for_writing___2",
 *   "JsonFile_cannot_open_file___1__for_reading___2": %1 the path, %2 the
 *   system's reason;
 * - "JsonFile_cannot_write_file___1___2": the new content could not be put
 *   in place (a full disk, say); %1 the path, %2 the reason;
 * - "JsonFile_invalid_JSON_file___1__at_offset__2": %1 the parser's reason,
 *   %2 the byte offset.
 *
 * Used on the thread that owns it.
 */
class JsonFile : public QObject
{
    Q_OBJECT
    //! The path as set; a "file:" URL given to setName() is stored as its local path.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    //! The last component of the path.
    Q_PROPERTY(QString fileName READ fileName NOTIFY nameChanged)
    Q_PROPERTY(bool exists READ exists)
    //! The owner's write permission bit of the file, whoever runs the program.
    Q_PROPERTY(bool writeable READ writeable)
    //! The owner's read permission bit of the file.
    Q_PROPERTY(bool readable READ readable)
    //! The size in bytes, 0 for a missing file.
    Q_PROPERTY(qint64 size READ size)
    //! The text of the last failure; empty until one happens.
    Q_PROPERTY(QString error READ error)

public:
    explicit JsonFile(QObject *parent = nullptr);
    //! A file at \a name, taken as setName() takes it.
    explicit JsonFile(const QString &name, QObject *parent = nullptr);

    QString name() const { return m_path; }
    QString fileName() const;
    bool exists() const;
    bool writeable() const;
    bool readable() const;
    qint64 size() const;
    QString error() const { return m_error; }

    //! The path relative to \a directory.
    Q_INVOKABLE QString relativeFilePath(const QString &directory) const;
    //! The path relative to the current directory.
    Q_INVOKABLE QString relativeFilePath() const;

    //! Renames the file to \a newName, which then becomes its path (nameChanged()); false on failure.
    Q_INVOKABLE bool rename(const QString &newName);
    //! Copies the file to \a newName, which must not exist yet; the path stays.
    Q_INVOKABLE bool copy(const QString &newName);
    Q_INVOKABLE bool remove();

    //! Replaces the file's content with \a data, a map or a list that holds something.
    Q_INVOKABLE bool write(const QVariant &data);
    //! The document of the file; an invalid variant on failure.
    Q_INVOKABLE QVariant read();

public slots:
    /*!
     * Points at \a name, a path or a "file:" URL; emits nameChanged() when
     * the resulting path differs from the current one.
     */
    void setName(const QString &name);

signals:
    void nameChanged(const QString &name);

private:
    static QString localPath(const QString &name);
    void fail(const QString &text);

    QString m_path;
    QString m_error;
};
