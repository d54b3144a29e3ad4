import QtQuick 2.15
import "../widgets"
import "../widgets/sequence_label.js" as SequenceLabel

// The runs recorded on the station, or their PDF reports, as a person reads
// them: the product, the sequence, when the file last changed and how the
// run stands (open, OK, NOK; a NOK row in red). The model gives the roles of the results
// databases' list ("serialNumber", "sequenceId", "sequenceName", "status",
// "lastModifiedDate" as a date, "fileName"), or of the report list
// ("reference", "baseName", "filePath" besides the same run roles). Each
// row keeps the names of its file for whoever picks it.
UiListViewObjectsModel {
    id: root

    // The sequence of the runs as the operator chose it ("J1 – door"); the
    // rows' own sequence stands in for it while it is empty.
    property string sequenceText: ""
    // Whether the runs' state has a column.
    property bool showState: true
    //% "Last change"
    property string dateTitle: qsTrId("RunsListView_Last_change")

    signal sigItemClicked(int index)

    // The picked report's reference and file, as the report models name them.
    function selectedReference() {
        return currentItem ? currentItem.rowReference : ""
    }
    function selectedFilePath() {
        return currentItem ? currentItem.rowFilePath : ""
    }

    // How a run stands, from the status letter of its file; empty when the
    // file does not say.
    function stateText(status) {
        switch (status) {
        case "O":
            //% "OK"
            return qsTrId("RunsListView_State_OK")
        case "K":
            //% "NOK"
            return qsTrId("RunsListView_State_NOK")
        case "P":
            //% "Open"
            return qsTrId("RunsListView_State_open")
        default:
            return ""
        }
    }

    function whenText(dateTime) {
        if (!(dateTime instanceof Date) || isNaN(dateTime.getTime()))
            return ""
        return typeof beConfig !== "undefined" && beConfig ? beConfig.dateTimeToString(dateTime)
                                                           : dateTime.toLocaleString(Qt.locale(), Locale.ShortFormat)
    }

    // The texts of a row's (or the header's) cells, the state's only when it has a column.
    function rowCells(serialNumber, sequence, when, state) {
        var cells = [serialNumber, sequence, when]
        if (showState)
            cells.push(state)
        return cells
    }

    headerModel: rowCells(qsTrId("SelectSequencePanel_Product_ID"),
                          //% "Sequence"
                          qsTrId("RunsListView_Sequence"),
                          dateTitle,
                          //% "State"
                          qsTrId("RunsListView_State"))
    columnWidthModel: showState ? ["30%", "*", "25%", "15%"] : ["30%", "*", "25%"]
    onSingleClickedOnIndex: sigItemClicked(index)

    itemDelegate: UiListViewItemBackground {
        readonly property string rowFileName: typeof fileName === "undefined" ? "" : String(fileName)
        readonly property string rowReference: typeof reference === "undefined" ? "" : String(reference)
        readonly property string rowBaseName: typeof baseName === "undefined" ? "" : String(baseName)
        readonly property string rowFilePath: typeof filePath === "undefined" ? "" : String(filePath)
        readonly property string rowSerialNumber: typeof serialNumber === "undefined" ? "" : String(serialNumber)
        readonly property string rowStatus: typeof status === "undefined" ? "" : String(status)
        readonly property string rowSequence: root.sequenceText !== ""
                                              ? root.sequenceText
                                              : SequenceLabel.text(typeof sequenceId === "undefined" ? "" : sequenceId,
                                                                   typeof sequenceName === "undefined" ? "" : sequenceName)
        readonly property string rowWhen: root.whenText(typeof lastModifiedDate === "undefined" ? null
                                                                                                 : lastModifiedDate)
        readonly property var rowCells: root.rowCells(rowSerialNumber, rowSequence, rowWhen, root.stateText(rowStatus))
        // The row as a person reads it, one text.
        readonly property string rowText: rowCells.filter(function(cell) { return cell !== "" }).join(" · ")
        // A NOK run stands out of the list.
        readonly property bool rowFailed: rowStatus === "K"
        textColor: rowFailed ? Style.list.itemTextColorFailed : Style.list.itemTextColor
        markColor: rowFailed ? Style.list.itemTextColorFailed : "transparent"
        width: ListView.view ? ListView.view.width : 0
        listIndex: index
        currentIndex: root.currentIndex
        spacing: root.columnSpacing
        columnWidthModel: root.realColumnsWidthModel
        alignmentModel: root.realItemsAlignmentModel
        model: rowCells
    }
}
