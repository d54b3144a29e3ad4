import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import Station.Results 1.0
import Station.Production 1.0
import "../widgets/text_args.js" as TextArgs
import "../items"

// The operator's choice of a sequence and a serial number, to start a new
// run, continue a pending one or reset it.
//
// The panel launches nothing itself: it asks the launch controller to
// validate and launch, and waits for the answer that carries its own request
// tag. One request is pending at a time; an answer that does not come within
// validationTimeout is given up, so the buttons never stay locked. Moving
// to the production page on a valid launch is the main window's business;
// the panel only tells its page that it is done (panelOkClicked).
RootTileBase {
    id: root
    objectName: "SelectSequencePanel"

    // Start is hidden once the sequencer said the chosen run is done.
    property bool sequenceDone: false
    // A serial number put into the serial field when it next takes the focus.
    property string sequenceSnToLoad: ""
    // The tag of the launch request awaiting an answer, empty when none.
    property string pendingSource: ""
    readonly property bool waitingValidation: pendingSource !== ""

    // How long an answer to a launch request is waited for.
    property int validationTimeout: 3000
    // The pause before a serial number entered (or loaded) is started, and
    // before a sequence given by the launch script is selected.
    property int startDelay: 150

    signal panelOkClicked()
    signal sigEnterPressed()
    signal runBackFunctions()

    function onOpened() {
        runBackFunctions()
    }

    // Starts (reset false) or resets (reset true) the chosen sequence.
    function startSequence(reset) {
        d.startSequence(reset === true)
    }

    onIsActiveChanged: d.applyActivity()
    Component.onCompleted: {
        if (isActive)
            d.applyActivity()
    }
    onSigEnterPressed: {
        if (panel.seqModelIndex >= 0)
            d.startSequence(false)
    }

    content: Item {
        id: panel
        objectName: "selectSequenceContent"
        anchors.fill: parent

        readonly property string serialNumber: serialField.text !== "" ? serialField.text
                                                                       : serialField.placeholderText
        readonly property int seqModelIndex: sequenceList.currentIndex
        property bool continueSequence: false
        property bool selectSerial: false
        property string sequenceIdValidator: ""
        property string serialNumberValidator: ""
        property bool launchSequenceAuto: false
        property bool sequenceStarted: false

        readonly property bool showSerialSelection: selectSerial && sequenceField.text !== ""

        onSerialNumberChanged: d.updateContinueMode()
        onSeqModelIndexChanged: d.updateContinueMode()

        Component.onCompleted: {
            if (typeof beConfig !== "undefined" && beConfig) {
                sequenceIdValidator = beConfig.getValidator("sequenceID")
                serialNumberValidator = beConfig.getValidator("serialNumber")
            }
        }

        Column {
            id: column
            anchors.fill: parent
            spacing: root.contentSpacing

            // The room the last run's verdict takes above the fields, when shown.
            readonly property real verdictHeight: verdictBanner.visible ? verdictBanner.height + spacing : 0

            // The station may bring the operator back here after a run: its verdict first.
            RunVerdictBanner {
                id: verdictBanner
                objectName: "selectionRunVerdict"
                width: parent.width
            }

            UiTextField {
                id: sequenceField
                objectName: "sequenceField"
                width: parent.width
                //% "Sequence reference"
                title: qsTrId("SelectSequencePanel_Sequence_reference")
                disableBarecodeListen: d.scriptLaunch
                onActiveFocusChanged: {
                    d.updateSelectSerial()
                    if (activeFocus) {
                        d.inSequenceFocusChange = true
                        d.reset()
                        d.inSequenceFocusChange = false
                    }
                }
                onTextChanged: {
                    if (activeFocus && !d.settingText)
                        d.sequenceTyped(text)
                }
                onEditionDone: Qt.callLater(d.selectCurrentSequence)
            }

            UiProxyModelListView {
                id: sequenceList
                objectName: "sequenceList"
                showTitles: true
                width: parent.width
                height: column.height - column.verdictHeight - sequenceField.height - buttonsRow.height - 2 * column.spacing
                visible: !panel.showSerialSelection
                model: d.hasSequencer ? sequencer.sequencesList : null
                enabled: !d.selectionLocked
                selectFirstOnFocus: false
                onActiveFocusChanged: d.updateSelectSerial()
                onSigItemClicked: d.selectSequenceRow(index)
                onEnterKeyPressedOnIndex: {
                    if (index >= 0)
                        d.selectSequenceRow(index)
                }
                onCountChanged: {
                    if (d.waitingForCount && count === 1) {
                        d.waitingForCount = false
                        d.selectSequenceRow(0)
                    }
                }
            }

            UiTextField {
                id: serialField
                objectName: "serialField"
                width: parent.width
                visible: panel.showSerialSelection
                //% "Product ID"
                title: qsTrId("SelectSequencePanel_Product_ID")
                placeholderText: LaunchController.newDefaultSerialNumber
                // The number a new run takes when none is typed: shown faded
                // in the empty field, so that nobody starts a run under a
                // number they did not see.
                placeholderTextColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.5)
                maximumLength: 42
                validator: RegularExpressionValidator {
                    regularExpression: /[A-Za-z0-9\-$+%]{0,42}/
                }
                onActiveFocusChanged: {
                    if (activeFocus)
                        d.serialFocusTaken()
                }
                onTextChanged: {
                    if (visible && activeFocus && !d.settingText)
                        d.serialTyped(text)
                }
                onEditionDone: startTimer.restart()
            }

            RunsListView {
                id: serialList
                objectName: "serialList"
                width: parent.width
                height: column.height - column.verdictHeight - sequenceField.height - serialField.height - buttonsRow.height
                        - 3 * column.spacing
                visible: panel.showSerialSelection
                model: d.hasSequencer ? sequencer.resultList : null
                sequenceText: sequenceField.text
                selectFirstOnFocus: false
                onSigItemClicked: d.pickRun(index)
                // The run chosen with the arrow keys is the one started, under its own product ID.
                onEnterKeyPressedOnIndex: {
                    if (index < 0)
                        return
                    d.setText(serialField, sequencer.getSerialNumberByProxyIndex(index))
                    d.startSequence(false)
                }
                onCurrentIndexChanged: root.clearError()
            }

            Row {
                id: buttonsRow
                objectName: "buttonsRow"
                anchors.right: parent.right
                spacing: root.contentSpacing
                height: Style.btBigSize

                UiButton {
                    id: deleteButton
                    objectName: "deleteButton"
                    width: Math.min(implicitWidth, column.width / 3 - root.contentSpacing)
                    visible: d.mayDeleteResults && serialList.visible
                    enabled: serialList.currentIndex >= 0 && !root.waitingValidation
                    iconName: "icon-trash"
                    //% "Delete"
                    title: qsTrId("_Delete")
                    onClicked: d.askDeletion()
                }

                UiButton {
                    id: resetButton
                    objectName: "resetButton"
                    width: Math.min(implicitWidth, column.width / 3 - root.contentSpacing)
                    visible: panel.continueSequence && (startButton.enabled || root.waitingValidation)
                    enabled: !root.waitingValidation
                    iconName: "icon-ccw"
                    backgroundColor: "#DC143C"
                    //% "Reset"
                    title: qsTrId("SelectSequencePanel_Reset")
                    onClicked: d.startSequence(true)
                }

                UiButton {
                    id: startButton
                    objectName: "startButton"
                    width: Math.min(implicitWidth, column.width / 3 - root.contentSpacing)
                    visible: !root.sequenceDone
                    enabled: panel.seqModelIndex >= 0 && d.sequencerReady && !root.waitingValidation
                             && d.serialNumberValid
                    iconName: "icon-play"
                    backgroundColor: panel.continueSequence ? "#137080" : Style.widgetBackgroundColor
                    title: !d.sequencerReady
                           //% "Loading..."
                           ? qsTrId("SelectSequencePanel_Loading___")
                           : panel.continueSequence
                             //% "Continue"
                             ? qsTrId("SelectSequencePanel_Continue")
                             //% "New"
                             : qsTrId("SelectSequencePanel_New")
                    onClicked: d.startSequence(false)
                }
            }
        }
    }

    DeleteFileConfirmationPopup {
        id: deletePopup
        onConfirmOperation: d.deletionConfirmed(confirmed, alsoDeleteAssociated)
    }

    QtObject {
        id: d

        readonly property bool hasSequencer: typeof sequencer !== "undefined" && sequencer !== null
        readonly property bool sequencerReady: hasSequencer && sequencer.sequencerAvailable
        readonly property bool scriptLaunch: typeof beConfig !== "undefined" && beConfig !== null
                                             && beConfig.sequenceScriptLaunch
        readonly property bool selectionLocked: typeof beConfig !== "undefined" && beConfig !== null
                                                && beConfig.operatorCannotSelectSequence
                                                && typeof accessControlManager !== "undefined"
                                                && accessControlManager !== null
                                                && accessControlManager.isCurrentUserInDefaultGroup
        readonly property bool serialNumberValid: LaunchController.checkSerialNumberValidity(
                                                      panel.serialNumber, panel.serialNumberValidator)
        property bool mayDeleteResults: false

        // What the operator typed or scanned into the sequence field.
        property string rawInput: ""
        // The sequence field was validated while the list held several rows.
        property bool waitingForCount: false
        // Texts written by the panel are no operator input.
        property bool settingText: false
        // The sequence field is taking the focus (and resetting the panel).
        property bool inSequenceFocusChange: false
        // The results database whose deletion is being confirmed.
        property string pendingDeletion: ""
        property bool awaitingAssociated: false
        // The base name of the sequence of the pending request.
        property string pendingBaseName: ""
        // The base name of the row last chosen in the list.
        property string chosenBaseName: ""

        function log(line) {
            if (typeof application !== "undefined" && application)
                application.log(line)
        }

        function setText(field, text) {
            var wasLocked = field.commitLocked
            settingText = true
            field.lockTimer()
            field.text = text
            if (!wasLocked)
                field.unlockTimer()
            settingText = false
        }

        function readRights() {
            mayDeleteResults = typeof accessControlManager !== "undefined" && accessControlManager !== null
                    && accessControlManager.isLoggedUserAllowed(AppRights.C_usDeleteResults)
        }

        function updateSelectSerial() {
            panel.selectSerial = !sequenceField.activeFocus && !sequenceList.activeFocus
        }

        function updateContinueMode() {
            panel.continueSequence = hasSequencer
                    && sequencer.checkContinueMode(panel.serialNumber, panel.seqModelIndex)
        }

        // The field shows the chosen sequence as the list names it; the
        // launch needs its base name, or what was typed or scanned when no
        // row is chosen.
        function selectedBaseName() {
            var name = sequenceList.selectedBaseName()
            if (name !== "")
                return name
            return chosenBaseName !== "" ? chosenBaseName : sequenceField.text
        }

        // --- choosing the sequence ---------------------------------------

        function sequenceTyped(text) {
            waitingForCount = false
            rawInput = text
            chosenBaseName = ""
            if (text === "") {
                reset()
                return
            }
            if (sequenceList.currentIndex >= 0)
                sequenceList.currentIndex = -1
            sequencer.setSequencesFilter(text, panel.sequenceIdValidator)
        }

        // The sequence the filter leaves, when it leaves exactly one; else
        // the first time the list comes down to one.
        function selectCurrentSequence() {
            if (!hasSequencer)
                return
            if (sequenceList.count === 1) {
                waitingForCount = false
                selectSequenceRow(0)
            } else {
                waitingForCount = true
            }
        }

        function selectSequenceRow(row) {
            if (row < 0 || row >= sequenceList.count)
                return
            sequenceList.currentIndex = row
            chosenBaseName = sequenceList.selectedBaseName()
            var shown = sequenceList.selectedText()
            setText(sequenceField, shown !== "" ? shown : selectedBaseName())
            startSerialSelection()
            if (panel.launchSequenceAuto) {
                panel.launchSequenceAuto = false
                startSequence(false)
            }
        }

        function startSerialSelection() {
            setText(serialField, "")
            sequencer.setResultFilter("", selectedBaseName())
            serialList.currentIndex = -1
            panel.selectSerial = true
            // Within the sequence field's own focus change the focus would
            // go back to that field, and reset the panel once more.
            if (inSequenceFocusChange)
                Qt.callLater(focusSerialField)
            else
                focusSerialField()
        }

        function focusSerialField() {
            if (serialField.visible)
                serialField.forceActiveFocus()
        }

        // --- choosing the serial number ----------------------------------

        function serialTyped(text) {
            if (serialList.currentIndex >= 0)
                serialList.currentIndex = -1
            sequencer.setResultFilter(text, selectedBaseName())
            root.clearError()
        }

        // A run picked in the list fills the field with its product ID, all
        // of it selected: what the operator types or scans next replaces it
        // (and drops the picked row), rather than add to it.
        function pickRun(row) {
            setText(serialField, sequencer.getSerialNumberByProxyIndex(row))
            serialField.forceActiveFocus()
            serialField.selectAll()
        }

        function serialFocusTaken() {
            root.clearError()
            if (root.sequenceSnToLoad === "")
                return
            var serial = root.sequenceSnToLoad
            root.sequenceSnToLoad = ""
            setText(serialField, serial)
            sequencer.setResultFilter(serial, selectedBaseName())
            startTimer.restart()
        }

        function startFromSerialField() {
            if (panel.serialNumber === "")
                return
            if (serialList.count > 0) {
                // The run of exactly this product ID, picked or not, is the
                // one started ("SN5", not the newer "SN50" the filter also
                // leaves); otherwise the first the filter leaves.
                if (serialList.currentIndex < 0
                        || sequencer.getSerialNumberByProxyIndex(serialList.currentIndex) !== panel.serialNumber)
                    serialList.currentIndex = Math.max(0, runRowOf(panel.serialNumber))
                serialList.forceActiveFocus()
            }
            startSequence(false)
        }

        // The row of the run of \a serial among those listed; -1 when none.
        function runRowOf(serial) {
            for (var row = 0; row < serialList.count; ++row) {
                if (sequencer.getSerialNumberByProxyIndex(row) === serial)
                    return row
            }
            return -1
        }

        // --- the launch request ------------------------------------------

        function startSequence(reset) {
            if (root.waitingValidation || panel.seqModelIndex < 0 || !sequencerReady)
                return
            var baseName = selectedBaseName()
            var serial = panel.serialNumber
            var mode = reset ? 2 : 0
            pendingBaseName = baseName
            root.pendingSource = "ui_operator:" + Date.now()
            validationTimer.restart()
            log("[-- GUI --] : Launch request " + root.pendingSource + " of " + baseName + " for " + serial
                + " (mode " + mode + ")")
            LaunchController.requestSequenceLaunchByBaseName(baseName, serial, mode, root.pendingSource, rawInput,
                                                             serialList.currentIndex)
        }

        function dropPendingRequest() {
            validationTimer.stop()
            root.pendingSource = ""
        }

        function launchAccepted(validation) {
            var baseName = pendingBaseName
            dropPendingRequest()
            if (!validation.isReset) {
                sequencer.setLastSequenceId(baseName)
                panel.sequenceStarted = true
            }
            root.panelOkClicked()
        }

        // The refusal tells its own reason, in the operator's language;
        // one without a text is a fault of its requester.
        function launchRefused(validation) {
            dropPendingRequest()
            root.showError(validation.displayMessage !== ""
                           ? validation.displayMessage
                           : qsTrId("SelectSequencePanel_LaunchError_Internal"))
        }

        // --- clearing, resetting, activation ------------------------------

        function clearPanel() {
            setText(sequenceField, "")
            chosenBaseName = ""
            root.sequenceSnToLoad = ""
            root.clearError()
            root.sequenceDone = false
            sequenceList.currentIndex = -1
            setText(serialField, "")
            serialList.currentIndex = -1
            if (hasSequencer)
                sequencer.setSequencesFilter("", panel.sequenceIdValidator)
        }

        // Clears the panel and offers the last sequence again, which starts
        // at once when the sequencer numbers the products itself.
        function reset() {
            clearPanel()
            rawInput = ""
            waitingForCount = false
            if (!hasSequencer)
                return
            var row = sequencer.lastSequenceIndex()
            sequencer.setLastSequenceId("")
            if (row >= 0) {
                panel.launchSequenceAuto = sequencer.sequenceAutoSerialNumber()
                selectSequenceRow(row)
            }
        }

        function resetAndFocusSequence() {
            if (sequenceField.activeFocus)
                reset()
            else
                sequenceField.forceActiveFocus()
        }

        function applyActivity() {
            clearPanel()
            if (root.isActive) {
                readRights()
                if (hasSequencer)
                    sequencer.loadSequencesDirectory()
                panel.sequenceStarted = false
                resetAndFocusSequence()
            } else {
                dropPendingRequest()
                if (!panel.sequenceStarted && hasSequencer)
                    sequencer.setLastSequenceId("")
            }
        }

        // --- launch script -------------------------------------------------

        function barcodeScanned(text) {
            clearPanel()
            rawInput = ""
            var result = typeof LaunchController.getDataFromLaunchScript === "function"
                    ? LaunchController.getDataFromLaunchScript(text) : null
            if (result === null)
                log("ERROR: no launch script service to read the scanned code")
            if (result && result.errorMessage !== undefined) {
                root.showError(String(result.errorMessage))
            } else if (result && result.sequenceId !== undefined) {
                var sequenceId = String(result.sequenceId)
                rawInput = sequenceId
                setText(sequenceField, sequenceId)
                sequencer.setSequencesFilter(sequenceId, panel.sequenceIdValidator)
                if (result.serialNumber !== undefined)
                    root.sequenceSnToLoad = String(result.serialNumber)
                else if (result.autoStart !== undefined)
                    root.sequenceSnToLoad = serialField.placeholderText
                scriptSelectionTimer.restart()
            } else {
                //% "ERROR: Barecode reader returned incorrect data"
                root.showError(qsTrId("Sequencer_ERROR_Barecode_reader_returned_incorrect_data"))
            }
        }

        // --- deleting a pending result -------------------------------------

        function askDeletion() {
            var name = sequencer.getResultsFilesModelFullFileNameAt(serialList.currentIndex)
            if (name === "")
                return
            pendingDeletion = name
            // Its companions are looked for on a worker: the popup opens with the answer.
            awaitingAssociated = true
            ResultsController.findAssociatedResultFiles(name)
        }

        function deletionConfirmed(confirmed, alsoAssociated) {
            var name = pendingDeletion
            if (!confirmed) {
                pendingDeletion = ""
                return
            }
            if (name !== "")
                ResultsController.deleteResultsDatabase(name, alsoAssociated)
        }

        function deletionDone(doneOk, message, dbFileName) {
            pendingDeletion = ""
            if (doneOk) {
                serialList.currentIndex = -1
                sequencer.setResultFilter(serialField.text, selectedBaseName())
            } else {
                //% "Failed to delete result '%1': %2"
                root.showError(TextArgs.withArgs(qsTrId("_Delete_result_failed"), [dbFileName, message]))
            }
        }
    }

    Timer {
        id: validationTimer
        objectName: "validationTimer"
        interval: root.validationTimeout
        onTriggered: {
            d.dropPendingRequest()
            //% "Sequencer did not respond to the launch request"
            root.showError(qsTrId("SelectSequencePanel_LaunchError_Timeout"))
        }
    }

    Timer {
        id: startTimer
        objectName: "startTimer"
        interval: root.startDelay
        onTriggered: d.startFromSerialField()
    }

    Timer {
        id: scriptSelectionTimer
        interval: root.startDelay
        onTriggered: d.selectCurrentSequence()
    }

    Connections {
        target: LaunchController
        enabled: root.isActive && root.waitingValidation
        ignoreUnknownSignals: true
        function onSigSequenceLaunchValid(source, validation) {
            if (source === root.pendingSource)
                d.launchAccepted(validation)
        }
        function onSigSequenceLaunchInvalid(source, validation) {
            if (source === root.pendingSource)
                d.launchRefused(validation)
        }
    }

    Connections {
        target: typeof application !== "undefined" ? application : null
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbStart() {
            if (d.sequencerReady && (serialList.activeFocus || serialField.activeFocus))
                d.startSequence(false)
        }
        function onSigCmdCbStop() { d.resetAndFocusSequence() }
        function onSigCmdCbReturn() { d.resetAndFocusSequence() }
        function onSigTextSetByBarcode(text, carriageReturn) {
            if (sequenceField.activeFocus && d.scriptLaunch)
                d.barcodeScanned(text)
        }
    }

    Connections {
        target: ResultsController
        enabled: root.isActive
        function onResultsDatabaseDeleted(doneOk, message, dbFileName, associatedDeletedFiles) {
            if (d.pendingDeletion !== "" && dbFileName === d.pendingDeletion)
                d.deletionDone(doneOk, message, dbFileName)
        }
        function onAssociatedResultFilesFound(dbFileName, files) {
            if (!d.awaitingAssociated || d.pendingDeletion === "" || dbFileName !== d.pendingDeletion)
                return
            d.awaitingAssociated = false
            deletePopup.show(dbFileName, files)
        }
    }

    Connections {
        target: d.hasSequencer ? sequencer : null
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigSetError(error) {
            d.dropPendingRequest()
            root.showError(error.message, error.details)
        }
        function onSigSetErrorMessage(errorMessage) {
            if (root.onError)
                return
            d.dropPendingRequest()
            root.showError(errorMessage)
        }
        function onSigErrorSequenceDone() {
            root.sequenceDone = true
            //% "ERROR: Sequence already done"
            root.showError(qsTrId("SelectSequencePanel_ERROR__Sequence_already_done"))
        }
        function onSigOpenOperationOnLastSequence() { d.reset() }
        // The pending runs of the chosen sequence are read in the background.
        function onSigResultsChanged() { d.updateContinueMode() }
    }

    Connections {
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { d.readRights() }
    }
}
