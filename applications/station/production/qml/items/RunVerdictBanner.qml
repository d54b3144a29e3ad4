import QtQuick 2.15
import Station.Controls 1.0
import Station.Production 1.0

// The last run's verdict on the page the operator comes back to (the main
// menu, the production choice): OK, not OK or stopped, with the product's
// serial number, the last result and the skips, until the next run starts
// or the operator closes it. Everything it says is the launch controller's
// runVerdict.
Rectangle {
    id: root
    objectName: "runVerdict"

    readonly property var verdict: LaunchController.runVerdict ? LaunchController.runVerdict : null
    readonly property string outcome: verdict ? verdict.outcome : ""

    visible: verdict !== null && verdict.shown === true
    implicitWidth: 120 * Style.baseWidth
    implicitHeight: Math.max(texts.implicitHeight, dismissButton.height) + 2 * Style.baseHeight
    radius: Style.baseHeight
    color: outcome === "ok" ? Style.paletteColorForestGreen
         : outcome === "nok" ? Style.paletteColorDarkRed
         : Style.paletteColorDarkBlueGray

    UiGlyph {
        id: outcomeGlyph
        objectName: "runVerdictGlyph"
        anchors.left: parent.left
        anchors.leftMargin: 2 * Style.baseWidth
        anchors.verticalCenter: parent.verticalCenter
        height: 4 * Style.baseHeight
        name: root.outcome === "ok" ? "icon-ok" : root.outcome === "nok" ? "icon-cancel" : "icon-stop"
        color: "white"
    }

    Column {
        id: texts
        anchors.left: outcomeGlyph.right
        anchors.leftMargin: 2 * Style.baseWidth
        anchors.right: dismissButton.left
        anchors.rightMargin: 2 * Style.baseWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.baseHeight / 2

        Text {
            objectName: "runVerdictHeadline"
            width: parent.width
            text: root.verdict ? root.verdict.headline : ""
            wrapMode: Text.Wrap
            font: Style.fontH2B
            color: "white"
        }
        Text {
            objectName: "runVerdictLastResult"
            width: parent.width
            visible: text !== ""
            text: root.verdict ? root.verdict.lastResult : ""
            wrapMode: Text.Wrap
            font: Style.fontH3
            color: "white"
        }
        Text {
            objectName: "runVerdictDetails"
            width: parent.width
            visible: text !== ""
            text: root.verdict ? [root.verdict.skipsText, root.verdict.endTime].filter(function(part) {
                                     return part !== "" }).join(" · ")
                               : ""
            wrapMode: Text.Wrap
            font: Style.fontH4
            color: "white"
        }
    }

    UiIconButton {
        id: dismissButton
        objectName: "runVerdictDismiss"
        anchors.right: parent.right
        anchors.rightMargin: Style.baseWidth
        anchors.verticalCenter: parent.verticalCenter
        width: Style.btSmallSize
        height: Style.btSmallSize
        iconName: "icon-cancel"
        //% "Close the verdict"
        toolTip: qsTrId("RunVerdictBanner_Close")
        onClicked: if (root.verdict) root.verdict.dismiss()
    }
}
