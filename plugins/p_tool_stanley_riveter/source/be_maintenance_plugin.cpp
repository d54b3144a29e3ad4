#include "be_maintenance_plugin.h"

BeMaintenanceToolStanleyRiveter::BeMaintenanceToolStanleyRiveter(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("BeMaintenanceToolStanleyRiveter"), parent)
{
}

DStanleyRiveterToolChannel::DStanleyRiveterToolChannel(QObject *parent)
    : DObject(QStringLiteral("DStanleyRiveterToolChannel"), parent)
{
}
