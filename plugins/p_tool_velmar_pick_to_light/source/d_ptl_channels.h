#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace PickToLightTool {

//! The suffix of a position's light channel.
extern const QString c_enableSuffix;
//! The suffix of a position's detector channel.
extern const QString c_stateSuffix;

//! One entry of the tool's "channels": its tool channel id (empty when the entry has none) and its settings.
struct DPtlChannelEntry
{
    QString id;
    QVariantMap settings;
};

/*!
 * The tool's "channels" as the commands read them, in either of the forms
 * a configuration gives: a map keyed by tool channel id (the form the
 * station hands its commands) or a list of channel maps. An entry carries
 * its settings directly or as a "value" list of {"id", "value"}
 * sub-parameters; both read the same.
 */
class DPtlChannels
{
public:
    /*!
     * Reads \a section. A map gives its entries in ascending id order, a
     * list in list order (an element that is no map is skipped); anything
     * else is no table: isValid() is false.
     */
    explicit DPtlChannels(const QVariant &section);

    bool isValid() const { return m_valid; }
    const QList<DPtlChannelEntry> &entries() const { return m_entries; }

    /*!
     * Splits a tool channel id at its one dot into position and suffix,
     * keeping empty parts; false when the id has no dot or more than one.
     */
    static bool splitId(const QString &id, QString *position, QString *suffix);
    //! The entry's "activeLevelHigh"; false when it has none.
    static bool activeLevelHigh(const QVariantMap &settings);
    //! The level that lights a light of that active level (on) or switches it off.
    static int lightLevel(bool activeLevelHigh, bool on);

private:
    QList<DPtlChannelEntry> m_entries;
    bool m_valid = false;
};

/*!
 * The critical line for a tool channel without link. An unlinked channel is
 * refused before anything is sent: sent as an empty name, a Modbus unit
 * reads it as register 0, another position's output.
 */
QString notLinkedMessage(const QString &toolChannel);

} // namespace PickToLightTool
