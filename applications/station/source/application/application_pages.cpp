#include "application_p.h"

QVariantList Application::getMainTilePagesModel() { return {}; }
QVariantList Application::getConfigurationPagesModel() const { return {}; }
QVariantList Application::getMaintenancePagesModel() const { return {}; }
int Application::getIndexOfPage(const QString &) const { return -1; }
int Application::getConfigurationPagesDefaultIndex() const { return 1; }
