#include "be_maintenance_plugin.h"

namespace MultispindleTool {

BeMaintenanceToolMultispindle::BeMaintenanceToolMultispindle(QObject *parent)
    : DAbstractPluginBackend(QStringLiteral("PlgLibToolMultispindle"), parent)
{
}

DMultispindleToolChannel::DMultispindleToolChannel(QObject *parent)
    : DObject(QStringLiteral("DMultispindleToolChannel"), parent)
{
}

} // namespace MultispindleTool
