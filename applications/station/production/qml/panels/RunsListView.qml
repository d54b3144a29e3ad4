import QtQuick 2.15
import Station.Controls 1.0

// The runs of a sequence recorded on the station (the sequencer's results
// list), as an operator reads them: the product, the sequence, when the run
// last changed and how it stands (open, OK, NOK). Each row keeps the name of
// its results file for whoever picks it.
UiListViewObjectsModel {
    id: root

    // The sequence of the runs as the operator chose it ("J1 – door"); the
    // rows' own reference stands in for it while it is empty.
    property string sequenceText: ""

    signal sigItemClicked(int index)

    // How a run stands, from the status letter of its results file.
    function stateText(status) {
        switch (status) {
        case "O":
            //% "OK"
            return qsTrId("RunsListView_State_OK")
        case "K":
            //% "NOK"
            return qsTrId("RunsListView_State_NOK")
        default:
            //% "Open"
            return qsTrId("RunsListView_State_open")
        }
    }

    function whenText(dateTime) {
        if (!(dateTime instanceof Date) || isNaN(dateTime.getTime()))
            return ""
        return typeof beConfig !== "undefined" && beConfig ? beConfig.dateTimeToString(dateTime)
                                                           : dateTime.toLocaleString(Qt.locale(), Locale.ShortFormat)
    }

    headerModel: [
        qsTrId("SelectSequencePanel_Product_ID"),
        //% "Sequence"
        qsTrId("RunsListView_Sequence"),
        //% "Last change"
        qsTrId("RunsListView_Last_change"),
        //% "State"
        qsTrId("RunsListView_State")
    ]
    columnWidthModel: ["30%", "*", "25%", "15%"]
    onSingleClickedOnIndex: sigItemClicked(index)

    itemDelegate: UiListViewItemBackground {
        readonly property string rowFileName: typeof fileName === "undefined" ? "" : String(fileName)
        readonly property string rowSerialNumber: typeof serialNumber === "undefined" ? "" : String(serialNumber)
        readonly property string rowStatus: typeof status === "undefined" ? "" : String(status)
        readonly property string rowSequence: root.sequenceText !== ""
                                              ? root.sequenceText
                                              : typeof sequenceId === "undefined" ? "" : String(sequenceId)
        readonly property string rowWhen: root.whenText(typeof lastModifiedDate === "undefined" ? null
                                                                                                 : lastModifiedDate)
        // The row as the operator reads it, one text.
        readonly property string rowText: [rowSerialNumber, rowSequence, rowWhen, root.stateText(rowStatus)].join(" · ")
        width: ListView.view ? ListView.view.width : 0
        listIndex: index
        currentIndex: root.currentIndex
        spacing: root.columnSpacing
        columnWidthModel: root.realColumnsWidthModel
        alignmentModel: root.realItemsAlignmentModel
        model: [rowSerialNumber, rowSequence, rowWhen, root.stateText(rowStatus)]
    }
}
