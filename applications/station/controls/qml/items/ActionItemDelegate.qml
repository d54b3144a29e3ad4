import QtQuick 2.15
import App 1.0
import "../widgets"

// One action of the running step in the production page's action list
// (`modelData` is a DGuiAction): its name and information line in a
// rounded frame whose border tells the status, with a spinner while the
// action runs or is paused and a tick or a cross once it is done.
Rectangle {
    id: root

    readonly property var action: typeof modelData !== "undefined" ? modelData : null
    readonly property int status: action ? action.status : DAbstractGui.CeGsWaiting
    readonly property bool isCurrentItem: ListView.isCurrentItem
    readonly property bool isRunning: status === DAbstractGui.CeGsRunning
    readonly property bool isBusy: isRunning || status === DAbstractGui.CeGsPaused
    readonly property string statusIcon: status === DAbstractGui.CeGsSuccess ? "icon-ok"
                                       : status === DAbstractGui.CeGsFailure ? "icon-cancel" : ""
    readonly property real indicatorSize: 80 - 2 * Style.baseHeight

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 40 * Style.baseWidth
    height: Math.max(80, Style.baseHeight + nameText.height + Style.baseHeight + infoText.height
                         + Style.baseHeight / 2)
    radius: 4
    color: Style.backgroundColor
    border.width: isCurrentItem || isRunning ? 4 : 2
    border.color: {
        switch (status) {
        case DAbstractGui.CeGsSuccess: return "green"
        case DAbstractGui.CeGsFailure: return Style.velmarRouge
        case DAbstractGui.CeGsRunning: return "orange"
        case DAbstractGui.CeGsPaused: return "darkorange"
        default: return "grey"
        }
    }

    UiBusyIndicator {
        id: indicator
        objectName: "busyIndicator"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Style.baseHeight
        width: root.indicatorSize
        height: root.indicatorSize
        running: root.isBusy
    }

    UiGlyph {
        objectName: "statusGlyph"
        anchors.centerIn: indicator
        height: root.indicatorSize / 2
        name: root.statusIcon
        visible: root.statusIcon !== ""
        color: root.status === DAbstractGui.CeGsSuccess ? "green" : "red"
    }

    Text {
        id: nameText
        objectName: "nameText"
        z: 1
        anchors.top: parent.top
        anchors.topMargin: Style.baseHeight
        anchors.left: parent.left
        anchors.right: indicator.left
        anchors.leftMargin: 2 * Style.baseWidth
        // The status stays clear of the texts.
        anchors.rightMargin: Style.baseWidth
        text: root.action ? root.action.name : ""
        wrapMode: Text.Wrap
        font: Style.fontH3M
        color: Style.foregroundColor
    }

    Text {
        id: infoText
        objectName: "infoText"
        z: 1
        anchors.top: nameText.bottom
        anchors.topMargin: Style.baseHeight
        anchors.left: nameText.left
        anchors.right: nameText.right
        // The step's line of the action's values, kept with decimal points; shown in the station's language.
        text: root.action ? Numbers.text(root.action.displayInfo) : ""
        wrapMode: Text.Wrap
        font: Style.fontH4
        color: Style.foregroundColor
    }
}
