/*
 * Gives the calls around plug-ins, workspace, graphs, sequencer and reports their bodies. The void
 * ones are empty and the two queries return false, so the order of the calls makes no difference
 * to the object.
 */
#include "application_p.h"

void Application::loadPlugins(const QStringList &) {}
bool Application::sequencerAvailable() { return false; }
void Application::reloadWorkspace() {}
void Application::initializeTopologyGraph() {}
void Application::initializeMaintenanceGraph() {}
// The answer uses no member, so it is the same before and after reloadWorkspace() or
// sltLoadWorkspace().
bool Application::workspaceLoaded() const { return false; }
void Application::tryWorkspaceDynamicLoading(bool) {}
void Application::sltNewConfigLoaded() {}
void Application::slotPluginsLoaded(int) {}
void Application::sltLoadWorkspace(const QString &) {}
void Application::sltUnloadWorkspace() {}
void Application::sltPluginManagerEmpty() {}
void Application::sltLoadElements(const QString &, const QString &, const QString &) {}
void Application::sltUnloadElements() {}
void Application::sltLoadConfig(const QString &) {}
void Application::sltPluginsInitialized(bool) {}
void Application::sltWorkspaceInitialized(bool) {}
void Application::sltSequenceGraphInitialized() {}
void Application::sltInitializeSequencer() {}
void Application::sltBuildReportExamplePreviewDone(bool, const QString &) {}
void Application::sltPdfGeneratedFromResultFile(bool, const QString &, const QString &) {}
