import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The sequence's variables, with the buttons to add, edit and delete them.
// Deleting takes the selected variable out of the sequence at once.
Item {
    id: root

    readonly property int currentIndex: list.currentIndex
    readonly property bool hasSelection: list.currentItem !== null && list.currentIndex >= 0

    signal addClicked()
    signal editClicked(string uid, string name, string value)
    signal exitClicked()

    UiLabelPanelTitle {
        id: title
        objectName: "constantsTitle"
        width: parent.width
        //% "Variables list"
        text: qsTrId("ConstantsList_Variables_list")
    }

    UiListViewObjectsModel {
        id: list
        objectName: "constantsView"
        anchors.top: title.bottom
        anchors.topMargin: Style.defSpacing
        anchors.bottom: buttons.top
        anchors.bottomMargin: Style.defSpacing
        width: parent.width
        model: sequence.editableConstants
        //% "Name"
        headerModel: [qsTrId("ConstantsList_Name"),
                      //% "Value"
                      qsTrId("ConstantsList_Value")]
        columnWidthModel: [2 / 3, 1 / 3]
        itemDelegate: UiListViewItemBackground {
            readonly property string rowUid: typeof uid === "undefined" ? "" : String(uid)
            readonly property string rowName: typeof name === "undefined" ? "" : String(name)
            readonly property string rowValue: typeof value === "undefined" ? "" : String(value)
            width: ListView.view ? ListView.view.width : 0
            listIndex: index
            currentIndex: list.currentIndex
            columnWidthModel: list.realColumnsWidthModel
            alignmentModel: list.realItemsAlignmentModel
            model: [rowName, rowValue]
        }
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        height: Style.btBigSize
        spacing: Style.defSpacing

        UiButton {
            objectName: "addConstantButton"
            height: parent.height
            iconName: "icon-plus"
            //% "Add"
            title: qsTrId("_Add")
            onClicked: root.addClicked()
        }
        UiButton {
            objectName: "editConstantButton"
            height: parent.height
            enabled: root.hasSelection
            iconName: "icon-edit"
            //% "Edit"
            title: qsTrId("_Edit")
            onClicked: root.editClicked(list.currentItem.rowUid, list.currentItem.rowName, list.currentItem.rowValue)
        }
        UiButton {
            objectName: "deleteConstantButton"
            height: parent.height
            enabled: root.hasSelection
            iconName: "icon-trash"
            //% "Delete"
            title: qsTrId("_Delete")
            onClicked: {
                var uid = list.currentItem.rowUid
                list.currentIndex = -1
                sequence.deleteConstant(uid)
            }
        }
        UiSeparator {
            anchors.verticalCenter: parent.verticalCenter
            width: Style.baseWidth
            height: parent.height
        }
        UiButton {
            objectName: "exitConstantsButton"
            height: parent.height
            iconName: "icon-logout"
            //% "Exit"
            title: qsTrId("_Exit")
            onClicked: root.exitClicked()
        }
    }
}
