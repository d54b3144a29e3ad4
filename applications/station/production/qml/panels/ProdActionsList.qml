import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The actions tile of the production page: how many of the running step's
// actions are done, and the list of them. While the step lets the operator
// choose, a click on an action asks to rework it.
UiTile {
    id: root
    objectName: "ProdActionsList"

    readonly property var runner: typeof sequencer !== "undefined" && sequencer ? sequencer : null
    readonly property var step: runner && runner.currentSequence && runner.currentSequence.currentStep
                                ? runner.currentSequence.currentStep : null
    readonly property int actionsDone: step ? step.actionsDone : 0
    readonly property int totalActions: step ? step.totalActions : 0
    readonly property alias actionsList: list

    color: Style.backgroundColor
    margins: Style.baseHeight

    Connections {
        target: root.step
        ignoreUnknownSignals: true
        function onSigCurrentActionChanged() { root.followCurrentAction() }
    }
    onStepChanged: followCurrentAction()

    // The list shows the step's current action, scrolled into the middle.
    function followCurrentAction() {
        var index = step ? step.currentActionIndex : -1
        list.currentIndex = index
        if (index >= 0)
            list.positionViewAtIndex(index, ListView.Center)
    }

    Text {
        id: title
        objectName: "actionsTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        //% "Actions"
        text: qsTrId("ProdActionsList_Actions")
        font: Style.prodTiles.titleFont
        color: Style.prodTiles.foregroundColor
    }

    UiProgressBar {
        id: progress
        objectName: "actionsProgress"
        anchors.top: title.bottom
        anchors.topMargin: root.margins
        width: parent.width
        // As high as its counter at least, which is drawn over it.
        height: Math.max(Style.prodTiles.progressBarHeight, progressText.implicitHeight)
        from: 0
        to: root.totalActions
        value: root.actionsDone
        barColor: Style.velmarBleuPale
        background: Rectangle { color: "transparent" }
    }

    // Over the bar, not inside it: the bar draws its fill over its children.
    Text {
        id: progressText
        objectName: "actionsProgressText"
        anchors.centerIn: progress
        text: root.actionsDone + " / " + root.totalActions
        font: Style.prodTiles.titleFont
        color: Style.prodTiles.foregroundColor
    }

    ListView {
        id: list
        objectName: "actionsListView"
        anchors.top: progress.bottom
        anchors.topMargin: root.margins
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: 4
        currentIndex: -1
        highlightFollowsCurrentItem: false
        model: root.step ? root.step.actions : null
        // A new model makes the first row current: the step's own current action holds.
        onModelChanged: root.followCurrentAction()

        delegate: ActionItemDelegate {
            id: actionItem
            objectName: "actionItem_" + index

            MouseArea {
                objectName: "actionMouseArea"
                anchors.fill: parent
                // Read when clicked: the step tells when the operator may choose.
                onClicked: {
                    if (root.step && root.step.isActionsClickable)
                        root.runner.selectStepActionToRework(index)
                }
            }
        }
    }
}
