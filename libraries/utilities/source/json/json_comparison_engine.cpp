/*
 * Rates how serious the differences between two JSON arrays are and returns the gravest level
 * found. Array elements are paired by id or by position and objects by key, in recursive calls
 * that share one path: each step pushes a segment and pops it after use. Where values differ,
 * classify() looks up the path and the type around it in three rule sets, which have to be set
 * first, since a difference without a rule is major. The walk stops at the first major difference,
 * as nothing ranks higher.
 */
#include <utilities/json/json_comparison_engine.h>

#include <utilities/logging/d_utilities_log.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace JsonTools {

namespace {

const QString c_anyType = QStringLiteral("*");
const QString c_anySegment = QStringLiteral("*");
const QString c_anyElement = QStringLiteral("[]");
const QString c_idKey = QStringLiteral("id");
const QString c_typeKey = QStringLiteral("type");

// The brackets keep position 3, "[3]", apart from a member whose key is "3".
QString positionElement(int position)
{
    return QStringLiteral("[%1]").arg(position);
}

// "[]" stands for array positions; a negative one can never be a position.
bool isNegativePosition(const QString &element)
{
    static const QRegularExpression negative(QStringLiteral("^\\[-\\d+\\]$"));
    return negative.match(element).hasMatch();
}

// "[]" accepts "[3]", but also "[new]" and "[size]", so a rule can cover added elements and
// changed lengths with it.
bool segmentMatches(const QString &segment, const QString &element)
{
    if (segment == c_anySegment)
        return true;
    if (segment == c_anyElement)
        return !isNegativePosition(element);
    return segment == element;
}

// An element's own "type" when it names one, else the type around it.
QString typeOf(const QJsonObject &object, const QString &surroundingType)
{
    // An empty string still counts as a type and hides the surrounding one; a number or null does
    // not.
    const QJsonValue type = object.value(c_typeKey);
    return type.isString() ? type.toString() : surroundingType;
}

bool hasId(const QJsonValue &value)
{
    return value.isObject() && value.toObject().contains(c_idKey);
}

// An id that is not a string reads as empty text, so such elements share one key.
QString idOf(const QJsonObject &object)
{
    return object.value(c_idKey).toString();
}

// Relies on the enumerators rising from CeCdNoDiff to CeCdMajor; a milder finding never lowers the
// level.
void raise(EnComparisonDifference &level, EnComparisonDifference found)
{
    level = std::max(level, found);
}

} // namespace

// Replaces the rules by those parsed from the texts: "Clip:marks[].start" becomes type "Clip" with
// the segments "marks", "[]" and "start". Texts without a colon and repeated ones are skipped.
// With nothing before the colon the type is empty, which fits values around which no type is
// known.
void JsonComparisonEngine::RuleSet::set(const QStringList &texts)
{
    rules.clear();
    byType.clear();
    QSet<QString> seen;
    for (const QString &text : texts) {
        const int colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0 || seen.contains(text))
            continue;
        seen.insert(text);

        Rule rule;
        rule.type = text.left(colon);
        const QStringList parts = text.mid(colon + 1).split(QLatin1Char('.'));
        for (const QString &part : parts) {
            const int brackets = part.indexOf(c_anyElement);
            if (brackets < 0) {
                rule.segments << part;
                continue;
            }
            // "name[]suffix" is "name" then "[]"; the suffix means nothing.
            if (brackets > 0)
                rule.segments << part.left(brackets);
            rule.segments << c_anyElement;
        }
        // Before the append, the size is the index that the rule is about to get.
        byType[rule.type] << rules.size();
        rules << rule;
    }
}

// The segments have to match an unbroken run anywhere in the path, so a rule for "marks" also
// covers what lies below it while the type stays the same. In the path "[3]", "marks", "[0]",
// "start", the segments "marks", "[]", "start" fit from index 1.
bool JsonComparisonEngine::RuleSet::matches(const QStringList &path, const QString &type) const
{
    const auto ruleMatches = [&path](const Rule &rule) {
        const int count = rule.segments.size();
        for (int start = 0; start + count <= path.size(); ++start) {
            bool all = true;
            for (int i = 0; i < count && all; ++i)
                all = segmentMatches(rule.segments.at(i), path.at(start + i));
            if (all)
                return true;
        }
        return false;
    };
    const auto anyMatches = [this, &ruleMatches](const QString &ruleType) {
        const QVector<int> indexes = byType.value(ruleType);
        return std::any_of(
            indexes.cbegin(), indexes.cend(), [this, &ruleMatches](int index) { return ruleMatches(rules.at(index)); });
    };
    return anyMatches(type) || (type != c_anyType && anyMatches(c_anyType));
}

JsonComparisonEngine::JsonComparisonEngine() = default;

JsonComparisonEngine::~JsonComparisonEngine() = default;

void JsonComparisonEngine::setGranularityRules(
    const QStringList &ignored, const QStringList &micro, const QStringList &minor)
{
    m_ignored.set(ignored);
    m_micro.set(micro);
    m_minor.set(minor);
}

// An empty array is a reference too: hasCache() is true after it.
void JsonComparisonEngine::cacheReferenceArray(const QJsonArray &reference)
{
    m_reference = reference;
}

void JsonComparisonEngine::clearCache()
{
    m_reference.reset();
}

bool JsonComparisonEngine::hasCache() const
{
    return m_reference.has_value();
}

EnComparisonDifference JsonComparisonEngine::compareArrays(const QJsonArray &older, const QJsonArray &newer) const
{
    QStringList path;
    return compareById(older, newer, QString(), path);
}

// Without a reference the other side is an empty array, so elements with an id are classified as
// new.
EnComparisonDifference JsonComparisonEngine::compareWithReference(const QJsonArray &array) const
{
    if (!m_reference) {
        D_PLAIN_LOG(warning) << "JsonComparisonEngine: No reference cached, performing direct comparison";
        return compareArrays(QJsonArray(), array);
    }
    return compareArrays(*m_reference, array);
}

// The sets are asked from mildest to gravest and the first match wins: a path that is in both the
// ignored and the minor rules is ignored.
EnComparisonDifference JsonComparisonEngine::classify(const QStringList &path, const QString &type) const
{
    if (m_ignored.matches(path, type))
        return CeCdIgnored;
    if (m_micro.matches(path, type))
        return CeCdMicro;
    if (m_minor.matches(path, type))
        return CeCdMinor;
    return CeCdMajor;
}

// Pairs elements by id, so a change of order alone is no difference. Older elements are compared
// with their counterpart, or classified when it is gone; ids that only the newer array has follow
// as "[new]". Elements without an id are not compared.
EnComparisonDifference JsonComparisonEngine::compareById(
    const QJsonArray &older, const QJsonArray &newer, const QString &type, QStringList &path) const
{
    EnComparisonDifference level = CeCdNoDiff;

    // With a repeated id the later element overwrites the earlier one and becomes the counterpart.
    QHash<QString, int> newerById;
    for (int i = 0; i < newer.size(); ++i) {
        if (hasId(newer.at(i)))
            newerById.insert(idOf(newer.at(i).toObject()), i);
    }

    for (int j = 0; j < older.size() && level < CeCdMajor; ++j) {
        if (!hasId(older.at(j)))
            continue;
        const QJsonObject element = older.at(j).toObject();
        const auto counterpart = newerById.constFind(idOf(element));
        path << positionElement(j);
        if (counterpart != newerById.cend())
            raise(level, compareObjects(element, newer.at(*counterpart).toObject(), type, path));
        else
            raise(level, classify(path, typeOf(element, type)));
        path.removeLast();
    }

    // Objects of the older array without an id read as the empty id here, so
    // a new element whose id reads empty is not new.
    QSet<QString> olderIds;
    for (const QJsonValue &value : older) {
        if (value.isObject())
            olderIds.insert(idOf(value.toObject()));
    }
    for (int i = 0; i < newer.size() && level < CeCdMajor; ++i) {
        if (!hasId(newer.at(i)))
            continue;
        const QJsonObject element = newer.at(i).toObject();
        if (olderIds.contains(idOf(element)))
            continue;
        path << QStringLiteral("[new]");
        raise(level, classify(path, typeOf(element, type)));
        path.removeLast();
    }
    return level;
}

// Goes deeper only when both sides are arrays or both are objects. Differing scalars and a changed
// kind, such as 5 becoming "5", are one difference at the current path.
EnComparisonDifference JsonComparisonEngine::compareValues(
    const QJsonValue &older, const QJsonValue &newer, const QString &type, QStringList &path) const
{
    if (older == newer)
        return CeCdNoDiff;
    if (older.type() != newer.type() || !(older.isArray() || older.isObject()))
        return classify(path, type);
    if (older.isObject())
        return compareObjects(older.toObject(), newer.toObject(), type, path);

    const QJsonArray olderArray = older.toArray();
    const QJsonArray newerArray = newer.toArray();
    // The first older element decides for the whole array. An empty older array is therefore
    // compared by position, and added elements show up as "[size]".
    if (!olderArray.isEmpty() && hasId(olderArray.first()))
        return compareById(olderArray, newerArray, type, path);

    EnComparisonDifference level = CeCdNoDiff;
    const int common = std::min(olderArray.size(), newerArray.size());
    for (int i = 0; i < common && level < CeCdMajor; ++i) {
        path << positionElement(i);
        raise(level, compareValues(olderArray.at(i), newerArray.at(i), type, path));
        path.removeLast();
    }
    // [1,2,3] against [1,2] finds positions 0 and 1 equal and then one "[size]" difference,
    // however many elements are extra.
    if (level < CeCdMajor && olderArray.size() != newerArray.size()) {
        path << QStringLiteral("[size]");
        raise(level, classify(path, type));
        path.removeLast();
    }
    return level;
}

EnComparisonDifference JsonComparisonEngine::compareObjects(
    const QJsonObject &older, const QJsonObject &newer, const QString &surroundingType, QStringList &path) const
{
    // Equal objects are skipped whole. The comparison is by value, never by
    // hash alone: two different objects whose hashes collide would hide an
    // edit.
    if (older == newer)
        return CeCdNoDiff;

    // The older object's type selects the rules, so a change of "type" itself is judged by the
    // rules of the old type.
    const QString type = typeOf(older, surroundingType);
    EnComparisonDifference level = CeCdNoDiff;
    const auto visit = [&](const QString &key) {
        path << key;
        const auto olderMember = older.constFind(key);
        const auto newerMember = newer.constFind(key);
        if (olderMember == older.constEnd() || newerMember == newer.constEnd())
            raise(level, classify(path, type));
        else
            raise(level, compareValues(olderMember.value(), newerMember.value(), type, path));
        path.removeLast();
    };
    for (auto it = older.constBegin(); it != older.constEnd() && level < CeCdMajor; ++it)
        visit(it.key());
    // Shared keys were compared in the first loop; only added ones are left.
    for (auto it = newer.constBegin(); it != newer.constEnd() && level < CeCdMajor; ++it) {
        if (!older.contains(it.key()))
            visit(it.key());
    }
    return level;
}

// Parses the rules on each call, which an engine kept by the caller avoids.
EnComparisonDifference compareArraysWithGranularity(const QJsonArray &older, const QJsonArray &newer,
    const QStringList &ignored, const QStringList &micro, const QStringList &minor)
{
    JsonComparisonEngine engine;
    engine.setGranularityRules(ignored, micro, minor);
    return engine.compareArrays(older, newer);
}

// The names are indexed by the enumerator's value, so they have to stay in its order; a value out
// of range writes no name.
QDebug operator<<(QDebug debug, EnComparisonDifference difference)
{
    static const char *const names[] = { "CeCdNoDiff", "CeCdIgnored", "CeCdMicro", "CeCdMinor", "CeCdMajor" };
    const int index = int(difference);
    if (index >= CeCdNoDiff && index <= CeCdMajor)
        debug.nospace() << names[index];
    return debug.space();
}

} // namespace JsonTools
