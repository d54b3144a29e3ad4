/*
 * Translates between type codes, short tags and long names, and converts variants and JSON values
 * to the type a code stands for. One constant table feeds both lookup maps. The codes double as Qt
 * meta type ids, since they are handed to QVariant::canConvert() and convert(); variant conversion
 * asks Qt first and falls back to the rules here. JavaScript values are built on the caller's
 * engine, recursively for objects and arrays.
 */
#include <utilities/kernel/d_type_code.h>

#include <utilities/tools/d_utilities_conversions.h>
#include <utilities/logging/d_utilities_log.h>

#include <QHash>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace {

// One row of the type table; both texts are read as Latin-1.
struct TypeEntry
{
    int code;
    const char *tag;
    const char *name;
};

// The one source of both text tables; the long names are published in the
// command descriptions and must not change, "foalt" included.
constexpr TypeEntry c_types[] = {
    {DTypeCode::CeTcUdef, "udef", "undefined"},
    {DTypeCode::CeTcBool, "bool", "bool"},
    {DTypeCode::CeTcInt, "int", "integer"},
    {DTypeCode::CeTcUint, "uint", "uinteger"},
    {DTypeCode::CeTcSi64, "si64", "int64"},
    {DTypeCode::CeTcUi64, "ui64", "uint64"},
    {DTypeCode::CeTcDbl, "dbl", "double"},
    {DTypeCode::CeTcVarM, "varM", "variantMap"},
    {DTypeCode::CeTcVarL, "varL", "variantList"},
    {DTypeCode::CeTcStrg, "strg", "string"},
    {DTypeCode::CeTcStrL, "strL", "stringList"},
    {DTypeCode::CeTcByAr, "byAr", "byteArray"},
    {DTypeCode::CeTcBiAr, "biAr", "bitArray"},
    {DTypeCode::CeTcDate, "date", "date"},
    {DTypeCode::CeTcTime, "time", "time"},
    {DTypeCode::CeTcDtTm, "dtTm", "dateTime"},
    {DTypeCode::CeTcRgXp, "rgXp", "regularExpression"},
    {DTypeCode::CeTcVarH, "varH", "variantHash"},
    {DTypeCode::CeTcUuid, "uuid", "UUID"},
    {DTypeCode::CeTcPtr, "ptr", "pointer"},
    {DTypeCode::CeTcSi32, "si32", "int32"},
    {DTypeCode::CeTcSi16, "si16", "int16"},
    {DTypeCode::CeTcChar, "char", "char"},
    {DTypeCode::CeTcUi32, "ui32", "uint32"},
    {DTypeCode::CeTcUi16, "ui16", "uint16"},
    {DTypeCode::CeTcUi08, "ui08", "uint08"},
    {DTypeCode::CeTcFlt, "flt", "foalt"},
    {DTypeCode::CeTcSi08, "si08", "int08"},
    {DTypeCode::CeTcVart, "vart", "variant"},
    {DTypeCode::CeTcVoid, "void", "void"},
    {DTypeCode::CeTcJsnV, "jsnV", "jsonValue"},
    {DTypeCode::CeTcJsnO, "jsnO", "jsonObject"},
    {DTypeCode::CeTcJsnA, "jsnA", "jsonArray"},
    {DTypeCode::CeTcJsnD, "jsnD", "jsonDocument"},
    {DTypeCode::CeTcByAL, "byAL", "byteArrayList"},
    {DTypeCode::CeTcNull, "null", "null"},
    {DTypeCode::CeTcFont, "font", "font"},
    {DTypeCode::CeTcIcon, "icon", "icon"},
    {DTypeCode::CeTcBiMp, "biMp", "bitMap"},
};

// A tag listed in two rows would end with the code of the later one, since insert() overwrites.
QMap<QString, int> buildTagTable()
{
    QMap<QString, int> table;
    for (const TypeEntry &entry : c_types)
        table.insert(QLatin1String(entry.tag), entry.code);
    return table;
}

QMap<int, QString> buildNameTable()
{
    QMap<int, QString> table;
    for (const TypeEntry &entry : c_types)
        table.insert(entry.code, QLatin1String(entry.name));
    return table;
}

// CeTcChar does not count as an integer, so jsonToJs() turns a JSON number into undefined for it.
bool isIntegerCode(int code)
{
    switch (code) {
    case DTypeCode::CeTcInt:
    case DTypeCode::CeTcUint:
    case DTypeCode::CeTcSi64:
    case DTypeCode::CeTcUi64:
    case DTypeCode::CeTcSi32:
    case DTypeCode::CeTcSi16:
    case DTypeCode::CeTcUi32:
    case DTypeCode::CeTcUi16:
    case DTypeCode::CeTcUi08:
    case DTypeCode::CeTcSi08:
        return true;
    default:
        return false;
    }
}

bool isFloatingCode(int code)
{
    return code == DTypeCode::CeTcDbl || code == DTypeCode::CeTcFlt;
}

// A number rounded the way qRound() rounds (halves of negative numbers
// towards zero); numbers beyond the range of int stay whole doubles instead
// of overflowing.
QJSValue jsInteger(double value)
{
    // 2.5 gives floor(3.0) = 3 and -2.5 gives floor(-2.0) = -2.
    const double rounded = std::floor(value + 0.5);
    // 3e9 lies above the largest int and is returned as the double 3000000000. NaN fails both
    // comparisons and also takes the way below, so it is never cast to int, which would be
    // undefined behaviour.
    if (rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max())
        return QJSValue(int(rounded));
    return QJSValue(rounded);
}

// The integer codes come first and turn true into 1; otherwise the caller decides through \a
// acceptedAsBool whether its code takes a bool, and undefined tells that it does not.
QJSValue jsBool(bool value, int code, bool acceptedAsBool)
{
    if (isIntegerCode(code))
        return QJSValue(value ? 1 : 0);
    if (acceptedAsBool)
        return QJSValue(value);
    return QJSValue();
}

// The code applies to the leaves and is passed down unchanged through objects and arrays: with
// CeTcInt, {"a": 1.6} becomes an object whose a is 2.
QJSValue jsonToJs(const QJsonValue &value, QJSEngine *engine, int code)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return jsBool(value.toBool(), code, code == DTypeCode::CeTcBool || code == DTypeCode::CeTcVart);
    case QJsonValue::String:
        // Texts pass whatever the code is: "12" stays a text even for CeTcInt.
        return QJSValue(value.toString());
    case QJsonValue::Double:
        if (isIntegerCode(code))
            return jsInteger(value.toDouble());
        if (isFloatingCode(code) || code == DTypeCode::CeTcVart)
            return QJSValue(value.toDouble());
        return QJSValue();
    case QJsonValue::Null:
        return QJSValue(QJSValue::NullValue);
    case QJsonValue::Undefined:
        return QJSValue();
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QJSValue result = engine->newObject();
        for (auto member = object.constBegin(); member != object.constEnd(); ++member)
            result.setProperty(member.key(), jsonToJs(member.value(), engine, code));
        return result;
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        QJSValue result = engine->newArray(uint(array.size()));
        for (int i = 0; i < array.size(); ++i)
            result.setProperty(quint32(i), jsonToJs(array.at(i), engine, code));
        return result;
    }
    }
    return QJSValue();
}

// A variant that Qt cannot convert to the code, read by its own type. The
// numeric readings report into \a ok.
QJSValue variantByType(const QVariant &value, QJSEngine *engine, int code, bool &ok)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        // An invalid QVariant has no type; it becomes null, not undefined.
        return QJSValue(QJSValue::NullValue);
    case QMetaType::Bool:
        return jsBool(value.toBool(), code,
                      code == DTypeCode::CeTcUdef || code == DTypeCode::CeTcBool || code == DTypeCode::CeTcVart);
    case QMetaType::Int:
        if (code == DTypeCode::CeTcUdef || isIntegerCode(code))
            return QJSValue(value.toInt(&ok));
        return QJSValue();
    case QMetaType::UInt:
        if (code == DTypeCode::CeTcUdef || isIntegerCode(code))
            return QJSValue(value.toUInt(&ok));
        return QJSValue();
    case QMetaType::Double: {
        const double number = value.toDouble(&ok);
        if (isIntegerCode(code))
            return jsInteger(number);
        if (code == DTypeCode::CeTcUdef || isFloatingCode(code) || code == DTypeCode::CeTcVart)
            return QJSValue(number);
        return QJSValue();
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QJSValue result = engine->newObject();
        // Members are read with CeTcUdef, by their own type and not by the code asked for the
        // container, so a double 1.6 in the map stays 1.6.
        for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
            result.setProperty(entry.key(), variantByType(entry.value(), engine, DTypeCode::CeTcUdef, ok));
        return result;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        QJSValue result = engine->newArray(uint(list.size()));
        for (int i = 0; i < list.size(); ++i)
            result.setProperty(quint32(i), variantByType(list.at(i), engine, DTypeCode::CeTcUdef, ok));
        return result;
    }
    case QMetaType::QString:
        return QJSValue(value.toString());
    case QMetaType::QByteArray:
        // Bytes carry no type of their own, so here the code decides how they are read. A text
        // that is no number sets \a ok to false in the numeric cases.
        switch (code) {
        case DTypeCode::CeTcUdef:
        case DTypeCode::CeTcBool:
            return QJSValue(value.toBool());
        case DTypeCode::CeTcInt:
        case DTypeCode::CeTcSi32:
        case DTypeCode::CeTcSi16:
        case DTypeCode::CeTcSi08:
            return QJSValue(value.toInt(&ok));
        case DTypeCode::CeTcUint:
        case DTypeCode::CeTcUi32:
        case DTypeCode::CeTcUi16:
        case DTypeCode::CeTcUi08:
            return QJSValue(value.toUInt(&ok));
        case DTypeCode::CeTcSi64:
            // QJSValue has no 64-bit integer, so the number travels as a double. Integers are
            // exact up to 2^53; 9007199254740993 would arrive as 9007199254740992.
            return QJSValue(double(value.toLongLong(&ok)));
        case DTypeCode::CeTcUi64:
            return QJSValue(double(value.toULongLong(&ok)));
        case DTypeCode::CeTcStrg:
            return QJSValue(value.toString());
        case DTypeCode::CeTcVart:
            return engine->toScriptValue(value);
        default:
            return QJSValue();
        }
    default:
        return QJSValue();
    }
}

} // namespace

// c_types is constexpr and thus ready before any dynamic initialisation, so both maps can be built
// from it at start-up.
const QMap<QString, int> DTypeCode::c_valMap = buildTagTable();
const QMap<int, QString> DTypeCode::c_typesName = buildNameTable();

DTypeCode::DTypeCode(QObject *parent)
    : QObject(parent)
{
}

DTypeCode::DTypeCode(const QString &tag, QObject *parent)
    : QObject(parent)
{
    set(tag);
}

DTypeCode::DTypeCode(const QJsonValue &tag, QObject *parent)
    : QObject(parent)
{
    set(tag);
}

DTypeCode::DTypeCode(_enTypeCode code, QObject *parent)
    : QObject(parent)
    , m_code(code)
{
}

// A QObject cannot be copied: this makes a new child of the same parent that takes over the code
// alone, without object name or connections. As a child it must be created in the parent's thread.
DTypeCode::DTypeCode(const DTypeCode &other)
    : QObject(other.parent())
    , m_code(other.m_code)
{
}

// The target keeps its own parent; only the code changes.
DTypeCode &DTypeCode::operator=(const DTypeCode &other)
{
    m_code = other.m_code;
    return *this;
}

DTypeCode::_enTypeCode DTypeCode::codeOf(const QString &tag)
{
    // Every declaration of every command clone looks its tag up: hashed, not searched in the sorted table.
    static const QHash<QString, int> tags = [] {
        // Filled once, at the first call, and never refreshed, so c_valMap must be constructed by
        // then. The initialisation of a local static is thread-safe.
        QHash<QString, int> hashed;
        for (auto it = c_valMap.cbegin(); it != c_valMap.cend(); ++it)
            hashed.insert(it.key(), it.value());
        return hashed;
    }();
    // An unknown tag and the tag "udef" both give CeTcUdef; callers cannot tell them apart.
    return _enTypeCode(tags.value(tag, CeTcUdef));
}

void DTypeCode::set(const QString &tag)
{
    m_code = codeOf(tag);
}

// A JSON value that is no string, such as a number, null or a missing member, resets the code to
// CeTcUdef instead of keeping the previous one.
void DTypeCode::set(const QJsonValue &tag)
{
    if (tag.isString())
        set(tag.toString());
    else
        m_code = CeTcUdef;
}

void DTypeCode::set(_enTypeCode code)
{
    m_code = code;
}

bool DTypeCode::isValid() const
{
    return m_code != CeTcUdef;
}

// Strict equality of ids, unlike isCompatible(): here CeTcVart matches only its own id.
bool DTypeCode::isType(int metaTypeId) const
{
    return m_code == metaTypeId;
}

namespace {

// The rule for types that match without conversion: CeTcVart takes everything, CeTcJsnO also takes
// a variant map, and the other codes take only their own id.
bool fits(DTypeCode::_enTypeCode code, int metaTypeId)
{
    if (code == DTypeCode::CeTcVart)
        return true;
    if (code == DTypeCode::CeTcJsnO && metaTypeId == QMetaType::QVariantMap)
        return true;
    return code == metaTypeId;
}

} // namespace

bool DTypeCode::isCompatible(int metaTypeId) const
{
    return fits(m_code, metaTypeId);
}

bool DTypeCode::isCompatible(_enTypeCode code, const QVariant &value)
{
    // Wider than the check by type id, because Qt's conversions count too. A text is compatible
    // with CeTcInt even if it reads "abc"; only convertTo() finds out.
    return value.canConvert(int(code)) || fits(code, int(value.type()));
}

bool DTypeCode::isCompatible(const QVariant &value) const
{
    return isCompatible(m_code, value);
}

// Tests whether the right code fits the left one, not identity, so the order of operands matters:
// CeTcJsnO == CeTcVarM holds, CeTcVarM == CeTcJsnO does not, and CeTcVart on the left equals every
// code.
bool DTypeCode::operator==(const DTypeCode &other) const
{
    if (m_code == CeTcVart)
        return true;
    if (m_code == CeTcJsnO && other.m_code == CeTcVarM)
        return true;
    return m_code == other.m_code;
}

bool DTypeCode::operator!=(const DTypeCode &other) const
{
    return !(*this == other);
}

QString DTypeCode::tagOf(_enTypeCode code)
{
    // Searches the map by value, so it is linear, unlike codeOf(). A code without a row reads
    // "udef", just as CeTcUdef does.
    return c_valMap.key(code, QStringLiteral("udef"));
}

QString DTypeCode::nameOf(_enTypeCode code)
{
    // Here the two differ: a code without a row gives "unfound", while CeTcUdef has a row and
    // gives "undefined".
    return c_typesName.value(code, QStringLiteral("unfound"));
}

QString DTypeCode::toString() const
{
    return tagOf(m_code);
}

QString DTypeCode::fullName() const
{
    return nameOf(m_code);
}

bool DTypeCode::canConvert(const QVariant &value, _enTypeCode code)
{
    return value.canConvert(int(code));
}

// Works on its own copy and returns a value in every case, so a caller that must notice a failure
// has to pass \a ok, which may be null.
QVariant DTypeCode::convertTo(QVariant value, _enTypeCode code, bool *ok)
{
    bool converted = true;
    if (value.canConvert(int(code))) {
        // Qt declares texts convertible to numbers; only the conversion
        // itself tells whether "abc" became a number.
        converted = value.convert(int(code));
    } else if (code == CeTcVart) {
        // Any value is a variant already.
    } else if (code == CeTcVarM) {
        // Where Qt knows no way to a map, the value is taken as text and parsed.
        value = QVariant(convStringToVariantMap(value.toString()));
    } else {
        D_STATIC_LOG(critical) << "ERROR: Convertion  not possible from" << value.typeName() << "to"
                               << QMetaType::typeName(code);
        // The value goes back unchanged on this path.
        converted = false;
    }
    if (ok)
        *ok = converted;
    return value;
}

QVariant DTypeCode::convertTo(QVariant value, const QString &name, bool *ok)
{
    // The name may be a tag or a long name: "int" is found here, "integer" only by the search
    // below. A name found in neither table ends as CeTcVart, which accepts any value.
    int code = c_valMap.value(name, CeTcUdef);
    if (code == CeTcUdef) {
        code = CeTcVart;
        for (auto entry = c_typesName.cbegin(); entry != c_typesName.cend(); ++entry) {
            if (entry.value() == name) {
                code = entry.key();
                break;
            }
        }
    }
    return convertTo(std::move(value), _enTypeCode(code), ok);
}

// Passes no flag, so the caller can judge a failure only from the value returned.
QVariant DTypeCode::convertIn(QVariant value) const
{
    return convertTo(std::move(value), m_code, nullptr);
}

QJSValue DTypeCode::convertToJsValue(const QJsonValue &value, QJSEngine *engine) const
{
    // Objects and arrays belong to their engine: a value made on a
    // throw-away engine would dangle once it reached QML.
    if (!engine) {
        D_LOG(critical) << "ERROR: no script engine for the conversion to JSValue";
        return QJSValue();
    }
    // JSON goes straight to the rules of jsonToJs(), without the Qt conversion that the QVariant
    // overloads try first.
    return jsonToJs(value, engine, m_code);
}

QJSValue DTypeCode::convertToJsValue(const QVariant &value, QJSEngine *engine) const
{
    return convertToJsValue(value, engine, m_code);
}

// There are two ways to miss: a conversion that Qt offers but that fails, as "abc" to CeTcInt,
// ends in the JS error below, whereas a value for which variantByType() has no reading comes back
// as plain undefined.
QJSValue DTypeCode::convertToJsValue(const QVariant &value, QJSEngine *engine, _enTypeCode code)
{
    if (!engine) {
        D_STATIC_LOG(critical) << "ERROR: no script engine for the conversion to JSValue";
        return QJSValue();
    }

    bool ok = true;
    QJSValue result;
    if (value.canConvert(int(code))) {
        // convert() changes the variant in place, hence the copy.
        QVariant converted = value;
        ok = converted.convert(int(code));
        if (ok)
            result = engine->toScriptValue(converted);
    } else {
        result = variantByType(value, engine, code, ok);
    }

    if (!ok)
        return setJSError(QStringLiteral(__FILE__), __LINE__, QLatin1String(Q_FUNC_INFO), nullptr,
                          QStringLiteral("ERROR: conversion to JSValue failed"));
    return result;
}
