import QtQuick 2.15
import Station.Controls 1.0

// The control row of a service that may be switched off: the "Enable
// service" box and the connection test, which only an enabled service
// offers. A click on the box sets serviceEnabled; the owner stores it.
Item {
    id: root
    objectName: "ServiceEnableAndCheck"

    property bool serviceEnabled: false

    signal startTest()

    implicitWidth: enableBox.implicitWidth + Style.defSpacing + testButton.implicitWidth
    implicitHeight: Math.max(enableBox.implicitHeight, testButton.implicitHeight)

    UiCheckBox {
        id: enableBox
        objectName: "enableServiceCheckBox"
        anchors.left: parent.left
        anchors.right: testButton.left
        anchors.rightMargin: Style.defSpacing
        anchors.verticalCenter: parent.verticalCenter
        //% "Enable service"
        text: qsTrId("ServiceEnableAndCheck_Enable_Service")
        // The box shows serviceEnabled; a click only asks for the change,
        // so that the binding survives a state the owner refuses.
        checked: root.serviceEnabled
        detachChangingOnClick: true
        onClicked: root.serviceEnabled = !root.serviceEnabled
    }

    UiButton {
        id: testButton
        objectName: "testButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        //% "Test connection"
        title: qsTrId("ServiceEnableAndCheck_Test_Connection")
        iconName: "icon-link-ext"
        enabled: root.enabled && root.serviceEnabled
        onClicked: root.startTest()
    }
}
