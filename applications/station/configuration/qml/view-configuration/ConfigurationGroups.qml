import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The user groups page: the groups on the left, the rights of the selected
// group on the right. Adding, renaming and deleting go through popups;
// restoring the built-in groups happens at once. The back-end checks the
// logged user's rights and says why it refuses on the error line.
Item {
    id: root
    objectName: "ConfigurationGroups"

    readonly property alias backend: backend
    readonly property alias editPopup: editPopup
    readonly property alias reassignPopup: reassignPopup

    BeConfigurationGroups {
        id: backend
        onSigGroupsModified: application.setConfigChanged()
        onErrorMessageChanged: {
            // An empty message leaves the last refusal on the line.
            if (errorMessage !== "") {
                errorLine.text = errorMessage
                console.log("Group management error:", errorMessage)
            }
        }
        onSelectedGroupChanged: groupsList.currentIndex = selectedGroupIndex
    }

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: tile
            width: parent.width - (helpPanel.visible ? helpPanel.width + parent.spacing : 0)
            height: parent.height

            Item {
                id: header
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                height: Style.btBigSize

                UiLabelPanelTitle {
                    objectName: "groupsTitle"
                    anchors.centerIn: parent
                    //% "User groups settings"
                    text: qsTrId("ConfigurationGroups_Title")
                }

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Style.baseWidth

                    UiIconButton {
                        objectName: "addGroupButton"
                        width: Style.btSmallSize
                        height: width
                        iconName: "icon-plus"
                        //% "Add"
                        toolTip: qsTrId("UiStringsListView_Add")
                        onClicked: editPopup.openFor(false, "")
                    }
                    UiIconButton {
                        objectName: "editGroupButton"
                        width: Style.btSmallSize
                        height: width
                        iconName: "icon-edit"
                        //% "Edit"
                        toolTip: qsTrId("UiStringsListView_Edit")
                        enabled: backend.canEditSelectedGroup
                        onClicked: editPopup.openFor(true, backend.selectedGroupName)
                    }
                    UiIconButton {
                        objectName: "deleteGroupButton"
                        width: Style.btSmallSize
                        height: width
                        iconName: "icon-trash"
                        //% "Delete"
                        toolTip: qsTrId("UiStringsListView_Delete")
                        enabled: backend.canDeleteSelectedGroup
                        onClicked: reassignPopup.open()
                    }
                    UiIconButton {
                        objectName: "restoreGroupsButton"
                        width: Style.btSmallSize
                        height: width
                        iconName: "icon-industry"
                        //% "Restore factory defaults"
                        toolTip: qsTrId("ConfigurationGroups_Restore_factory_defaults")
                        onClicked: backend.restoreFactoryDefaults()
                    }
                }
            }

            Text {
                id: errorLine
                objectName: "groupsErrorLine"
                anchors.top: header.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                visible: text !== ""
                height: visible ? implicitHeight : 0
                wrapMode: Text.Wrap
                color: Style.field.textColorInvalid
            }

            Row {
                id: lists
                anchors.top: errorLine.bottom
                anchors.topMargin: Style.baseHeight
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: Style.baseWidth

                UiStringsListView {
                    id: groupsList
                    objectName: "groupsList"
                    width: 0.3 * (lists.width - lists.spacing)
                    height: lists.height
                    //% "Groups"
                    title: qsTrId("ConfigurationGroups_Groups")
                    hideHeadCommands: false
                    showDefaultCommandButtons: false
                    //% "Group"
                    headerModel: [qsTrId("ConfigurationGroups_Group_header")]
                    model: backend.groupsNames
                    currentIndex: backend.selectedGroupIndex
                    itemDelegate: UiListViewItemBackground {
                        objectName: "groupRow" + index
                        width: ListView.view ? ListView.view.width : 0
                        listIndex: index
                        currentIndex: groupsList.currentIndex
                        spacing: groupsList.columnSpacing
                        columnWidthModel: groupsList.realColumnsWidthModel
                        alignmentModel: groupsList.realItemsAlignmentModel
                        elideModel: [Text.ElideNone]
                        model: [modelData]
                    }
                    onSingleClickedOnIndex: backend.selectedGroupIndex = index
                }

                UiStringsListView {
                    id: rightsList
                    objectName: "rightsList"
                    width: lists.width - lists.spacing - groupsList.width
                    height: lists.height
                    //% "Rights"
                    title: qsTrId("ConfigurationGroups_Rights")
                    showDefaultCommandButtons: false
                    //% "Right"
                    headerModel: [qsTrId("ConfigurationGroups_Right_header")]
                    model: backend.rightsLabels
                    // Full access, the last right of the table, holds every other one: a
                    // group that has it shows them all ticked, though its role string
                    // names only that one.
                    readonly property bool fullAccess: backend.rightsRevision >= 0
                                                       && backend.isRightCheckedAtIndex(backend.rightsLabels.length - 1)
                    itemDelegate: Rectangle {
                        id: rightRow
                        objectName: "rightRow" + index
                        width: ListView.view ? ListView.view.width : 0
                        height: Style.btSmallSize
                        // The rows alternate as every list's do, their labels in the lists' text colour.
                        color: Style.list.itemBackground(index, -1)

                        MouseArea {
                            anchors.fill: parent
                            onClicked: backend.toggleRightAtIndex(index)
                        }
                        UiCheckBox {
                            id: rightCheck
                            objectName: "rightCheck" + index
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            detachChangingOnClick: true
                            // Re-read whenever the back-end says the marks may have changed.
                            readonly property bool own: backend.rightsRevision >= 0 && backend.isRightCheckedAtIndex(index)
                            readonly property bool implied: !own && rightsList.fullAccess
                            checked: own || implied
                            opacity: implied ? 0.6 : 1
                            //% "Included in full access"
                            toolTip: implied ? qsTrId("ConfigurationGroups_Included_in_full_access") : ""
                            onClicked: backend.toggleRightAtIndex(index)
                        }
                        Text {
                            objectName: "rightLabel" + index
                            anchors.left: rightCheck.right
                            anchors.leftMargin: Style.baseWidth
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            elide: Text.ElideRight
                            font: Style.list.fontItem
                            color: Style.list.itemTextColor
                        }
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationGroups"
        }
    }

    PopupGroupEdit {
        id: editPopup
        onValidated: {
            if (renaming)
                backend.renameGroup(name)
            else
                backend.addGroup(name, "")
            close()
        }
    }

    PopupGroupReassign {
        id: reassignPopup
        backend: backend
        onValidated: {
            backend.deleteSelectedGroup(groupId)
            close()
        }
    }
}
