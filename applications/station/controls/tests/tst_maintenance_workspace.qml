import QtQuick 2.15
import QtTest 1.15
import "qrc:/view-maintenance"
import "qrc:/widgets"
import Station.Workplace 1.0

// The maintenance view: the graph fills itself from the workspace, and a
// picked node shows the panel its plug-in hands out, and no other.
TestCase {
    id: testCase
    name: "MaintenanceWorkspace"
    when: windowShown
    visible: true
    width: 1400
    height: 700

    readonly property string toolId: "{5d0c7a4e-2f1b-4c1e-9a55-0b7f3c6e1d21}"
    readonly property string deviceId: "{a3e9b0f2-6c47-4d8e-8f10-2e5d9c7b4a63}"
    // A guarded reference: it turns null once the panel it holds is destroyed.
    property Item firstPanel: null

    Component {
        id: viewComponent
        MaintenanceWorkspace {
            width: testCase.width
            height: testCase.height
        }
    }

    function createView() {
        WorkplaceController.clearMaintenanceCalls()
        var view = createTemporaryObject(viewComponent, testCase)
        verify(view !== null, "the view is created")
        return view
    }

    function graphOf(view) {
        var graph = findChild(view, "maintenanceWorkplace")
        verify(graph !== null, "the view holds the graph")
        return graph
    }

    function panelTileOf(view) {
        var tile = findChild(view, "maintenancePanelTile")
        verify(tile !== null, "the view holds the panel tile")
        return tile
    }

    function clickNode(view, uuid, type) {
        graphOf(view).sigOnNodeClicked({ "uuid": uuid, "type": type })
    }

    function answer(objectId, name, content) {
        WorkplaceController.letPluginResource(objectId, name, content)
    }

    function panelText(objectId) {
        var text = WorkplaceController.maintenancePanelText(objectId, "Wrench#2", "AA BB")
        verify(text.length > 0, "the panel fixture is read")
        return text
    }

    function test_layout() {
        var view = createView()
        var graph = graphOf(view)
        compare(WorkplaceController.maintenanceCalls, ["initializeMaintenanceGraph()"])
        compare(graph.workplaceName, "maintenanceGraph")
        // The station draws into the first item of that name: it must be the graph itself.
        compare(findChild(view, "maintenanceGraph"), graph.graph)
        compare(graph.enableDragX, false)
        compare(graph.zoom, 0.78)
        compare(Style.workspaceGraphZoomFactor, 0.78)
        var tile = panelTileOf(view)
        compare(tile.width, 460)
        compare(tile.width, Style.workspaceGraphRightColumnWidth)
        var graphTile = findChild(view, "maintenanceGraphTile")
        verify(graphTile.width > 0)
        compare(graphTile.width + Style.defSpacing + tile.width, view.width)
    }

    function test_nodeClickAsksForThePanel() {
        var view = createView()
        clickNode(view, toolId, "tool")
        compare(WorkplaceController.maintenanceCalls,
                ["initializeMaintenanceGraph()", "getPluginResource(" + toolId + ", maintenance_panel.qml)"])
        compare(view.selectedNode.uuid, toolId)
        compare(view.maintenancePanel, null)
    }

    function test_otherAnswersAreIgnored_data() {
        return [
            { tag: "another element", objectId: deviceId, name: "maintenance_panel.qml", withText: true },
            { tag: "another resource", objectId: toolId, name: "settings_panel.qml", withText: true },
            { tag: "empty content", objectId: toolId, name: "maintenance_panel.qml", withText: false },
        ]
    }

    function test_otherAnswersAreIgnored(data) {
        var view = createView()
        clickNode(view, toolId, "tool")
        answer(data.objectId, data.name, data.withText ? panelText(data.objectId) : "")
        compare(view.maintenancePanel, null)
        compare(panelTileOf(view).children.length, 1, "only the tile's own content area")
        // The right answer after them still shows the panel.
        answer(toolId, "maintenance_panel.qml", panelText(toolId))
        verify(view.maintenancePanel !== null)
    }

    // The right tile never stands empty: it says what brings a panel, then
    // that the picked element has none.
    function test_hintUntilAPanelShows() {
        var view = createView()
        var hint = findChild(view, "maintenancePanelHint")
        verify(hint !== null)
        verify(hint.visible)
        compare(hint.text, qsTrId("MaintenanceWorkspace_Choose_an_element"))
        clickNode(view, toolId, "tool")
        verify(!hint.visible, "nothing said while the panel is asked for")
        answer(toolId, "maintenance_panel.qml", "")
        verify(hint.visible)
        compare(hint.text, qsTrId("MaintenanceWorkspace_No_panel"))
        clickNode(view, deviceId, "device")
        answer(deviceId, "maintenance_panel.qml", panelText(deviceId))
        verify(view.maintenancePanel !== null)
        verify(!hint.visible)
    }

    function test_answerBeforeAnyClickIsIgnored() {
        var view = createView()
        answer(toolId, "maintenance_panel.qml", panelText(toolId))
        compare(view.maintenancePanel, null)
    }

    function test_rightAnswerShowsThePanelInTheRightTile() {
        var view = createView()
        clickNode(view, toolId, "tool")
        answer(toolId, "maintenance_panel.qml", panelText(toolId))
        var panel = view.maintenancePanel
        verify(panel !== null)
        var tile = panelTileOf(view)
        compare(panel.parent, tile)
        compare(panel.elementId, toolId)
        compare(panel.elementName, "Wrench#2")
        compare(panel.elementReference, "AA BB")
        compare(panel.x, tile.margins)
        compare(panel.y, tile.margins / 2)
        // The same margin on either side.
        compare(panel.width, tile.width - 2 * panel.x)
        compare(panel.height, tile.height - panel.y - Style.brandCorner.height)
    }

    function test_secondClickDestroysTheFirstPanel() {
        var view = createView()
        clickNode(view, toolId, "tool")
        answer(toolId, "maintenance_panel.qml", panelText(toolId))
        firstPanel = view.maintenancePanel
        verify(firstPanel !== null)

        clickNode(view, deviceId, "device")
        compare(view.maintenancePanel, null)
        tryVerify(function() { return firstPanel === null }, 5000, "the first panel is destroyed")
        // The first node's late answer no longer shows anything.
        answer(toolId, "maintenance_panel.qml", panelText(toolId))
        compare(view.maintenancePanel, null)

        answer(deviceId, "maintenance_panel.qml", panelText(deviceId))
        verify(view.maintenancePanel !== null)
        compare(view.maintenancePanel.elementId, deviceId)
    }

    function test_secondAnswerReplacesThePanel() {
        var view = createView()
        clickNode(view, toolId, "tool")
        answer(toolId, "maintenance_panel.qml", panelText(toolId))
        firstPanel = view.maintenancePanel
        verify(firstPanel !== null)
        answer(toolId, "maintenance_panel.qml", panelText(toolId))
        verify(view.maintenancePanel !== null)
        verify(view.maintenancePanel !== firstPanel)
        tryVerify(function() { return firstPanel === null }, 5000, "one panel at a time")
    }
}
