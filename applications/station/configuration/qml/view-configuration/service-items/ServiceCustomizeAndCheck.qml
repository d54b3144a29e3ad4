import QtQuick 2.15
import Station.Controls 1.0

// The control row of a service that always runs: the "Customize service"
// box (own settings instead of the built-in ones) and the connection test.
// A click on the box sets customizeService; the owner stores it.
Item {
    id: root
    objectName: "ServiceCustomizeAndCheck"

    property bool customizeService: false
    // Whether the box may be toggled (an inherited configuration may not).
    property bool customizeEnabled: true
    property bool showTestButton: true

    signal startTest()

    implicitWidth: customizeBox.implicitWidth + Style.defSpacing + testButton.implicitWidth
    implicitHeight: Math.max(customizeBox.implicitHeight, testButton.implicitHeight)

    UiCheckBox {
        id: customizeBox
        objectName: "customizeServiceCheckBox"
        anchors.left: parent.left
        anchors.right: testButton.visible ? testButton.left : parent.right
        anchors.rightMargin: testButton.visible ? Style.defSpacing : 0
        anchors.verticalCenter: parent.verticalCenter
        //% "Customize service"
        text: qsTrId("ServiceCustomizeAndCheck_Customize_Service")
        enabled: root.enabled && root.customizeEnabled
        checked: root.customizeService
        detachChangingOnClick: true
        onClicked: root.customizeService = !root.customizeService
    }

    UiButton {
        id: testButton
        objectName: "testButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        //% "Test connection"
        title: qsTrId("ServiceEnableAndCheck_Test_Connection")
        iconName: "icon-link-ext"
        visible: root.showTestButton
        enabled: root.enabled
        onClicked: root.startTest()
    }
}
