import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/pages"

// The production, maintenance and results pages against the fakes: how
// they leave, what they save first, and which step panel they load.
TestCase {
    id: testCase
    name: "Pages"
    when: windowShown
    visible: true
    width: 1600
    height: 900

    Component {
        id: productionComponent
        ProductionPage {
            width: testCase.width
            height: testCase.height
            panelsFolder: Qt.resolvedUrl("production_panels/")
        }
    }
    Component {
        id: maintenanceComponent
        MaintenancePage {
            width: testCase.width
            height: testCase.height
            panelSources: ["", "", "", "", ""]
        }
    }
    Component {
        id: viewComponent
        ViewResultPage {
            width: testCase.width
            height: testCase.height
        }
    }
    Component {
        id: sequenceComponent
        QtObject {
            property var currentStep: null
            property string sequenceStatus: "running"
            property string serialNumber: "SN-7"
        }
    }
    Component {
        id: stepComponent
        QtObject {
            property string stepType
            signal sigMessageError(var data)
        }
    }

    SignalSpy { id: quitSpy; signalName: "sigQuitPage" }

    function init() {
        application.resetScreens()
        application.configChanged = false
        application.configReseted = false
        application.clearLog()
        sequencer.currentSequence = null
        sequencer.functionMode = ""
        quitSpy.clear()
    }

    function makePage(component, mode) {
        application.setFunctionMode(mode)
        var page = createTemporaryObject(component, testCase)
        quitSpy.target = page
        verify(page.isActive)
        application.clearCalls()
        return page
    }

    // -- Production ------------------------------------------------------------

    function test_stopLogsAbortsAndLeaves() {
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        page.onStopClicked()
        compare(application.logLines.slice(-1)[0], "[-- GUI --] : Click on STOP button")
        compare(application.calls, ["abortSequence()"])
        compare(quitSpy.count, 1)
    }

    function test_productionExitsTheSequence_data() {
        return [
            { tag: "main screen requested", act: function() { application.sigCmdCbOpenMainScreen() } },
            { tag: "user lacks the right", act: function() { accessControlManager.logIn("Ann", "M") } },
            { tag: "file loading error", act: function() { sequencer.sigSetErrorMessage("bad file") } }
        ]
    }

    function test_productionExitsTheSequence(data) {
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        data.act()
        compare(quitSpy.count, 1)
        verify(application.calls.indexOf("abortSequence()") >= 0)
        accessControlManager.logOut()
    }

    function test_finishedSequenceLeavesThePage() {
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        sequencer.sigSequenceFinished()
        compare(quitSpy.count, 1)
        compare(application.calls.indexOf("abortSequence()"), -1)
    }

    function test_stepTypeChoosesThePanel_data() {
        return [
            { tag: "message", type: AppData.C_messageStep, panel: "MessagePanel" },
            { tag: "tightening", type: AppData.C_tighteningStep, panel: "ProductionStepPanel" }
        ]
    }

    function test_stepTypeChoosesThePanel(data) {
        var sequence = createTemporaryObject(sequenceComponent, testCase)
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        sequencer.currentSequence = sequence
        var step = createTemporaryObject(stepComponent, testCase, { "stepType": data.type })
        sequence.currentStep = step
        tryVerify(function() { return page.stepLoader.item !== null })
        compare(page.stepLoader.item.objectName, "stepLoader_" + data.panel)
        compare(page.stepLoader.item.model, step)
        verify(page.stepLoader.item.isActive)
        sequencer.currentSequence = null
    }

    function test_stepTypeNamesItsPanel_data() {
        return [
            { tag: "user input", type: AppData.C_userInputStep, panel: "UserInputPanel.qml" },
            { tag: "button input", type: AppData.C_buttonInputStep, panel: "ButtonChoisePanel.qml" },
            { tag: "message", type: AppData.C_messageStep, panel: "MessagePanel.qml" },
            { tag: "photo input", type: AppData.C_photoInputStep, panel: "PhotoInputPanel.qml" },
            { tag: "external data", type: AppData.C_externalDataStep, panel: "ExternalDataPannel.qml" },
            { tag: "external results", type: AppData.C_externalResultsStep, panel: "ExternalDataPannel.qml" },
            { tag: "tool backup", type: AppData.C_toolBackupStep, panel: "ExternalDataPannel.qml" },
            { tag: "tightening", type: AppData.C_tighteningStep, panel: "ProductionStepPanel.qml" },
            { tag: "unknown", type: "somethingElse", panel: "ProductionStepPanel.qml" }
        ]
    }

    function test_stepTypeNamesItsPanel(data) {
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        compare(page.panelOfStepType(data.type), data.panel)
    }

    function test_failedSequenceAsksForACommentFirst_data() {
        return [
            { tag: "failure", status: "failure", mode: "", comment: true, notice: "" },
            { tag: "failure in rework", status: "failure", mode: "rework", comment: false,
              notice: "notifyError(ProductionPage_Rework_ended_not_OK)" },
            { tag: "success", status: "success", mode: "", comment: false,
              notice: "notifySuccess(ProductionPage_Run_ended_OK)" },
            { tag: "success in rework", status: "success", mode: "rework", comment: false,
              notice: "notifySuccess(ProductionPage_Rework_ended_OK)" },
            // A run that reached its end reads "in progress" until it is closed.
            { tag: "end reached", status: "inProgress", mode: "", comment: false,
              notice: "notifySuccess(ProductionPage_Run_ended_OK)" },
            { tag: "stopped", status: "notStarted", mode: "", comment: false, notice: "" }
        ]
    }

    function test_failedSequenceAsksForACommentFirst(data) {
        var sequence = createTemporaryObject(sequenceComponent, testCase, { "sequenceStatus": data.status })
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        sequencer.currentSequence = sequence
        if (data.mode === "rework")
            sequencer.functionMode = sequencer.C_functionModeSequenceRework
        sequencer.sigSequenceFinished()
        var popup = findChild(page, "productionPagePopup")
        if (data.comment) {
            compare(quitSpy.count, 0)
            compare(application.logLines.slice(-1)[0], "[-- GUI --] : Sequence NOk add comment")
            tryCompare(popup, "opened", true)
            var panel = findChild(popup.contentItem, "NokCommentPannel")
            verify(panel)
            panel.panelOkClicked()
            tryCompare(popup, "visible", false)
        }
        compare(quitSpy.count, 1)
        compare(application.calls.indexOf("abortSequence()"), -1)
        // The page is gone at once: the verdict stays as a notice over the next one.
        var notices = application.calls.filter(function(c) { return c.indexOf("notify") === 0 })
        compare(notices, data.notice === "" ? [] : [data.notice])
        sequencer.currentSequence = null
    }

    Component {
        id: actionComponent
        QtObject {
            property string name
            property int status: DAbstractGui.CeGsWaiting
        }
    }
    Component {
        id: blockingStepComponent
        QtObject {
            property string stepType: AppData.C_tighteningStep
            property bool continueOnNok: false
            property bool isActionsClickable: false
            property var actions: QtObject {
                property var items: []
                readonly property int length: items.length
                function item(i) { return items[i] }
            }
            function getPropertyValue(name, fallback) { return name === "continueOnNok" ? continueOnNok : fallback }
            signal sigMessageError(var data)
        }
    }
    SignalSpy { id: loginSpy; signalName: "sigLoginAsked" }

    function test_failedActionHoldingTheStepSaysWhatToDo_data() {
        return [
            { tag: "operator", rights: "O", shown: true, advice: "ProdFailureNotice_Call", login: true },
            { tag: "skip right", rights: "OS", shown: true, advice: "ProdFailureNotice_Skip_or_call", login: true },
            { tag: "rework right", rights: "OSZ", shown: true, advice: "ProdFailureNotice_Rework_or_skip", login: false },
            { tag: "goes on after a failure", rights: "O", continueOnNok: true, shown: false },
            { tag: "next action running", rights: "O", running: true, shown: false },
            { tag: "step amend", rights: "OZ", amend: true, shown: false },
            // In the amend the step waits for the action to do again.
            { tag: "step amend, action to choose", rights: "OZ", amend: true, clickable: true, shown: true,
              title: "ProdFailureNotice_Choose_the_action", advice: "ProdFailureNotice_Button_ends_the_rework",
              login: false }
        ]
    }

    function test_failedActionHoldingTheStepSaysWhatToDo(data) {
        accessControlManager.logIn("Ann", data.rights)
        var sequence = createTemporaryObject(sequenceComponent, testCase)
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        loginSpy.target = page
        loginSpy.clear()
        sequencer.currentSequence = sequence
        var step = createTemporaryObject(blockingStepComponent, testCase, { "continueOnNok": data.continueOnNok === true,
                                                                             "isActionsClickable": data.clickable === true })
        var failed = createTemporaryObject(actionComponent, testCase, { "name": "Screw 1", "status": DAbstractGui.CeGsFailure })
        var next = createTemporaryObject(actionComponent, testCase, { "name": "Screw 2" })
        if (data.running)
            next.status = DAbstractGui.CeGsRunning
        step.actions.items = [failed, next]
        if (data.amend)
            sequencer.functionMode = sequencer.C_functionModeStepAmend
        sequence.currentStep = step
        tryVerify(function() { return page.stepLoader.item !== null })
        var notice = findChild(page, "prodFailureNotice")
        verify(notice)
        compare(notice.visible, data.shown)
        if (data.shown) {
            // The texts are identifiers here: the tests load no translation.
            compare(findChild(notice, "failureTitle").text, data.title ? data.title : "ProdFailureNotice_Action_failed")
            compare(findChild(notice, "failureAdvice").text, data.advice)
            var login = findChild(notice, "failureLoginButton")
            compare(login.visible, data.login)
            if (data.login) {
                mouseClick(login)
                compare(loginSpy.count, 1)
            }
            // Done again (or, in the amend, being done): the notice goes.
            if (data.clickable)
                failed.status = DAbstractGui.CeGsRunning
            else
                failed.status = DAbstractGui.CeGsSuccess
            compare(notice.visible, false)
        }
        sequencer.currentSequence = null
        accessControlManager.logOut()
    }

    function test_skipButtonsAndAmendOpenTheirChoices_data() {
        return [
            { tag: "skip", act: function(page) { page.onSkipClicked() }, panel: "SelectSkipPannel",
              log: "[-- GUI --] : Click on SKIP button" },
            { tag: "long skip", act: function(page) { page.onSkipLongClicked() }, panel: "SelectMultipleSkipPannel",
              log: "[-- GUI --] : Long Click on SKIP button" },
            { tag: "amend during a step", act: function(page) {
                sequencer.functionMode = sequencer.C_functionModeStepAmend
              }, panel: "ReworkCommentPannel", log: "" }
        ]
    }

    function test_skipButtonsAndAmendOpenTheirChoices(data) {
        var sequence = createTemporaryObject(sequenceComponent, testCase)
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        sequencer.currentSequence = sequence
        sequence.currentStep = createTemporaryObject(stepComponent, testCase, { "stepType": AppData.C_messageStep })
        data.act(page)
        var popup = findChild(page, "productionPagePopup")
        tryCompare(popup, "opened", true)
        verify(findChild(popup.contentItem, data.panel))
        if (data.log !== "")
            compare(application.logLines.slice(-1)[0], data.log)
        verify(findChild(popup.contentItem, data.panel).isActive)
        findChild(popup.contentItem, data.panel).panelOkClicked()
        tryCompare(popup, "visible", false)
        compare(quitSpy.count, 0)
        sequencer.currentSequence = null
    }

    function test_messageErrorOffersToExitTheSequence() {
        var sequence = createTemporaryObject(sequenceComponent, testCase)
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        sequencer.currentSequence = sequence
        var step = createTemporaryObject(stepComponent, testCase, { "stepType": AppData.C_messageStep })
        sequence.currentStep = step
        tryVerify(function() { return page.stepLoader.item !== null })
        step.sigMessageError({ "message": "Tool lost" })
        tryCompare(page.errorPopup, "opened", true)
        verify(!page.stepLoader.visible, "the step area hides under the error")
        page.errorPopup.validate()
        compare(quitSpy.count, 1)
        verify(application.calls.indexOf("abortSequence()") >= 0)
        tryCompare(page.errorPopup, "visible", false)
        sequencer.currentSequence = null
    }

    function test_nextStepPanelWaitsForThePreviousOne() {
        var sequence = createTemporaryObject(sequenceComponent, testCase)
        var page = makePage(productionComponent, AppData.CeAfmProduction)
        sequencer.currentSequence = sequence
        sequence.currentStep = createTemporaryObject(stepComponent, testCase, { "stepType": AppData.C_messageStep })
        tryVerify(function() { return page.stepLoader.item !== null })
        sequence.currentStep = createTemporaryObject(stepComponent, testCase, { "stepType": AppData.C_tighteningStep })
        compare(page.stepLoader.item, null, "the old panel goes before the new one comes")
        tryVerify(function() {
            return page.stepLoader.item && page.stepLoader.item.objectName === "stepLoader_ProductionStepPanel"
        })
        sequencer.currentSequence = null
    }

    // -- Maintenance -----------------------------------------------------------

    function test_maintenanceTabsAndHome() {
        application.maintenancePagesModel = [
            { "text": "Home", "icon": "icon-home", "visibility": true },
            { "text": "Update", "icon": "icon-upload", "visibility": true },
            { "text": "Workspace", "icon": "icon-sitemap", "visibility": false }
        ]
        var page = makePage(maintenanceComponent, AppData.CeAfmMaintenance)
        compare(page.currentIndex, 1)
        verify(findChild(page, "maintenanceTab_1").highlighted)
        verify(!findChild(page, "maintenanceTab_2").isAvailable)
        page.selectTab(0)
        compare(quitSpy.count, 1)
        compare(application.calls, [])
    }

    function test_maintenancePausesTheLogoutWhileActive() {
        accessControlManager.resetCounts()
        var page = makePage(maintenanceComponent, AppData.CeAfmMaintenance)
        compare(accessControlManager.pauseCount, 1)
        application.sigCmdCbOpenMainScreen()
        compare(quitSpy.count, 1)
        application.quitFunctionMode(AppData.CeAfmMaintenance)
        verify(!page.isActive)
        compare(accessControlManager.resumeCount, 1)
        application.sigCmdCbOpenMainScreen()
        compare(quitSpy.count, 1, "only an active page leaves on the main screen request")
    }

    function test_restartCancelStaysOnMaintenance() {
        application.configChanged = true
        var page = makePage(maintenanceComponent, AppData.CeAfmMaintenance)
        page.selectTab(0)
        tryCompare(page.restartPopup, "opened", true)
        page.restartPopup.validate(1)
        tryCompare(page.restartPopup, "visible", false)
        compare(quitSpy.count, 0)
        compare(application.calls.indexOf("doReboot()"), -1)
        page.selectTab(2)
        compare(page.currentIndex, 2)
    }

    function test_homeAfterAChangeSavesThenOffersTheRestart_data() {
        return [
            { tag: "changed", changed: true, reset: false, saves: true },
            { tag: "reset", changed: true, reset: true, saves: false }
        ]
    }

    function test_homeAfterAChangeSavesThenOffersTheRestart(data) {
        var page = makePage(maintenanceComponent, AppData.CeAfmMaintenance)
        application.configChanged = data.changed
        application.configReseted = data.reset
        verify(findChild(page, "restartNeededGlyph").visible)
        page.selectTab(0)
        compare(quitSpy.count, 0)
        compare(application.calls, data.saves ? ["runSaveConfigPages()", "saveConfigurationToFile()"] : [])
        tryCompare(page.restartPopup, "opened", true)
        page.restartPopup.validate(1)
        compare(application.calls.indexOf("doReboot()"), -1)
        page.selectTab(0)
        tryCompare(page.restartPopup, "opened", true)
        page.restartPopup.validate(0)
        verify(application.calls.indexOf("doReboot()") >= 0)
        compare(quitSpy.count, 0)
    }

    // -- Results viewer ----------------------------------------------------------

    function test_viewerLeavesAndClearsTheShownFile_data() {
        return [
            { tag: "exit button", how: "button" },
            { tag: "open main screen", how: "mainScreen" },
            { tag: "user without the right", how: "rights" }
        ]
    }

    function test_viewerLeavesAndClearsTheShownFile(data) {
        var path = pdfFixture.writePdf("shown_report.pdf", 2)
        reportModels.setSelectedFilePath(path)
        var page = makePage(viewComponent, AppData.CeAfmConsultation)
        compare(page.objectName, "ViewReportPage")
        compare(page.pageAccessRights, AppRights.C_usAccessResults)
        compare(findChild(page, "reportRenderer").source, path)
        if (data.how === "button")
            mouseClick(findChild(page, "exitButton"))
        else if (data.how === "mainScreen")
            application.sigCmdCbOpenMainScreen()
        else
            page.pageHasToQuit()
        compare(quitSpy.count, 1)
        compare(reportModels.selectedFilePath, "")
        compare(findChild(page, "reportRenderer").source, "")
    }
}
