import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import App 1.0
import "qrc:/pages"

// The main menu over the fake application's tile model: tiles shown and
// enabled as the model says, and a remote or barcode request that opens
// only what the user could press.
TestCase {
    id: testCase
    name: "TilesPage"
    when: windowShown
    visible: true
    width: 1920
    height: 1000

    readonly property var tiles: [
        { "name": "editor", "text": "Editor", "icon": "icon-edit", "visibility": true, "allowed": false },
        { "name": "production", "text": "Production", "icon": "icon-play", "visibility": true, "allowed": true },
        { "name": "sequenceRework", "text": "Rework", "icon": "icon-tools", "visibility": false, "allowed": true },
        { "name": "viewReport", "text": "Results", "icon": "icon-doc", "visibility": true, "allowed": true },
        { "name": "maintenance", "text": "Maintenance", "icon": "icon-wrench", "visibility": true, "allowed": false }
    ]

    Component {
        id: pageComponent
        TilesPage {
            width: testCase.width
            height: testCase.height
            popupOpenDuration: 10
            popupCloseDuration: 10
            menuStatusDelay: 50
        }
    }

    SignalSpy { id: loadSpy; signalName: "sigLoadPage" }

    function init() {
        application.resetScreens()
        application.mainTilePagesModel = tiles
        loadSpy.clear()
    }

    function makePage() {
        var page = createTemporaryObject(pageComponent, testCase)
        var fake = Qt.resolvedUrl("FakeTilePanel.qml")
        page.panelSources = { "editor": fake, "production": fake, "sequenceRework": fake, "viewReport": fake }
        loadSpy.target = page
        return page
    }

    function tile(page, name) {
        return findChild(page, "tile_" + name)
    }

    function test_tilesFollowTheModel() {
        var page = makePage()
        verify(tile(page, "editor").visible)
        verify(!tile(page, "editor").enabled)
        verify(tile(page, "production").enabled)
        verify(!tile(page, "sequenceRework").visible)
        compare(page.visibleTileCount, 4)
        compare(findChild(page, "tilesRow").spacing, page.width * 0.08)
        var five = tiles.slice()
        five[2] = { "name": "sequenceRework", "text": "Rework", "icon": "icon-tools", "visibility": true, "allowed": true }
        application.mainTilePagesModel = five
        compare(findChild(page, "tilesRow").spacing, page.width * 0.05)
    }

    function test_requestOpensOnlyAllowedVisibleTiles_data() {
        return [
            { tag: "disabled", tile: "editor", opens: false },
            { tag: "hidden", tile: "sequenceRework", opens: false },
            { tag: "unknown", tile: "nothing", opens: false },
            { tag: "allowed", tile: "viewReport", opens: true }
        ]
    }

    function test_requestOpensOnlyAllowedVisibleTiles(data) {
        var page = makePage()
        application.sigCmdCbOpenPage(data.tile)
        if (data.opens) {
            tryCompare(page.tilePopup, "opened", true)
            compare(page.panel.title, "Results")
            compare(page.panel.parentPopup, page.tilePopup)
            verify(page.panel.isActive)
        } else {
            wait(0)
            verify(!page.tilePopup.visible)
            compare(page.panel, null)
        }
    }

    function test_disabledMaintenanceTileLoadsNoScreen() {
        var page = makePage()
        page.openPage("maintenance")
        compare(loadSpy.count, 0)
        var allowed = tiles.slice()
        allowed[4] = { "name": "maintenance", "text": "M", "icon": "", "visibility": true, "allowed": true }
        application.mainTilePagesModel = allowed
        page.openPage("maintenance")
        compare(loadSpy.count, 1)
        compare(loadSpy.signalArguments[0][0], AppData.C_mainScreenNameMaintenance)
    }

    function test_clickOpensThePanelAndItsAnswerClosesIt() {
        var page = makePage()
        mouseClick(tile(page, "production"))
        tryCompare(page.tilePopup, "opened", true)
        compare(page.openedTile, "production")
        tryVerify(function() { return application.calls.indexOf("updateMainMenuStatus(true)") >= 0 })
        page.panel.panelOkClicked()
        tryCompare(page.tilePopup, "visible", false)
        compare(page.panel, null)
        compare(loadSpy.count, 0, "the production page comes with the valid launch")
    }

    function test_remoteCancelClosesThePopup() {
        var page = makePage()
        page.openPage("production")
        tryCompare(page.tilePopup, "opened", true)
        application.sigRequestPopupCancel()
        tryCompare(page.tilePopup, "visible", false)
    }

    function test_lastSequenceReopensProductionOnceTheMenuIsShown() {
        var page = makePage()
        page.onQuitPage()
        sequencer.sigOpenOperationOnLastSequence()
        wait(0)
        verify(!page.tilePopup.visible)
        page.onPageOpened()
        tryCompare(page.tilePopup, "opened", true)
        compare(page.openedTile, "production")
    }

    function test_menuStatusDelayDefault() {
        var page = createTemporaryObject(Qt.createComponent("qrc:/pages/TilesPage.qml"), testCase)
        compare(page.menuStatusDelay, 400)
        compare(page.popupOpenDuration, 300)
        compare(page.popupCloseDuration, 100)
    }
}
