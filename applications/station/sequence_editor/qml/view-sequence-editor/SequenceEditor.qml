import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import GraphKit 1.0 as Qan
import Station.Controls 1.0
import "../widgets/text_args.js" as TextArgs

// The sequence editor's page. Left column: the main toolbar and the
// sequence's parameters; along the top: the step tiles to drag into the
// graph; below them the graph view. In mini mode ("stepEdition") the graph
// shrinks into the left column and the selected step's parameters take the
// right column.
//
// The page answers the editor's questions (sigAskUserChoice) through its
// choice popup, shows the outcome of saves, and leaves once the quit flow
// allows it (or at once when the logged user loses the right to edit).
UiBasePage {
    id: page
    objectName: "sequenceEditorPage"

    readonly property bool graphMinified: editor.graphMinified
    // The edges drawn with the highlighted style.
    property var previousHighlightedEdges: []
    readonly property real rightColumnX: mainToolBar.x + mainToolBar.width + spacing
    readonly property real rightColumnWidth: width - rightColumnX - margins
    // How long the editor must stay busy before the emergency exit shows.
    property int emergencyExitDelay: 20000

    readonly property alias notifier: notifier
    readonly property alias choicePopup: choicePopup
    readonly property alias graphView: graphView
    readonly property alias stepEditionView: stepEditionView
    readonly property alias migrationPopup: migrationPopup
    readonly property alias variablesPopup: variablesPopup
    readonly property alias constantPopup: constantPopup

    pageAccessRights: AppRights.C_usAccessJobManager
    state: graphMinified ? "stepEdition" : "sequenceEdition"
    focus: true

    // Leaves mini mode; the editor redraws on the change.
    function leaveMiniMode() {
        if (editor.graphMinified)
            editor.toggleMiniMode()
    }

    function centerOnSelectedNode() {
        if (!graphMinified)
            return
        var nodes = graphView.getSelectedNodes()
        if (!nodes || nodes.length === 0 || !nodes[0] || !nodes[0].item)
            return
        graphView.zoom = 1.0
        graphView.centerOn(nodes[0].item)
    }

    // Restores the normal style of the edges highlighted last, then
    // highlights the edges into and out of the selected step.
    function renewHighlighting() {
        var previous = previousHighlightedEdges
        for (var i = 0; i < previous.length; ++i)
            if (previous[i])
                previous[i].style = normalEdgeStyle
        var highlighted = []
        var graph = graphView.graph
        var nodes = graphView.getSelectedNodes()
        var node = nodes && nodes.length > 0 ? nodes[0] : null
        if (node && graph) {
            var edges = graph.edgesList()
            for (var e = 0; e < edges.length; ++e) {
                var edge = edges[e]
                if (!edge)
                    continue
                var destination = edge.destination
                if (edge.source === node || (destination && destination.uuid === node.uuid)) {
                    edge.style = highlightedEdgeStyle
                    highlighted.push(edge)
                }
            }
        }
        previousHighlightedEdges = highlighted
    }

    // Offers the conversion of the texts still sized the old way, once per
    // sequence file since the page was opened.
    function checkAndShow() {
        var height = Math.round(stepEditionView.height)
        editor.setMediaZoneHeight(height)
        var key = editor.currentSequenceKey()
        if (key === migrationPopup.proposedForSequenceKey)
            return
        var count = editor.countLegacyTextSizeSteps()
        migrationPopup.proposedForSequenceKey = key
        if (count <= 0)
            return
        migrationPopup.mediaZoneHeightPx = height
        migrationPopup.showForCount(count)
    }

    // The reset ends the flow with sigQuitCompleted(true), which leaves
    // the page; it leaves here too should that signal not come.
    function quitThroughEmergencyExit() {
        editor.forceReset()
        d.leave()
    }

    onIsActiveChanged: {
        if (typeof accessControlManager === "undefined" || !accessControlManager)
            return
        if (isActive) {
            accessControlManager.pauseLogoutTimer()
            Qt.callLater(checkAndShow)
        } else {
            accessControlManager.resumeLogoutTimer()
        }
    }
    onPageHasToQuit: sigQuitPage()
    // The change may come from within a node's own handler (a double
    // click): the redraw, which replaces the nodes, waits for the next turn.
    onGraphMinifiedChanged: Qt.callLater(editor.drawGraph)

    Component.onCompleted: {
        if (typeof directories !== "undefined" && directories)
            editor.setTemplatesPath(directories.getTemplatesDirectoryPath())
        if (isActive) {
            if (typeof accessControlManager !== "undefined" && accessControlManager)
                accessControlManager.pauseLogoutTimer()
            Qt.callLater(checkAndShow)
        }
    }

    QtObject {
        id: d

        // The page leaves once, whichever way out came first.
        property bool left: false

        function leave() {
            if (left)
                return
            left = true
            editor.listSequenceFiles()
            page.leaveMiniMode()
            page.sigQuitPage()
        }
    }

    Qan.EdgeStyle {
        id: normalEdgeStyle
        lineWidth: AppData.C_grapEdgeLineSize
        lineColor: AppData.C_grapEdgeLineColor
        lineType: AppData.C_graphEdgeType
        srcShape: AppData.C_graphEdgeSrcShape
        dstShape: AppData.C_graphEdgeDstShape
    }
    Qan.EdgeStyle {
        id: highlightedEdgeStyle
        lineWidth: 3 * AppData.C_grapEdgeLineSize
        lineColor: AppData.C_grapEdgeLineColor
        lineType: AppData.C_graphEdgeType
        srcShape: AppData.C_graphEdgeSrcShape
        dstShape: AppData.C_graphEdgeDstShape
    }

    // -- Left column -------------------------------------------------------

    MainToolBar {
        id: mainToolBar
        objectName: "mainToolBar"
        x: page.margins
        y: page.margins
        width: page.leftColumnWidth
        height: page.topRowHeight
        graphMinified: page.graphMinified
        emergencyExitDelay: page.emergencyExitDelay
        onQuitClicked: editor.requestQuit()
        onEmergencyExitClicked: page.quitThroughEmergencyExit()
        onBackClicked: page.leaveMiniMode()
        onSaveClicked: editor.requestSave(true)
    }

    SequenceParametersTile {
        id: parametersTile
        objectName: "sequenceParametersTile"
        x: page.margins
        y: mainToolBar.y + mainToolBar.height + page.spacing
        height: page.height - y - page.margins
        width: mainToolBar.width
        visible: width > 0
        clip: true
        onEditVariablesClicked: variablesPopup.open()
        Behavior on width { NumberAnimation { duration: page.animationDuration } }
    }

    // -- Top row and graph -------------------------------------------------

    StepsToolBar {
        id: stepsToolBar
        objectName: "stepsToolBar"
        x: page.rightColumnX
        y: page.margins
        width: Math.max(0, stepEditionView.x - page.spacing - x)
        height: page.topRowHeight
        visible: width > 0
        dragParent: page
    }

    Item {
        id: graphContainer
        objectName: "graphContainer"
        y: mainToolBar.y + mainToolBar.height + page.spacing
        height: page.height - y - page.margins
        clip: true
        visible: width > 0

        Behavior on x { NumberAnimation { duration: page.animationDuration } }
        Behavior on width {
            NumberAnimation {
                duration: page.animationDuration
                onRunningChanged: {
                    if (!running && page.graphMinified) {
                        page.centerOnSelectedNode()
                        Qt.callLater(page.renewHighlighting)
                    }
                }
            }
        }

        SequenceGraph {
            id: graphView
            objectName: "graphView"
            anchors.fill: parent

            onSelectedNodeUidChanged: {
                Qt.callLater(page.renewHighlighting)
                if (page.graphMinified && selectedNodeUid !== "")
                    page.centerOnSelectedNode()
            }
            onGraphBackgroundClicked: page.leaveMiniMode()
            onStepEditionClicked: {
                if (selectedStepInfo && !page.graphMinified)
                    editor.toggleMiniMode()
            }
        }
    }

    // -- Right column (mini mode) ------------------------------------------

    StepEditionView {
        id: stepEditionView
        objectName: "stepEditionView"
        x: page.width - page.margins - width
        y: page.margins
        height: page.height - 2 * page.margins
        visible: width > 0
        currentNode: graphView.selectedStepInfo
        Behavior on width { NumberAnimation { duration: page.animationDuration } }
    }

    states: [
        State {
            name: "stepEdition"
            PropertyChanges { target: parametersTile; width: 0 }
            PropertyChanges { target: graphContainer; x: 0; width: page.leftColumnWidth + page.margins }
            PropertyChanges { target: stepEditionView; width: page.rightColumnWidth }
        },
        State {
            name: "sequenceEdition"
            PropertyChanges { target: parametersTile; width: mainToolBar.width }
            PropertyChanges { target: graphContainer; x: page.rightColumnX; width: page.rightColumnWidth }
            PropertyChanges { target: stepEditionView; width: 0 }
        }
    ]

    // -- Popups and notices ------------------------------------------------

    UiPopupChoices {
        id: choicePopup
        objectName: "editorChoicePopup"
        closePolicy: Popup.NoAutoClose
        onValidationClicked: function(choiceIndex) { editor.userResponse(choiceIndex) }
    }

    UiPopup {
        id: variablesPopup
        objectName: "variablesPopup"
        width: 600
        height: 600
        x: Math.round((page.width - width) / 2)
        y: Math.round((page.height - height) / 2)
        modal: true
        closePolicy: Popup.CloseOnPressOutside

        ConstantsList {
            objectName: "constantsList"
            anchors.fill: parent
            onAddClicked: constantPopup.openForAdd()
            onEditClicked: function(uid, name, value) { constantPopup.openForEdit(uid, name, value) }
            onExitClicked: variablesPopup.close()
        }
    }

    EditConstantPopup {
        id: constantPopup
        objectName: "editConstantPopup"
        x: Math.round((page.width - width) / 2)
        y: Math.round((page.height - height) / 3)
    }

    LegacyTextSizeMigrationPopup {
        id: migrationPopup
        objectName: "legacyTextSizePopup"
        onMigrationDone: function(count) {
            //% "Text size migrated on %1 media."
            notifier.showSuccess(TextArgs.withArgs(qsTrId("SequenceEditor_TextSize_migrated_"), [count]))
        }
    }

    UiGlobalNotifier {
        id: notifier
        objectName: "editorNotifier"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Style.defMargin
        z: 1000
    }

    Connections {
        target: editor
        function onSigAskUserChoice(questionType, message, choices, icons) {
            // The editor hands the texts translated already.
            choicePopup.show(choices, message, "", icons, 0, choices.length - 1)
        }
        function onSigSaveCompleted(success) {
            if (success)
                //% "Project saved."
                notifier.showSuccess(qsTrId("SequenceEditor_Project_saved_"))
            else
                //% "Cannot save project."
                notifier.showError(qsTrId("SequenceEditor_Cannot_save_project_"))
        }
        function onSigQuitCompleted(canQuit) {
            if (canQuit)
                d.leave()
        }
        function onSigSequenceUpdated() {
            Qt.callLater(page.renewHighlighting)
            if (page.isActive)
                Qt.callLater(page.checkAndShow)
        }
    }

    // The application's command to open the main screen leaves the editor
    // through the quit flow, which asks first when there are changes.
    Connections {
        target: typeof application !== "undefined" ? application : null
        enabled: page.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbOpenMainScreen() {
            editor.requestQuit()
        }
    }
}
