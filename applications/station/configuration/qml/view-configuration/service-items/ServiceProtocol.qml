import QtQuick 2.15
import Station.Controls 1.0

// The transport of a service: two exclusive choices, 0 and 1. The buttons
// take `protocol` once the component is complete and whenever it changes
// from outside; an operator's choice sets `protocol` without coming back
// into the buttons.
Item {
    id: root
    objectName: "ServiceProtocol"

    property int protocol: 0
    //% "UDP"
    property string mode0Text: qsTrId("ServiceItem_Protocol_UDP")
    //% "TCP"
    property string mode1Text: qsTrId("ServiceItem_Protocol_TCP")
    property real labelWidth: 30 * Style.baseWidth

    implicitWidth: labelWidth + Style.defSpacing + choices.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, choices.implicitHeight)

    onProtocolChanged: d.showProtocol()
    Component.onCompleted: {
        d.ready = true
        d.showProtocol()
    }

    QtObject {
        id: d

        property bool ready: false
        property bool updatingFromProperty: false

        function showProtocol() {
            if (!ready || updatingFromProperty)
                return
            updatingFromProperty = true
            // Any value but 1 is taken as the first choice, as the services read it.
            protocol1.checked = root.protocol === 1
            protocol0.checked = !protocol1.checked
            updatingFromProperty = false
        }

        function choose(value) {
            if (!ready || updatingFromProperty || value === root.protocol)
                return
            updatingFromProperty = true
            root.protocol = value
            updatingFromProperty = false
        }
    }

    UiLabel {
        id: labelText
        objectName: "protocolLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: root.labelWidth
        //% "Protocol:"
        text: qsTrId("ServiceItem_Protocol")
        enabled: root.enabled
    }

    Row {
        id: choices
        anchors.left: labelText.right
        anchors.leftMargin: Style.defSpacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2 * Style.defSpacing

        UiRadioButton {
            id: protocol0
            objectName: "protocol0RadioButton"
            checked: false
            text: root.mode0Text
            onClicked: d.choose(0)
        }
        UiRadioButton {
            id: protocol1
            objectName: "protocol1RadioButton"
            checked: false
            text: root.mode1Text
            onClicked: d.choose(1)
        }
    }
}
