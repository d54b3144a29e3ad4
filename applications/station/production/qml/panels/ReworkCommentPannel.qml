import QtQuick 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The repair comment asked for when the operator turns the step amend on:
// validating it starts the amend with the comment in the report, cancelling
// turns the amend off again. The page shows it in its popup;
// panelOkClicked() asks the page to hide it.
Rectangle {
    id: root
    objectName: "ReworkCommentPannel"

    // The comment as typed or chosen.
    readonly property string comment: commentBox.textField.text
    // True while the page's popup shows this panel.
    property bool isActive: false

    signal panelOkClicked()

    readonly property real margins: 0.1 * Math.min(width, height)

    implicitWidth: 600
    implicitHeight: 200
    radius: 16
    color: "white"

    onIsActiveChanged: if (isActive) commentBox.textField.forceActiveFocus()

    QtObject {
        id: d

        // What the report shows before the operator's words.
        readonly property string prefix: "REPAIR: "

        readonly property var comments: {
            var texts = typeof beConfig !== "undefined" && beConfig ? beConfig.reworkComments || [] : []
            var rows = []
            // The station's own choices in its language; what the operator picks is kept as shown.
            for (var i = 0; i < texts.length; ++i)
                rows.push({ text: DefaultTexts.shown(texts[i]) })
            return rows
        }

        function clearText() {
            commentBox.textField.clear()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.margins
        spacing: root.margins / 4

        UiComboBox {
            id: commentBox
            objectName: "reworkCommentComboBox"
            Layout.fillWidth: true
            //% "Repair comment for the report"
            title: qsTrId("ReworkComment_Comment_combo")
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
                objectName: "validateButton"
                Layout.preferredWidth: 0.4 * root.width
                //% "Validate"
                title: qsTrId("SelectSkipPannel_Validate")
                iconName: "icon-ok"
                onClicked: {
                    sequencer.commentAndStartStepAmend(d.prefix + root.comment)
                    root.panelOkClicked()
                    d.clearText()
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
                    sequencer.setStepAmend(false)
                    root.panelOkClicked()
                    commentBox.currentIndex = -1
                    d.clearText()
                }
            }
        }
    }
}
