import QtQuick 2.15
import QtQuick.Controls 2.15
import PlgLibToolArtPositionning 1.0
import "../../../applications/stationapp/gui/panels"
import "../../../applications/stationapp/gui/widgets"

// The ART tool's maintenance panel: the element's name and whether it is
// connected. The ART system has nothing a technician sets by hand here, so
// the panel sends nothing.
BasePanelMaintenance {
    id: panel
    objectName: "maintenance_panel_tool_positioning"

    name: backend.name
    connected: backend.isConnected
    onUpdateData: {}

    BeMaintenanceToolArt {
        id: backend
        objectName: "maintenance_panel_tool_positioning_backend"
        name: "{OBJECT_NAME}"
        objectId: "{OBJECT_ID}"
    }
}
