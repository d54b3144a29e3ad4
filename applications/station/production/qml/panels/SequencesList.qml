import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml.Models 2.15
import App 1.0
import Station.Controls 1.0

// A checkable list of sequences, for the panels that import, export or
// clone sequences of the station profiles. The caller gives the model
// (roles "name" and "checked") and reacts to the signals; the list only
// filters what it shows. The check-all and uncheck-all buttons act on the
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
            width: ListView.view.width
            height: shown ? Style.list.itemHeight : 0
            visible: shown

            Rectangle {
                anchors.fill: parent
                color: row.ListView.isCurrentItem ? Style.widgetBackgroundColorLighter : "transparent"
            }
            Row {
                anchors.fill: parent
                anchors.leftMargin: Style.baseWidth
                spacing: Style.baseWidth
                UiGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    height: parent.height * 0.6
                    name: model.checked ? "icon-check" : "icon-check-empty"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.name
                    font: Style.field.fontText
                    color: Style.foregroundColor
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
