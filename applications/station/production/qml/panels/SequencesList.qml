import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/sequence_label.js" as SequenceLabel

// A checkable list of sequences, for the panels that import, export or
// clone sequences of the station profiles. The caller gives the model
// (roles "name" and "checked", and "reference", "title", "version" and
// "status" for rows named as a person reads them) and reacts to the
// signals; the list only filters what it shows, by name. The current row is
// marked as in every list of the station. The check-all and uncheck-all buttons act on the
// rows the filter shows, never on the hidden ones.
Column {
    id: root
    objectName: "SequencesList"

    property var model: null
    // A height for the whole list to fill, 0 for none: the rows then take
    // what the filter and the buttons leave, and the buttons sit at the
    // bottom of the panel.
    property real fillHeight: 0
    property real listHeight: fillHeight > 0
                              ? Math.max(Style.list.itemHeight,
                                         fillHeight - filterRow.height - buttonsRow.height - 2 * spacing
                                         - (optionBox.visible ? optionBox.height + spacing : 0))
                              : 300

    property bool showCheckBox: false
    property string checkBoxText: ""
    property alias checkBoxChecked: optionBox.checked

    property bool showActionButton: false
    property string actionButtonTitle: ""
    property string actionButtonIcon: ""
    property bool actionButtonEnabled: true

    property bool showReturnButton: false

    property string mainButtonTitle: ""
    property string mainButtonIcon: ""
    property bool mainButtonEnabled: true
    property bool mainButtonVisible: true

    readonly property string filterText: filterField.text
    readonly property int currentIndex: list.currentIndex

    signal sigToggleSelectionClicked()
    signal sigCheckItem(int index)
    signal sigActionBtnClicked()
    signal sigReturnBtnClicked()
    signal sigPanelOkClicked()

    // Whether the row named name passes the filter.
    function isShown(name) {
        var filter = filterField.text
        return filter === "" || String(name).toLowerCase().indexOf(filter.toLowerCase()) >= 0
    }

    // The texts of a row: the sequence as a person names it, its version
    // and its edit status, when the model gives the parts of its name;
    // the name alone otherwise.
    function rowCells(row) {
        var reference = row.reference === undefined ? "" : String(row.reference)
        if (reference === "")
            return [String(row.name)]
        var version = row.version === undefined || String(row.version) === "" ? ""
                    : qsTrId("EditSequencePanel_Version") + " " + row.version
        return [SequenceLabel.text(reference, row.title === undefined ? "" : row.title), version,
                SequenceLabel.statusText(d.statusWords, row.status === undefined ? "" : String(row.status))]
    }

    // The width of a row's cell: the sequence takes what the version and
    // the status leave.
    function cellWidth(cell, cellCount, rowWidth) {
        var narrow = 0.2 * rowWidth
        return cell === 0 ? rowWidth - (cellCount - 1) * narrow : narrow
    }

    // Checks (or unchecks) every row the filter shows.
    function setShownRowsChecked(checked) {
        for (var row = 0; row < rowsAccess.count; ++row) {
            var access = rowsAccess.objectAt(row)
            if (access && isShown(access.rowName))
                access.setChecked(checked)
        }
        sigToggleSelectionClicked()
    }

    spacing: Style.defSpacing

    Component.onCompleted: filterField.forceActiveFocus()

    QtObject {
        id: d
        readonly property var statusWords: SequenceLabel.statusWords(typeof AppData !== "undefined" ? AppData : null)
    }

    // One reader and writer per row of the caller's model, whatever its
    // kind, for the check-all buttons: the list's own rows exist only while
    // they are in view.
    Instantiator {
        id: rowsAccess
        model: root.model
        delegate: QtObject {
            readonly property string rowName: model.name
            function setChecked(checked) {
                if (model.checked !== checked)
                    model.checked = checked
            }
        }
    }

    Row {
        id: filterRow
        width: parent.width
        spacing: Style.defSpacing

        UiTextField {
            id: filterField
            objectName: "sequencesFilterField"
            width: parent.width - uncheckAllButton.width - checkAllButton.width - 2 * parent.spacing
            //% "Job name"
            title: qsTrId("SequencesList_Job_Name")
            onActiveFocusChanged: {
                if (activeFocus)
                    list.currentIndex = -1
            }
        }
        UiIconButton {
            id: uncheckAllButton
            objectName: "uncheckAllButton"
            anchors.verticalCenter: filterField.verticalCenter
            iconName: "icon-check-empty"
            onClicked: root.setShownRowsChecked(false)
        }
        UiIconButton {
            id: checkAllButton
            objectName: "checkAllButton"
            anchors.verticalCenter: filterField.verticalCenter
            iconName: "icon-check"
            onClicked: root.setShownRowsChecked(true)
        }
    }

    UiCheckBox {
        id: optionBox
        objectName: "sequencesOptionBox"
        visible: root.showCheckBox
        text: root.checkBoxText
    }

    ListView {
        id: list
        objectName: "sequencesCheckList"
        width: parent.width
        height: root.listHeight
        clip: true
        currentIndex: -1
        model: root.model
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: row
            objectName: "sequenceRow_" + index
            readonly property bool shown: root.isShown(model.name)
            readonly property var cells: root.rowCells(model)
            // The row as a person reads it, one text.
            readonly property string rowText: cells.filter(function(cell) { return cell !== "" }).join(" · ")
            readonly property bool rowChecked: model.checked
            readonly property bool isCurrent: background.isCurrent
            width: ListView.view.width
            height: shown ? Style.list.itemHeight : 0
            visible: shown

            UiListViewItemBackground {
                id: background
                objectName: "sequenceRowBackground"
                anchors.fill: parent
                listIndex: index
                currentIndex: list.currentIndex
            }
            Row {
                anchors.fill: parent
                anchors.leftMargin: Style.baseWidth
                spacing: Style.baseWidth
                UiGlyph {
                    id: mark
                    objectName: "sequenceRowMark"
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height * 0.6
                    name: model.checked ? "icon-check" : "icon-check-empty"
                }
                Repeater {
                    model: row.cells
                    UiListViewItemText {
                        objectName: "sequenceRowCell" + index
                        width: root.cellWidth(index, row.cells.length, row.width - mark.width - 2 * Style.baseWidth)
                        height: row.height
                        text: modelData
                        isSelected: row.isCurrent
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    list.currentIndex = index
                    root.sigCheckItem(index)
                }
            }
        }
    }

    Row {
        id: buttonsRow
        anchors.right: parent.right
        spacing: Style.defSpacing
        height: Style.btBigSize

        UiButton {
            objectName: "sequencesActionButton"
            height: parent.height
            visible: root.showActionButton
            enabled: root.actionButtonEnabled
            title: root.actionButtonTitle
            iconName: root.actionButtonIcon
            onClicked: root.sigActionBtnClicked()
        }
        UiButton {
            objectName: "sequencesReturnButton"
            height: parent.height
            visible: root.showReturnButton
            //% "Return"
            title: qsTrId("SequencesList_Return")
            iconName: "icon-left"
            onClicked: root.sigReturnBtnClicked()
        }
        UiButton {
            objectName: "sequencesMainButton"
            height: parent.height
            visible: root.mainButtonVisible
            enabled: root.mainButtonEnabled
            title: root.mainButtonTitle
            iconName: root.mainButtonIcon
            onClicked: root.sigPanelOkClicked()
        }
    }
}
