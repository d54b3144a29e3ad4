#include "be_maintenance_plugin.h"

namespace StanleyRiveterTool {

BeMaintenanceToolStanleyRiveter::BeMaintenanceToolStanleyRiveter(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("BeMaintenanceToolStanleyRiveter"), parent)
{
}

DStanleyRiveterToolChannel::DStanleyRiveterToolChannel(QObject *parent)
    : DObject(QStringLiteral("DStanleyRiveterToolChannel"), parent)
{
}

} // namespace StanleyRiveterTool
