#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace PickToLightTool {

//! The suffix of a position's light channel.
extern const QString c_enableSuffix;
//! The suffix of a position's detector channel.
extern const QString c_stateSuffix;

/*!
 * How the pick-to-light commands read their tool channels: the id
 * "<position>.<suffix>" of a position's light ("EN") or detector ("ST"),
 * and the light's level. The entries themselves come from the shared GPIO
 * tool reading of "channels" (map or list form).
 */
class DPtlChannels
{
public:
    //! Whether \a section is a channel table at all: a map keyed by id or a list.
    static bool isTable(const QVariant &section);
    /*!
     * Splits a tool channel id at its one dot into position and suffix,
     * keeping empty parts; false when the id has no dot or more than one.
     */
    static bool splitId(const QString &id, QString *position, QString *suffix);
    //! The entry's "activeLevelHigh"; false when it has none.
    static bool activeLevelHigh(const QVariantMap &entry);
    //! The level that lights a light of that active level (on) or switches it off.
    static int lightLevel(bool activeLevelHigh, bool on);
};

} // namespace PickToLightTool
