import QtQuick 2.15
import Station.Controls 1.0

// The panel of the steps that exchange data with another system (external
// data, external results, tool backup): the operator only watches. The
// step's returns bring the message, the progress in percent, and whether
// the message tells of an error.
ProdNoMediaTemplateStepPanel {
    id: root
    objectName: "ExternalDataPannel"

    Component.onCompleted: d.clear()
    Component.onDestruction: d.clear()

    onIsActiveChanged: {
        if (isActive && model)
            d.applyStepReturn(model.lastStepReturn)
    }
    onSigTakeFocus: isActive = true

    QtObject {
        id: d

        property string message: ""
        property bool messageShown: false
        property bool isError: false
        property bool progressShown: false
        property real progress: 0
        property string progressText: ""

        function clear() {
            message = ""
            messageShown = false
            isError = false
            progressShown = false
            progress = 0
            progressText = ""
        }

        function applyStepReturn(stepReturn) {
            if (!stepReturn)
                return
            // "title" belongs to other panels; it is not shown here.
            if ("message" in stepReturn) {
                message = String(stepReturn.message)
                messageShown = true
                // A new message is an error only when it says so.
                isError = "isError" in stepReturn
            } else if ("isError" in stepReturn) {
                isError = true
            }
            if ("progress" in stepReturn) {
                var percent = parseInt(stepReturn.progress, 10)
                if (!isNaN(percent)) {
                    progress = Math.max(0, Math.min(100, percent)) / 100
                    progressText = percent + "%"
                    progressShown = true
                }
            }
        }
    }

    Connections {
        target: root.model
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigStepReturn(stepReturn) { d.applyStepReturn(stepReturn) }
    }

    Column {
        objectName: "externalDataColumn"
        anchors.centerIn: parent
        width: parent.width / 2
        spacing: root.contentSpacing

        UiLabel {
            objectName: "externalDataMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: d.messageShown
            isError: d.isError
            text: d.message
        }

        UiProgressBar {
            objectName: "externalDataProgressBar"
            width: parent.width
            from: 0
            to: 1
            value: d.progress
            visible: d.progressShown
        }

        UiLabel {
            objectName: "externalDataProgressText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: d.progressShown
            text: d.progressText
        }
    }
}
