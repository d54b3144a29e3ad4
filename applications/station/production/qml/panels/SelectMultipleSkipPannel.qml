import QtQuick 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0
import "../widgets/model_rows.js" as ModelRows

// The production screen's skip to a later step of a test sequence: the
// steps the run would still pass through, of which the operator chooses
// the one to go on with. The page shows it in its popup; panelOkClicked()
// asks the page to hide it.
Rectangle {
    id: root
    objectName: "SelectMultipleSkipPannel"

    // The step names offered, from the current step on.
    readonly property var stepsPath: d.stepsPath
    // The chosen step's name; empty while none is chosen.
    readonly property string chosenStep: stepBox.contentText
    // True while the page's popup shows this panel.
    property bool isActive: false

    signal panelOkClicked()

    readonly property real margins: 2 * Style.baseWidth

    implicitWidth: 600
    implicitHeight: content.implicitHeight + 6 * Style.baseHeight
    radius: 16
    color: "white"

    onIsActiveChanged: {
        if (!isActive)
            return
        d.stepsPath = d.runningSequence ? d.runningSequence.getStepsPath() : []
        stepBox.currentIndex = -1
        stepBox.forceActiveFocus()
    }

    Keys.onReturnPressed: if (root.isActive) d.skipTo(root.chosenStep)
    Keys.onEnterPressed: if (root.isActive) d.skipTo(root.chosenStep)

    QtObject {
        id: d

        readonly property var runningSequence: typeof sequencer !== "undefined" && sequencer
                                               ? sequencer.currentSequence : null
        property var stepsPath: []

        // An empty name skips nothing: the sequence refuses it.
        function skipTo(stepName) {
            if (d.runningSequence)
                d.runningSequence.sltSkipToStep(stepName)
            root.panelOkClicked()
        }

        // The combo box takes Enter for itself: it answers the panel unless its list is open.
        function answerKey(event) {
            if (!root.isActive || stepBox.popup.visible) {
                event.accepted = false
                return
            }
            skipTo(root.chosenStep)
        }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: root.margins
        spacing: root.margins

        UiComboBox {
            id: stepBox
            objectName: "skipToStepComboBox"
            Layout.fillWidth: true
            //% "Skip to step"
            title: qsTrId("SelectSkipPannel_Skip_to_step")
            model: d.stepsPath
            modelType: ModelRows.ListOfStrings
            Keys.onReturnPressed: d.answerKey(event)
            Keys.onEnterPressed: d.answerKey(event)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: root.margins

            UiButton {
                objectName: "skipButton"
                Layout.preferredWidth: 0.4 * root.width
                enabled: stepBox.currentIndex >= 0
                //% "Skip"
                title: qsTrId("SelectSkipPannel_Skip")
                iconName: "icon-to-end"
                onClicked: {
                    application.log("[-- GUI --] : Click on SKIP button")
                    var stepName = root.chosenStep
                    stepBox.currentIndex = -1
                    d.skipTo(stepName)
                }
            }
            Item { Layout.fillWidth: true }
            UiButton {
                objectName: "cancelButton"
                Layout.preferredWidth: 0.4 * root.width
                //% "Cancel"
                title: qsTrId("SelectSkipPannel_Cancel")
                iconName: "icon-cancel"
                onClicked: {
                    application.log("[-- GUI --] : Click on cancel button")
                    stepBox.currentIndex = -1
                    root.panelOkClicked()
                }
            }
        }
    }
}
