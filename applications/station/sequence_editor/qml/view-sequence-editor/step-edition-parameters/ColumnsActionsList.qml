import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "../action-creation-popup"

// The columns of an external data step, as the right panel of its form:
// one row per column read from the data file (parameter name and column
// number). Adding, editing and deleting go through the form, which saves.
UiStringsListView {
    id: root

    // The external data form whose columns are shown.
    property var form: null
    readonly property bool hasSelection: currentIndex >= 0 && currentIndex < count
    readonly property alias columnPopup: popup

    //% "Parameters"
    title: qsTrId("ColumnsActionsList_Parameters")
    model: form ? form.columns : []
    //% "Parameter name"
    headerModel: [qsTrId("ColumnsActionsList_Parameter_name"),
        //% "Column number"
        qsTrId("ColumnsActionsList_Column_number")]
    columnWidthModel: ["*", "20%"]
    headerAlignmentModel: [Text.AlignLeft, Text.AlignHCenter]
    itemsAlignmentModel: [Text.AlignLeft, Text.AlignHCenter]
    canEditItem: hasSelection
    canDeleteItem: hasSelection
    currentIndex: -1

    onAddItem: popup.openToAdd()
    onEditItem: {
        if (index >= 0 && index < count)
            popup.openToEdit(form.columns[index], index)
    }
    onDoubleClickedOnIndex: {
        if (index >= 0 && index < count)
            popup.openToEdit(form.columns[index], index)
    }
    onDeleteItem: {
        if (form && index >= 0 && index < count) {
            form.deleteColumn(index)
            currentIndex = -1
        }
    }

    itemDelegate: UiListViewItemBackground {
        readonly property var column: typeof modelData === "undefined" ? null : modelData
        width: ListView.view ? ListView.view.width : 0
        listIndex: index
        currentIndex: root.currentIndex
        spacing: root.columnSpacing
        columnWidthModel: root.realColumnsWidthModel
        alignmentModel: root.realItemsAlignmentModel
        model: [column && column.label !== undefined ? String(column.label) : "",
                column && column.position !== undefined ? String(column.position) : ""]
    }

    ColumnActionPopup {
        id: popup
        objectName: "columnActionPopup"
        parent: Overlay.overlay
        parameterNames: root.form && root.form.currentNode
                        ? root.form.currentNode.getExternalTighteningActionsParamsModel() : []
        onColumnAccepted: {
            if (!root.form)
                return
            if (row < 0)
                root.form.addColumn(column)
            else
                root.form.replaceColumn(row, column)
        }
    }
}
