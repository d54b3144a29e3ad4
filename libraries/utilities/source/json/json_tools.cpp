/*
 * Reads, sets, merges, loads, saves and prints JSON values built on Qt's JSON classes. getValue()
 * and setValue() follow dotted paths one segment at a time; setValue() changes copies level by
 * level and assigns the destination last. At an empty path it hands over to updateValue(), whose
 * overloads for values, objects and arrays call each other down the tree and join arrays by id or
 * by value. debugForm() wraps a value for operator<<, which writes it recursively. No state is
 * kept between calls.
 */
#include <utilities/json/json_tools.h>

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_versions.h>
#include <json_guard/json_guard.h>

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonParseError>
#include <utilities/io/d_configuration_file.h>

namespace JsonTools {

namespace {

const QLatin1Char c_pathSeparator('.');
// As a segment in setValue() this adds an element to an array.
const QLatin1String c_appendSegment("[]");
// writeFile() leaves this member out at the top level; one nested deeper is written.
const QLatin1String c_hiddenKey("_hidden_");
const QLatin1String c_idKey("id");

QJsonValue readPath(const QJsonValue &value, const QString &path, bool *found);

// One path segment below a value that is neither null nor undefined.
QJsonValue readSegment(const QJsonValue &value, const QString &segment, bool *found)
{
    // A missing member leaves *found as readPath() set it before the call, false.
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const auto member = object.constFind(segment);
        if (member == object.constEnd())
            return QJsonValue();
        *found = true;
        return member.value();
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        int status = 0;
        const int index = readBracketedIndex(segment, &status, 0, array.size() - 1);
        if (status != 0) {
            D_STATIC_LOG(critical) << "Invalid array index:" << segment;
            return QJsonValue();
        }
        *found = true;
        return array.at(index);
    }
    // A segment applied to a scalar yields the scalar: callers read leaf
    // values through paths that go one level too deep.
    *found = true;
    return value;
}

// Splits at the first dot, reads the head and goes on with the rest. With {"a":{"b":5}}, "a.b"
// gives 5 and so does "a.b.c", because "c" meets a scalar. An empty segment gives the value
// itself, so "a..b" reads like "a.b".
QJsonValue readPath(const QJsonValue &value, const QString &path, bool *found)
{
    *found = false;
    // Nothing can be read from null, not even by the empty path. A null member named by the last
    // segment is still found, since readSegment() returns it without coming back here.
    if (value.isUndefined() || value.isNull())
        return QJsonValue();
    if (path.isEmpty()) {
        *found = true;
        return value;
    }
    const int separator = path.indexOf(c_pathSeparator);
    if (separator < 0)
        return readSegment(value, path, found);

    bool headFound = false;
    const QJsonValue child = readPath(value, path.left(separator), &headFound);
    if (!headFound)
        return QJsonValue();
    return readPath(child, path.mid(separator + 1), found);
}

// The object forms of setValue: the object is replaced only when the result
// is still an object, so that an empty-path merge of a scalar cannot wipe it.
bool setObjectPath(
    const QSharedPointer<QJsonObject> &dest, const QString &path, const QJsonValue &value, bool createIfNeeded)
{
    // A copy of the object, so a failure in setValue() leaves *dest as it was.
    QJsonValue wrapped(*dest);
    if (!setValue(&wrapped, path, value, createIfNeeded))
        return false;
    if (!wrapped.isObject()) {
        D_STATIC_LOG(critical) << "ERROR: the value set at the empty path is not an object:" << path;
        return false;
    }
    *dest = wrapped.toObject();
    return true;
}

// Keyed merge of two arrays of entries with an "id": source entries are
// merged into the destination entry with the same id text or appended.
bool mergeById(QJsonArray *dest, const QJsonArray &source)
{
    // A repeated id in the destination maps to its last position. Entries without id text are left
    // out, so no source entry is merged into them.
    QHash<QString, int> positions;
    for (int position = 0; position < dest->size(); ++position) {
        const QJsonValue element = dest->at(position);
        if (!element.isObject() || !element.toObject().contains(c_idKey))
            continue;
        const QString id = element.toObject().value(c_idKey).toString();
        if (!id.isEmpty())
            positions.insert(id, position);
    }

    bool result = false;
    for (const QJsonValue &element : source) {
        // Source elements that are not objects, or whose id is not a non-empty string, are
        // dropped.
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        const QString id = entry.value(c_idKey).toString();
        if (id.isEmpty())
            continue;
        const auto position = positions.constFind(id);
        // Appended entries are not added to positions, so two source entries that share a new id
        // are both appended.
        if (position == positions.constEnd()) {
            dest->append(entry);
            result = true;
            continue;
        }
        QJsonObject merged = dest->at(*position).toObject();
        // This is true for an equal entry as well: the result says that a source entry was taken
        // up, not that the array changed.
        result |= updateValue(&merged, entry);
        dest->replace(*position, merged);
    }
    return result;
}

// Plain merge: each source element the destination did not hold before the
// call is appended; duplicates within the source are all appended.
bool mergeByValue(QJsonArray *dest, const QJsonArray &source)
{
    // The copy keeps elements appended by this call out of the test: [1,2] merged with [2,3,3]
    // gives [1,2,3,3]. False means that nothing was appended.
    const QJsonArray before = *dest;
    bool result = false;
    for (const QJsonValue &element : source) {
        if (!before.contains(element)) {
            dest->append(element);
            result = true;
        }
    }
    return result;
}

// The key alone is tested here, whatever its value; mergeById() also needs it to hold text.
bool isEntryWithId(const QJsonValue &value)
{
    return value.isObject() && value.toObject().contains(c_idKey);
}

// Declared ahead because values and containers write each other recursively.
void writeForm(QDebug &stream, const QJsonValue &value);

void writeArrayForm(QDebug &stream, const QJsonArray &array)
{
    stream << "QJsonArray(";
    for (int index = 0; index < array.size(); ++index) {
        if (index > 0)
            stream << ",\n";
        writeForm(stream, array.at(index));
    }
    stream << ")";
}

// {"a":1} is written as QJsonObject(("a": QJsonValue(double:1))). The quotes around the key come
// from the stream settings made in operator<<.
void writeObjectForm(QDebug &stream, const QJsonObject &object)
{
    stream << "QJsonObject(";
    for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
        if (member != object.constBegin())
            stream << ",\n";
        stream << "(" << member.key() << ": ";
        writeForm(stream, member.value());
        stream << ")";
    }
    stream << ")";
}

void writeForm(QDebug &stream, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        stream << "QJsonValue(null)";
        break;
    case QJsonValue::Bool:
        stream << "QJsonValue(bool:" << value.toBool() << ")";
        break;
    case QJsonValue::Double:
        stream << "QJsonValue(double:" << value.toDouble() << ")";
        break;
    case QJsonValue::String:
        stream << "QJsonValue(string:" << value.toString() << ")";
        break;
    // Inside another value an array or object gets this extra QJsonValue wrapping; as the
    // outermost form, operator<< can write it bare.
    case QJsonValue::Array:
        stream << "QJsonValue(\n";
        writeArrayForm(stream, value.toArray());
        stream << "\n)";
        break;
    case QJsonValue::Object:
        stream << "QJsonValue(\n";
        writeObjectForm(stream, value.toObject());
        stream << "\n)";
        break;
    case QJsonValue::Undefined:
        stream << "QJsonValue(undefined)";
        break;
    default:
        stream << "QJsonValue(unknown)";
        break;
    }
}

} // namespace

// A missing value and a member that is null both come back as null; only found tells them apart.
// Callers that do not need it may pass null for found.
QJsonValue getValue(const QJsonValue &value, const QString &path, bool *found)
{
    bool isFound = false;
    const QJsonValue result = readPath(value, path, &isFound);
    if (found)
        *found = isFound;
    return result;
}

// A null pointer is logged and reported as not found.
QJsonValue getValue(QJsonValue *value, const QString &path, bool *found)
{
    if (!value) {
        D_STATIC_LOG(critical) << "getValue called with null source pointer";
        if (found)
            *found = false;
        return QJsonValue();
    }
    return getValue(*value, path, found);
}

QJsonValue getValue(const QJsonObject &object, const QString &path, bool *found)
{
    return getValue(QJsonValue(object), path, found);
}

QJsonValue getValue(QJsonObject *object, const QString &path, bool *found)
{
    if (!object) {
        D_STATIC_LOG(critical) << "getValue called with null source pointer";
        if (found)
            *found = false;
        return QJsonValue();
    }
    return getValue(QJsonValue(*object), path, found);
}

// An empty shared pointer becomes a null raw pointer here, which the pointer overload handles.
QJsonValue getValue(QSharedPointer<QJsonObject> object, const QString &path, bool *found)
{
    return getValue(object.data(), path, found);
}

// Works on copies: for "a.b" it reads "a", sets "b" in that copy and stores the copy back under
// "a". *dest is assigned only after each step has succeeded, so a failure leaves it untouched.
// createIfNeeded permits keys that are missing and array segments that are no valid index.
bool setValue(QJsonValue *dest, const QString &path, const QJsonValue &value, bool createIfNeeded)
{
    if (!dest) {
        D_STATIC_LOG(critical) << "setValue called with null dest pointer";
        return false;
    }
    QJsonValue copy = *dest;

    const int separator = path.indexOf(c_pathSeparator);
    if (separator >= 0) {
        const QString head = path.left(separator);
        // A missing level reads as null, which the recursive call turns into an object when
        // createIfNeeded is set. An existing scalar is not replaced by one: "a.b" on {"a":5} fails
        // either way.
        QJsonValue child = getValue(copy, head);
        if (!setValue(&child, path.mid(separator + 1), value, createIfNeeded)
            || !setValue(&copy, head, child, createIfNeeded))
            return false;
        *dest = copy;
        return true;
    }

    if (path.isEmpty()) {
        // The empty path merges instead of replacing: {"a":1} given {"b":2} becomes {"a":1,"b":2}.
        if (!updateValue(&copy, value))
            return false;
        *dest = copy;
        return true;
    }

    if (copy.isObject()) {
        QJsonObject object = copy.toObject();
        if (!createIfNeeded && !object.contains(path)) {
            D_STATIC_LOG(critical) << "Key not found and createIfNeeded is false:" << path;
            return false;
        }
        // The member is replaced whole, not merged. An undefined value removes the key, as
        // QJsonObject::insert() does.
        object.insert(path, value);
        *dest = object;
        return true;
    }

    if (copy.isArray()) {
        QJsonArray array = copy.toArray();
        int status = 0;
        const int index = readBracketedIndex(path, &status, 0, array.size() - 1);
        // Without a valid index, "[]" appends in both modes and other segments only with
        // createIfNeeded. The value then goes right after the last element, whatever position was
        // asked for.
        if (status == 0) {
            array.replace(index, value);
        } else if (path == c_appendSegment || createIfNeeded) {
            array.append(value);
        } else {
            D_STATIC_LOG(critical) << "Invalid array index:" << path;
            return false;
        }
        *dest = array;
        return true;
    }

    // Missing levels are always created as objects, even for a bracketed
    // segment: there is no array to place a position in.
    if (copy.isNull() && createIfNeeded) {
        *dest = QJsonObject { { path, value } };
        return true;
    }
    // Scalars and undefined end here, as does null without createIfNeeded; this failure is not
    // logged.
    return false;
}

// Does not create missing keys, but a "[]" segment can still add an array element.
bool setObjectValue(QSharedPointer<QJsonObject> dest, const QString &path, const QJsonValue &value)
{
    if (!dest) {
        D_STATIC_LOG(critical) << "setObjectValue called with null dest";
        return false;
    }
    return setObjectPath(dest, path, value, false);
}

// Missing levels are created: "a.b" set to 1 on {} gives {"a":{"b":1}}.
bool addValue(QSharedPointer<QJsonObject> dest, const QString &path, const QJsonValue &value)
{
    if (!dest) {
        D_STATIC_LOG(critical) << "addValue called with null dest";
        return false;
    }
    return setObjectPath(dest, path, value, true);
}

// The kinds on both sides decide: an array takes the source in, two objects are merged member by
// member, and otherwise the source replaces the old value, even when it is null.
bool updateValue(QJsonValue *dest, const QJsonValue &source)
{
    if (!dest) {
        D_STATIC_LOG(critical) << "Invalid destination object : nullptr";
        return false;
    }
    if (*dest == source)
        return true;

    if (dest->isArray()) {
        // Also for a source of another type, which becomes one more element.
        QJsonArray array = dest->toArray();
        // False means that the merge changed nothing, so dropping the copy loses nothing.
        if (!updateValue(&array, source))
            return false;
        *dest = array;
        return true;
    }
    if (dest->isObject() && source.isObject()) {
        QJsonObject object = dest->toObject();
        if (!updateValue(&object, source))
            return false;
        *dest = object;
        return true;
    }
    *dest = source;
    return true;
}

// Merges member by member and keeps members that only the destination has: {"a":1,"c":{"x":1}}
// updated with {"a":2,"c":{"y":3}} gives {"a":2,"c":{"x":1,"y":3}}. An equal or empty source
// counts as success.
bool updateValue(QJsonObject *dest, const QJsonValue &source)
{
    if (!dest) {
        D_STATIC_LOG(critical) << "Invalid destination object : nullptr";
        return false;
    }
    if (!source.isObject()) {
        D_STATIC_LOG(critical) << "Cannot update object with non-object value";
        return false;
    }
    const QJsonObject sourceObject = source.toObject();
    if (*dest == sourceObject || sourceObject.isEmpty())
        return true;

    bool result = false;
    for (auto member = sourceObject.constBegin(); member != sourceObject.constEnd(); ++member) {
        // Looked up anew for each member, because an insert may invalidate earlier iterators.
        const auto existing = dest->find(member.key());
        if (existing == dest->end()) {
            dest->insert(member.key(), member.value());
            result = true;
            continue;
        }
        QJsonValue merged = existing.value();
        result |= updateValue(&merged, member.value());
        // value() refers into the object, so this assignment is what stores the merged copy.
        existing.value() = merged;
    }
    return result;
}

bool updateValue(QJsonArray *dest, const QJsonValue &source)
{
    if (!dest) {
        D_STATIC_LOG(critical) << "Invalid destination object : nullptr";
        return false;
    }
    // A single value is appended without a search for duplicates; repeating the call adds it
    // again.
    if (!source.isArray()) {
        dest->append(source);
        return true;
    }
    const QJsonArray sourceArray = source.toArray();
    if (*dest == sourceArray)
        return true;

    // The first element on each side stands for its whole array. An empty destination takes either
    // merge, so there the source alone decides.
    const bool keyed = !sourceArray.isEmpty() && isEntryWithId(sourceArray.first())
        && (dest->isEmpty() || isEntryWithId(dest->first()));
    return keyed ? mergeById(dest, sourceArray) : mergeByValue(dest, sourceArray);
}

// The object is emptied first, so a failed read never leaves old members in it. A file holding {}
// also gives false, though without a log message.
bool readFile(const QString &path, QJsonObject &object)
{
    object = QJsonObject();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        D_STATIC_LOG(critical) << "Cannot open file for reading:" << path;
        return false;
    }
    const QByteArray contents = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (document.isNull()) {
        D_STATIC_LOG(critical) << "Invalid JSON in file" << path << ":" << error.errorString();
        return false;
    }
    if (!document.isObject()) {
        D_STATIC_LOG(critical) << "File does not contain a JSON object:" << path;
        return false;
    }
    object = document.object();
    return !object.isEmpty();
}

bool writeFile(const QString &path, const QJsonObject &object)
{
    QJsonObject written = object;
    // Removed from the copy only; the caller's object keeps the member.
    written.remove(c_hiddenKey);

    // A configuration file: whole or not at all, its last good version kept beside it.
    const QByteArray contents = QJsonDocument(written).toJson(QJsonDocument::Indented);
    if (!DConfigurationFile::write(path, contents)) {
        D_STATIC_LOG(critical) << "Failed to save file:" << path;
        return false;
    }
    return true;
}

// Text that begins with neither bracket, for instance with a blank, gives an empty object without
// a log message. An array gets past this test and is then logged as not being an object. An empty
// result can also come from "{}".
QJsonObject objectFromString(const QString &text)
{
    if (!text.startsWith(QLatin1Char('{')) && !text.startsWith(QLatin1Char('[')))
        return QJsonObject();

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (document.isNull()) {
        D_STATIC_LOG(critical) << "Invalid JSON string:" << error.errorString();
        return QJsonObject();
    }
    if (!document.isObject()) {
        D_STATIC_LOG(critical) << "JSON string is not an object";
        return QJsonObject();
    }
    return document.object();
}

// Parses through JsonGuard, whereas readFile() and objectFromString() call
// QJsonDocument::fromJson() themselves.
QJsonDocument parseDocument(const QByteArray &text, QJsonParseError *error)
{
    return JsonGuard::parseDocument(text, error);
}

// Indented like the output of writeFile(), but the hidden member is not taken out.
QString objectToString(const QJsonObject &object)
{
    const QJsonDocument document(object);
    if (document.isNull()) {
        D_STATIC_LOG(critical) << "Invalid JSON object";
        return QString();
    }
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

void clearArray(QJsonArray &array)
{
    while (!array.isEmpty())
        array.removeLast();
}

void clearObject(QJsonObject &object)
{
    // begin() is fetched for each round, so no iterator is used after the erase that may
    // invalidate it.
    while (!object.isEmpty())
        object.erase(object.begin());
}

DebugForm::DebugForm(Kind kind, const QJsonValue &value, bool isNullPointer)
    : m_kind(kind)
    , m_value(value)
    , m_isNullPointer(isNullPointer)
{
}

DebugForm debugForm(const QJsonValue &value)
{
    return DebugForm(DebugForm::Value, value);
}

DebugForm debugForm(const QJsonObject &object)
{
    return DebugForm(DebugForm::Object, object);
}

DebugForm debugForm(const QJsonArray &array)
{
    return DebugForm(DebugForm::Array, array);
}

// A null pointer to a value is written just like a JSON null, because operator<< tests the flag
// only for objects and arrays.
DebugForm debugForm(const QJsonValue *value)
{
    return value ? debugForm(*value) : DebugForm(DebugForm::Value, QJsonValue(), true);
}

DebugForm debugForm(const QJsonObject *object)
{
    return object ? debugForm(*object) : DebugForm(DebugForm::Object, QJsonValue(), true);
}

DebugForm debugForm(const QJsonArray *array)
{
    return array ? debugForm(*array) : DebugForm(DebugForm::Array, QJsonValue(), true);
}

QDebug operator<<(QDebug stream, const DebugForm &form)
{
    // The settings below turn off automatic spaces and put strings in quotes; the saver gives the
    // caller's stream its own settings back on return.
    const QDebugStateSaver saver(stream);
    stream.nospace().quote();
    switch (form.kind()) {
    case DebugForm::Value:
        writeForm(stream, form.value());
        break;
    case DebugForm::Object:
        if (form.isNullPointer())
            stream << "QJsonObject(null)";
        else
            writeObjectForm(stream, form.value().toObject());
        break;
    case DebugForm::Array:
        if (form.isNullPointer())
            stream << "QJsonArray(null)";
        else
            writeArrayForm(stream, form.value().toArray());
        break;
    }
    return stream;
}

} // namespace JsonTools
