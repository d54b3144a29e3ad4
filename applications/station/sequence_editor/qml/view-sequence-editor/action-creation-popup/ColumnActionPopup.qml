import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// Adds or edits one column of an external data step: the parameter the
// column fills (one of the proposed names, or any typed name) and its
// number in the data file.
UiPopupForm {
    id: root

    // The names the drop-down proposes.
    property var parameterNames: []
    // The row edited, or -1 when a column is added.
    readonly property int editedRow: d.row
    // The fields of the popup, once its content is built.
    property Item nameBox: null
    property Item positionBox: null

    // OK passed both checks: the column {label, position, id} for `row`
    // (-1: a new column).
    signal columnAccepted(var column, int row)

    // Opens empty to add a column.
    function openToAdd() {
        d.row = -1
        clearFields()
        open()
    }

    // Opens on the column `column` of row `row`.
    function openToEdit(column, row) {
        d.row = row
        nameBox.editText = column && column.label !== undefined ? String(column.label) : ""
        positionBox.value = column && column.position !== undefined ? parseInt(column.position, 10) : 1
        open()
    }

    function clearFields() {
        nameBox.currentIndex = -1
        nameBox.editText = ""
        positionBox.value = 1
    }

    //% "Add / Edit position"
    title: qsTrId("ColumnActionPopup_Add___Edit_position")

    // The column number as typed, or -1 when the text is none of 1 to
    // 256. The box keeps its last good value while a wrong text is shown,
    // so its value alone would store a number the user no longer sees.
    function typedPosition() {
        var typed = positionBox.valueFromText(positionBox.textEditor.text)
        return !isNaN(typed) && typed >= positionBox.from && typed <= positionBox.to ? typed : -1
    }

    onAccepted: {
        var name = String(nameBox.editText).trim()
        var position = typedPosition()
        if (position < 0) {
            //% "Position value is incorrect"
            showError(qsTrId("ColumnActionPopup_Position_value_is_incorrect"))
            return
        }
        if (name === "") {
            //% "Name is incorrect"
            showError(qsTrId("ColumnActionPopup_Name_is_incorrect"))
            return
        }
        var column = { "label": name, "position": position, "id": editor.generateUuid() }
        var row = d.row
        close()
        clearFields()
        root.columnAccepted(column, row)
    }

    QtObject {
        id: d
        property int row: -1
    }

    formContent: Component {
        Column {
            spacing: Style.baseHeight
            width: 60 * Style.baseWidth

            UiComboBox {
                id: nameBoxItem
                objectName: "columnNameBox"
                width: parent.width
                editable: true
                //% "Parameter name"
                title: qsTrId("ColumnActionPopup_Parameter_name")
                model: root.parameterNames.map(function (name) { return { "text": name, "value": name } })
                Component.onCompleted: nameBox = nameBoxItem
            }
            UiSpinBox {
                id: positionBoxItem
                objectName: "columnNumberBox"
                width: parent.width
                decimals: 0
                from: 1
                to: 256
                value: 1
                //% "Column number"
                title: qsTrId("ColumnActionPopup_Column_number")
                Component.onCompleted: positionBox = positionBoxItem
            }
        }
    }
}
