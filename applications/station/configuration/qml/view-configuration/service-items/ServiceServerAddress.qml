import QtQuick 2.15
import Station.Controls 1.0

// The peer a client service connects to: its address and its port. Both
// are set by the operator here and by the owner from outside; the address
// field takes an outside value only while it has no focus, so a binding
// that loops back through the back-end never disturbs the typing.
Item {
    id: root
    objectName: "ServiceServerAddress"

    //% "Server:"
    property string label: qsTrId("ServiceItem_Server")
    property string serverAddress: ""
    property int serverPort: 1
    property bool portEnabled: true
    property real labelWidth: 30 * Style.baseWidth

    // Commits an address still being typed, for an owner about to close.
    function commitPending() {
        addressField.commitPending()
    }

    implicitWidth: (labelText.visible ? labelWidth + Style.defSpacing : 0) + addressField.implicitWidth
                   + Style.defSpacing + portSpinBox.implicitWidth
    implicitHeight: Math.max(addressField.implicitHeight, portSpinBox.implicitHeight)

    onServerPortChanged: {
        if (portSpinBox.value !== serverPort)
            portSpinBox.value = serverPort
    }

    UiLabel {
        id: labelText
        objectName: "serverLabel"
        visible: text !== ""
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: visible ? root.labelWidth : 0
        text: root.label
        enabled: root.enabled
    }

    UiTextField {
        id: addressField
        objectName: "addressField"
        anchors.left: labelText.visible ? labelText.right : parent.left
        anchors.leftMargin: labelText.visible ? Style.defSpacing : 0
        anchors.right: portSpinBox.left
        anchors.rightMargin: Style.defSpacing
        anchors.verticalCenter: parent.verticalCenter
        //% "IP address or hostname"
        title: qsTrId("ServiceItem_Address_Placeholder")
        selectAllOnFocus: true
        redIfEmpty: true
        disableBarecodeListen: true
        externalValue: root.serverAddress
        onSigTextChanged: {
            if (contentText !== root.serverAddress)
                root.serverAddress = contentText
        }
    }

    UiSpinBox {
        id: portSpinBox
        objectName: "portSpinBox"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        decimals: 0
        from: 1
        to: 65535
        groupDigits: false
        //% "Port number"
        title: qsTrId("ServiceItem_Port_Number")
        enabled: root.enabled && root.portEnabled
        Component.onCompleted: value = root.serverPort
        onValueChanged: {
            if (value !== root.serverPort)
                root.serverPort = value
        }
    }
}
