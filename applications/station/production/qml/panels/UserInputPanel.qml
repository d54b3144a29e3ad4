import QtQuick 2.15
import Station.Controls 1.0

// The panel of a user-input step: the operator types or scans a value and
// the step receives it through setInput(). The step's returns preset the
// field, its placeholder and the error line, and tell when the picture or
// the instruction changed.
ProdNoMediaTemplateStepPanel {
    id: root
    objectName: "UserInputPanel"

    // The value to send; the field shows it and every edit writes it.
    property string usrInput: ""

    // Sends the value to the step, when there is one to send.
    function validate() {
        if (!d.okButton || !d.okButton.enabled || usrInput === "")
            return
        if (model)
            model.setInput(usrInput)
        panelOkClicked()
        d.clear()
    }

    onLoadedContentChanged: {
        if (!loadedContent)
            return
        isActive = false
        d.clear()
    }
    onIsActiveChanged: {
        if (!isActive)
            return
        d.focusField()
        if (model)
            d.applyStepReturn(model.lastStepReturn)
    }
    onSigTakeFocus: {
        isActive = true
        d.focusField()
    }

    Keys.enabled: isActive
    Keys.onReturnPressed: validate()
    Keys.onEnterPressed: validate()

    QtObject {
        id: d

        readonly property Item field: root.loadedContent ? root.loadedContent.field : null
        readonly property Item okButton: root.loadedContent ? root.loadedContent.okButton : null
        property string errorText: ""

        function clear() {
            errorText = ""
            root.usrInput = ""
            focusField()
        }

        function focusField() {
            if (field)
                field.forceActiveFocus()
        }

        // Applies the keys of a step return; answers whether it brought data.
        function applyStepReturn(stepReturn) {
            if (!stepReturn)
                return false
            if ("placeholderText" in stepReturn && field)
                field.placeholderText = String(stepReturn.placeholderText)
            if ("text" in stepReturn)
                root.usrInput = String(stepReturn.text)
            if ("errorMessage" in stepReturn)
                errorText = String(stepReturn.errorMessage)
            if ("imageSource" in stepReturn)
                root.updateMedia()
            if ("instructionMessage" in stepReturn) {
                root.updateMedia()
                focusField()
            }
            return "placeholderText" in stepReturn || "text" in stepReturn
                    || "instructionMessage" in stepReturn || "imageSource" in stepReturn
        }
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onSigStepReturn(stepReturn) {
            if (d.applyStepReturn(stepReturn))
                root.sigDataLoaded()
            root.updateMedia()
            root.isActive = true
        }
    }

    Connections {
        target: typeof application !== "undefined" ? application : null
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbValidate() {
            if (d.okButton && d.okButton.enabled)
                root.validate()
        }
        function onSigTextSetByBarcode(text, carriageReturn) {
            root.usrInput = text
            if (carriageReturn)
                root.validate()
        }
    }

    content: Component {
        Item {
            readonly property alias field: field
            readonly property alias okButton: okButton

            Row {
                id: inputRow
                width: parent.width
                spacing: root.contentSpacing

                UiTextField {
                    id: field
                    objectName: "userInputField"
                    width: inputRow.width - okButton.width - inputRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Enter a value"
                    title: qsTrId("UserInputPanel_Enter_a_value")
                    text: root.usrInput
                    // The panel takes scanned codes itself, focused field or not.
                    disableBarecodeListen: true
                    onTextEdited: {
                        root.usrInput = text
                        d.errorText = ""
                    }
                    onEditionDone: root.validate()
                }

                UiButton {
                    id: okButton
                    objectName: "userInputOkButton"
                    iconName: "icon-ok"
                    //% "OK"
                    title: qsTrId("ValidationButton_OK")
                    enabled: root.usrInput !== ""
                    onClicked: root.validate()
                }
            }

            UiLabel {
                id: errorLabel
                objectName: "userInputErrorLabel"
                anchors.top: inputRow.bottom
                anchors.topMargin: root.contentSpacing / 2
                anchors.bottom: parent.bottom
                width: parent.width
                isError: true
                fontSizeMode: Text.Fit
                minimumPixelSize: Style.minimumTextSize
                text: d.errorText
            }
        }
    }
}
