import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../items"

// The run information tile of the production page: the sequence, the
// product's serial number, the chronometer, and the skip (or start) and
// exit buttons.
//
// Skip and exit are for holders of the right S; skip also only for step
// types that can be skipped and outside a rework or an amend (read again
// at each login). Skip starts a run not yet started. A long press asks for
// the skip-to-step popup, on test sequences in the normal mode only.
UiTile {
    id: root
    objectName: "ProdTileInfos"

    signal sigStartClicked()
    signal sigSkipClicked()
    signal sigSkipLongClicked()
    signal sigStopClicked()

    readonly property var runner: typeof sequencer !== "undefined" && sequencer ? sequencer : null
    readonly property var sequence: runner && runner.currentSequence ? runner.currentSequence : null
    readonly property var step: sequence && sequence.currentStep ? sequence.currentStep : null
    readonly property string functionMode: runner ? runner.functionMode : ""
    readonly property bool inRework: runner !== null && functionMode === runner.C_functionModeSequenceRework
    readonly property bool inAmend: runner !== null && functionMode === runner.C_functionModeStepAmend

    // The sequence's status gives the tile's state.
    state: sequence ? sequence.sequenceStatus : ""
    states: [
        State { name: "notStarted" },
        State { name: "inProgress" },
        State { name: "paused" },
        State { name: "success" },
        State { name: "failure" }
    ]

    // The rights are read again at each change of the logged-in user.
    readonly property bool userMaySkip: { d.userRevision; return d.allowed(AppRights.C_usSkipAbort) }
    readonly property bool skipVisible: userMaySkip && step !== null && d.skipAvailable(step.stepType)
                                        && !inRework && !inAmend
    readonly property bool exitVisible: userMaySkip
    readonly property bool exitEnabled: !(inRework && sequence !== null && !sequence.nextStepInfo)

    margins: Style.defMargin
    height: column.height + 2 * margins

    QtObject {
        id: d

        property int userRevision: 0
        readonly property real rowHeight: Style.prodTiles.rowHeight
        readonly property real iconSize: Style.prodTiles.iconSize
        readonly property real columnSpacing: Style.prodTiles.columnSpacing

        function allowed(right) {
            return typeof accessControlManager !== "undefined" && accessControlManager
                    ? accessControlManager.isLoggedUserAllowed(right) : false
        }
        function skipAvailable(stepType) {
            return typeof accessControlManager !== "undefined" && accessControlManager
                    ? accessControlManager.skipAvailable(stepType) : false
        }
    }

    Connections {
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { d.userRevision++ }
    }

    TextMetrics {
        id: nameMetrics
        font: Style.prodTiles.titleFont
        text: nameText.text
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.prodTiles.rowSpacing

        // The sequence and its status.
        Row {
            width: parent.width
            height: d.rowHeight
            spacing: d.columnSpacing

            readonly property bool compact: nameMetrics.advanceWidth
                                            > width - d.iconSize - 2 * spacing - Style.prodTiles.status.width

            UiGlyph {
                anchors.verticalCenter: parent.verticalCenter
                height: d.iconSize
                name: "icon-database"
                color: Style.prodTiles.foregroundColor
            }
            Text {
                id: nameText
                objectName: "sequenceName"
                width: parent.width - d.iconSize - statusItem.width - 2 * parent.spacing
                height: parent.height
                text: root.sequence ? root.sequence.name : ""
                font: Style.prodTiles.titleFont
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Style.minimumTextSize
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: Style.prodTiles.foregroundColor
            }
            ProductionSequenceStatusItem {
                id: statusItem
                objectName: "sequenceStatusItem"
                anchors.verticalCenter: parent.verticalCenter
                sequenceStatus: root.sequence ? root.sequence.sequenceStatus : "notStarted"
                compactMode: parent.compact
            }
        }

        // The product's serial number.
        Row {
            width: parent.width
            height: d.rowHeight
            spacing: d.columnSpacing

            UiGlyph {
                anchors.verticalCenter: parent.verticalCenter
                height: d.iconSize
                name: "icon-hashtag"
                color: Style.prodTiles.foregroundColor
            }
            Text {
                objectName: "serialNumber"
                width: parent.width - d.iconSize - parent.spacing
                height: parent.height
                text: root.sequence ? root.sequence.serialNumber : ""
                font: Style.prodTiles.labelFont
                fontSizeMode: Text.HorizontalFit
                minimumPointSize: Style.minimumTextSize
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                color: Style.prodTiles.foregroundColor
            }
        }

        // The chronometer.
        Row {
            objectName: "chronoRow"
            width: parent.width
            height: d.rowHeight
            spacing: d.columnSpacing
            visible: !(typeof beConfig !== "undefined" && beConfig && beConfig.hideProductionTimer)

            UiGlyph {
                objectName: "chronoGlyph"
                anchors.verticalCenter: parent.verticalCenter
                height: d.iconSize
                name: root.sequence && root.sequence.paused ? "icon-lock" : "icon-hourglass"
                color: Style.prodTiles.foregroundColor
            }
            Text {
                objectName: "chronoText"
                height: parent.height
                text: root.sequence ? root.sequence.chrono : ""
                font: Style.prodTiles.clockFont
                verticalAlignment: Text.AlignVCenter
                color: {
                    switch (root.sequence ? root.sequence.chronostatus : 0) {
                    case 2: return "orange"
                    case 3: return "red"
                    }
                    return "black"
                }
            }
        }

        // Skip (or start) and exit, on the right.
        Row {
            anchors.right: parent.right
            height: Style.prodTiles.buttonSize
            spacing: d.columnSpacing

            UiIconButton {
                id: skipButton
                objectName: "skipButton"
                width: Style.prodTiles.buttonSize
                height: Style.prodTiles.buttonSize
                visible: root.skipVisible
                enabled: root.state !== "success"
                iconName: root.state === "notStarted" ? "icon-play" : "icon-to-end"
                //% "Skip"
                toolTip: qsTrId("ProdTileInfos_Skip")
                onClicked: {
                    if (root.state !== "notStarted") {
                        root.sigSkipClicked()
                        return
                    }
                    application.log("[-- GUI --] : Click on START/SKIP button in state " + root.state)
                    root.sigStartClicked()
                }
                // Skipping to a chosen step is for trying out a sequence.
                onLongClicked: {
                    if (root.sequence && root.sequence.isSequenceInTest()
                            && root.functionMode === root.runner.C_functionModeNormal)
                        root.sigSkipLongClicked()
                }
            }

            UiIconButton {
                objectName: "exitButton"
                width: Style.prodTiles.buttonSize
                height: Style.prodTiles.buttonSize
                visible: root.exitVisible
                enabled: root.exitEnabled
                iconName: "icon-logout"
                //% "Exit and return to home page"
                toolTip: qsTrId("Exit_and_return_to_home_page")
                onClicked: root.sigStopClicked()
            }
        }
    }
}
