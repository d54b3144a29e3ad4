import QtQuick 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0
import Station.Production 1.0

// The production screen's skip choice: what to skip (the current action,
// the current step or the rest of the sequence) and the comment that goes
// into the report with it. The page shows it in its popup; panelOkClicked()
// asks the page to hide it, after a skip as after a cancel.
Rectangle {
    id: root
    objectName: "SelectSkipPannel"

    // The position of the chosen type: 0 the action, 1 the step, 2 the sequence.
    property int selectedType: 0
    // The comment as typed or chosen.
    readonly property string comment: commentBox.textField.text
    // Whether the running step has an action to skip: its current one, or
    // the failed one holding it.
    readonly property bool canSkipAction: d.runningStep !== null
                                          && (d.runningStep.currentAction !== null
                                              || d.runningStep.actionToSkip() !== null)
    // True while the page's popup shows this panel.
    property bool isActive: false

    signal panelOkClicked()

    readonly property real margins: 0.1 * Math.min(width, height)

    implicitWidth: 600
    // Two choices with their headers over their values, and the buttons.
    implicitHeight: 372
    radius: 16
    color: "white"

    onIsActiveChanged: {
        if (!isActive)
            return
        d.chooseType(canSkipAction ? 0 : 1)
        commentBox.textField.forceActiveFocus()
    }
    // An action that ends while the panel shows leaves nothing to skip at that level.
    onCanSkipActionChanged: if (!canSkipAction && selectedType === 0) d.chooseType(1)

    Keys.onReturnPressed: if (root.isActive) d.skip()
    Keys.onEnterPressed: if (root.isActive) d.skip()

    QtObject {
        id: d

        readonly property var runningStep: typeof sequencer !== "undefined" && sequencer && sequencer.currentSequence
                                           ? sequencer.currentSequence.currentStep : null

        readonly property var types: [
            //% "Current action"
            { text: qsTrId("SelectSkipPannel_Current_action") },
            //% "Current step"
            { text: qsTrId("SelectSkipPannel_Current_step") },
            //% "Current sequence"
            { text: qsTrId("SelectSkipPannel_Current_sequence") }
        ]

        readonly property var comments: {
            var texts = typeof beConfig !== "undefined" && beConfig ? beConfig.skipComments || [] : []
            var rows = []
            // The station's own choices in its language; what the operator picks is kept as shown.
            for (var i = 0; i < texts.length; ++i)
                rows.push({ text: DefaultTexts.shown(texts[i]) })
            return rows
        }

        // Without an action, "Current action" stands for "Current step".
        function chooseType(index) {
            var type = index === 0 && !root.canSkipAction ? 1 : index
            root.selectedType = type
            typeBox.currentIndex = type
        }

        function skip() {
            LaunchController.skipSequence(root.selectedType, root.comment)
            root.panelOkClicked()
        }

        // A combo box takes Enter for itself: it answers the panel unless its list is open.
        function answerKey(event, box) {
            if (!root.isActive || box.popup.visible) {
                event.accepted = false
                return
            }
            skip()
        }

        function reset() {
            chooseType(0)
            commentBox.currentIndex = -1
            commentBox.textField.clear()
        }
    }

    // Enter in the comment is taken by the field itself, which tells it this way.
    Connections {
        target: commentBox.textField
        function onEditionDone() { if (root.isActive) d.skip() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.margins
        spacing: root.margins / 4

        UiComboBox {
            id: typeBox
            objectName: "skipTypeComboBox"
            Layout.fillWidth: true
            //% "Skip type"
            title: qsTrId("SelectSkipPannel_Skip_type")
            model: d.types
            presetIndex: 0
            onActivated: d.chooseType(index)
            Keys.onReturnPressed: d.answerKey(event, typeBox)
            Keys.onEnterPressed: d.answerKey(event, typeBox)
        }

        UiLabel {
            objectName: "noActionWarning"
            Layout.fillWidth: true
            visible: !root.canSkipAction
            //% "No action is currently active on this step. Skip type has been set to 'Current step'."
            text: qsTrId("SelectSkipPannel_No_action_active_message")
            wrapMode: Text.WordWrap
            color: Style.warningTextColor
        }

        UiComboBox {
            id: commentBox
            objectName: "skipCommentComboBox"
            Layout.fillWidth: true
            //% "Comment"
            title: qsTrId("SelectSkipPannel_Comment")
            editable: true
            model: d.comments
            // A row chosen again over a typed text brings its text back.
            onActivated: {
                var text = rowTextAt(index)
                if (textField.text !== text) {
                    textField.clear()
                    textField.insert(0, text)
                }
            }
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            spacing: root.margins / 4

            UiButton {
                objectName: "skipButton"
                Layout.preferredWidth: 0.4 * root.width
                //% "Skip"
                title: qsTrId("SelectSkipPannel_Skip")
                iconName: "icon-to-end"
                onClicked: {
                    application.log("[-- GUI --] : Click on SKIP button")
                    d.skip()
                    d.reset()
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
                    root.panelOkClicked()
                    d.reset()
                }
            }
        }
    }
}
