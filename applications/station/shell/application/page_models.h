#pragma once

#include <QMap>
#include <QString>
#include <QVariantList>

class AccessControlManager;

namespace StationApplication {

/*!
 * Where the station's profiles stand, as the screens' rules read it. Only
 * an editor-only station has profiles; on a production station the value
 * plays no part.
 */
struct ProfileState
{
    //! The profiles object exists.
    bool available = false;
    //! It has a current profile.
    bool selected = false;
    //! The current profile is being edited.
    bool editing = false;
    //! The current profile is connecting to its station.
    bool connecting = false;

    //! A current profile exists.
    bool isSelected() const { return available && selected; }
    //! A current profile exists and is not being edited.
    bool isReady() const { return isSelected() && !editing; }
};

//! What the page lists are computed from.
struct PageModelInputs
{
    //! The logged user's rights; without it the lists are empty.
    const AccessControlManager *accessControl = nullptr;
    //! An editor-only station rather than a production station.
    bool editorOnly = false;
    ProfileState profile;
};

/*!
 * The three lists of pages the screens draw: the main-menu tiles, the
 * configuration tabs and the maintenance tabs.
 *
 * Each entry is a map {"name", "text", "icon", "visibility", "allowed"};
 * every entry is always present, in a fixed order, so that positions never
 * shift, and only its two flags follow the logged user's rights, the kind
 * of station and its profile. The titles are looked up by text id at each
 * build, so that a language change shows on the next read.
 *
 * The lists are computed afresh on each call. The one state kept is the
 * position of each main tile by name, learnt when the tiles are built.
 * Without access control every list is empty and the positions are left
 * as they were.
 */
class PageModels
{
public:
    //! The nine main-menu tiles; records their positions by name.
    QVariantList mainTiles(const PageModelInputs &inputs);
    //! The fifteen configuration tabs; each is allowed, only their visibility varies.
    QVariantList configurationTabs(const PageModelInputs &inputs) const;
    //! The five maintenance tabs; each is allowed, and the kind of station plays no part.
    QVariantList maintenanceTabs(const PageModelInputs &inputs) const;

    /*!
     * The configuration tab opened first: "general" on a production
     * station; on an editor-only station "workplace" with a selected
     * profile, "reportTemplates" without, and "communication" when the
     * station has no profiles at all. 1 when the tab is not in the list.
     */
    int defaultConfigurationIndex(const PageModelInputs &inputs) const;

    //! The position of the main tile \a name; -1 for a name not seen in a built list.
    int indexOfTile(const QString &name) const;

private:
    QMap<QString, int> m_tileIndexes;
};

} // namespace StationApplication
