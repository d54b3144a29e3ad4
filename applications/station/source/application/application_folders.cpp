/*
 * Hands out the two folder notification items held by the private half; both update methods do
 * nothing.
 */
#include "application_p.h"

OLM_DFolderNotificationItem *Application::networkFoldersNotifications() const { return d->networkFolders; }
OLM_DFolderNotificationItem *Application::removableFoldersNotifications() const { return d->removableFolders; }
void Application::updateFolderNotifications() {}
void Application::doUpdateFolderNotifications() {}
