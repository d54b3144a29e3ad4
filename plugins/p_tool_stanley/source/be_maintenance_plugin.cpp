#include "be_maintenance_plugin.h"

namespace StanleyTool {

BeMaintenanceToolStanley::BeMaintenanceToolStanley(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("BeMaintenanceToolStanley"), parent)
{
}

DStanleyToolChannel::DStanleyToolChannel(QObject *parent)
    : DObject(QStringLiteral("DStanleyToolChannel"), parent)
{
}

} // namespace StanleyTool
