import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import App 1.0
import Station.Controls 1.0
import Station.Results 1.0
import "../panels"
import "../widgets/text_args.js" as TextArgs

// The results of finished runs, from the main menu. The first page lists
// the PDF reports to view, print or delete; the second lists the results
// databases, renders a PDF report from one with a chosen template, or
// deletes one with its associated files. Both lists name a run by its
// product, sequence, date and state, not by its files' names. Deleting needs the right to
// delete results: without it no delete button shows.
//
// The panel only forwards the operator's choices to the report models,
// the sequencer's results list and the results controller, and shows their
// answers.
RootTileBase {
    id: root
    objectName: "SelectReportPanel"

    // The selected PDF report of the first page, "" when none.
    readonly property string currentReference: ResultsController.selectedReport
    // false: the PDF reports; true: the results databases.
    property bool showResults: false
    // The choices of the results page and the deletion waiting for its
    // confirmation are the results controller's.
    readonly property string selectedResultFileName: ResultsController.selectedResultFileName
    readonly property string selectedResultBaseName: ResultsController.selectedResultBaseName
    readonly property string selectedTemplate: ResultsController.selectedTemplate
    readonly property string retrievedTemplate: ResultsController.retrievedTemplate
    readonly property bool readingTemplate: ResultsController.readingTemplate
    readonly property bool generating: ResultsController.generating
    readonly property string generatedPdfFileName: ResultsController.generatedPdfFileName
    // 0: the selection of a results database; 1: its generation is done.
    readonly property int resultsView: ResultsController.generationDone ? 1 : 0
    readonly property string pendingDeletionKind: ResultsController.pendingDeletionKind
    readonly property string pendingDeletionName: ResultsController.pendingDeletionName

    readonly property bool hasSelection: currentReference !== ""
    readonly property bool reportsReady: d.hasReportModels && reportModels.ready
    readonly property bool mayDelete: d.mayDelete

    signal sigPrintReport()
    signal sigViewReport()
    signal sigClose()
    signal sigGeneration(bool isDoing)

    onSigOpened: {
        d.readRights()
        if (showResults)
            d.openResults()
        else
            d.openReports()
    }
    Component.onCompleted: d.readRights()
    // The generation holds the tile popup open and the frame waits for it.
    onGeneratingChanged: {
        sigGeneration(generating)
        if (generating) {
            //% "Generating file %1..."
            startWaiting(TextArgs.withArgs(qsTrId("SelectReportPanel_Generating_file"),
                                           [d.fileNameOf(selectedResultFileName)]), "generation")
        } else if (waitingSource === "generation") {
            stopWaiting()
        }
    }
    onSigClosed: {
        d.clearReports()
        d.resetResults()
    }
    onShowResultsChanged: {
        if (!isActive)
            return
        if (showResults) {
            if (waitingSource === "reportModels") {
                d.waitingReady = false
                stopWaiting()
            }
            d.clearReports()
            d.openResults()
        } else {
            d.resetResults()
            d.openReports()
        }
    }

    content: Item {
        id: panel
        objectName: "selectReportContent"
        anchors.fill: parent
        enabled: root.sequencerAvailable

        UiSwitch {
            id: pageSwitch
            objectName: "pageSwitch"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !(root.showResults && root.resultsView === 1)
            checked: root.showResults
            //% "PDF reports"
            leftText: qsTrId("SelectReportPanel_PDF_Reports")
            //% "Database results"
            rightText: qsTrId("SelectReportPanel_Database_Results")
            onToggled: root.showResults = checked
        }

        // -- Page 1: the PDF reports ----------------------------------------

        Column {
            id: reportsPage
            objectName: "reportsPage"
            anchors.top: pageSwitch.bottom
            anchors.topMargin: root.contentSpacing
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: root.contentSpacing
            visible: !root.showResults

            UiTextField {
                id: reportFilter
                objectName: "reportFilter"
                width: parent.width
                //% "Report reference"
                title: qsTrId("SelectReportPanel_Report_reference")
                onFocusTaken: d.clearReportSelection()
                onTextChanged: {
                    if (activeFocus && d.hasReportModels)
                        reportModels.setFilterWildcard(text)
                }
            }

            // A report reads as the run it belongs to; its name's reference is what is viewed, printed or deleted.
            RunsListView {
                id: reportList
                objectName: "reportList"
                width: parent.width
                height: d.listHeight(reportsPage.height)
                model: reportRows
                //% "Date"
                dateTitle: qsTrId("SelectReportPanel_Date")
                selectFirstOnFocus: false
                onSigItemClicked: d.selectReport(index)
                onDoubleClickedOnIndex: d.viewReportAt(index)
                onEnterKeyPressedOnIndex: d.viewReportAt(index)
                onCountChanged: if (count === 0) d.clearReportSelection()
            }

            Row {
                id: reportButtons
                objectName: "reportButtons"
                anchors.right: parent.right
                spacing: root.contentSpacing

                UiButton {
                    objectName: "viewButton"
                    width: d.buttonWidth
                    enabled: root.hasSelection && root.reportsReady
                    iconName: "icon-eye"
                    //% "View"
                    title: qsTrId("SelectReportPanel_View")
                    onClicked: d.viewReport(root.currentReference)
                }
                UiButton {
                    id: printButton
                    objectName: "printButton"
                    width: d.buttonWidth
                    enabled: root.hasSelection && root.reportsReady
                    iconName: "icon-print"
                    //% "Print"
                    title: qsTrId("SelectReportPanel_Print")
                    onClicked: d.askPrinter()
                }
                UiButton {
                    objectName: "deleteReportButton"
                    width: d.buttonWidth
                    visible: root.mayDelete
                    enabled: root.hasSelection && ResultsController.selectedReportFileName !== ""
                    iconName: "icon-trash"
                    //% "Delete"
                    title: qsTrId("_Delete")
                    onClicked: d.askDeletion("pdf", ResultsController.selectedReportFileName, [])
                }
            }
        }

        // -- Page 2: the results databases ----------------------------------

        Column {
            id: resultsPage
            objectName: "resultsPage"
            anchors.top: pageSwitch.bottom
            anchors.topMargin: root.contentSpacing
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: root.contentSpacing
            visible: root.showResults && root.resultsView === 0

            UiTextField {
                id: resultFilter
                objectName: "resultFilter"
                width: parent.width
                //% "Result reference"
                title: qsTrId("SelectReportPanel_Result_reference")
                onFocusTaken: d.clearResultSelection()
                onTextChanged: {
                    if (activeFocus && d.hasSequencer)
                        sequencer.setAllResultsFilter(text)
                }
            }

            RunsListView {
                id: resultList
                objectName: "resultList"
                width: parent.width
                // The template line keeps its place, shown or not: a result
                // picked with a template of its own never moves the buttons
                // under the next click.
                height: d.listHeight(resultsPage.height) - templateLine.height - resultsPage.spacing
                model: d.hasSequencer ? sequencer.resultList : null
                selectFirstOnFocus: false
                onSigItemClicked: d.selectResult(index)
                onDoubleClickedOnIndex: d.generateAt(index)
                onEnterKeyPressedOnIndex: d.generateAt(index)
                onCountChanged: if (count === 0) d.clearResultSelection()
            }

            Row {
                id: resultButtons
                objectName: "resultButtons"
                anchors.right: parent.right
                spacing: root.contentSpacing

                UiButton {
                    objectName: "selectTemplateButton"
                    width: d.buttonWidth
                    enabled: root.selectedResultFileName !== "" && !root.generating
                    iconName: "icon-doc-text"
                    //% "Select template"
                    title: qsTrId("SelectReportPanel_Select_template")
                    onClicked: d.askTemplate()
                }
                UiButton {
                    objectName: "generateButton"
                    width: d.buttonWidth
                    enabled: ResultsController.mayGenerate
                    iconName: "icon-file-pdf"
                    //% "Generate PDF"
                    title: qsTrId("SelectReportPanel_Generate_PDF")
                    onClicked: d.generate()
                }
                UiButton {
                    objectName: "deleteResultButton"
                    width: d.buttonWidth
                    visible: root.mayDelete
                    enabled: root.selectedResultFileName !== "" && !root.generating && !root.readingTemplate
                    iconName: "icon-trash"
                    //% "Delete"
                    title: qsTrId("_Delete")
                    onClicked: d.askDatabaseDeletion(root.selectedResultFileName)
                }
            }

            Item {
                id: templateLine
                width: parent.width
                height: templateText.implicitHeight

                UiLabel {
                    id: templateText
                    objectName: "selectedTemplateLine"
                    width: parent.width
                    visible: root.selectedTemplate !== ""
                    //% "Selected template:"
                    text: qsTrId("SelectReportPanel_Selected_template") + " " + root.selectedTemplate
                }
            }
        }

        // -- Page 2, once the generation is done ----------------------------

        Column {
            id: generationDone
            objectName: "generationDoneView"
            anchors.fill: parent
            spacing: root.contentSpacing
            visible: root.showResults && root.resultsView === 1

            UiLabelPanelTitle {
                width: parent.width
                //% "PDF file generation done"
                text: qsTrId("SelectReportPanel_PDF_file_generation_done")
            }
            UiLabel {
                objectName: "generatedFileName"
                width: parent.width
                text: root.generatedPdfFileName
                wrapMode: Text.WrapAnywhere
            }
            Row {
                anchors.right: parent.right
                spacing: root.contentSpacing

                UiButton {
                    objectName: "viewGeneratedButton"
                    width: d.buttonWidth
                    enabled: root.reportsReady
                    iconName: "icon-eye"
                    //% "View"
                    title: qsTrId("SelectReportPanel_View")
                    onClicked: d.viewReport(root.generatedPdfFileName)
                }
                UiButton {
                    objectName: "generationOkButton"
                    width: d.buttonWidth
                    iconName: "icon-ok"
                    //% "OK"
                    title: qsTrId("_OK")
                    onClicked: {
                        d.resetResults()
                        root.sigClose()
                    }
                }
            }
        }
    }

    ReportRowsModel {
        id: reportRows
        sourceModel: d.hasReportModels ? reportModels.reportFilesModel : null
        // How each report's run stands, read from its results database.
        databasesFolder: ResultsController.databasesFolder()
    }

    UiListViewPopup {
        id: printerPopup
        objectName: "printerPopup"
        //% "Select a printer"
        title: qsTrId("SelectReportPanel_Select_a_printer")
        width: Math.min(Style.implicitWidth / 3, root.width)
        height: Style.implicitHeight / 2
        onSelectionDone: {
            if (d.hasReportModels)
                reportModels.printPdfReport(d.printedReference, value)
        }
        onClosed: d.clearReports()
    }

    UiListViewPopup {
        id: templatePopup
        objectName: "templatePopup"
        //% "Select a template"
        title: qsTrId("SelectReportPanel_Select_a_template")
        width: Math.min(Style.implicitWidth / 3, root.width)
        height: Style.implicitHeight / 2
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        onSelectionDone: ResultsController.chooseTemplate(value)
    }

    DeleteFileConfirmationPopup {
        id: deletePopup
        objectName: "deleteConfirmationPopup"
        onConfirmOperation: d.deletionConfirmed(confirmed, alsoDeleteAssociated)
    }

    QtObject {
        id: d

        readonly property bool hasSequencer: typeof sequencer !== "undefined" && sequencer !== null
        readonly property bool hasReportModels: typeof reportModels !== "undefined" && reportModels !== null
        property bool mayDelete: false
        property bool waitingReady: false
        // The report being printed: the printer popup's closing clears the selection first.
        property string printedReference: ""

        readonly property real buttonWidth: Math.min(32 * Style.baseWidth, panel.width / 3 - root.contentSpacing)

        function listHeight(pageHeight) {
            return Math.max(Style.list.itemHeight,
                            pageHeight - Style.field.implicitHeight - Style.btBigSize - 2 * root.contentSpacing)
        }

        function readRights() {
            mayDelete = typeof accessControlManager !== "undefined" && accessControlManager !== null
                    && accessControlManager.isLoggedUserAllowed(AppRights.C_usDeleteResults)
        }

        function fileNameOf(path) {
            var name = String(path)
            return name.substring(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1)
        }

        // Page 1 ------------------------------------------------------------

        function openReports() {
            if (root.reportsReady) {
                ResultsController.refreshReportList()
            } else {
                waitingReady = true
                //% "Updating files list..."
                root.startWaiting(qsTrId("SelectReportPanel_Updating_files_list"), "reportModels")
            }
            reportFilter.forceActiveFocus()
        }

        function clearReportSelection() {
            ResultsController.clearReportSelection()
            reportList.currentIndex = -1
        }

        function clearReports() {
            clearReportSelection()
            reportFilter.clear()
            if (hasReportModels)
                reportModels.setFilterWildcard("")
            if (printerPopup.opened)
                printerPopup.hide()
        }

        function selectReport(index) {
            reportList.currentIndex = index
            ResultsController.selectReport(reportList.selectedReference(), reportList.selectedFilePath())
        }

        function viewReportAt(index) {
            selectReport(index)
            if (root.hasSelection && root.reportsReady)
                viewReport(root.currentReference)
        }

        function viewReport(reference) {
            if (reference !== "" && hasReportModels)
                reportModels.loadPdfReport(reference)
        }

        function askPrinter() {
            printedReference = root.currentReference
            printerPopup.model = system.listKnownPrinterNames()
            // Aligned with the panel's right edge, below the buttons when it fits.
            var origin = printButton.mapToItem(root, 0, printButton.height)
            var below = root.mapToItem(null, 0, origin.y).y + printerPopup.height
            var screenHeight = root.Window.window ? root.Window.window.height : Style.implicitHeight
            printerPopup.x = root.width - printerPopup.width
            printerPopup.y = below <= screenHeight ? origin.y : origin.y - printButton.height - printerPopup.height
            printerPopup.show()
        }

        // Page 2 ------------------------------------------------------------

        function openResults() {
            resetResults()
            resultFilter.forceActiveFocus()
        }

        function clearResultSelection() {
            resultList.currentIndex = -1
            ResultsController.clearResultSelection()
        }

        function resetResults() {
            resultList.currentIndex = -1
            ResultsController.resetResultsChoice()
            resultFilter.clear()
            if (hasSequencer)
                sequencer.setAllResultsFilter("")
        }

        function selectResult(index) {
            if (!hasSequencer || index < 0)
                return
            resultList.currentIndex = index
            var fileName = sequencer.getResultsFilesModelFullFileNameAt(index)
            if (fileName !== root.selectedResultFileName)
                ResultsController.selectResultFile(fileName, sequencer.getResultsFilesModelFileNameAt(index))
        }

        function askTemplate() {
            templatePopup.model = typeof directories !== "undefined" && directories ? directories.templatesList : []
            templatePopup.show()
        }

        function generateAt(index) {
            selectResult(index)
            generate()
        }

        function generate() {
            ResultsController.generateSelected()
        }

        // Deletion ----------------------------------------------------------

        function askDeletion(kind, name, associated) {
            if (mayDelete && ResultsController.askDeletion(kind, name))
                deletePopup.show(name, associated)
        }

        // A results database's companions are looked for on a worker: the popup opens with the answer.
        property bool awaitingAssociated: false
        function askDatabaseDeletion(name) {
            if (!mayDelete || !ResultsController.askDeletion("db", name))
                return
            awaitingAssociated = true
            ResultsController.findAssociatedResultFiles(name)
        }

        function deletionConfirmed(confirmed, alsoAssociated) {
            ResultsController.confirmDeletion(confirmed, alsoAssociated)
        }
    }

    Connections {
        target: d.hasReportModels ? reportModels : null
        ignoreUnknownSignals: true
        function onReadyChanged() {
            if (!d.waitingReady || !reportModels.ready)
                return
            d.waitingReady = false
            root.stopWaiting()
            if (root.isActive && !root.showResults)
                ResultsController.refreshReportList()
        }
        function onReportsListed(doneOk, message) {
            if (doneOk || !root.isActive)
                return
            if (root.waitingSource === "reportModels" && !d.waitingReady)
                root.stopWaiting()
            root.showError(message)
        }
        function onReportLoaded(doneOk, message) {
            if (!root.isActive)
                return
            if (doneOk)
                root.sigViewReport()
            else
                root.showError(message)
        }
        function onPdfReportPrinted(doneOk, message) {
            if (!root.isActive)
                return
            if (doneOk)
                root.sigPrintReport()
            else
                root.showError(message)
        }
    }

    Connections {
        target: ResultsController
        function onAssociatedResultFilesFound(dbFileName, files) {
            if (!d.awaitingAssociated || ResultsController.pendingDeletionKind !== "db"
                    || ResultsController.pendingDeletionName !== dbFileName)
                return
            d.awaitingAssociated = false
            deletePopup.show(dbFileName, files)
        }
        // The listing hides only the reports it changes: the first page.
        function onUpdatingReportListChanged() {
            if (ResultsController.updatingReportList) {
                if (root.isActive && !root.showResults)
                    root.startWaiting(qsTrId("SelectReportPanel_Updating_files_list"), "reportModels")
            } else if (root.waitingSource === "reportModels" && !d.waitingReady) {
                root.stopWaiting()
            }
        }
        function onGenerationFailed(fileName, message) {
            //% "Error generating the PDF file %1: %2"
            root.showError(TextArgs.withArgs(qsTrId("SelectReportPanel_PDF_generated_error"), [fileName, message]))
        }
        function onDeletionFinished(kind, doneOk, name, message) {
            if (kind === "pdf") {
                if (!doneOk) {
                    //% "Failed to delete the PDF report %1: %2"
                    root.showError(TextArgs.withArgs(qsTrId("SelectReportPanel_Delete_PDF_failed"), [name, message]))
                } else if (root.currentReference === "") {
                    reportList.currentIndex = -1
                }
            } else if (doneOk) {
                d.resetResults()
            } else {
                //% "Failed to delete the results database %1: %2"
                root.showError(TextArgs.withArgs(qsTrId("SelectReportPanel_Delete_DB_failed"), [name, message]))
            }
        }
    }

    Connections {
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { d.readRights() }
    }
}
