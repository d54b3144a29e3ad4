import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The frame of every device's and tool's maintenance panel: the element's
// name, whether it is connected, and below them the panel's own content in
// a scrolling area. While the element is connected, updateData() comes
// every 200 ms so that the panel can ask its back-end for fresh values.
Item {
    id: root

    property string name: ""
    property bool connected: false
    // The panel's own content, made once the frame is shown.
    property Component contentItem: null
    readonly property Item content: contentLoader.item
    readonly property alias refreshInterval: refreshTimer.interval
    // The space between the frame's rows, for the panels' own content too.
    readonly property real spacing: 2 * Style.baseHeight

    signal updateData()

    Timer {
        id: refreshTimer
        objectName: "maintenanceRefreshTimer"
        interval: 200
        repeat: true
        running: root.connected
        onTriggered: root.updateData()
    }

    Column {
        id: layout
        anchors.fill: parent
        spacing: root.spacing

        UiLabelSectionTitle {
            id: title
            objectName: "maintenancePanelName"
            width: parent.width
            text: root.name
            wrapMode: Text.WrapAnywhere
        }

        Row {
            id: statusRow
            spacing: Style.baseWidth

            UiLedIndicator {
                objectName: "maintenancePanelLed"
                anchors.verticalCenter: parent.verticalCenter
                statusColor: root.connected ? Style.toolStatusIn : Style.toolStatusInactive
            }
            UiLabel {
                objectName: "maintenancePanelStatus"
                anchors.verticalCenter: parent.verticalCenter
                //% "Connected"
                text: root.connected ? qsTrId("maintenance_panel_Connected")
                                     //% "Disconnected"
                                     : qsTrId("maintenance_panel_Disconnected")
            }
        }

        Flickable {
            id: contentArea
            objectName: "maintenancePanelContentArea"
            width: parent.width
            height: Math.max(0, parent.height - title.height - statusRow.height - 2 * parent.spacing)
            contentWidth: width
            contentHeight: contentLoader.item ? contentLoader.item.height : 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            ScrollBar.vertical: ScrollBar {
                objectName: "maintenancePanelScrollBar"
                policy: ScrollBar.AsNeeded
                width: Math.max(contentArea.width / 100, 10)
            }

            Loader {
                id: contentLoader
                objectName: "maintenancePanelContent"
                width: contentArea.width
                sourceComponent: root.contentItem
            }
        }
    }
}
