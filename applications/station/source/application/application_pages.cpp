// The page lists of the main menu, the configuration screen and the
// maintenance screen, computed by PageModels from the logged user's
// rights, the kind of station and its profiles.
#include "application_p.h"

#include <access_control_manager.h>

using namespace StationApplication;

PageModelInputs ApplicationPrivate::pageModelInputs() const
{
    PageModelInputs inputs;
    inputs.accessControl = accessControlManager.data();
    inputs.editorOnly = q->isEditorOnly();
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
