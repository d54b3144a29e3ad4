import QtQuick 2.15
import Station.Controls 1.0

// The port a server service listens on. The spin box takes `port` once
// the component is complete (earlier changes are not shown) and whenever
// it changes from outside; an operator's change sets `port` without
// coming back into the spin box.
Item {
    id: root
    objectName: "ServiceListenPort"

    property int port: 8080
    //% "Listen Port:"
    property string label: qsTrId("ServiceItem_Listen_Port")
    property real labelWidth: 30 * Style.baseWidth

    implicitWidth: labelWidth + Style.defSpacing + portSpinBox.implicitWidth
    implicitHeight: portSpinBox.implicitHeight

    onPortChanged: d.showPort()
    Component.onCompleted: {
        d.ready = true
        d.showPort()
    }

    QtObject {
        id: d

        property bool ready: false
        property bool updatingFromProperty: false

        function showPort() {
            if (!ready || updatingFromProperty || portSpinBox.value === root.port)
                return
            updatingFromProperty = true
            portSpinBox.value = root.port
            updatingFromProperty = false
        }
    }

    UiLabel {
        id: labelText
        objectName: "listenPortLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: root.labelWidth
        text: root.label
        enabled: root.enabled
    }

    UiSpinBox {
        id: portSpinBox
        objectName: "portSpinBox"
        anchors.left: labelText.right
        anchors.leftMargin: Style.defSpacing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        decimals: 0
        from: 1
        to: 65535
        groupDigits: false
        value: 1
        //% "Port number"
        title: qsTrId("ServiceItem_Port_Number")
        onValueChanged: {
            if (!d.ready || d.updatingFromProperty || value === root.port)
                return
            d.updatingFromProperty = true
            root.port = value
            d.updatingFromProperty = false
        }
    }
}
