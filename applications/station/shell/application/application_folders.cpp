#include <station/shell/application/application_p.h>

#include <configuration/d_be_configuration.h>

StationApplication::FolderNotifications *ApplicationPrivate::createFolderNotifications()
{
    auto *notifications = new StationApplication::FolderNotifications(
        [this]() -> Directories * { return configuration ? configuration->directories() : nullptr; }, q);
    QObject::connect(notifications, &StationApplication::FolderNotifications::networkFoldersChanged, q,
        &Application::networkFoldersNotificationsChanged);
    QObject::connect(notifications, &StationApplication::FolderNotifications::removableFoldersChanged, q,
        &Application::removableFoldersNotificationsChanged);
    return notifications;
}

OLM_DFolderNotificationItem *Application::networkFoldersNotifications() const
{
    return d->folderNotifications->networkFolders();
}

OLM_DFolderNotificationItem *Application::removableFoldersNotifications() const
{
    return d->folderNotifications->removableFolders();
}

void Application::updateFolderNotifications()
{
    d->folderNotifications->scheduleUpdate();
}

void Application::doUpdateFolderNotifications()
{
    d->folderNotifications->update();
}
