/*
 * Keeps the screen counter it is given in m_counter; the screen notifications, the interval and
 * the check change nothing, and countScreens() answers 0 without consulting that counter.
 */
#include "monitor_manager.h"

MonitorManager::MonitorManager(QObject *parent) : QObject(parent) {}
MonitorManager::~MonitorManager() = default;
void MonitorManager::setScreenCounter(const ScreenCounter &counter) { m_counter = counter; }
void MonitorManager::setCheckInterval(int) {}
void MonitorManager::onScreenAdded(QScreen *) {}
void MonitorManager::onScreenRemoved(QScreen *) {}
void MonitorManager::onPrimaryScreenChanged(QScreen *) {}
void MonitorManager::checkScreens() {}
int MonitorManager::countScreens() const { return 0; }
