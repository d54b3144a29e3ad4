// The page lists of the main menu, the configuration screen and the
// maintenance screen, computed by PageModels from the logged user's
// rights, the kind of station and its profiles.
#include <station/shell/application/application_p.h>

#include <station/profiles/profile_model.h>
#include <station/profiles/profiles.h>

#include <access_management/access_control_manager.h>

using namespace StationApplication;

PageModelInputs ApplicationPrivate::pageModelInputs() const
{
    PageModelInputs inputs;
    inputs.accessControl = accessControlManager.data();
    inputs.editorOnly = q->isEditorOnly();
    // Only an editor-only station has profiles; its editing tiles and the
    // workplace tab wait for a current profile that has left edit mode.
    if (const Profiles *stationProfiles = profiles.data()) {
        const ProfileModel *current = stationProfiles->currentProfileObject();
        inputs.profile.available = true;
        inputs.profile.selected = current != nullptr;
        inputs.profile.editing = current && current->isEditMode();
        inputs.profile.connecting = current && current->isConnecting();
    }
    return inputs;
}

QVariantList Application::getMainTilePagesModel()
{
    return d->pageModels.mainTiles(d->pageModelInputs());
}

QVariantList Application::getConfigurationPagesModel() const
{
    return d->pageModels.configurationTabs(d->pageModelInputs());
}

QVariantList Application::getMaintenancePagesModel() const
{
    return d->pageModels.maintenanceTabs(d->pageModelInputs());
}

int Application::getIndexOfPage(const QString &pageName) const
{
    return d->pageModels.indexOfTile(pageName);
}

int Application::getConfigurationPagesDefaultIndex() const
{
    return d->pageModels.defaultConfigurationIndex(d->pageModelInputs());
}
