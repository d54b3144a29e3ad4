/*
 * Sets up the plug-in object that carries the ART commands. The constructor hands the identity to
 * the base class, sets the tool's properties and has the panel types registered for QML.
 * initPluginCommands() declares one object of each command and then announces their names; the
 * exchange with the element is left to those commands.
 */
#include "p_tool_art_positioning.h"

#include "be_maintenance_plugin.h"
#include "d_art_channel.h"
#include "d_cmd_addPoint.h"
#include "d_cmd_check_status.h"
#include "d_cmd_deletePoint.h"
#include "d_cmd_editPoint.h"
#include "d_cmd_init_art.h"
#include "d_cmd_loadPoints.h"
#include "d_cmd_pollPointState.h"
#include "d_cmd_reset_points.h"
#include "d_cmd_set_target.h"
#include <utilities/tools/d_utilities_versions.h>

#include <QtQml>

namespace ArtPositioningTool {

namespace {

// The "positioning" entry of the station's tool types.
constexpr int c_positioningToolType = 1;
// The spelling is part of the QML import: a panel that imports the module has to write it letter
// for letter.
const char c_qmlModule[] = "PlgLibToolArtPositionning";

// Every instance's constructor asks for the registration; QML needs it once.
void registerPanelTypes()
{
    // The lambda is the initialiser of a local static, so the language runs it at the first call
    // and makes a concurrent caller wait for its end.
    static const bool registered = [] {
        qmlRegisterType<BeMaintenanceToolArt>(c_qmlModule, 1, 0, "BeMaintenanceToolArt");
        qmlRegisterType<DArtChannel>(c_qmlModule, 1, 0, "DArtChannel");
        qmlRegisterUncreatableType<OLM_DArtChannel>(c_qmlModule, 1, 0, "OLM_DArtChannel", QStringLiteral("interface"));
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

PToolArtPositioning::PToolArtPositioning(const QUuid &objectId, QObject *parent)
    : DPluginClass(getPluginId(), getPluginName(), getPluginType(),
        versionFromString(QStringLiteral("1.0"), nullptr, QLatin1Char('.')), objectId, parent, false)
{
    setProperty(QStringLiteral("toolType"), c_positioningToolType, false);
    registerPanelTypes();
    // During construction the virtual call resolves to this class's own pluginSubTypeName(), not
    // to an override in a subclass.
    setProperty(QStringLiteral("typeName"), QString::fromLatin1(pluginSubTypeName()), false);
}

PToolArtPositioning::~PToolArtPositioning() = default;

const char *PToolArtPositioning::pluginSubTypeName() const
{
    return "positioning";
}

void PToolArtPositioning::initPluginCommands()
{
    declareInstructionCommand(new DCmdInitArt(this));
    declareInstructionCommand(new DCmdAddPoint(this));
    declareInstructionCommand(new DCmdEditPoint(this));
    declareInstructionCommand(new DCmdDeletePoint(this));
    declareInstructionCommand(new DCmdPollPointState(this));
    declareInstructionCommand(new DCmdLoadPoints(this));
    declareInstructionCommand(new DCmdResetPoints(this));
    declareInstructionCommand(new DCmdSetTarget(this));
    declareInstructionCommand(new DCmdCheckStatus(this));
    // Emitted last, so that commandNames() is read after every declaration above.
    emit sigCommandsInitDone(objectUuid(), commandNames());
}

} // namespace ArtPositioningTool
