import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The TLS mode of a service: none, the server's certificate only, or both
// sides' (mutual TLS). The buttons take `tlsMode` once the component is
// complete and whenever it changes from outside; an operator's choice sets
// `tlsMode` without coming back into the buttons.
Item {
    id: root
    objectName: "ServiceTlsMode"

    property int tlsMode: BeServiceBase.NoTls
    property real labelWidth: 30 * Style.baseWidth

    implicitWidth: labelWidth + Style.defSpacing + choices.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, choices.implicitHeight)

    onTlsModeChanged: d.showMode()
    Component.onCompleted: {
        d.ready = true
        d.showMode()
    }

    QtObject {
        id: d

        property bool ready: false
        property bool updatingFromProperty: false

        function showMode() {
            if (!ready || updatingFromProperty)
                return
            updatingFromProperty = true
            // A mode the buttons do not offer leaves none of them checked.
            noTls.checked = root.tlsMode === BeServiceBase.NoTls
            serverOnly.checked = root.tlsMode === BeServiceBase.ServerOnly
            clientAndServer.checked = root.tlsMode === BeServiceBase.ClientAndServer
            updatingFromProperty = false
        }

        function choose(mode) {
            if (!ready || updatingFromProperty || mode === root.tlsMode)
                return
            updatingFromProperty = true
            root.tlsMode = mode
            updatingFromProperty = false
        }
    }

    UiLabel {
        id: labelText
        objectName: "tlsModeLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: root.labelWidth
        //% "TLS Mode:"
        text: qsTrId("ServiceItem_TLS_Mode")
        enabled: root.enabled
    }

    Row {
        id: choices
        anchors.left: labelText.right
        anchors.leftMargin: Style.defSpacing
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2 * Style.defSpacing

        UiRadioButton {
            id: noTls
            objectName: "noTlsRadioButton"
            checked: false
            //% "No TLS (unencrypted)"
            text: qsTrId("ServiceItem_No_TLS")
            onClicked: d.choose(BeServiceBase.NoTls)
        }
        UiRadioButton {
            id: serverOnly
            objectName: "tlsRadioButton"
            checked: false
            //% "TLS"
            text: qsTrId("ServiceItem_TLS")
            onClicked: d.choose(BeServiceBase.ServerOnly)
        }
        UiRadioButton {
            id: clientAndServer
            objectName: "mtlsRadioButton"
            checked: false
            //% "mTLS"
            text: qsTrId("ServiceItem_mTLS")
            onClicked: d.choose(BeServiceBase.ClientAndServer)
        }
    }
}
