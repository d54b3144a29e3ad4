import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import App 1.0
import Station.Production 1.0
import "qrc:/pages"
import "qrc:/widgets"
import Station.Workplace 1.0

// The main window and its root page against the fake back-ends: the close
// requests, the login popup and the page stack's moves with the modes.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    Component {
        id: rootPageComponent
        RootPage {
            width: testCase.width
            height: testCase.height
        }
    }

    // The screens' requests to the application and to the workplace, forgotten.
    function clearCalls() {
        application.clearCalls()
        WorkplaceController.clearCalls()
    }

    function init() {
        application.resetScreens()
        WorkplaceController.clearCalls()
        accessControlManager.logOut()
        sequencer.functionMode = ""
    }

    function cleanup() {
        accessControlManager.logOut()
    }

    function countCalls(call) {
        return application.calls.filter(function(c) { return c === call }).length
    }

    function makeRootPage() {
        var page = createTemporaryObject(rootPageComponent, testCase)
        verify(page)
        return page
    }

    Component {
        id: logoComponent
        Image {}
    }

    function test_logosAreInTheResourcesWithTheirSizes_data() {
        return [
            { tag: "brand_logo_black", width: 334, height: 54 },
            { tag: "brand_logo_white", width: 334, height: 54 },
            { tag: "product_logo_black", width: 1721, height: 560 },
            { tag: "product_logo_white", width: 1721, height: 560 },
            { tag: "halvo_logo_red", width: 480, height: 480 }
        ]
    }

    function test_logosAreInTheResourcesWithTheirSizes(data) {
        var logo = createTemporaryObject(logoComponent, testCase, { "source": "qrc:/logos/" + data.tag })
        tryCompare(logo, "status", Image.Ready)
        compare(logo.sourceSize.width, data.width)
        compare(logo.sourceSize.height, data.height)
    }

    function test_closingTheWindowTwiceQuitsOnce() {
        var component = Qt.createComponent("qrc:/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        var window = component.createObject(null)
        verify(window)
        compare(window.objectName, "MainWindow")
        compare(window.title, "Station 4.2.0")
        compare(window.width, 1920)
        clearCalls()
        window.close()
        compare(countCalls("quitApplication(2)"), 1)
        // The window manager may ask again while the application shuts down.
        window.show()
        window.close()
        window.show()
        window.close()
        compare(countCalls("quitApplication(2)"), 1)
        window.destroy()
    }

    function test_focusChangesCountAsActivityOnTheMenuAndInProduction_data() {
        return [
            { tag: "menu", mode: AppData.CeAfmWelcome, counts: true },
            { tag: "production", mode: AppData.CeAfmProduction, counts: true },
            { tag: "maintenance", mode: AppData.CeAfmMaintenance, counts: false },
            { tag: "configuration", mode: AppData.CeAfmConfiguration, counts: false }
        ]
    }

    function test_focusChangesCountAsActivityOnTheMenuAndInProduction(data) {
        var window = Qt.createComponent("qrc:/main.qml").createObject(null)
        verify(window)
        window.requestActivate()
        tryCompare(window, "active", true)
        accessControlManager.logIn("Ann", "OMRF")
        var root = findChild(window.contentItem, "RootPage")
        var header = findChild(root, "topHeader")
        tryCompare(root.loginPopup, "visible", false)
        if (data.mode !== AppData.CeAfmWelcome)
            application.setFunctionMode(data.mode)
        header.forceActiveFocus()
        accessControlManager.resetCounts()
        root.forceActiveFocus()
        header.forceActiveFocus()
        compare(accessControlManager.updateCount > 0, data.counts)
        window.destroy()
    }

    function test_menuIsToldWhenItIsFullyShown() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "OMRF")
        var menu = page.pageStack.get(0)
        tryCompare(menu, "fullyShown", true)
        page.loadPage(AppData.C_mainScreenNameMaintenance, {})
        verify(!menu.fullyShown, "not fully shown once a page is pushed over it")
        tryCompare(page.pageStack, "busy", false)
        page.quitPage(AppData.CeAfmMaintenance)
        tryCompare(menu, "fullyShown", true)
    }

    function test_startOpensTheLoginPopupInTheWelcomeMode() {
        var page = makeRootPage()
        compare(application.calls[0], "setFunctionMode(" + AppData.CeAfmWelcome + ")")
        tryCompare(page.loginPopup, "opened", true)
        verify(page.loginPopup.modal)
        compare(page.loginPopup.width, 600)
        compare(page.loginPopup.height, 400)
        verify(WorkplaceController.calls.indexOf("updateMainMenuStatus(false)") >= 0)
    }

    function test_loginPopupClosesOnEscapeOnlyWithALoggedUser() {
        var page = makeRootPage()
        tryCompare(page.loginPopup, "opened", true)
        keyClick(Qt.Key_Escape)
        wait(0)
        verify(page.loginPopup.opened, "no user: Escape must not close the login popup")

        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "opened", false)
        clearCalls()
        page.openLoginPopup(true)
        tryCompare(page.loginPopup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(page.loginPopup, "opened", false)
        compare(WorkplaceController.calls.slice(-1)[0], "updateMainMenuStatus(true)")

        // A logout, automatic or not, asks for a user again.
        accessControlManager.logOut()
        tryCompare(page.loginPopup, "opened", true)
    }

    function test_loginPanelOffersCancelOnlyWithALoggedUser() {
        var page = createTemporaryObject(rootPageComponent, testCase,
                                         { "loginPanelSource": Qt.resolvedUrl("FakeLoginPanel.qml") })
        var loader = findChild(page.loginPopup.contentItem, "loginPanelLoader")
        tryCompare(loader, "status", Loader.Ready)
        compare(loader.item.cancelAllowed, false)
        accessControlManager.logIn("Ann", "O")
        compare(loader.item.cancelAllowed, true)
        accessControlManager.logOut()
        compare(loader.item.cancelAllowed, false)
    }

    function test_loginPanelDoneClosesThePopup() {
        var page = createTemporaryObject(rootPageComponent, testCase,
                                         { "loginPanelSource": Qt.resolvedUrl("FakeLoginPanel.qml") })
        tryCompare(page.loginPopup, "opened", true)
        var loader = findChild(page.loginPopup.contentItem, "loginPanelLoader")
        tryCompare(loader, "status", Loader.Ready)
        // A cancel closes it even with nobody logged in.
        loader.item.panelOkClicked()
        tryCompare(page.loginPopup, "visible", false)
        accessControlManager.logIn("Ann", "O")
        page.openLoginPopup(false)
        tryCompare(page.loginPopup, "opened", true)
        loader.item.panelOkClicked()
        tryCompare(page.loginPopup, "visible", false)
    }

    function test_loginPopupPausesAndResumesAProductionRun() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "opened", false)
        application.setFunctionMode(AppData.CeAfmProduction)
        clearCalls()
        accessControlManager.logOut()
        tryCompare(page.loginPopup, "opened", true)
        verify(application.calls.indexOf("pauseSequence()") >= 0)
        accessControlManager.logIn("Bob", "O")
        tryCompare(page.loginPopup, "opened", false)
        verify(application.calls.indexOf("resumeSequence()") >= 0)
    }

    // A plant system starts a run while nobody is logged in: the panel open
    // since the start holds nothing, and a login during the run resumes
    // nothing it did not pause (a run an error paused stays paused).
    function test_runStartedWithNobodyLoggedInIsNotHeldByThePanel() {
        var page = makeRootPage()
        tryCompare(page.loginPopup, "opened", true)
        clearCalls()
        application.setFunctionMode(AppData.CeAfmProduction)
        LaunchController.sigSequenceLaunchValid("mqtt:c-1", {})
        tryCompare(page, "currentPageName", "ProductionPage")
        verify(page.loginPopup.opened)
        compare(application.calls.indexOf("pauseSequence()"), -1)
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "opened", false)
        compare(application.calls.indexOf("pauseSequence()"), -1)
        compare(application.calls.indexOf("resumeSequence()"), -1)
    }

    // The panel is on its way (at start, its first frames; here, its
    // animation) when a plant system's run begins: it found no run to hold,
    // and nobody may be there to close it.
    function test_runStartedWhileThePanelComesUpIsNotHeld() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "opened", false)
        tryCompare(page.loginPopup, "visible", false)
        page.loginPopupAnimationDuration = 400
        clearCalls()
        page.openLoginPopup(true)
        verify(!page.loginPopup.opened)
        application.setFunctionMode(AppData.CeAfmProduction)
        LaunchController.sigSequenceLaunchValid("mqtt:c-2", {})
        tryCompare(page.loginPopup, "opened", true)
        compare(application.calls.indexOf("pauseSequence()"), -1)
        page.loginPopup.close()
        tryCompare(page.loginPopup, "visible", false)
        compare(application.calls.indexOf("resumeSequence()"), -1)
    }

    function test_validLaunchPushesTheProductionPageOnce() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.pageStack, "busy", false)
        compare(page.currentPageName, "MainPage")
        // The application pushes the production mode before it tells.
        application.setFunctionMode(AppData.CeAfmProduction)
        clearCalls()
        LaunchController.sigSequenceLaunchValid("barcode", {})
        tryCompare(page, "currentPageName", "ProductionPage")
        tryCompare(page.pageStack, "busy", false)
        LaunchController.sigSequenceLaunchValid("remote", {})
        tryCompare(page.pageStack, "busy", false)
        compare(page.pageStack.depth, 2)
        compare(countCalls("setFunctionMode(" + AppData.CeAfmProduction + ")"), 0)
        verify(page.onProd)
    }

    // The run's end takes the operator to the menu in one frame: the
    // production page never slides out, hidden or shown.
    function test_productionPageLeavesAtOnce() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.pageStack, "busy", false)
        application.setFunctionMode(AppData.CeAfmProduction)
        LaunchController.sigSequenceLaunchValid("barcode", {})
        tryCompare(page, "currentPageName", "ProductionPage")
        tryCompare(page.pageStack, "busy", false)
        page.quitPage(AppData.CeAfmProduction)
        verify(!page.pageStack.busy, "no transition runs")
        compare(page.currentPageName, "MainPage")
        verify(page.pageStack.currentItem.visible)
        compare(page.pageStack.currentItem.x, 0)
        compare(page.pageStack.depth, 1)
    }

    function test_loadPagePushesOnlyWhenTheModeIsTaken_data() {
        return [
            { tag: "maintenance", page: AppData.C_mainScreenNameMaintenance, mode: AppData.CeAfmMaintenance,
              name: "MaintenancePage" },
            { tag: "viewReport", page: AppData.C_mainScreenNameViewReport, mode: AppData.CeAfmConsultation,
              name: "ViewReportPage" },
            { tag: "configuration", page: AppData.C_mainScreenNameConfiguration, mode: AppData.CeAfmConfiguration,
              name: "ConfigurationPage" }
        ]
    }

    function test_loadPagePushesOnlyWhenTheModeIsTaken(data) {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "OMRF")
        tryCompare(page.pageStack, "busy", false)
        application.acceptFunctionModes = false
        page.loadPage(data.page, {})
        compare(page.pageStack.depth, 1)
        application.acceptFunctionModes = true
        accessControlManager.resetCounts()
        page.loadPage(data.page, {})
        tryCompare(page.pageStack, "busy", false)
        compare(page.currentPageName, data.name)
        verify(page.pageStack.currentItem.isActive)
        verify(accessControlManager.pauseCount > 0, "the logout waits on every page but the menu and production")
        compare(application.logLines.slice(-1)[0], "[-- GUI --] : Current page = " + data.name)
        page.quitPage(data.mode)
        tryCompare(page.pageStack, "busy", false)
        compare(page.currentPageName, "MainPage")
        compare(application.functionMode, AppData.CeAfmWelcome)
        verify(accessControlManager.resumeCount > 0)
    }

    function test_configurationPageRechecksTheHardwareUnlessAsked() {
        var page = makeRootPage()
        page.loadPage(AppData.C_mainScreenNameConfiguration, {})
        verify(WorkplaceController.calls.indexOf("recheckHardwareIdentities()") >= 0)
        page.quitPage(AppData.CeAfmConfiguration)
        tryCompare(page.pageStack, "busy", false)
        clearCalls()
        page.loadPage(AppData.C_mainScreenNameConfiguration, { "skipHardwareRecheck": true })
        compare(WorkplaceController.calls.indexOf("recheckHardwareIdentities()"), -1)
    }

    function test_restartChoiceShowsOnceUntilAnswered() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "opened", false)
        page.showNewConfigNeedRestart()
        tryCompare(page.restartPopup, "opened", true)
        compare(page.restartPopup.buttonsCount, 2)
        page.showNewConfigNeedRestart()
        page.restartPopup.validate(0)
        compare(countCalls("doReboot()"), 1)
        tryCompare(page.restartPopup, "opened", false)
        page.showNewConfigNeedRestart()
        tryCompare(page.restartPopup, "opened", true)
        // While the choice counts down no launch is taken; put off, launches are taken again.
        compare(countCalls("setRestartPending(true)"), 2)
        page.restartPopup.validate(1)
        compare(countCalls("doReboot()"), 1)
        compare(countCalls("setRestartPending(false)"), 1)
    }

    // A restart never ends a run: over the production page the question is
    // not asked; the main menu asks it once it shows again.
    function test_restartIsNotAskedDuringARun() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "opened", false)
        application.setFunctionMode(AppData.CeAfmProduction)
        page.showNewConfigNeedRestart()
        wait(0)
        compare(page.restartPopup.opened, false)
        compare(page.restartPopup.visible, false)
        compare(countCalls("setRestartPending(true)"), 0)
        application.quitFunctionMode(AppData.CeAfmProduction)
        page.showNewConfigNeedRestart()
        tryCompare(page.restartPopup, "opened", true)
        page.restartPopup.validate(1)
    }

    function test_reworkFrameFollowsTheSequencerMode() {
        var page = makeRootPage()
        compare(page.state, "normal")
        sequencer.functionMode = sequencer.C_functionModeStepAmend
        compare(page.state, "StepAmend")
        sequencer.functionMode = sequencer.C_functionModeSequenceRework
        compare(page.state, "normal", "rework shows only over the production page")
        page.onProd = true
        compare(page.state, "SequenceRework")
        sequencer.functionMode = ""
    }

    // The frame marks the rework around the page; the page itself stays in
    // sight (the production screen of the rework is under it).
    function test_reworkFrameLeavesThePageInSight() {
        var page = makeRootPage()
        sequencer.functionMode = sequencer.C_functionModeStepAmend
        compare(page.state, "StepAmend")
        var frame = findChild(page, "reworkFrame")
        verify(frame && frame.visible)
        verify(!frame.contains(Qt.point(frame.width / 2, frame.height / 2)), "the frame hides the page")
        verify(!frame.contains(Qt.point(frame.width / 4, frame.height - 40)), "the frame hides the page")
        verify(frame.contains(Qt.point(frame.width / 2, frame.height - 1)), "no rim at the bottom")
        verify(frame.contains(Qt.point(0, frame.height / 2)), "no rim at the left")
        sequencer.functionMode = ""
    }

    function test_fadeOutFinalizesTheShutdownAfterItsDelay_data() {
        return [
            // A delay no machine reaches: the fade ends, the finalization waits.
            { tag: "before the delay", delay: 600000, finalized: false },
            { tag: "after the delay", delay: 50, finalized: true }
        ]
    }

    function test_fadeOutFinalizesTheShutdownAfterItsDelay(data) {
        var page = makeRootPage()
        compare(page.fadeOutDuration, 2000)
        compare(page.finalizeShutdownDelay, 800)
        page.fadeOutDuration = 50
        page.finalizeShutdownDelay = data.delay
        application.applyFadeOut()
        tryCompare(page, "opacity", 0)
        if (data.finalized) {
            tryVerify(function() { return countCalls("sltFinalizeShutdown()") === 1 })
        } else {
            wait(100)
            compare(countCalls("sltFinalizeShutdown()"), 0)
        }
    }

    function test_applicationNoticesReachTheGlobalNotifier_data() {
        return [
            { tag: "storage limit", change: function() { application.storageLimitError = true },
              kind: "error", message: "RootPage_Warning_Local_storage_space_is_almost_full" },
            { tag: "service error", change: function() {
                application.serviceErrorName = "syslog"
                application.serviceErrorMessage = "refused"
                application.servicesError = true
              }, kind: "error", message: "RootPage_Service_error syslog refused" },
            { tag: "service stopped", change: function() { application.serviceStoppedUnexpectedly("mqtt") },
              kind: "error", message: "RootPage_Warning_Service_1_stopped_unexpectedly mqtt" },
            { tag: "success", change: function() { application.notificationRequested("success", "Saved") },
              kind: "success", message: "Saved" },
            { tag: "info", change: function() { application.notificationRequested("info", "Note") },
              kind: "info", message: "Note" },
            { tag: "other kind", change: function() { application.notificationRequested("warning", "Odd") },
              kind: "error", message: "Odd" }
        ]
    }

    function test_applicationNoticesReachTheGlobalNotifier(data) {
        var page = makeRootPage()
        verify(!page.notifier.isOpen)
        data.change()
        verify(page.notifier.isOpen)
        compare(page.notifier.kind, data.kind)
        compare(page.notifier.message, data.message)
        application.storageLimitError = false
        application.servicesError = false
    }

    function test_clearedErrorsShowNoNotice() {
        var page = makeRootPage()
        application.storageLimitError = true
        page.notifier.hide()
        application.storageLimitError = false
        application.servicesError = true
        page.notifier.hide()
        application.servicesError = false
        verify(!page.notifier.isOpen)
    }

    function test_rootPageTimingsDefaults() {
        var page = makeRootPage()
        compare(page.loginPopupAnimationDuration, 200)
        compare(page.restartAutoValidation, 60)
        compare(page.restartPopup.autoValidationTimeout, 60)
        compare(page.restartPopup.minWidth, page.width / 2)
        compare(page.fadeOutDuration, 2000)
        compare(page.finalizeShutdownDelay, 800)
        compare(findChild(page, "brandLogoWhite").fadeDuration, 2 * Style.animationDuration)
    }

    function test_headerActions() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "OMRF")
        tryCompare(page.loginPopup, "opened", false)
        compare(page.header.userName, "Ann")
        page.header.sigUserSelect()
        tryCompare(page.loginPopup, "opened", true)
        compare(page.loginPopup.animated, true)
        keyClick(Qt.Key_Escape)
        tryCompare(page.loginPopup, "visible", false)
        page.header.sigNewConfigNeedRestart()
        tryCompare(page.restartPopup, "opened", true)
        page.restartPopup.validate(1)
        tryCompare(page.restartPopup, "visible", false)
        page.header.sigShowConfiguration()
        tryCompare(page.pageStack, "busy", false)
        compare(page.currentPageName, "ConfigurationPage")
        compare(application.functionMode, AppData.CeAfmConfiguration)
    }

    function test_brandCornerShowsTheWhiteLogoOnlyOnTheBareMenu() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "OMRF")
        tryCompare(page.pageStack, "busy", false)
        var white = findChild(page, "brandLogoWhite")
        tryCompare(white, "opacity", 1)
        page.loadPage(AppData.C_mainScreenNameMaintenance, {})
        tryCompare(white, "opacity", 0)
        page.quitPage(AppData.CeAfmMaintenance)
        tryCompare(white, "opacity", 1)
        compare(white.fadeDuration, 2 * Style.animationDuration)
    }

    function test_reconnectPanelAnswersAndEvents() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "visible", false)
        var panel = page.reconnectPanel

        // Expired tools open the panel only when there are some.
        sequencer.stbExpiredList = []
        sequencer.sigShowStbExpiredTools()
        wait(0)
        verify(!panel.opened)
        sequencer.stbExpiredList = [{ "objectId": "{3}", "name": "Wrench", "connected": true }]
        clearCalls()
        sequencer.sigShowStbExpiredTools()
        tryCompare(panel, "opened", true)
        verify(WorkplaceController.calls.indexOf("updateMainMenuStatus(false)") >= 0)
        sequencer.sigActionFinished()
        tryCompare(panel, "visible", false)
        verify(WorkplaceController.calls.indexOf("updateMainMenuStatus(true)") >= 0)

        sequencer.sigSequenceToolsUnavailable([{ "objectId": "{2}", "name": "Camera", "connected": false }])
        tryCompare(panel, "opened", true)
        application.sigCmdCbOpenMainScreen()
        tryCompare(panel, "visible", false)

        sequencer.sigSequenceToolsUnavailable([{ "objectId": "{2}", "name": "Camera", "connected": false }])
        tryCompare(panel, "opened", true)
        clearCalls()
        panel.sigContinueClicked()
        tryCompare(panel, "visible", false)
        compare(application.calls.indexOf("abortSequence()"), -1, "continue goes on with the run")

        panel.sigUserLoginRequested()
        tryCompare(page.loginPopup, "opened", true)
        verify(page.loginPopup.animated)
        sequencer.stbExpiredList = []
    }

    function test_hardwareMismatchOpensTheWorkplaceTabWithoutANewCheck() {
        var page = createTemporaryObject(rootPageComponent, testCase,
                                         { "hardwareMismatchPopupSource": Qt.resolvedUrl("FakeHardwareMismatchPopup.qml") })
        accessControlManager.logIn("Ann", "OMRF")
        tryCompare(page.pageStack, "busy", false)
        var popup = findChild(page, "hardwareMismatchLoader").item
        verify(popup)
        clearCalls()
        popup.openConfigRequested("{7}")
        tryCompare(page.pageStack, "busy", false)
        compare(page.currentPageName, "ConfigurationPage")
        compare(page.pageStack.currentItem.pageProperties.initialTabName, AppData.C_configurationScreenNameWorkplace)
        compare(WorkplaceController.calls.indexOf("recheckHardwareIdentities()"), -1)
    }

    function test_reconnectPanelFollowsTheSequencer() {
        var page = makeRootPage()
        accessControlManager.logIn("Ann", "O")
        tryCompare(page.loginPopup, "opened", false)
        sequencer.deviceStatusList = [{ "objectId": "{1}", "name": "Nutrunner", "connected": false }]
        sequencer.sigStepToolsConnectionChanged()
        tryCompare(page.reconnectPanel, "opened", true)
        sequencer.sigStepToolsAllConnected()
        tryCompare(page.reconnectPanel, "opened", false)
        sequencer.deviceStatusList = []
        sequencer.sigStepToolsConnectionChanged()
        wait(0)
        verify(!page.reconnectPanel.opened)
        sequencer.sigSequenceToolsUnavailable([{ "objectId": "{2}", "name": "Camera", "connected": false }])
        tryCompare(page.reconnectPanel, "opened", true)
        page.reconnectPanel.sigStopClicked()
        verify(application.calls.indexOf("abortSequence()") >= 0)
        compare(sequencer.lastSequenceId, "")
        tryCompare(page.reconnectPanel, "opened", false)
    }
}
