#include "be_maintenance_plugin.h"

BeMaintenanceToolStanley::BeMaintenanceToolStanley(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("BeMaintenanceToolStanley"), parent)
{
}

DStanleyToolChannel::DStanleyToolChannel(QObject *parent)
    : DObject(QStringLiteral("DStanleyToolChannel"), parent)
{
}
