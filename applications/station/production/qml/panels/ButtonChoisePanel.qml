import QtQuick 2.15
import Station.Controls 1.0

// The panel of a button-input step: one button per choice the step
// offers; the chosen button's text goes to the step through setInput().
// A scanned code counts as the choice of the same text.
ProdNoMediaTemplateStepPanel {
    id: root
    objectName: "ButtonChoisePanel"

    // The value to send; it must be the "content" of one of the choices.
    property string usrInput: ""
    // The step's choices: maps whose "content" is a button's text and value.
    property var choices: []

    // Sends the value to the step when it names a choice; else tells the
    // operator that it does not.
    function validate() {
        if (!d.isChoice(usrInput)) {
            //% "Invalid input"
            d.errorText = qsTrId("ButtonChoisePanel_Invalid_input")
            return
        }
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
    // The step may have sent its choices before the panel existed, as the
    // first step of a sequence does: they are taken from its last return.
    onIsActiveChanged: {
        if (isActive && model)
            d.applyStepReturn(model.lastStepReturn)
    }
    onSigTakeFocus: isActive = true

    QtObject {
        id: d

        property string errorText: ""

        function clear() {
            errorText = ""
            root.choices = []
        }

        function choiceText(choice) {
            return choice && choice.content !== undefined && choice.content !== null ? String(choice.content) : ""
        }

        function isChoice(value) {
            var list = root.choices || []
            for (var i = 0; i < list.length; ++i) {
                if (choiceText(list[i]) === value)
                    return true
            }
            return false
        }

        // Applies the keys of a step return; answers whether it brought data.
        function applyStepReturn(stepReturn) {
            if (!stepReturn)
                return false
            if ("errorMessage" in stepReturn)
                errorText = String(stepReturn.errorMessage)
            if ("choices" in stepReturn)
                root.choices = Array.isArray(stepReturn.choices) ? stepReturn.choices : []
            return "choices" in stepReturn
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

    // A scanned code is a choice at once, whatever ends it.
    Connections {
        target: typeof application !== "undefined" ? application : null
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigTextSetByBarcode(text, carriageReturn) {
            root.usrInput = text
            root.validate()
        }
    }

    content: Component {
        Item {
            UiLabel {
                id: errorLabel
                objectName: "buttonChoiceErrorLabel"
                width: parent.width
                height: Style.btSmallSize
                isError: true
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: Style.minimumTextSize
                text: d.errorText
            }

            Grid {
                id: grid
                objectName: "choicesGrid"

                readonly property int choiceCount: root.choices ? root.choices.length : 0
                readonly property real buttonWidth: (parent.width - (columns - 1) * columnSpacing) / columns
                // The buttons share the area's height, but stay big enough to be pressed.
                readonly property real buttonHeight: Math.max(Style.btSmallSize, Math.min(Style.btBigSize,
                                                              (parent.height - y - (rows - 1) * rowSpacing) / rows))

                anchors.top: errorLabel.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                columns: 3
                // Follows the choices, so that every button has its cell.
                rows: Math.max(1, Math.ceil(choiceCount / columns))
                columnSpacing: 4 * root.contentSpacing
                rowSpacing: root.contentSpacing

                Repeater {
                    objectName: "choicesRepeater"
                    model: root.choices

                    UiButton {
                        objectName: "choiceButton_" + index
                        width: grid.buttonWidth
                        height: grid.buttonHeight
                        title: d.choiceText(modelData)
                        wrapMode: Text.WordWrap
                        onClicked: {
                            root.usrInput = d.choiceText(modelData)
                            root.validate()
                        }
                    }
                }
            }
        }
    }
}
