import QtQuick 2.15
import "../widgets"

// The least panel of a running input step: it follows the current step of
// the application's run and answers it with "abc" when its button is
// clicked, or with a text the barcode reader read.
Item {
    id: root
    objectName: "setInputProbe"

    readonly property var step: sequencer.currentSequence ? sequencer.currentSequence.currentStep : null
    readonly property string stepId: step ? step.id : ""
    readonly property var lastReturn: step ? step.lastStepReturn : ({})
    readonly property string returnedText: lastReturn && lastReturn.text !== undefined ? lastReturn.text : ""

    // A scanned text with its carriage return answers the step too.
    Connections {
        target: application
        function onSigTextSetByBarcode(text, carriageReturn) {
            if (root.step && carriageReturn)
                root.step.setInput(text)
        }
    }

    UiButton {
        objectName: "answerButton"
        anchors.centerIn: parent
        title: "abc"
        enabled: root.step !== null
        onClicked: root.step.setInput("abc")
    }
}
