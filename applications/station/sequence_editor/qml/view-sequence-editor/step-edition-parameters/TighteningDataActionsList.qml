import QtQuick 2.15
import Station.Controls 1.0

// The tightening parameters of an external tightening step: for each
// parameter, the field of the source variable's data that carries it.
// Entries are made by the form from its parameters table; here a field
// name is edited, or emptied by "delete" (a required parameter cannot be
// emptied). Every change asks the form to save.
UiTile {
    id: root

    // The parameters table: [{ "name", "defaultValue", "required", … }].
    property var defaultParametersConfig: []
    // The entries shown: [{ "name": parameter, "value": field name }].
    property var actionsModel: []

    readonly property int selectedRow: list.currentIndex
    readonly property alias parameterPopup: popup

    signal sigSaveActions()
    signal sigDeleteItem(int index)

    function updateModel(entries) {
        list.currentIndex = -1
        actionsModel = entries ? entries : []
    }

    QtObject {
        id: d

        readonly property var selectedEntry: list.currentIndex >= 0 && list.currentIndex < root.actionsModel.length
                                             ? root.actionsModel[list.currentIndex] : null

        function parameterOf(name) {
            for (var i = 0; root.defaultParametersConfig && i < root.defaultParametersConfig.length; ++i) {
                if (root.defaultParametersConfig[i].name === name)
                    return root.defaultParametersConfig[i]
            }
            return null
        }

        function isRequired(entry) {
            var parameter = entry ? parameterOf(entry.name) : null
            return parameter !== null && parameter.required === true
        }

        function edit(index) {
            if (index < 0 || index >= root.actionsModel.length)
                return
            var entry = root.actionsModel[index]
            var parameter = parameterOf(entry.name)
            popup.openFor(index, entry.name, entry.value !== undefined ? String(entry.value) : "",
                          parameter ? parameter.defaultValue : "")
        }
    }

    UiLabelPanelTitle {
        id: title
        objectName: "tighteningParametersTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.margins: root.margins
        //% "Tightening parameters"
        text: qsTrId("TighteningDataActionsList_Tightening_parameters")
    }

    Row {
        id: buttons
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: root.margins
        spacing: Style.baseWidth

        UiIconButton {
            objectName: "editParameterButton"
            iconName: "icon-edit"
            toolTip: qsTrId("_Edit")
            enabled: d.selectedEntry !== null
            onClicked: d.edit(list.currentIndex)
        }
        UiIconButton {
            objectName: "deleteParameterButton"
            iconName: "icon-trash"
            toolTip: qsTrId("_Delete")
            enabled: d.selectedEntry !== null && !d.isRequired(d.selectedEntry)
            onClicked: root.sigDeleteItem(list.currentIndex)
        }
    }

    UiListViewObjectsModel {
        id: list
        objectName: "tighteningParametersList"
        anchors.top: buttons.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.margins
        model: root.actionsModel
        //% "Name"
        headerModel: [qsTrId("TighteningDataActionsList_Name"),
                      //% "Value"
                      qsTrId("TighteningDataActionsList_Value")]
        columnWidthModel: ["50%", "50%"]
        headerAlignmentModel: [Text.AlignLeft, Text.AlignLeft]
        itemsAlignmentModel: [Text.AlignLeft, Text.AlignLeft]
        itemDelegate: UiListViewItemBackground {
            objectName: "parameterRow_" + index
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: list.currentIndex
            spacing: list.columnSpacing
            columnWidthModel: list.realColumnsWidthModel
            alignmentModel: list.realItemsAlignmentModel
            model: [modelData && modelData.name !== undefined ? String(modelData.name) : "",
                    modelData && modelData.value !== undefined ? String(modelData.value) : ""]
        }
        onDoubleClickedOnIndex: d.edit(index)
    }

    ExternalTighteningActionPopup {
        id: popup
        objectName: "externalTighteningActionPopup"
        onAccepted: {
            if (index < 0 || index >= root.actionsModel.length)
                return
            var entries = root.actionsModel.slice()
            entries[index] = { "name": entries[index].name, "value": fieldName }
            root.actionsModel = entries
            root.sigSaveActions()
        }
    }
}
