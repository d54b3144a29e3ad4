import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The number of modules of the selected tool, whose channels repeat per
// module: whole numbers from 1 up; OK resizes the tool's channels.
UiPopup {
    id: root
    objectName: "PopupModulesNumber"

    readonly property bool acceptable: modulesField.acceptableInput

    function accept() {
        if (!acceptable)
            return
        topology.setChannelsSize(parseInt(modulesField.text, 10))
        application.setConfigChanged()
        close()
    }

    width: 350
    height: implicitHeight

    onAboutToShow: modulesField.text = String(topology.currentModulesNumber)

    contentItem: Column {
        spacing: root.defMargin

        UiTextField {
            id: modulesField
            objectName: "modulesNumberField"
            width: parent.width
            //% "Number of modules"
            title: qsTrId("RightPaneParameters_Number_of_modules")
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /^[1-9][0-9]{0,5}$/ }
        }

        Row {
            anchors.right: parent.right
            spacing: Style.baseWidth

            UiIconButton {
                objectName: "modulesNumberCancel"
                iconName: "icon-cancel"
                toolTip: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiIconButton {
                objectName: "modulesNumberOk"
                iconName: "icon-ok"
                toolTip: qsTrId("_OK")
                enabled: root.acceptable
                onClicked: root.accept()
            }
        }
    }
}
