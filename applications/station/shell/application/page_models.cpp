/*
 * Turns the logged user's rights, the kind of station and its profile state into lists of map
 * entries for the screens. Each list function first returns empty when there is no access control,
 * then reduces the rights to a few booleans and builds its entries with one shared helper.
 * Building the main tiles also fills the name-to-position map that indexOfTile() reads, so that
 * lookup finds nothing until the tiles have been built once. The first configuration tab is found
 * by building the configuration list and searching it by name, which ties its result to the order
 * of that list.
 */
#include <station/shell/application/page_models.h>

#include <access_management/access_control_manager.h>
#include <access_management/app_rights.h>
#include <core/d_app_data.h>

#include <QVariantMap>

#include <initializer_list>

namespace StationApplication {

namespace {

// One right letter as the text the role strings are made of.
QString right(QChar letter)
{
    return QString(letter);
}

// These one-letter texts are what the rules below pass to holdsAny(). Each list function asks for
// the letters it needs and never reads the AppRights constants directly.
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
    // Dereferences access without a test, so a caller has to return early on a null pointer before
    // asking, as the three list functions do.
    return access->isLoggedUserAllowed(AppRights::groupRights(letters));
}

// The two flags are independent: an entry can be visible but not allowed, or allowed but not
// visible. The text id has to reach this function as a plain literal, which QT_TRID_NOOP marks for
// the translation tools and returns unchanged; the translation itself is fetched here by qtTrId().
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

// Not const, unlike the other lists, because it records the tile positions. The early return comes
// before that step, so a call without access control adds nothing to the map.
QVariantList PageModels::mainTiles(const PageModelInputs &inputs)
{
    const AccessControlManager *access = inputs.accessControl;
    if (!access)
        return {};
    const bool editor = inputs.editorOnly;
    const bool production = !editor;
    // The editing tiles open the job manager on a production station, and
    // the current profile's files on an editor-only one.
    const bool editing = production ? holdsAny(access, { J }) : inputs.profile.isReady();

    // For most tiles the kind of station decides the visibility and the user's rights decide
    // whether the tile is allowed. Rework is the exception, since its right decides whether it
    // shows at all. On a production station, a user holding only O sees Operation allowed, sees
    // Results and Maintenance but may not open them, and does not see Rework. On an editor-only
    // station, a selected profile that is being edited leaves Import, Export and Clone visible but
    // not allowed.
    const QVariantList tiles {
        entry(DAppData::C_tileScreenNameProfiles, QT_TRID_NOOP("TilesPage_workstations"), QStringLiteral("icon-clone"),
            editor, holdsAny(access, { J })),
        //% "Sequence manager"
        entry(DAppData::C_tileScreenNameEditor, QT_TRID_NOOP("TilesPage_Job_manager"), QStringLiteral("icon-cubes"),
            true, editing),
        //% "Import"
        entry(DAppData::C_tileScreenNameImport, QT_TRID_NOOP("TilesPage_Import"), QStringLiteral("icon-download"),
            editor, editing),
        //% "Export"
        entry(DAppData::C_tileScreenNameExport, QT_TRID_NOOP("TilesPage_Export"), QStringLiteral("icon-upload"), editor,
            editing),
        //% "Operation"
        entry(DAppData::C_tileScreenNameProduction, QT_TRID_NOOP("TilesPage_Operation"),
            QStringLiteral("icon-play-circled"), production, holdsAny(access, { O })),
        //% "Rework"
        entry(DAppData::C_tileScreenNameSequenceRework, QT_TRID_NOOP("TilesPage_Rework"), QStringLiteral("icon-tools"),
            production && holdsAny(access, { Z }), production),
        //% "Results"
        entry(DAppData::C_tileScreenNameViewReport, QT_TRID_NOOP("TilesPage_Results"), QStringLiteral("icon-database"),
            production, holdsAny(access, { R })),
        //% "Maintenance"
        entry(DAppData::C_tileScreenNameMaintenance, QT_TRID_NOOP("TilesPage_Maintenance"),
            QStringLiteral("icon-wrench"), production, holdsAny(access, { M, T })),
        //% "Clone"
        entry(DAppData::C_tileScreenNameClone, QT_TRID_NOOP("TilesPage_Clone"), QStringLiteral("icon-docs"), editor,
            editing),
    };
    // A tile's position is its index in the list, from 0 for the profiles tile to 8 for the clone
    // tile. Neither rights nor station kind add or remove entries, so a later build writes the
    // same numbers over the old ones.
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
    // The tabs fall into groups by right: W, P or T opens the settings group, and C opens the
    // configuration group.
    const bool settings = holdsAny(access, { W, P, T });
    const bool configuration = holdsAny(access, { C });
    // On an editor-only station this tab also needs a current profile. It tests isSelected() and
    // not isReady(), so the tab stays visible while the profile is being edited.
    const bool workplace = holdsAny(access, { C, W }) && (production || inputs.profile.isSelected());

    // The allowed flag is true throughout, so rights act here through visibility alone. On a
    // production station, a user holding only G sees Home and User groups. On an editor-only
    // station, a user holding only P sees Home, Report templates and Communication, the last of
    // which asks for no right at all.
    return QVariantList {
        //% "Home"
        entry(DAppData::C_configurationScreenNameHome, QT_TRID_NOOP("ConfigurationPage_Home"),
            QStringLiteral("icon-home"), holdsAny(access, { W, P, T, C, G }), true),
        //% "General"
        entry(DAppData::C_configurationScreenNameGeneral, QT_TRID_NOOP("ConfigurationPage_General"),
            QStringLiteral("icon-cogs"), settings && production, true),
        //% "Network"
        entry(DAppData::C_configurationScreenNameNetworks, QT_TRID_NOOP("ConfigurationPage_Network"),
            QStringLiteral("icon-sitemap"), configuration && production, true),
        //% "Workplace"
        entry(DAppData::C_configurationScreenNameWorkplace, QT_TRID_NOOP("ConfigurationPage_Workplace"),
            QStringLiteral("icon-th-large"), workplace, true),
        //% "Directories"
        entry(DAppData::C_configurationScreenNameDirectories, QT_TRID_NOOP("ConfigurationPage_Directories"),
            QStringLiteral("icon-folder-empty"), configuration && production, true),
        //% "Users"
        entry(DAppData::C_configurationScreenNameUsers, QT_TRID_NOOP("ConfigurationPage_Users"),
            QStringLiteral("icon-users"), configuration && production, true),
        //% "User groups"
        entry(DAppData::C_configurationScreenNameUserGroups, QT_TRID_NOOP("ConfigurationPage_User_groups"),
            QStringLiteral("icon-sitemap"), holdsAny(access, { G }) && production, true),
        //% "Regional settings"
        entry(DAppData::C_configurationScreenNameRegionalSettings, QT_TRID_NOOP("ConfigurationPage_Regional_settings"),
            QStringLiteral("icon-language"), configuration && production, true),
        //% "Report templates"
        entry(DAppData::C_configurationScreenNameReportTemplates, QT_TRID_NOOP("ConfigurationPage_Report_templates"),
            QStringLiteral("icon-doc-text-inv"), settings, true),
        //% "Printers"
        entry(DAppData::C_configurationScreenNamePrinters, QT_TRID_NOOP("ConfigurationPage_Printers"),
            QStringLiteral("icon-print"), configuration, true),
        //% "Barcode"
        entry(DAppData::C_configurationScreenNameBarcode, QT_TRID_NOOP("ConfigurationPage_Barcode"),
            QStringLiteral("icon-barcode"), settings && production, true),
        //% "Comments"
        entry(DAppData::C_configurationScreenNameComments, QT_TRID_NOOP("ConfigurationPage_Comments"),
            QStringLiteral("icon-commenting"), settings && production, true),
        //% "Sequence"
        entry(DAppData::C_configurationScreenNameSequence, QT_TRID_NOOP("ConfigurationPage_Sequence"),
            QStringLiteral("icon-play-circled"), settings && production, true),
        //% "Services"
        entry(DAppData::C_configurationScreenNameServices, QT_TRID_NOOP("ConfigurationPage_Services"),
            QStringLiteral("icon-network"), configuration && production, true),
        //% "Services"
        entry(DAppData::C_configurationScreenNameCommunication, QT_TRID_NOOP("ConfigurationPage_Communication"),
            QStringLiteral("icon-network"), !production, true),
    };
}

QVariantList PageModels::maintenanceTabs(const PageModelInputs &inputs) const
{
    const AccessControlManager *access = inputs.accessControl;
    // Like the other two lists: nothing to show before access control exists.
    if (!access)
        return {};
    // M opens all five tabs, while T alone opens Home and Workplace and leaves the other three
    // hidden.
    const bool maintenance = holdsAny(access, { M });
    const bool maintenanceOrTools = holdsAny(access, { M, T });

    return QVariantList {
        //% "Home"
        entry(DAppData::C_maintenanceScreenNameHome, QT_TRID_NOOP("MaintenancePage_Home"), QStringLiteral("icon-home"),
            maintenanceOrTools, true),
        //% "System update"
        entry(DAppData::C_maintenanceScreenNameSystemUpdate, QT_TRID_NOOP("MaintenancePage_System_update"),
            QStringLiteral("icon-install"), maintenance, true),
        //% "Workplace"
        entry(DAppData::C_maintenanceScreenNameWorkplace, QT_TRID_NOOP("MaintenancePage_Workplace"),
            QStringLiteral("icon-th-large"), maintenanceOrTools, true),
        //% "Storage"
        entry(DAppData::C_maintenanceScreenNameStorage, QT_TRID_NOOP("MaintenancePage_Storage"),
            QStringLiteral("icon-folder-empty"), maintenance, true),
        //% "Device test"
        entry(DAppData::C_maintenanceScreenNameDevicesTest, QT_TRID_NOOP("MaintenancePage_Device_test"),
            QStringLiteral("icon-sitemap"), maintenance, true),
    };
}

int PageModels::defaultConfigurationIndex(const PageModelInputs &inputs) const
{
    QString wanted = DAppData::C_configurationScreenNameGeneral;
    if (inputs.editorOnly) {
        // The missing profiles object has to be tested before the selection: isSelected() is false
        // in that case too, and would lead to the report templates instead of the communication
        // tab.
        if (!inputs.profile.available)
            wanted = DAppData::C_configurationScreenNameCommunication;
        else if (inputs.profile.isSelected())
            wanted = DAppData::C_configurationScreenNameWorkplace;
        else
            wanted = DAppData::C_configurationScreenNameReportTemplates;
    }
    // The index refers to the full list, hidden tabs included. With the present order General is
    // 1, Workplace 3, Report templates 8 and Communication 14; searching by name keeps this right
    // when tabs are moved.
    const QVariantList tabs = configurationTabs(inputs);
    for (int index = 0; index < tabs.size(); ++index) {
        const QVariant &tab = tabs.at(index);
        if (tab.type() != QVariant::Map)
            continue;
        if (tab.toMap().value(DAppData::C_ModelKeyName).toString() == wanted)
            return index;
    }
    // Reached when the list is empty because there is no access control. The number is the
    // position General has in a full list, so it must follow if that tab moves.
    return 1;
}

int PageModels::indexOfTile(const QString &name) const
{
    return m_tileIndexes.value(name, -1);
}

} // namespace StationApplication
