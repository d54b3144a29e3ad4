import QtQuick 2.15
import "../../../applications/stationapp/gui/panels"

BasePanelMaintenance {
    id: panel
    objectName: "{OBJECT_NAME}"
    property string elementName: "{OBJECT_NAME}"
    property string elementId: "{OBJECT_ID}"
    property string elementReference: "{OBJECT_REFERENCE}"
    // How many refreshes the frame asked for.
    property int refreshCount: 0

    name: "{OBJECT_NAME}"
    onUpdateData: ++refreshCount
    contentItem: Component {
        Text {
            objectName: "panelReference"
            height: 2000
            text: panel.elementReference
        }
    }
}
