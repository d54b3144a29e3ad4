import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// One operation column of the storage page: the folder kinds the operation
// works on (ticked ones are processed), an optional date filter, and the
// button that asks for the operation. The column only asks; the page and
// its back-end decide what happens.
Item {
    id: root

    // The column's operation model (DMaintenanceOperationModel).
    property QtObject operationData: null
    property bool systemBusy: false
    property bool applyFilter: false
    readonly property bool filterAvailable: operationData ? operationData.filterAvailable : false
    readonly property var filterDate: datePicker.selectedDate

    signal doOperation(int index, bool applyFilter, date filterDate)

    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        UiLabelSectionTitle {
            objectName: root.objectName + "_title"
            width: parent.width
            text: root.operationData ? root.operationData.title : ""
        }

        // By position, so that a click that changes the model keeps the rows.
        Repeater {
            model: root.operationData ? root.operationData.model.length : 0
            UiCheckBox {
                readonly property var modelData: root.operationData.model[index]
                objectName: root.objectName + "_item_" + index
                width: column.width
                // The model holds the state: a click asks it to change.
                detachChangingOnClick: true
                checked: modelData.selected
                text: modelData.name
                // A hidden kind keeps its place so that the columns line up.
                opacity: modelData.hidden ? 0 : 1
                enabled: !modelData.hidden && !root.systemBusy
                onClicked: root.operationData.clickOnItem(index)
            }
        }

        Column {
            objectName: root.objectName + "_filter"
            width: parent.width
            spacing: Style.baseHeight
            opacity: root.filterAvailable ? 1 : 0
            enabled: root.filterAvailable && !root.systemBusy

            UiRadioButton {
                objectName: root.objectName + "_filterAll"
                width: parent.width
                checked: !root.applyFilter
                //% "All"
                text: qsTrId("MaintenanceStorageOperation_All")
                onClicked: root.applyFilter = false
            }

            UiRadioButton {
                objectName: root.objectName + "_filterDate"
                width: parent.width
                checked: root.applyFilter
                text: root.operationData ? root.operationData.filterName : ""
                onClicked: root.applyFilter = true
            }

            UiDatePicker {
                id: datePicker
                objectName: root.objectName + "_datePicker"
                width: parent.width
                //% "Date"
                title: qsTrId("ConfigurationRegion_Date")
                visible: root.applyFilter
                enabled: root.applyFilter
                selectedDate: typeof dateTime !== "undefined" && dateTime ? dateTime.current : new Date()
                displayedValue: typeof beConfig !== "undefined" && beConfig && selectedDate instanceof Date
                                ? beConfig.dateToString(selectedDate) : ""
            }
        }

        UiButton {
            objectName: root.objectName + "_button"
            width: parent.width
            title: root.operationData ? root.operationData.btText : ""
            enabled: !root.systemBusy && root.operationData !== null && root.operationData.hasSelected
            onClicked: root.doOperation(root.operationData.index, root.applyFilter,
                                        root.filterDate instanceof Date ? root.filterDate : new Date())
        }
    }
}
