/*
 * Sets up the tool plug-in: the constructor sets its type properties and registers the panel's QML
 * types, and initPluginCommands declares the four commands it offers.
 */
#include "p_tool_velmar_pick_to_light.h"

#include "be_maintenance_plugin.h"
#include "d_cmd_getValue.h"
#include "d_cmd_init.h"
#include "d_cmd_picking.h"
#include "d_cmd_setValue.h"
#include "d_ptl_channel.h"
#include <utilities/tools/d_utilities_versions.h>

#include <QtQml>

namespace PickToLightTool {

namespace {

// The "picking" entry of the station's tool types.
constexpr int c_pickingToolType = 2;
const char c_qmlModule[] = "PlgLibToolPtl";

// Every instance's constructor asks for the registration; QML needs it once.
void registerPanelTypes()
{
    // A local static is initialised once per process, even when several threads arrive together,
    // so later instances skip the registration.
    static const bool registered = [] {
        qmlRegisterType<BeMaintenanceToolPtl>(c_qmlModule, 1, 0, "BeMaintenanceToolPtl");
        qmlRegisterType<DPtlChannel>(c_qmlModule, 1, 0, "DPtlChannel");
        // QML may use a list handed to it from C++ but cannot create one itself; "interface" is
        // the error text for such an attempt.
        qmlRegisterUncreatableType<OLM_DPtlChannel>(c_qmlModule, 1, 0, "OLM_DPtlChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

PToolVelmarPickToLight::PToolVelmarPickToLight(const QUuid &objectUuid, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectUuid, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_pickingToolType, false);
    registerPanelTypes();
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolVelmarPickToLight::~PToolVelmarPickToLight() = default;

const char *PToolVelmarPickToLight::pluginSubTypeName() const
{
    return "picking";
}

void PToolVelmarPickToLight::initPluginCommands()
{
    declareInstructionCommand(new DCmdInit(this));
    declareInstructionCommand(new DCmdPicking(this));
    declareInstructionCommand(new DCmdSetValue(this));
    declareInstructionCommand(new DCmdGetValue(this));
    // Emitted after the four declarations, so that the names sent along are read once the commands
    // have been declared.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace PickToLightTool
