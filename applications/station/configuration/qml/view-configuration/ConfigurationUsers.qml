import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The users page: the station's users with their group and validity, and
// their addition, edition (button or double click) and deletion. The user
// list of access control decides who may edit or delete whom and words
// its refusals, which show on the error line.
Item {
    id: root
    objectName: "ConfigurationUsers"

    readonly property alias backend: backend
    readonly property alias userPopup: userPopup

    BeConfigurationUsers {
        id: backend
        onSigEditUser: {
            // The end of an edition is announced with no user.
            if (userObject)
                userPopup.openOn(userObject)
        }
        onSigEditionDone: {
            userPopup.close()
            if (changesOccurred) {
                application.setConfigChanged()
                errorLine.text = ""
                // Drawn again from scratch: rows whose user changed may have moved.
                usersList.model = null
                usersList.model = Qt.binding(function() { return backend.usersModel })
                usersList.currentIndex = backend.currentIndex
            }
        }
        onSigErrorMessage: {
            if (errorMessage !== "") {
                errorLine.text = errorMessage
                console.log("User management error:", errorMessage)
            }
        }
    }

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            width: parent.width - (helpPanel.visible ? helpPanel.width + parent.spacing : 0)
            height: parent.height

            UiLabelPanelTitle {
                id: title
                objectName: "usersTitle"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                //% "Users settings"
                text: qsTrId("ConfigurationUsers_Users_settings")
            }

            Text {
                id: errorLine
                objectName: "usersErrorLine"
                anchors.top: title.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                visible: text !== ""
                height: visible ? implicitHeight : 0
                wrapMode: Text.Wrap
                color: Style.field.textColorInvalid
            }

            UiStringsListView {
                id: usersList
                objectName: "usersList"
                anchors.top: errorLine.bottom
                anchors.topMargin: Style.baseHeight
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                //% "Users"
                title: qsTrId("ConfigurationUsers_Users")
                //% "Name"
                headerModel: [qsTrId("ConfigurationUsers_Name"),
                              //% "Role"
                              qsTrId("ConfigurationUsers_Role"),
                              //% "Validity"
                              qsTrId("ConfigurationUsers_Validity")]
                columnWidthModel: ["*", "20%", "15%"]
                headerAlignmentModel: [Text.AlignLeft, Text.AlignLeft, Text.AlignLeft]
                itemsAlignmentModel: [Text.AlignLeft, Text.AlignLeft, Text.AlignLeft]
                model: backend.usersModel
                currentIndex: backend.currentIndex
                canEditItem: backend.isCurrentUserEditable
                canDeleteItem: backend.isCurrentUserDeletable
                itemDelegate: UiListViewItemBackground {
                    objectName: "userRow" + index
                    width: ListView.view ? ListView.view.width : 0
                    listIndex: index
                    currentIndex: usersList.currentIndex
                    spacing: usersList.columnSpacing
                    columnWidthModel: usersList.realColumnsWidthModel
                    alignmentModel: usersList.realItemsAlignmentModel
                    isValidContent: modelData ? modelData.isActive : true
                    model: modelData ? [modelData.name, modelData.group, modelData.validity] : []
                }
                onAddItem: backend.addUser()
                onEditItem: backend.editUser()
                onDeleteItem: backend.deleteUser()
                onSingleClickedOnIndex: backend.selectUser(index)
                onDoubleClickedOnIndex: {
                    backend.selectUser(index)
                    backend.editUser()
                }
            }

            Connections {
                target: backend
                function onCurrentUserChanged() { usersList.currentIndex = backend.currentIndex }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationUsers"
        }
    }

    PopupUserSelect {
        id: userPopup
        onValidated: backend.validEdition()
        onClosed: backend.abortEdition()
    }
}
