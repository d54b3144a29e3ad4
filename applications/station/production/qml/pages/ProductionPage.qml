import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import Station.Production 1.0
import "../panels"

// The production screen: on the left the run's information, its step and
// its actions; on the right the panel of the current step. It leaves when
// the sequence ends, when the operator stops it, and when a user without
// the operation right logs in.
UiBasePage {
    id: page
    objectName: "ProductionPage"

    // Where the production screen's own parts live.
    property string panelsFolder: "../panels/"
    readonly property var runner: typeof sequencer !== "undefined" && sequencer ? sequencer : null
    readonly property var currentSequence: runner && runner.currentSequence ? runner.currentSequence : null
    readonly property var currentStep: currentSequence ? currentSequence.currentStep : null
    readonly property alias stepLoader: stepLoader
    readonly property alias errorPopup: errorPopup
    readonly property bool stepPanelReady: stepLoader.status === Loader.Ready

    isActive: application.functionMode >= 0 && application.isCurrentFunctionMode(AppData.CeAfmProduction)
    pageAccessRights: AppRights.C_usAccessOperation

    // The operator asks for the login panel (someone else is to take over).
    signal sigLoginAsked()

    // The panel file of a step type.
    function panelOfStepType(stepType) {
        switch (stepType) {
        case AppData.C_userInputStep: return "UserInputPanel.qml"
        case AppData.C_buttonInputStep: return "ButtonChoisePanel.qml"
        case AppData.C_messageStep: return "MessagePanel.qml"
        case AppData.C_photoInputStep: return "PhotoInputPanel.qml"
        case AppData.C_labelPrintStep: return "LabelPrintPanel.qml"
        case AppData.C_externalDataStep:
        case AppData.C_externalResultsStep:
        case AppData.C_toolBackupStep: return "ExternalDataPannel.qml"
        }
        return "ProductionStepPanel.qml"
    }

    // Two step panels never exist at once: the next one waits until the
    // loader has let the current one go.
    function loadStepPanel(stepType) {
        d.pendingSource = panelsFolder + panelOfStepType(stepType)
        if (stepLoader.item) {
            stepLoader.source = ""
            Qt.callLater(d.loadPending)
        } else {
            d.loadPending()
        }
    }

    function exitSequence() {
        closePopups()
        sigQuitPage()
        LaunchController.abortSequence()
    }

    // The page leaves as soon as the run ends: the verdict stays on the
    // screen after it, as a notice over the next page.
    function showVerdict() {
        if (!currentSequence)
            return
        var serial = currentSequence.serialNumber
        // A run that reached its end stays "in progress" until it is closed;
        // a stopped one is back to "not started" and has no verdict.
        var status = currentSequence.sequenceStatus
        var rework = sequencer.functionMode === sequencer.C_functionModeSequenceRework
        if (status === "notStarted")
            return
        if (status !== "failure")
            application.notifySuccess(rework
                                      //% "%1: the rework ended OK"
                                      ? qsTrId("ProductionPage_Rework_ended_OK").arg(serial)
                                      //% "%1: the run ended OK"
                                      : qsTrId("ProductionPage_Run_ended_OK").arg(serial))
        else
            //% "%1: the rework ended not OK"
            application.notifyError(qsTrId("ProductionPage_Rework_ended_not_OK").arg(serial))
    }

    function closePopups() {
        errorPopup.close()
        pagePopup.close()
    }

    function onStartClicked() { application.log("[-- GUI --] : Click on PLAY button") }
    function onSkipClicked() {
        application.log("[-- GUI --] : Click on SKIP button")
        pagePopup.openPanel(panelsFolder + "SelectSkipPannel.qml")
    }
    function onSkipLongClicked() {
        application.log("[-- GUI --] : Long Click on SKIP button")
        pagePopup.openPanel(panelsFolder + "SelectMultipleSkipPannel.qml")
    }
    function onStopClicked() {
        application.log("[-- GUI --] : Click on STOP button")
        LaunchController.abortSequence()
        sigQuitPage()
    }

    onCurrentStepChanged: if (currentStep && currentStep.stepType) loadStepPanel(currentStep.stepType)
    // Someone who may not run products logged in: the run stops and is kept
    // for an operator, and the screen says so, since the page goes away.
    onPageHasToQuit: {
        if (currentSequence && currentSequence.serialNumber !== "") {
            var serial = currentSequence.serialNumber
            var user = accessControlManager.userName
            if (sequencer.functionMode === sequencer.C_functionModeSequenceRework)
                //% "%1: the rework is stopped, %2 may not run products. Log in with the rework right to do it again."
                application.notifyError(qsTrId("ProductionPage_Rework_stopped_for_user").arg(serial).arg(user))
            else
                //% "%1: the run is stopped, %2 may not run products. The run is kept: someone with the right to continue takes it up by entering %1 again."
                application.notifyError(qsTrId("ProductionPage_Run_stopped_for_user").arg(serial).arg(user))
        }
        exitSequence()
    }
    onActiveFocusChanged: {
        if (activeFocus && stepLoader.item && typeof stepLoader.item.sigTakeFocus === "function")
            stepLoader.item.sigTakeFocus()
    }

    QtObject {
        id: d
        property string pendingSource: ""
        function loadPending() {
            if (pendingSource === "" || stepLoader.item)
                return
            stepLoader.source = pendingSource
            pendingSource = ""
        }
    }

    Connections {
        target: page.runner
        ignoreUnknownSignals: true
        function onFunctionModeChanged() {
            if (page.isActive && page.currentStep && sequencer.functionMode === sequencer.C_functionModeStepAmend)
                pagePopup.openPanel(page.panelsFolder + "ReworkCommentPannel.qml")
        }
        function onSigSequenceFinished() {
            if (!page.isActive)
                return
            if (page.currentSequence && page.currentSequence.sequenceStatus === "failure"
                    && sequencer.functionMode !== sequencer.C_functionModeSequenceRework) {
                application.log("[-- GUI --] : Sequence NOk add comment")
                pagePopup.openPanel(page.panelsFolder + "NokCommentPannel.qml")
            } else {
                page.showVerdict()
                page.closePopups()
                page.sigQuitPage()
            }
        }
        function onSigSetErrorMessage(errorMessage) {
            if (!page.isActive || page.currentStep)
                return
            application.log("[-- GUI --] : File loading error, returning to selection: " + errorMessage)
            page.exitSequence()
        }
    }

    Connections {
        target: page.currentSequence
        ignoreUnknownSignals: true
        function onSigMessageError(data) { errorPopup.init(data, true); errorPopup.open() }
    }
    Connections {
        target: page.currentStep
        ignoreUnknownSignals: true
        function onSigMessageError(data) { errorPopup.init(data, true); errorPopup.open() }
    }
    Connections {
        target: application
        enabled: page.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbOpenMainScreen() { page.exitSequence() }
    }

    Column {
        id: leftColumn
        x: page.margins
        y: page.margins
        width: page.leftColumnWidth
        height: page.height - 2 * page.margins
        spacing: page.spacing
        visible: page.stepPanelReady

        Loader {
            id: infosLoader
            objectName: "prodTileInfos"
            width: parent.width
            source: page.panelsFolder + "ProdTileInfos.qml"
        }
        Loader {
            id: stepTileLoader
            objectName: "prodTileStep"
            width: parent.width
            source: page.panelsFolder + "ProdTileStep.qml"
        }
        Loader {
            objectName: "prodActionsList"
            width: parent.width
            height: parent.height - infosLoader.height - stepTileLoader.height - 2 * parent.spacing
            source: page.panelsFolder + "ProdActionsList.qml"
        }
    }

    Connections {
        target: infosLoader.item
        ignoreUnknownSignals: true
        function onSigStartClicked() { page.onStartClicked() }
        function onSigSkipClicked() { page.onSkipClicked() }
        function onSigSkipLongClicked() { page.onSkipLongClicked() }
        function onSigStopClicked() { page.onStopClicked() }
    }

    Loader {
        id: stepLoader
        objectName: "stepLoader"
        x: leftColumn.x + leftColumn.width + page.spacing
        y: page.margins
        width: page.width - x - page.margins
        height: page.height - 2 * page.margins
        visible: item !== null && !errorPopup.opened
        onLoaded: {
            item.objectName = objectName + "_" + item.objectName
            if ("model" in item)
                item.model = page.currentStep
            if ("isActive" in item)
                item.isActive = true
            if ("leftColumnWidth" in item)
                item.leftColumnWidth = Qt.binding(function() { return page.leftColumnWidth })
            // The step panel sizes its right column on the whole page.
            if ("rootWidth" in item)
                item.rootWidth = Qt.binding(function() { return page.width })
            if ("rootHeight" in item)
                item.rootHeight = Qt.binding(function() { return page.height })
            item.forceActiveFocus()
        }
        onItemChanged: if (!item) Qt.callLater(d.loadPending)
    }

    // A failed action holds the step: what is to be done, and by whom.
    ProdFailureNotice {
        objectName: "prodFailureNotice"
        x: stepLoader.x + page.margins
        width: stepLoader.width - page.width * Style.productionRightColumnFactor - 2 * page.margins
        anchors.bottom: stepLoader.bottom
        anchors.bottomMargin: page.margins
        visible: (holding || choosing) && stepLoader.visible && !pagePopup.opened
        onSigLoginAsked: page.sigLoginAsked()
    }

    UiTile {
        objectName: "previousResultsLoading"
        visible: !page.stepPanelReady
        anchors.fill: stepLoader
        UiLabelPanelTitle {
            anchors.horizontalCenter: parent.horizontalCenter
            //% "Loading the previous results..."
            text: qsTrId("ProductionPage_Previous_results_loading")
        }
        UiBusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    UiPopupMessage {
        id: errorPopup
        objectName: "productionErrorPopup"
        //% "Exit the sequence"
        btTitle: qsTrId("UiPopupMessage_Exit_sequence")
        onValidationClicked: page.exitSequence()
    }

    // The skip, multiple skip, rework comment and NOK comment choices.
    Popup {
        id: pagePopup
        objectName: "productionPagePopup"
        parent: page
        modal: true
        // The shown panel takes the keys: Enter and Return answer it.
        focus: true
        closePolicy: Popup.CloseOnEscape
        anchors.centerIn: parent
        padding: Style.defMargin
        width: panelLoader.item ? panelLoader.item.implicitWidth + 2 * padding : 0
        height: panelLoader.item ? panelLoader.item.implicitHeight + 2 * padding : 0

        function openPanel(source) {
            panelLoader.source = source
            if (panelLoader.item)
                open()
        }

        // The shown panel is active while the popup is open.
        onOpened: if (panelLoader.item && "isActive" in panelLoader.item) panelLoader.item.isActive = true
        onAboutToHide: if (panelLoader.item && "isActive" in panelLoader.item) panelLoader.item.isActive = false
        onClosed: panelLoader.source = ""
        contentItem: Loader { id: panelLoader; focus: true }
    }

    Connections {
        target: panelLoader.item
        ignoreUnknownSignals: true
        // The NOK comment's OK leaves the page.
        function onPanelOkClicked() {
            var leaving = panelLoader.source.toString().indexOf("NokCommentPannel") >= 0
            pagePopup.close()
            if (leaving)
                page.sigQuitPage()
        }
    }
}
