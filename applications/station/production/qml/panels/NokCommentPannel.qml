import QtQuick 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The comment asked for when a sequence ends not OK: it goes into the
// run's report, and may be left empty. The page shows it in its popup and
// leaves the production screen on panelOkClicked().
Rectangle {
    id: root
    objectName: "NokCommentPannel"

    // The comment as typed.
    property string comment: ""
    // True while the page's popup shows this panel.
    property bool isActive: false

    signal panelOkClicked()

    readonly property real margins: 0.1 * Math.min(width, height)

    implicitWidth: 600
    implicitHeight: 180
    radius: 16
    color: "white"

    onIsActiveChanged: if (isActive) commentField.forceActiveFocus()

    Keys.onReturnPressed: if (root.isActive) d.send()
    Keys.onEnterPressed: if (root.isActive) d.send()

    QtObject {
        id: d

        function send() {
            sequencer.setNokComment(root.comment)
            root.panelOkClicked()
        }
    }

    // The validate command of a scanner or a button box.
    Connections {
        target: typeof application !== "undefined" ? application : null
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbValidate() { d.send() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.margins
        spacing: root.margins / 4

        UiTextField {
            id: commentField
            objectName: "nokCommentField"
            Layout.fillWidth: true
            // The field's title is a fixed text, the same in every language.
            title: "Comment"
            //% "Enter a comment"
            placeholderText: qsTrId("NokCommentPannel_Enter_a_comment")
            onTextChanged: root.comment = text
            // Enter is taken by the field itself, which tells it this way.
            onEditionDone: if (root.isActive) d.send()
        }

        UiButton {
            objectName: "continueButton"
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: 230
            //% "Continue"
            title: qsTrId("NokCommentPannel_Continue")
            iconName: "icon-to-end"
            onClicked: {
                application.log("[-- GUI --] : Click on send comment button")
                d.send()
            }
        }
    }
}
