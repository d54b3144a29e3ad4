import QtQuick 2.15
import Station.Controls 1.0

// The panel of a label-print step. The step's returns say what holds the
// label: a job the print system refused (an error, the step ends failed)
// or a label waiting at its printer ("labelWaiting"), which the operator
// prints again or waits for; a skip goes through the run's own skip, with
// its right.
ProdNoMediaTemplateStepPanel {
    id: root
    objectName: "LabelPrintPanel"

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
        property bool isError: false
        property bool waiting: false

        function clear() {
            message = ""
            isError = false
            waiting = false
        }

        function applyStepReturn(stepReturn) {
            if (!stepReturn || !("message" in stepReturn))
                return
            message = String(stepReturn.message)
            isError = "isError" in stepReturn && stepReturn.isError === true
            waiting = "labelWaiting" in stepReturn && stepReturn.labelWaiting === true
        }

        function answer(choice) {
            if (!root.model)
                return
            // The step answers with a return of its own: until then no
            // second answer goes out.
            waiting = false
            root.model.setInput(choice)
        }
    }

    Connections {
        target: root.model
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigStepReturn(stepReturn) { d.applyStepReturn(stepReturn) }
    }

    Column {
        objectName: "labelPrintColumn"
        anchors.centerIn: parent
        width: parent.width / 2
        spacing: root.contentSpacing

        UiLabel {
            objectName: "labelPrintMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: d.message !== ""
            isError: d.isError
            text: d.message
        }

        Row {
            objectName: "labelPrintChoices"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: root.contentSpacing
            visible: d.waiting

            UiButton {
                objectName: "labelPrintAgainButton"
                iconName: "icon-print"
                //% "Print again"
                title: qsTrId("LabelPrintPanel_Print_again")
                onClicked: d.answer("printAgain")
            }

            UiButton {
                objectName: "labelPrintWaitButton"
                iconName: "icon-clock"
                //% "Wait"
                title: qsTrId("LabelPrintPanel_Wait")
                onClicked: d.answer("wait")
            }
        }
    }
}
