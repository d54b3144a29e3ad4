import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of a digital output step: the GPIO tool whose outputs the step
// drives and the delay the step waits once they are set.
ItemStepParametersBase {
    id: root

    implicitHeight: column.implicitHeight

    QtObject {
        id: d

        // Nothing stored, 0 and false all mean no delay: an empty field.
        function storedDelay() {
            var value = root.nodeValue(NodeConstants.C_TimeoutFieldName, "")
            if (value === undefined || value === null || value === false || value === 0 || value === "0")
                return ""
            return String(value)
        }
    }

    // Loaded once every field is complete: a field's own completion would
    // otherwise reset what the form shows in it.
    Component.onCompleted: {
        Qt.callLater(function () {
            delay.text = d.storedDelay()
            root.finishLoading()
        })
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        StepToolSelector {
            objectName: "toolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolType: AppData.C_toolTypeGpio
            redIfEmpty: true
            //% "Tool"
            title: qsTrId("OutputStepParameters_Tool")
        }

        UiTextField {
            id: delay
            objectName: "delayField"
            width: parent.width
            //% "Delay (ms)"
            title: qsTrId("OutputStepParameters_Delay__ms_")
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 0 }
            onSigTextChanged: root.saveWhenLoaded(function () {
                root.writeNodeData(NodeConstants.C_TimeoutFieldName, contentText)
            })
        }
    }
}
