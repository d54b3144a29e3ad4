import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The extractions of a variables extractor step: one row per extraction
// (its target variable and operator), with the buttons that add, edit and
// delete them. Each change is reported by sigSaveActions() for the form to
// store.
UiTile {
    id: root

    property var currentNode: null
    // The operators offered: [{ "text", "value" }].
    property var conditionsList: []

    readonly property int selectedRow: list.currentIndex
    readonly property int count: d.extractions.length
    readonly property alias actionPopup: popup

    signal sigSaveActions()

    // Shows `extractions`, plain objects, in their order.
    function initActionsModel(extractions) {
        d.extractions = Array.isArray(extractions) ? extractions.slice() : []
        list.currentIndex = -1
    }

    // The extractions as they are now.
    function getActionsModel() {
        return d.extractions.slice()
    }

    QtObject {
        id: d

        property var extractions: []
        // The row the popup edits; -1 while it adds.
        property int editedRow: -1

        function operatorText(value) {
            for (var i = 0; root.conditionsList && i < root.conditionsList.length; ++i) {
                if (root.conditionsList[i].value === value)
                    return String(root.conditionsList[i].text)
            }
            return value === undefined || value === null ? "" : String(value)
        }

        function add() {
            editedRow = -1
            popup.openForAddition()
        }

        function edit(row) {
            if (row < 0 || row >= extractions.length)
                return
            editedRow = row
            popup.openForEdition(extractions[row])
        }

        function remove() {
            var row = list.currentIndex
            if (row < 0 || row >= extractions.length)
                return
            var changed = extractions.slice()
            changed.splice(row, 1)
            extractions = changed
            list.currentIndex = -1
            root.sigSaveActions()
        }

        function store(extraction) {
            var changed = extractions.slice()
            if (editedRow >= 0 && editedRow < changed.length)
                changed[editedRow] = extraction
            else
                changed.push(extraction)
            extractions = changed
            root.sigSaveActions()
        }
    }

    UiLabelPanelTitle {
        id: title
        objectName: "extractionsListTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.margins: root.margins
        //% "List of extractions"
        text: qsTrId("ExtractorActionsList_List_of_extractions")
    }

    Row {
        id: buttons
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: root.margins
        spacing: Style.baseWidth

        UiIconButton {
            objectName: "addExtractionButton"
            iconName: "icon-plus"
            toolTip: qsTrId("_Add")
            onClicked: d.add()
        }
        UiIconButton {
            objectName: "editExtractionButton"
            iconName: "icon-edit"
            toolTip: qsTrId("_Edit")
            enabled: list.currentIndex >= 0
            onClicked: d.edit(list.currentIndex)
        }
        UiIconButton {
            objectName: "deleteExtractionButton"
            iconName: "icon-trash"
            toolTip: qsTrId("_Delete")
            enabled: list.currentIndex >= 0
            onClicked: d.remove()
        }
    }

    UiListViewObjectsModel {
        id: list
        objectName: "extractionsList"
        anchors.top: buttons.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.margins
        model: d.extractions
        //% "Variable name"
        headerModel: [qsTrId("ExtractorActionsList_Variable_name"),
                      //% "Operator"
                      qsTrId("ExtractorActionsList_Operator")]
        columnWidthModel: ["*", "20%"]
        itemDelegate: UiListViewItemBackground {
            objectName: "extractionRow_" + index
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: list.currentIndex
            spacing: list.columnSpacing
            columnWidthModel: list.realColumnsWidthModel
            alignmentModel: list.realItemsAlignmentModel
            model: modelData ? [modelData.saveIn !== undefined ? String(modelData.saveIn) : "",
                                d.operatorText(modelData.condition)] : []
        }
        onDoubleClickedOnIndex: d.edit(index)
        onEnterKeyPressedOnIndex: d.edit(index)
    }

    ExtractorActionPopup {
        id: popup
        objectName: "extractorActionPopup"
        conditionsList: root.conditionsList
        onExtractionAccepted: d.store(extraction)
    }
}
