#pragma once

#include <utilities/utilslib_global.h>

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace JsonTools {

/*!
 * How much two JSON arrays differ, in increasing weight. A comparison
 * yields the heaviest level among all the differences it finds.
 */
enum EnComparisonDifference {
    CeCdNoDiff = 0, //!< no difference
    CeCdIgnored = 1, //!< only differences named by an ignored rule
    CeCdMicro = 2, //!< at worst a difference named by a micro rule
    CeCdMinor = 3, //!< at worst a difference named by a minor rule
    CeCdMajor = 4, //!< a difference that no rule names
};

/*!
 * Weighs the differences between two arrays of objects, such as two states
 * of a sequence (a "tab" object, then one object per node).
 *
 * Object elements of the arrays are paired through their "id" member;
 * elements that are no objects or have no "id" take no part. Every
 * difference found below a pair, every removed and every new element is
 * classified by the rules: a rule is "type:path", where type is "*" or the
 * "type" member of the element concerned, and path is "*" or member names
 * separated by "."; "name[]" stands for any element of the array "name".
 * A rule's segments may match anywhere along the path of the difference, so
 * "tightening:actions[].coord" also names a change of actions[2].coord.x in
 * a "tightening" element, and "*:info" names every change below an "info"
 * member.
 *
 * A difference is CeCdIgnored when an ignored rule names it, else CeCdMicro
 * when a micro rule does, else CeCdMinor when a minor rule does, else
 * CeCdMajor.
 *
 * \code
 * JsonTools::JsonComparisonEngine engine;
 * engine.setGranularityRules({"tab:version", "tab:author"}, {"tab:status"},
 *                            {"tightening:actions[].coord", "*:info"});
 * engine.cacheReferenceArray(savedSequence);
 * if (engine.compareWithReference(editedSequence) > JsonTools::CeCdIgnored)
 *     markChanged();
 * \endcode
 *
 * The engine is not a QObject and takes no lock: one owner uses it from one
 * thread at a time. Comparisons change neither the rules nor the reference.
 */
class UTILSLIB_EXPORT JsonComparisonEngine
{
public:
    //! An engine with no rules and no reference: every difference is CeCdMajor.
    JsonComparisonEngine();
    ~JsonComparisonEngine();

    /*!
     * Replaces the three rule sets. A text without ":" is no rule and is
     * dropped; a text given twice makes one rule.
     */
    void setGranularityRules(const QStringList &ignored, const QStringList &micro, const QStringList &minor);

    //! Keeps a copy of \a reference for compareWithReference(), replacing any earlier one.
    void cacheReferenceArray(const QJsonArray &reference);
    //! Drops the reference.
    void clearCache();
    //! Whether a reference is kept.
    bool hasCache() const;

    /*!
     * The level of the differences between \a older and \a newer, their
     * object elements paired by "id". An element that only \a older has was
     * removed (its difference path is its position "[j]" in \a older); one
     * that only \a newer has is new (path "[new]").
     */
    EnComparisonDifference compareArrays(const QJsonArray &older, const QJsonArray &newer) const;

    /*!
     * compareArrays() of the reference and \a array. Without a reference a
     * warning is written and every element of \a array with an id counts as
     * new.
     */
    EnComparisonDifference compareWithReference(const QJsonArray &array) const;

private:
    Q_DISABLE_COPY(JsonComparisonEngine)

    // "type:path" cut into its type and its path segments.
    struct Rule
    {
        QString type;
        QStringList segments;
    };

    // The compiled rules of one level, reachable by the type they name.
    struct RuleSet
    {
        QVector<Rule> rules;
        QHash<QString, QVector<int>> byType;

        void set(const QStringList &texts);
        bool matches(const QStringList &path, const QString &type) const;
    };

    EnComparisonDifference classify(const QStringList &path, const QString &type) const;
    EnComparisonDifference compareById(
        const QJsonArray &older, const QJsonArray &newer, const QString &type, QStringList &path) const;
    EnComparisonDifference compareValues(
        const QJsonValue &older, const QJsonValue &newer, const QString &type, QStringList &path) const;
    EnComparisonDifference compareObjects(
        const QJsonObject &older, const QJsonObject &newer, const QString &surroundingType, QStringList &path) const;

    RuleSet m_ignored;
    RuleSet m_micro;
    RuleSet m_minor;
    std::optional<QJsonArray> m_reference;
};

/*!
 * The level of the differences between \a older and \a newer under the
 * three rule lists, through a temporary engine.
 */
UTILSLIB_EXPORT EnComparisonDifference compareArraysWithGranularity(const QJsonArray &older, const QJsonArray &newer,
    const QStringList &ignored, const QStringList &micro, const QStringList &minor);

/*!
 * Writes the level's name ("CeCdMinor") unspaced, then one space, and
 * leaves spacing on. A value outside the levels writes the space only.
 */
UTILSLIB_EXPORT QDebug operator<<(QDebug debug, EnComparisonDifference difference);

} // namespace JsonTools
