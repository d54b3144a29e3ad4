/*
 * Builds the lists of tiles and tabs that the station's pages show, each entry a map with name,
 * text, icon, visible and allowed. Every list is computed afresh from the inputs: the rights of
 * the logged user, whether the station is editor-only, and the state of the profile. Entries that
 * do not apply are marked invisible instead of being left out, so an entry's position in its list
 * stays fixed. Two lookups depend on that: mainTiles() records the positions that indexOfTile()
 * later returns, and defaultConfigurationIndex() searches the list made by configurationTabs().
 */
#include "page_models.h"

#include <access_control_manager.h>
#include <app_rights.h>
#include <d_app_data.h>

#include <QVariantMap>

#include <initializer_list>

namespace StationApplication {

namespace {

// One right letter as the text the role strings are made of.
QString right(QChar letter)
{
    // The right constants are single characters, while holdsAny() takes a list of QString, so each
    // letter is turned into a one-character text.
    return QString(letter);
}

// These texts are built by calls during static initialisation, before main() runs. Code that runs
// in another source file's static initialisers must not count on them being filled yet.
const QString W = right(AppRights::C_usAccessWorkspace);
const QString P = right(AppRights::C_usAccessParams);
const QString T = right(AppRights::C_usToolsConfig);
const QString C = right(AppRights::C_usAccessConfig);
const QString G = right(AppRights::C_usAccessGroupsConfig);
const QString J = right(AppRights::C_usAccessJobManager);
const QString O = right(AppRights::C_usAccessOperation);
const QString Z = right(AppRights::C_usRework);
const QString R = right(AppRights::C_usAccessResults);
const QString M = right(AppRights::C_usAccessMaintenance);

// Whether the logged user holds any one of \a letters (or full access).
bool holdsAny(const AccessControlManager *access, std::initializer_list<QString> letters)
{
    return access->isLoggedUserAllowed(AppRights::groupRights(letters));
}

// The text is translated here, at the time of the call, so a list keeps the language it was built
// in and has to be built again after a language change. With no translation loaded, qtTrId()
// returns the id itself. The flags visible and allowed are independent: an entry can be shown and
// still not be allowed.
QVariantMap entry(const QString &name, const char *textId, const QString &icon, bool visible, bool allowed)
{
    return QVariantMap {
        { DAppData::C_ModelKeyName, name },
        { DAppData::C_ModelKeyText, qtTrId(textId) },
        { DAppData::C_ModelKeyIcon, icon },
        { DAppData::C_ModelKeyVisible, visible },
        { DAppData::C_ModelKeyAllowed, allowed },
    };
}

} // namespace

// Not const like the other list builders, because it also fills m_tileIndexes for indexOfTile().
QVariantList PageModels::mainTiles(const PageModelInputs &inputs)
{
    const AccessControlManager *access = inputs.accessControl;
    // Returning here leaves m_tileIndexes as it was, so positions recorded by an earlier call
    // still hold.
    if (!access)
        return {};
    const bool editor = inputs.editorOnly;
    const bool production = !editor;
    // The editing tiles open the job manager on a production station, and
    // the current profile's files on an editor-only one.
    const bool editing = production ? holdsAny(access, { J }) : inputs.profile.isReady();

    // The order of the entries defines their indexes, from 0 for the profiles tile to 8 for the
    // clone tile. For most tiles the station kind decides visible and the rights or the profile
    // decide allowed; for rework the right Z decides visible. Example: on a production station a
    // user with only J and O sees the editor and production tiles as allowed, the results and
    // maintenance tiles as not allowed, and no rework tile.
    const QVariantList tiles {
        entry(DAppData::C_tileScreenNameProfiles, "TilesPage_workstations", QStringLiteral("icon-clone"), editor,
            holdsAny(access, { J })),
        entry(DAppData::C_tileScreenNameEditor, "TilesPage_Job_manager", QStringLiteral("icon-cubes"), true, editing),
        entry(DAppData::C_tileScreenNameImport, "TilesPage_Import", QStringLiteral("icon-download"), editor, editing),
        entry(DAppData::C_tileScreenNameExport, "TilesPage_Export", QStringLiteral("icon-upload"), editor, editing),
        entry(DAppData::C_tileScreenNameProduction, "TilesPage_Operation", QStringLiteral("icon-play-circled"),
            production, holdsAny(access, { O })),
        entry(DAppData::C_tileScreenNameSequenceRework, "TilesPage_Rework", QStringLiteral("icon-tools"),
            production && holdsAny(access, { Z }), production),
        entry(DAppData::C_tileScreenNameViewReport, "TilesPage_Results", QStringLiteral("icon-database"), production,
            holdsAny(access, { R })),
        entry(DAppData::C_tileScreenNameMaintenance, "TilesPage_Maintenance", QStringLiteral("icon-wrench"), production,
            holdsAny(access, { M, T })),
        entry(DAppData::C_tileScreenNameClone, "TilesPage_Clone", QStringLiteral("icon-docs"), editor, editing),
    };
    // Hidden tiles are recorded too, so the index is the position in the full list, not among the
    // visible tiles. The names are the same on each call, so inserting again replaces the old
    // values and no clearing is needed.
    for (int index = 0; index < tiles.size(); ++index)
        m_tileIndexes.insert(tiles.at(index).toMap().value(DAppData::C_ModelKeyName).toString(), index);
    return tiles;
}

QVariantList PageModels::configurationTabs(const PageModelInputs &inputs) const
{
    const AccessControlManager *access = inputs.accessControl;
    if (!access)
        return {};
    const bool production = !inputs.editorOnly;
    const bool settings = holdsAny(access, { W, P, T });
    const bool configuration = holdsAny(access, { C });
    // A production station needs only one of the two rights; an editor-only one also needs a
    // selected profile.
    const bool workplace = holdsAny(access, { C, W }) && (production || inputs.profile.isSelected());

    // Here the rights go into visible, and allowed is true for every tab. Example: on an
    // editor-only station with a selected profile, a user holding only C sees Home, Workplace,
    // Printers and Communication.
    return QVariantList {
        entry(DAppData::C_configurationScreenNameHome, "ConfigurationPage_Home", QStringLiteral("icon-home"),
            holdsAny(access, { W, P, T, C, G }), true),
        entry(DAppData::C_configurationScreenNameGeneral, "ConfigurationPage_General", QStringLiteral("icon-cogs"),
            settings && production, true),
        entry(DAppData::C_configurationScreenNameNetworks, "ConfigurationPage_Network", QStringLiteral("icon-sitemap"),
            configuration && production, true),
        entry(DAppData::C_configurationScreenNameWorkplace, "ConfigurationPage_Workplace",
            QStringLiteral("icon-th-large"), workplace, true),
        entry(DAppData::C_configurationScreenNameDirectories, "ConfigurationPage_Directories",
            QStringLiteral("icon-folder-empty"), configuration && production, true),
        entry(DAppData::C_configurationScreenNameUsers, "ConfigurationPage_Users", QStringLiteral("icon-users"),
            configuration && production, true),
        entry(DAppData::C_configurationScreenNameUserGroups, "ConfigurationPage_User_groups",
            QStringLiteral("icon-sitemap"), holdsAny(access, { G }) && production, true),
        entry(DAppData::C_configurationScreenNameRegionalSettings, "ConfigurationPage_Regional_settings",
            QStringLiteral("icon-language"), configuration && production, true),
        entry(DAppData::C_configurationScreenNameReportTemplates, "ConfigurationPage_Report_templates",
            QStringLiteral("icon-doc-text-inv"), settings, true),
        entry(DAppData::C_configurationScreenNamePrinters, "ConfigurationPage_Printers", QStringLiteral("icon-print"),
            configuration, true),
        entry(DAppData::C_configurationScreenNameBarcode, "ConfigurationPage_Barcode", QStringLiteral("icon-barcode"),
            settings && production, true),
        entry(DAppData::C_configurationScreenNameComments, "ConfigurationPage_Comments",
            QStringLiteral("icon-commenting"), settings && production, true),
        entry(DAppData::C_configurationScreenNameSequence, "ConfigurationPage_Sequence",
            QStringLiteral("icon-play-circled"), settings && production, true),
        entry(DAppData::C_configurationScreenNameServices, "ConfigurationPage_Services", QStringLiteral("icon-network"),
            configuration && production, true),
        entry(DAppData::C_configurationScreenNameCommunication, "ConfigurationPage_Communication",
            QStringLiteral("icon-network"), !production, true),
    };
}

QVariantList PageModels::maintenanceTabs(const PageModelInputs &inputs) const
{
    const AccessControlManager *access = inputs.accessControl;
    // Like the other two lists: nothing to show before access control exists.
    if (!access)
        return {};
    const bool maintenance = holdsAny(access, { M });
    // With T alone a user sees just the Home and Workplace tabs; M shows all five.
    const bool maintenanceOrTools = holdsAny(access, { M, T });

    return QVariantList {
        entry(DAppData::C_maintenanceScreenNameHome, "MaintenancePage_Home", QStringLiteral("icon-home"),
            maintenanceOrTools, true),
        entry(DAppData::C_maintenanceScreenNameSystemUpdate, "MaintenancePage_System_update",
            QStringLiteral("icon-install"), maintenance, true),
        entry(DAppData::C_maintenanceScreenNameWorkplace, "MaintenancePage_Workplace", QStringLiteral("icon-th-large"),
            maintenanceOrTools, true),
        entry(DAppData::C_maintenanceScreenNameStorage, "MaintenancePage_Storage", QStringLiteral("icon-folder-empty"),
            maintenance, true),
        entry(DAppData::C_maintenanceScreenNameDevicesTest, "MaintenancePage_Device_test",
            QStringLiteral("icon-sitemap"), maintenance, true),
    };
}

// First picks the name of the tab to open, then finds its position in the current list, so
// reordering the tabs needs no change here. The match is by name, whatever the tab's visible flag
// says.
int PageModels::defaultConfigurationIndex(const PageModelInputs &inputs) const
{
    QString wanted = DAppData::C_configurationScreenNameGeneral;
    if (inputs.editorOnly) {
        // Availability is tested before selection, so without an available profile the
        // communication tab wins. On an editor-only station the result is thus 14 (communication),
        // 3 (workplace) or 8 (report templates).
        if (!inputs.profile.available)
            wanted = DAppData::C_configurationScreenNameCommunication;
        else if (inputs.profile.isSelected())
            wanted = DAppData::C_configurationScreenNameWorkplace;
        else
            wanted = DAppData::C_configurationScreenNameReportTemplates;
    }
    const QVariantList tabs = configurationTabs(inputs);
    for (int index = 0; index < tabs.size(); ++index) {
        const QVariant &tab = tabs.at(index);
        // Anything but a map has no name to compare, so it is passed over.
        if (tab.type() != QVariant::Map)
            continue;
        if (tab.toMap().value(DAppData::C_ModelKeyName).toString() == wanted)
            return index;
    }
    // Reached when no name matched, for example when the list is empty because there is no access
    // control. 1 is the position of the general tab in the full list.
    return 1;
}

int PageModels::indexOfTile(const QString &name) const
{
    // Gives -1 for an unknown name, and for every name until mainTiles() has run once with access
    // control present.
    return m_tileIndexes.value(name, -1);
}

} // namespace StationApplication
