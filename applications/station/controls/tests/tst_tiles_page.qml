import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import App 1.0
import Station.Production 1.0
import "qrc:/pages"
import Station.Workplace 1.0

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
    Component {
        id: closedSpyComponent
        SignalSpy { signalName: "closed" }
    }

    // The screens' requests to the application and to the workplace, forgotten.
    function clearCalls() {
        application.clearCalls()
        WorkplaceController.clearCalls()
    }

    function init() {
        application.resetScreens()
        WorkplaceController.clearCalls()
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
        tryVerify(function() { return WorkplaceController.calls.indexOf("updateMainMenuStatus(true)") >= 0 })
        page.panel.panelOkClicked()
        tryCompare(page.tilePopup, "visible", false)
        compare(page.panel, null)
        compare(loadSpy.count, 0, "the production page comes with the valid launch")
    }

    function test_panelAnswers_data() {
        return [
            { tag: "editor ok", tile: "editor", answer: "sigPanelOkClicked", destination: "editor" },
            { tag: "profiles ok", tile: "profile", answer: "sigPanelOkClicked", destination: "" },
            { tag: "import ok after a modeless time", tile: "import", modeless: true,
              answer: "sigPanelOkClicked", destination: "" },
            { tag: "export ok", tile: "export", answer: "sigPanelOkClicked", destination: "" },
            { tag: "clone ok", tile: "clone", modeless: true, answer: "sigPanelOkClicked", destination: "" },
            { tag: "production selection ok", tile: "production", answer: "panelOkClicked", destination: "" },
            { tag: "rework ok", tile: "sequenceRework", answer: "panelOkClicked", destination: "production" },
            { tag: "rework close", tile: "sequenceRework", answer: "panelCloseClicked", destination: "" },
            { tag: "report printed", tile: "viewReport", answer: "sigPrintReport", destination: "",
              notice: "TilesPage_Report_printing_done" },
            { tag: "report viewed", tile: "viewReport", answer: "sigViewReport", destination: "viewReport" },
            { tag: "results closed", tile: "viewReport", answer: "sigClose", destination: "" }
        ]
    }

    // Every panel answer closes the popup, marks the panel as validly
    // closed, tells the menu status the menu is back, and only then opens
    // the answer's destination screen.
    function test_panelAnswers(data) {
        var all = []
        var names = ["profile", "editor", "import", "export", "production", "sequenceRework", "viewReport", "clone"]
        for (var i = 0; i < names.length; ++i)
            all.push({ "name": names[i], "text": "T" + i, "icon": "icon-" + i, "visibility": true, "allowed": true })
        application.mainTilePagesModel = all
        var page = createTemporaryObject(pageComponent, testCase)
        var fake = Qt.resolvedUrl("FakeAnswerPanel.qml")
        var sources = {}
        for (var j = 0; j < names.length; ++j)
            sources[names[j]] = fake
        page.panelSources = sources
        loadSpy.target = page
        clearCalls()
        page.openPage(data.tile)
        tryCompare(page.tilePopup, "opened", true)
        var panel = page.panel
        compare(panel.title, "T" + names.indexOf(data.tile))
        compare(panel.icon, "icon-" + names.indexOf(data.tile))
        // The production selection still counts as the bare menu; any other panel does not.
        var status = "updateMainMenuStatus(" + (data.tile === "production") + ")"
        tryVerify(function() { return WorkplaceController.calls.indexOf(status) >= 0 }, 5000, status)
        if (data.modeless) {
            panel.answer("sigSetModalMode", false)
            verify(!page.tilePopup.modal)
        }
        var closedSpy = createTemporaryObject(closedSpyComponent, testCase, { target: page.tilePopup })
        clearCalls()
        panel.answer(data.answer)
        verify(panel.isValidClosing)
        closedSpy.wait()
        verify(page.tilePopup.modal)
        compare(page.panel, null)
        compare(loadSpy.count, data.destination === "" ? 0 : 1)
        if (data.destination !== "")
            compare(loadSpy.signalArguments[0][0], data.destination)
        if (data.notice) {
            var notifier = findChild(page, "tilesPageNotifier")
            compare(notifier.kind, "success")
            compare(notifier.message, data.notice)
        }
        tryVerify(function() { return WorkplaceController.calls.indexOf("updateMainMenuStatus(true)") >= 0 })
    }

    function test_tilePopupGrowsFromItsTile() {
        // An opening that outlasts the test: its first frames are where it starts.
        var page = makePage()
        page.popupOpenDuration = 600000
        var button = tile(page, "viewReport")
        var origin = button.mapToItem(page, 0, 0)
        page.openPage("viewReport")
        tryVerify(function() { return page.tilePopup.visible })
        var popup = page.tilePopup
        verify(popup.scale < 0.01, "starts from nothing, scale " + popup.scale)
        fuzzyCompare(popup.x, origin.x - button.width / 2, 2)
        fuzzyCompare(popup.y, origin.y, 2)
        verify(!popup.opened)
    }

    function test_reportGenerationKeepsThePopupOpen() {
        var page = makePage()
        page.panelSources = { "viewReport": Qt.resolvedUrl("FakeAnswerPanel.qml") }
        page.openPage("viewReport")
        tryCompare(page.tilePopup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(page.tilePopup, "visible", false)
        page.openPage("viewReport")
        tryCompare(page.tilePopup, "opened", true)
        page.panel.answer("sigGeneration", true)
        keyClick(Qt.Key_Escape)
        mouseClick(testCase, 5, 5)
        wait(0)
        verify(page.tilePopup.opened, "neither Escape nor a press outside closes it while generating")
        // A generation that ends (a failure keeps the panel) gives Escape back.
        page.panel.answer("sigGeneration", false)
        keyClick(Qt.Key_Escape)
        tryCompare(page.tilePopup, "visible", false)
        page.openPage("viewReport")
        tryCompare(page.tilePopup, "opened", true)
        page.panel.answer("sigGeneration", true)
        page.panel.answer("sigClose")
        tryCompare(page.tilePopup, "visible", false)
        page.openPage("viewReport")
        tryCompare(page.tilePopup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(page.tilePopup, "visible", false)
    }

    function test_remoteCancelClosesThePopup() {
        var page = makePage()
        page.openPage("production")
        tryCompare(page.tilePopup, "opened", true)
        LaunchController.sigRequestPopupCancel()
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
