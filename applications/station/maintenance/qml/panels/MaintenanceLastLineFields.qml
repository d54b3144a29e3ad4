import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The live part of a line device's maintenance panel: the device's
// identification, when it gives one, then under "Controller Status" the
// fields of the last line the device sent. The rows start with the
// panel's keys, each with "-", and are rebuilt from the back-end's
// lastValue, in its key order, each time it changes.
Column {
    id: fields

    // The panel's back-end: lastValue, channelsModelChanged and, optionally, deviceInfo.
    property var backend: null
    // The keys shown before the first line.
    property var initialKeys: []

    spacing: Style.defSpacing

    function rebuild() {
        rowsModel.clear()
        const value = fields.backend ? fields.backend.lastValue : ({})
        const keys = Object.keys(value).sort()
        for (let i = 0; i < keys.length; ++i)
            rowsModel.append({ "key": keys[i], "value": String(value[keys[i]]) })
    }

    Component.onCompleted: {
        for (let i = 0; i < initialKeys.length; ++i)
            rowsModel.append({ "key": initialKeys[i], "value": "-" })
    }

    Connections {
        target: fields.backend
        function onChannelsModelChanged() { fields.rebuild() }
    }

    ListModel {
        id: rowsModel
    }

    ListView {
        objectName: "maintenance_panel_device_info"
        width: fields.width
        height: contentHeight
        interactive: false
        spacing: 10
        model: fields.backend && fields.backend.deviceInfo ? fields.backend.deviceInfo : []
        delegate: Item {
            width: fields.width
            height: 3 * Style.baseHeight
            UiLabel {
                anchors.left: parent.left
                height: parent.height
                font.bold: true
                text: modelData.name
            }
            UiLabel {
                anchors.right: parent.right
                height: parent.height
                text: String(modelData.value)
            }
        }
    }

    UiLabel {
        objectName: "maintenance_panel_status_title"
        font: Style.fontLabel
        //% "Controller Status"
        text: qsTrId("maintenance_panel_Controller_Status")
    }

    ListView {
        objectName: "maintenance_panel_fields"
        width: fields.width
        height: contentHeight
        interactive: false
        model: rowsModel
        delegate: Item {
            objectName: "maintenance_panel_field_" + index
            readonly property string key: model.key
            readonly property string value: model.value
            width: fields.width
            height: 40
            UiLabel {
                anchors.left: parent.left
                height: parent.height
                font.bold: true
                text: model.key + ":"
            }
            UiLabel {
                anchors.right: parent.right
                height: parent.height
                text: model.value
            }
        }
    }
}
