import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The dialog that names the field, in the source variable's data, that
// carries one tightening parameter of an external tightening step. OK or
// Enter hands back the trimmed text; Cancel leaves the entry as it was.
UiPopup {
    id: root

    readonly property string parameterName: d.parameterName
    readonly property string defaultFieldName: d.defaultFieldName
    readonly property string fieldName: field.text

    // The user accepted `fieldName` for the parameter of `index`.
    signal accepted(int index, string fieldName)

    function openFor(index, parameterName, fieldName, defaultFieldName) {
        d.index = index
        d.parameterName = parameterName
        d.defaultFieldName = defaultFieldName
        field.text = fieldName
        open()
    }

    function accept() {
        accepted(d.index, field.text.trim())
        close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 80 * Style.baseWidth
    modal: true
    closePolicy: Popup.CloseOnEscape

    onOpened: field.forceActiveFocus()

    QtObject {
        id: d

        property int index: -1
        property string parameterName: ""
        property string defaultFieldName: ""
    }

    contentItem: Column {
        spacing: root.spacing

        Text {
            objectName: "parameterPopupTitle"
            width: parent.width
            //% "Parameter"
            text: qsTrId("ExternalTighteningActionPopup_Parameter") + ": \"" + root.parameterName + "\""
            elide: Text.ElideRight
            color: Style.popup.textColor
            font: Style.popup.titleFont
        }

        UiTextField {
            id: field
            objectName: "parameterFieldNameField"
            width: parent.width
            //% "Parameter name"
            title: qsTrId("ExternalTighteningActionPopup_Parameter_name")
            onEditionDone: root.accept()
        }

        Row {
            anchors.right: parent.right
            spacing: Style.baseWidth

            UiButton {
                objectName: "parameterResetButton"
                iconName: "icon-ccw"
                //% "Reset to default"
                title: qsTrId("ExternalTighteningActionPopup_Reset_to_default")
                onClicked: field.text = root.defaultFieldName
            }
            UiButton {
                objectName: "parameterCancelButton"
                iconName: "icon-cancel"
                title: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiButton {
                objectName: "parameterOkButton"
                iconName: "icon-ok"
                title: qsTrId("_OK")
                onClicked: root.accept()
            }
        }
    }
}
