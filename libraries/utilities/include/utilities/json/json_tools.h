#pragma once

#include <utilities/utilslib_global.h>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSharedPointer>
#include <QString>

/*!
 * \namespace JsonTools
 * One way for the whole station to reach, set and merge values inside JSON
 * trees and to read and write its JSON files.
 *
 * A path is a text of segments separated by "."; a segment is an object key
 * taken literally or an array position "[n]". The empty path designates the
 * value itself. When a value is set, the segment "[]" names a new element at
 * the end of an array.
 *
 * A top-level key "_hidden_" holds values that exist only at run time;
 * writeFile() never writes it.
 *
 * The functions keep no state and may run on any thread at once. Failures
 * are answered with a neutral result (false, null, an empty object or text)
 * and critical log lines; a destination is left unchanged whenever a
 * function returns false.
 */
namespace JsonTools {

/*!
 * The value at \a path below \a value, or a null value when there is none.
 * \a found (when given) receives whether the path exists. A segment applied
 * to a boolean, number or string yields that value itself.
 */
UTILSLIB_EXPORT QJsonValue getValue(const QJsonValue &value, const QString &path, bool *found = nullptr);
//! getValue() on the pointed value; a null pointer gives null, not found.
UTILSLIB_EXPORT QJsonValue getValue(QJsonValue *value, const QString &path, bool *found = nullptr);
//! getValue() on the object.
UTILSLIB_EXPORT QJsonValue getValue(const QJsonObject &object, const QString &path, bool *found = nullptr);
//! getValue() on the pointed object; a null pointer gives null, not found.
UTILSLIB_EXPORT QJsonValue getValue(QJsonObject *object, const QString &path, bool *found = nullptr);
//! getValue() on the shared object; a null pointer gives null, not found.
UTILSLIB_EXPORT QJsonValue getValue(QSharedPointer<QJsonObject> object, const QString &path, bool *found = nullptr);

/*!
 * Puts \a value at \a path in \a dest. With \a createIfNeeded, missing keys
 * are added (missing levels as objects) and array positions outside the
 * array append; without it only what exists is replaced, except that "[]"
 * always appends. The empty path merges \a value into \a dest with
 * updateValue(). Returns whether the value was put in place.
 */
UTILSLIB_EXPORT bool setValue(QJsonValue *dest, const QString &path, const QJsonValue &value, bool createIfNeeded);

//! setValue() on the object without creating anything; the object must stay an object.
UTILSLIB_EXPORT bool setObjectValue(QSharedPointer<QJsonObject> dest, const QString &path, const QJsonValue &value);

//! setValue() on the object, creating what is missing; the object must stay an object.
UTILSLIB_EXPORT bool addValue(QSharedPointer<QJsonObject> dest, const QString &path, const QJsonValue &value);

/*!
 * Merges \a source into \a dest: objects member by member, arrays as the
 * array form says, anything else replaced. Into an array a non-array source
 * is appended as one element. Returns true when \a dest already equalled
 * \a source or something was replaced, added or merged.
 */
UTILSLIB_EXPORT bool updateValue(QJsonValue *dest, const QJsonValue &source);

/*!
 * Merges the object \a source into \a dest: members that \a dest has are
 * merged with updateValue(), the others are added; members that only
 * \a dest has stay. A source that is no object is refused.
 */
UTILSLIB_EXPORT bool updateValue(QJsonObject *dest, const QJsonValue &source);

/*!
 * Merges \a source into the array \a dest. When both hold entries with an
 * "id", source entries are merged into the destination entry with the same
 * id or appended (entries without an id are dropped); otherwise each source
 * element that \a dest did not hold is appended. Nothing is removed or
 * reordered. A source that is no array is appended as one element.
 */
UTILSLIB_EXPORT bool updateValue(QJsonArray *dest, const QJsonValue &source);

/*!
 * Replaces \a object with the object held by the JSON file at \a path.
 * Returns true only for a readable, valid file holding a non-empty object;
 * \a object is empty after every failure. An empty object is not logged.
 */
UTILSLIB_EXPORT bool readFile(const QString &path, QJsonObject &object);

/*!
 * Writes \a object, less its "_hidden_" member, as indented JSON to the file
 * at \a path. The file is replaced whole or not at all, and its content is
 * kept as its last good version beside it (DConfigurationFile::write()).
 */
UTILSLIB_EXPORT bool writeFile(const QString &path, const QJsonObject &object);

/*!
 * The object held by a JSON \a text, or an empty object. A text that does
 * not begin with "{" or "[" (leading blanks included) is silently refused.
 */
UTILSLIB_EXPORT QJsonObject objectFromString(const QString &text);

/*!
 * A JSON document that comes from outside the station (a peer's message or
 * request body), read as QJsonDocument::fromJson() reads it with one more
 * refusal: an object that names a member twice (names compared once their
 * escapes are decoded). Qt's parser loses the memory of a member value that
 * a later one of the same name replaces, so a peer repeating such documents
 * would make the station grow without bound. Such a document gives a null
 * document and \a error (when given) QJsonParseError::IllegalValue at the
 * offset of the second name. A raw control character (below U+0020) inside
 * a string, which JSON writes escaped and Qt's parser would take as it
 * stands, is refused the same way at its own offset. A document nested deeper than Qt's parser
 * takes (1024 levels) is refused with QJsonParseError::DeepNesting before
 * Qt's parser sees it.
 */
UTILSLIB_EXPORT QJsonDocument parseDocument(const QByteArray &text, QJsonParseError *error = nullptr);

//! The indented JSON text of \a object, as writeFile() writes it.
UTILSLIB_EXPORT QString objectToString(const QJsonObject &object);

//! Removes the elements of \a array, last first.
UTILSLIB_EXPORT void clearArray(QJsonArray &array);

//! Removes every member of \a object.
UTILSLIB_EXPORT void clearObject(QJsonObject &object);

/*!
 * A JSON value, object or array in the station's own debug form, for log
 * lines: D_LOG(info) << "Configuration:" << JsonTools::debugForm(object);
 *
 * Qt's own JSON debug operators keep their texts; this form is streamed
 * explicitly so that the texts do not depend on which library's operator
 * the linker happens to pick.
 *
 * | Value     | Text |
 * |-----------|------|
 * | null      | QJsonValue(null) |
 * | boolean   | QJsonValue(bool:true) |
 * | number    | QJsonValue(double:2.5) |
 * | string    | QJsonValue(string:"text") |
 * | array     | QJsonValue(\\n QJsonArray(…) \\n) |
 * | object    | QJsonValue(\\n QJsonObject(…) \\n) |
 * | undefined | QJsonValue(undefined) |
 *
 * An array is "QJsonArray(" then its elements' forms separated by ",\n",
 * then ")"; an object is "QJsonObject(" then ("key": form) for each member,
 * separated by ",\n", then ")". A null pointer gives "QJsonValue(null)",
 * "QJsonObject(null)" or "QJsonArray(null)" after its type.
 */
class UTILSLIB_EXPORT DebugForm
{
public:
    //! Which of the three forms is written.
    enum Kind { Value, Object, Array };

    //! The form \a kind of \a value; \a isNullPointer stands for a null pointer of that kind.
    DebugForm(Kind kind, const QJsonValue &value, bool isNullPointer = false);

    Kind kind() const { return m_kind; }
    //! The value written; an object or array is held wrapped in a value.
    const QJsonValue &value() const { return m_value; }
    bool isNullPointer() const { return m_isNullPointer; }

private:
    Kind m_kind;
    QJsonValue m_value;
    bool m_isNullPointer;
};

//! The debug form of a value, an object or an array; a null pointer gives the null text of its type.
UTILSLIB_EXPORT DebugForm debugForm(const QJsonValue &value);
UTILSLIB_EXPORT DebugForm debugForm(const QJsonObject &object);
UTILSLIB_EXPORT DebugForm debugForm(const QJsonArray &array);
UTILSLIB_EXPORT DebugForm debugForm(const QJsonValue *value);
UTILSLIB_EXPORT DebugForm debugForm(const QJsonObject *object);
UTILSLIB_EXPORT DebugForm debugForm(const QJsonArray *array);

//! Writes \a form into the stream with spacing switched off inside it.
UTILSLIB_EXPORT QDebug operator<<(QDebug stream, const DebugForm &form);

} // namespace JsonTools
