import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import Station.Results 1.0
import "../widgets/text_args.js" as TextArgs

// The choice of what to rework: a stored sequence, one of its results
// reports, a repair comment and the steps to do again. The rework chart
// of BeSelectReworkPanel decides the screen state; the panel shows that
// state's fields and forwards the operator's actions to it. A report can
// also be deleted here by a user holding the right to delete results.
//
// The page is told to go to production once the rework run is started
// (panelOkClicked), or to close once the notes alone are saved
// (panelCloseClicked).
RootTileBase {
    id: root
    objectName: "SelectSequenceReworkPanel"

    readonly property alias backend: backend
    readonly property string screenState: panel.state

    signal panelOkClicked()
    signal panelCloseClicked()

    BeSelectReworkPanel {
        id: backend
        objectName: "reworkBackend"
        applicationObject: typeof application !== "undefined" ? application : null
        sequencerObject: typeof sequencer !== "undefined" ? sequencer : null
        sequenceIdValidator: typeof beConfig !== "undefined" && beConfig ? beConfig.getValidator("sequenceID") : ""
        serialNumberValidator: typeof beConfig !== "undefined" && beConfig ? beConfig.getValidator("serialNumber")
                                                                           : ""

        onGuiStateChanged: panel.state = guiState
        onStartWaiting: root.startWaiting(message, origin)
        onStopWaiting: root.stopWaiting()
        // The error takes the place of a wait it ends (a failed load).
        onErrorOccurred: {
            root.stopWaiting()
            root.showError(message, origin)
        }
        onClearError: root.clearError()
        onStartRework: root.panelOkClicked()
        onClosePanel: root.panelCloseClicked()
        onSequencesListIndexChanged: sequenceList.currentIndex = sequencesListIndex
        onResultsListIndexChanged: resultsList.currentIndex = resultsListIndex
    }

    Component.onCompleted: d.readRights()

    content: Item {
        id: panel
        objectName: "selectReworkContent"
        anchors.fill: parent
        enabled: root.sequencerAvailable

        onStateChanged: d.focusState()

        Column {
            id: column
            anchors.fill: parent
            spacing: root.contentSpacing

            UiTextField {
                id: sequenceField
                objectName: "sequenceField"
                width: parent.width
                visible: false
                //% "Sequence reference"
                title: qsTrId("SelectSequencePanel_Sequence_reference")
                externalValue: d.shownSequence
                onFocusTaken: backend.clickInFilterSequenceField()
                onTextChanged: {
                    if (activeFocus)
                        backend.filterSequences(text)
                }
            }

            UiProxyModelListView {
                id: sequenceList
                objectName: "sequenceList"
                showTitles: true
                width: parent.width
                height: d.listHeight
                visible: false
                model: d.hasSequencer ? sequencer.sequencesList : null
                selectFirstOnFocus: false
                onSigItemClicked: backend.selectSequence(index)
                onDoubleClickedOnIndex: d.pickSequence(index)
                onEnterKeyPressedOnIndex: d.pickSequence(index)
            }

            UiTextField {
                id: resultsField
                objectName: "resultsField"
                width: parent.width
                visible: false
                //% "Report reference"
                title: qsTrId("SelectReportPanel_Report_reference")
                externalValue: d.shownResults
                onFocusTaken: backend.clickInFilterResultsField()
                onTextChanged: {
                    if (activeFocus)
                        backend.filterResults(text)
                }
            }

            RunsListView {
                id: resultsList
                objectName: "resultsList"
                width: parent.width
                height: d.listHeight
                visible: false
                model: d.hasSequencer ? sequencer.resultList : null
                // The chosen sequence as its list names it; the field holds its file's name.
                sequenceText: sequenceList.currentItem ? sequenceList.currentItem.rowText : ""
                selectFirstOnFocus: false
                onSigItemClicked: backend.selectResults(index)
                onDoubleClickedOnIndex: d.pickResults(index)
                onEnterKeyPressedOnIndex: d.pickResults(index)
            }

            UiTextArea {
                id: commentArea
                objectName: "commentArea"
                width: parent.width
                height: d.listHeight
                visible: false
                //% "Repair comment for the report"
                title: qsTrId("ReworkComment_Comment_combo")
                externalValue: backend.commentFieldValue
                onTextChanged: backend.submitComment(text)
            }

            ListView {
                id: stepsList
                objectName: "stepsList"
                width: parent.width
                height: d.listHeight
                visible: false
                clip: true
                focus: false
                boundsBehavior: Flickable.StopAtBounds
                model: backend.orderedSteps
                delegate: stepRow
                ScrollBar.vertical: ScrollBar {
                    objectName: "stepsScrollBar"
                    policy: stepsList.contentHeight > stepsList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
            }

            Row {
                id: buttonsRow
                objectName: "buttonsRow"
                anchors.right: parent.right
                spacing: root.contentSpacing
                height: Style.btBigSize
                visible: false

                UiButton {
                    id: deleteButton
                    objectName: "deleteButton"
                    width: d.buttonWidth
                    visible: false
                    enabled: backend.resultsListIndex >= 0
                    iconName: "icon-trash"
                    //% "Delete"
                    title: qsTrId("_Delete")
                    onClicked: d.askDeletion()
                }

                UiButton {
                    id: notesOnlyButton
                    objectName: "notesOnlyButton"
                    width: d.buttonWidth
                    visible: false
                    enabled: backend.commentFieldValue !== ""
                    iconName: "icon-commenting"
                    //% "Notes only"
                    title: qsTrId("SelectSequencePanel_Notes_Only")
                    onClicked: backend.clickOnNotesOnlyButton()
                }

                UiButton {
                    id: backButton
                    objectName: "backButton"
                    width: d.buttonWidth
                    visible: false
                    iconName: "icon-left-big"
                    //% "Back"
                    title: qsTrId("SelectSequencePanel_Back")
                    onClicked: backend.clickOnBackButton()
                }

                UiButton {
                    id: validateButton
                    objectName: "validateButton"
                    width: d.buttonWidth
                    enabled: false
                    iconName: "icon-right-big"
                    //% "Continue"
                    title: qsTrId("SelectSequencePanel_Continue")
                    onClicked: backend.clickOnValidateButton()
                }
            }
        }

        states: [
            State {
                name: "Idle"
            },
            State {
                name: "SequenceSelection"
                PropertyChanges { target: sequenceField; visible: true }
                PropertyChanges { target: sequenceList; visible: true }
                PropertyChanges { target: buttonsRow; visible: true }
                PropertyChanges { target: validateButton; enabled: backend.sequencesListIndex >= 0 }
            },
            State {
                name: "ResultsSelection"
                PropertyChanges { target: sequenceField; visible: true }
                PropertyChanges { target: resultsField; visible: true }
                PropertyChanges { target: resultsList; visible: true }
                PropertyChanges { target: buttonsRow; visible: true }
                PropertyChanges { target: deleteButton; visible: d.mayDeleteResults }
                PropertyChanges { target: validateButton; enabled: backend.resultsListIndex >= 0 }
            },
            State {
                name: "CommentEntry"
                PropertyChanges { target: sequenceField; visible: true }
                PropertyChanges { target: resultsField; visible: true }
                PropertyChanges { target: commentArea; visible: true }
                PropertyChanges { target: buttonsRow; visible: true }
                PropertyChanges { target: notesOnlyButton; visible: true }
                PropertyChanges { target: validateButton; enabled: backend.commentFieldValue !== "" }
            },
            State {
                name: "StepsSelection"
                PropertyChanges { target: sequenceField; visible: true }
                PropertyChanges { target: resultsField; visible: true }
                PropertyChanges { target: stepsList; visible: true }
                PropertyChanges { target: buttonsRow; visible: true }
                PropertyChanges { target: backButton; visible: true }
                PropertyChanges { target: validateButton; enabled: backend.hasStepsToRework }
            },
            State {
                name: "Waiting"
            },
            State {
                name: "Error"
                PropertyChanges { target: buttonsRow; visible: true }
                PropertyChanges { target: validateButton; enabled: root.onError }
            }
        ]
    }

    Component {
        id: stepRow

        Item {
            id: row
            objectName: "stepRow_" + index

            readonly property var step: modelData
            readonly property int status: step ? step.status : DAbstractGui.CeGsWaiting
            // A step the run has not come to yet cannot be reworked.
            readonly property bool selectable: step !== null && step.reworkable
                                               && (status === DAbstractGui.CeGsRunning
                                                   || status === DAbstractGui.CeGsPaused
                                                   || status === DAbstractGui.CeGsSuccess
                                                   || status === DAbstractGui.CeGsFailure)
            readonly property string stepType: step && step.properties && step.properties.type !== undefined
                                               ? String(step.properties.type) : ""
            readonly property bool checked: step !== null && step.reworkToDo

            width: ListView.view ? ListView.view.width : 0
            height: Style.list.itemHeight

            UiListViewItemBackground {
                anchors.fill: parent
                listIndex: index
                currentIndex: -1
                model: []
            }

            Row {
                anchors.fill: parent
                anchors.leftMargin: Style.baseWidth
                anchors.rightMargin: Style.baseWidth
                spacing: Style.baseWidth

                UiCheckBox {
                    id: rowCheck
                    objectName: "stepCheck"
                    anchors.verticalCenter: parent.verticalCenter
                    // A row is lower than a field: the box keeps within it.
                    markSize: Math.round(0.7 * row.height)
                    height: row.height
                    checked: row.checked
                    enabled: row.selectable
                    opacity: enabled ? 1 : 0.3
                    focusPolicy: Qt.NoFocus
                    detachChangingOnClick: true
                }

                UiGlyph {
                    objectName: "stepIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    height: row.height * 0.7
                    width: height
                    name: row.stepType !== "" ? AppData.getStepIconFromTag(row.stepType) : ""
                    color: Style.foregroundColor
                }

                Text {
                    objectName: "stepText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - x - statusGlyph.width - 3 * Style.baseWidth
                    text: !row.step ? "" : row.step.info !== "" ? row.step.name + " - " + row.step.info : row.step.name
                    font: Style.fontH4
                    color: Style.foregroundColor
                    elide: Text.ElideRight
                }

                UiGlyph {
                    id: statusGlyph
                    objectName: "stepStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    height: row.height * 0.7
                    width: height
                    name: row.status === DAbstractGui.CeGsFailure ? "icon-cancel"
                                                                 : row.status === DAbstractGui.CeGsSuccess ? "icon-ok"
                                                                                                          : ""
                    color: row.status === DAbstractGui.CeGsFailure ? Style.alarmTextColor : Style.widgetSuccessBorderColor
                }
            }

            // Over the whole row, the check box included: the back-end
            // decides whether the step is to be reworked.
            MouseArea {
                objectName: "stepRowArea"
                anchors.fill: parent
                enabled: row.selectable
                onClicked: backend.clickOnStep(index)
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
        property bool mayDeleteResults: false
        // The report whose deletion is being confirmed or carried out.
        property string pendingDeletion: ""
        property bool awaitingAssociated: false
        // The fields name what was chosen as the lists show it, the sequence
        // by its reference and title, the report by its product ID; the
        // back-end keeps the files' names, and the filter text while none
        // is chosen.
        readonly property string shownSequence: backend.sequencesListIndex >= 0 && sequenceList.currentItem
                                                ? sequenceList.currentItem.rowText : backend.sequenceFieldValue
        readonly property string shownResults: backend.resultsListIndex >= 0 && resultsList.currentItem
                                               ? resultsList.currentItem.rowSerialNumber : backend.resultsFieldValue

        readonly property real fieldHeight: Style.field.implicitHeight
        readonly property real listHeight: Math.max(Style.list.itemHeight,
                                                    column.height - 2 * fieldHeight - Style.btBigSize
                                                    - 3 * column.spacing)
        readonly property real buttonWidth: Math.min(32 * Style.baseWidth, column.width / 4 - root.contentSpacing)

        function readRights() {
            mayDeleteResults = typeof accessControlManager !== "undefined" && accessControlManager !== null
                    && accessControlManager.isLoggedUserAllowed(AppRights.C_usDeleteResults)
        }

        function focusState() {
            switch (panel.state) {
            case "SequenceSelection":
                sequenceField.forceActiveFocus()
                break
            case "ResultsSelection":
                resultsField.forceActiveFocus()
                break
            case "CommentEntry":
                commentArea.forceActiveFocus()
                break
            case "StepsSelection":
                stepsList.forceActiveFocus()
                break
            default:
                break
            }
        }

        function pickSequence(row) {
            if (row < 0)
                return
            backend.selectSequence(row)
            backend.clickOnValidateButton()
        }

        function pickResults(row) {
            if (row < 0)
                return
            backend.selectResults(row)
            backend.clickOnValidateButton()
        }

        function askDeletion() {
            if (!hasSequencer)
                return
            var name = sequencer.getResultsFilesModelFullFileNameAt(backend.resultsListIndex)
            if (name === "")
                return
            pendingDeletion = name
            // Its companions are looked for on a worker: the popup opens with the answer.
            awaitingAssociated = true
            ResultsController.findAssociatedResultFiles(name)
        }

        function deletionConfirmed(confirmed, alsoAssociated) {
            var name = pendingDeletion
            if (!confirmed || name === "") {
                pendingDeletion = ""
                return
            }
            ResultsController.deleteResultsDatabase(name, alsoAssociated)
        }

        function deletionDone(doneOk, message, dbFileName) {
            pendingDeletion = ""
            if (doneOk) {
                backend.selectResults(-1)
                resultsList.currentIndex = -1
                backend.filterResults(backend.resultsFieldValue)
            } else {
                //% "Failed to delete result '%1': %2"
                root.showError(TextArgs.withArgs(qsTrId("_Delete_result_failed"), [dbFileName, message]),
                               "SelectSequenceReworkPanel")
            }
        }
    }

    Connections {
        target: ResultsController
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
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { d.readRights() }
    }
}
