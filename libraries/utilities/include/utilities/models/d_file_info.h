#pragma once

#include <utilities/models/q_object_list_model.h>
#include <utilities/utilslib_global.h>

#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

/*!
 * The description of one file of a file list: values read from the file
 * system and the pieces that a regular expression cuts out of the file's
 * name.
 *
 * The description is a map of named values. createIfValid() writes these
 * keys:
 *
 * | Key                  | Value                                                     |
 * |----------------------|-----------------------------------------------------------|
 * | "filePath"           | the canonical path (symbolic links resolved)              |
 * | "baseName"           | the complete base name: the name without its last suffix  |
 * | "directory"          | the absolute path of the folder holding the file          |
 * | "extension"          | the last suffix, without the dot                          |
 * | "lastModifiedDate"   | the time of the last modification (a QDateTime)           |
 * | "reference"          | the text captured by the reference group, never empty     |
 * | each named group     | the text that group of the file-name pattern captured     |
 *
 * A named group is written after the fixed keys, so a group named like one
 * of them replaces its value, and the reference group appears twice: under
 * "reference" and under its own name.
 *
 * Descriptions are made without a parent and shared through
 * QSharedPointer; whoever keeps a pointer keeps the description alive.
 */
class UTILSLIB_EXPORT DFileInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath NOTIFY sigDataChanged FINAL)
    Q_PROPERTY(QString directory READ directory NOTIFY sigDataChanged FINAL)
    Q_PROPERTY(QString baseName READ baseName NOTIFY sigDataChanged FINAL)
    Q_PROPERTY(QString extension READ extension NOTIFY sigDataChanged FINAL)
    Q_PROPERTY(QString reference READ reference NOTIFY sigDataChanged FINAL)

public:
    //! The keys of the values that createIfValid() writes for every file.
    static constexpr char c_keyFilePath[] = "filePath";
    static constexpr char c_keyBaseName[] = "baseName";
    static constexpr char c_keyDirectory[] = "directory";
    static constexpr char c_keyExtension[] = "extension";
    static constexpr char c_keyLastModifiedDate[] = "lastModifiedDate";
    static constexpr char c_keyReference[] = "reference";

    //! A description holding a copy of \a data.
    explicit DFileInfo(const QVariantMap &data);

    /*!
     * Describes \a file when it fits the patterns, else returns a null
     * pointer.
     *
     * The file fits when its last suffix matches \a extensionRegExp, its
     * complete base name matches \a fileNameRegExp and the group of the
     * file-name pattern named \a referenceGroup captures a non-empty text.
     * Both are QRegularExpression patterns used without options, so they are
     * case-sensitive, and a match anywhere in the text counts: a pattern
     * that must cover the whole text anchors itself with "^" and "$". An
     * empty pattern matches everything; an invalid one matches nothing.
     */
    static QSharedPointer<DFileInfo> createIfValid(const QString &fileNameRegExp, const QString &extensionRegExp,
        const QString &referenceGroup, const QFileInfo &file);

    /*!
     * createIfValid() with patterns that are already compiled, for callers
     * that describe many files with the same patterns.
     */
    static QSharedPointer<DFileInfo> createIfValid(const QRegularExpression &fileName,
        const QRegularExpression &extension, const QString &referenceGroup, const QFileInfo &file);

    //! The whole description.
    QVariantMap data() const { return m_data; }
    //! The value under \a key, or an invalid value when there is none.
    QVariant value(const QString &key) const { return m_data.value(key); }

    //! Empties the description and emits sigDataChanged().
    void clear();

    //! The text under "filePath", empty when absent; the same holds for the other readers.
    QString filePath() const;
    QString directory() const;
    QString baseName() const;
    QString extension() const;
    QString reference() const;

signals:
    //! The description has changed; every property may read differently.
    void sigDataChanged();

private:
    QString text(const char *key) const { return m_data.value(QLatin1String(key)).toString(); }

    QVariantMap m_data;
};

//! The list of file descriptions shown to QML through the role "modelData".
class UTILSLIB_EXPORT OLM_DFileInfo : public __qobjectsqmllist::QObjectListModelBase<DFileInfo>
{
    Q_OBJECT
    D_OBJECT_LIST_MODEL
};
