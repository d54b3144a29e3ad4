import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// Wires each channel of a tool to a compatible channel of its device:
// one row per tool channel with a choice of the device's channels of the
// matching kind (a tool input takes a device output and the other way
// round). OK stores the links of the whole tool.
UiPopup {
    id: root
    objectName: "PopupEditConnection"

    property string leftName: ""
    property string rightName: ""
    readonly property real rowHeight: Style.btBigSize + Style.baseHeight
    readonly property real fixedHeight: 3 * Style.btBigSize + 6 * defMargin
    readonly property real windowWidth: parent && parent.width > 0 ? parent.width : 1280
    readonly property real windowHeight: parent && parent.height > 0 ? parent.height : 800
    readonly property int toolChannelsCount: typeof toolProps !== "undefined" && toolProps ? toolProps.length : 0

    function setLeftName(name) { leftName = name }
    function setRightName(name) { rightName = name }

    // The device list a tool channel of that type is offered, and its icon.
    function deviceListFor(type) {
        switch (type) {
        case "analogInput": return devAnalogOutProps
        case "analogOutput": return devAnalogInProps
        case "digitalInput": return devDigitalOutProps
        case "digitalOutput": return devDigitalInProps
        default: return null
        }
    }
    function iconFor(type) {
        switch (type) {
        case "analogInput": return "qrc:/icons/io_analog_input.png"
        case "analogOutput": return "qrc:/icons/io_analog_output.png"
        case "digitalInput": return "qrc:/icons/io_input.png"
        case "digitalOutput": return "qrc:/icons/io_output.png"
        default: return "qrc:/icons/mux.png"
        }
    }

    function accept() {
        topology.setIoConnections()
        application.setConfigChanged()
        close()
    }

    width: Math.min(0.7 * windowWidth, 1400)
    height: Math.min(0.85 * windowHeight, fixedHeight + toolChannelsCount * rowHeight)

    contentItem: Column {
        spacing: root.defMargin

        UiLabel {
            objectName: "connectionTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            //% "Channels connection"
            text: qsTrId("PopupEditConnection_Channels_connection")
        }
        Row {
            width: parent.width
            UiLabel {
                objectName: "connectionLeftName"
                width: parent.width / 2
                text: root.leftName
                elide: Text.ElideRight
            }
            UiLabel {
                objectName: "connectionRightName"
                width: parent.width / 2
                text: root.rightName
                elide: Text.ElideRight
            }
        }

        ListView {
            id: rows
            objectName: "connectionRows"
            width: parent.width
            height: root.availableHeight - 3 * Style.btBigSize - 2 * root.defMargin
            clip: true
            spacing: Style.baseHeight
            model: root.opened ? root.toolChannelsCount : 0
            ScrollBar.vertical: ScrollBar {
                policy: rows.contentHeight > rows.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            delegate: Row {
                id: channelRow
                objectName: "connectionRow_" + index
                readonly property var toolChannel: toolProps.item(index)
                readonly property var deviceList: root.deviceListFor(toolChannel ? toolChannel.type : "")
                readonly property int deviceCount: deviceList ? deviceList.length : 0
                width: rows.width
                height: Style.btBigSize
                spacing: Style.baseWidth

                // The id of each device row, the first (empty) one included.
                function deviceIds() {
                    var ids = []
                    for (var i = 0; i < deviceCount; ++i)
                        ids.push(String(deviceList.item(i).id))
                    return ids
                }
                function deviceNames() {
                    var names = []
                    for (var i = 0; i < deviceCount; ++i)
                        names.push(String(deviceList.item(i).name))
                    return names
                }

                ComboBox {
                    id: choice
                    objectName: "connectionChoice_" + index
                    width: parent.width / 2
                    height: parent.height
                    model: channelRow.deviceNames()
                    displayText: currentIndex <= 0 ? "" : currentText
                    property bool loaded: false

                    Component.onCompleted: {
                        var linked = channelRow.toolChannel ? topology.getDeviceLink(channelRow.toolChannel.id) : ""
                        var ids = channelRow.deviceIds()
                        var at = linked !== "" ? ids.indexOf(linked) : -1
                        currentIndex = at >= 0 ? at : (ids.length > 0 ? 0 : -1)
                        loaded = true
                    }
                    onActivated: {
                        if (!channelRow.toolChannel)
                            return
                        var ids = channelRow.deviceIds()
                        topology.setDeviceLink(channelRow.toolChannel.id, index > 0 && index < ids.length ? ids[index] : "")
                    }
                }
                Image {
                    objectName: "connectionIcon_" + index
                    width: Style.btSmallSize
                    height: Style.btSmallSize
                    anchors.verticalCenter: parent.verticalCenter
                    fillMode: Image.PreserveAspectFit
                    source: root.iconFor(channelRow.toolChannel ? channelRow.toolChannel.type : "")
                }
                UiLabel {
                    objectName: "connectionToolChannel_" + index
                    width: parent.width / 2 - Style.btSmallSize - 2 * Style.baseWidth
                    height: parent.height
                    text: channelRow.toolChannel ? channelRow.toolChannel.name : ""
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: Style.baseWidth

            UiIconButton {
                objectName: "connectionCancel"
                iconName: "icon-cancel"
                toolTip: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiIconButton {
                objectName: "connectionOk"
                iconName: "icon-ok"
                toolTip: qsTrId("_OK")
                onClicked: root.accept()
            }
        }
    }
}
