import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The Directories tab of the configuration screen: the station's storage
// locations with their roles, the folder editor, and the reset of the
// synchronisation database while a synchronised role is held by a network
// folder. The help of the page is at the right.
Item {
    id: configurationDirectories
    objectName: "ConfigurationDirectories"

    readonly property alias folderPopup: folderPopup
    readonly property alias resetPopup: resetPopup
    // "confirm" while the reset is asked, "running" while it runs, "result"
    // while its outcome is shown, empty otherwise.
    readonly property string resetPhase: d.resetPhase

    QtObject {
        id: d

        property string resetPhase: ""
        // Counts the folder changes: the role of a folder is read through a function.
        property int foldersRevision: 0

        function followSelection() {
            locations.currentIndex = directories.selectedFolderIndex
        }

        // The row the list's buttons act on is the list's current one, which
        // the keyboard may have moved since the last click.
        function select(index) {
            if (index !== directories.selectedFolderIndex)
                directories.selectFolder(index)
        }

        function edit(index) {
            select(index)
            if (directories.isSelectedFolderEditable)
                folderPopup.setEditFolder()
        }

        function remove(index) {
            select(index)
            if (!directories.isSelectedFolderDeletable)
                return
            directories.deleteSelectedFolder()
            application.setConfigChanged()
        }

        function askReset() {
            resetPhase = "confirm"
            resetPopup.isErrorMessage = false
            //% "Reset"
            var reset = qsTrId("ConfigurationDirectories_Reset")
            //% "Cancel"
            var cancel = qsTrId("FileBrowserPanel_Cancel")
            //% "This will delete the synchronization tracking database. All files will be re-compared between local and distant folders. No production data will be lost."
            var question = qsTrId("ConfigurationDirectories_Reset_sync_database_confirmation_message")
            resetPopup.show([reset, cancel], question, "", ["icon-arrows-cw", "icon-cancel"], 0, 1)
        }

        function answerReset(index) {
            if (resetPhase === "confirm" && index === resetPopup.okButtonIndex) {
                resetPhase = "running"
                resetPopup.waiting = true
                // Once the popup is done with this answer: without a
                // synchronisation the outcome comes back within the call.
                Qt.callLater(function() { directories.resetSyncDatabase() })
                return
            }
            if (resetPhase === "running") {
                // The reset cannot be stopped: the popup goes, its outcome still shows.
                resetPopup.hide()
                return
            }
            resetPhase = ""
        }

        function showResetOutcome(success) {
            if (resetPhase !== "running")
                return
            resetPhase = "result"
            resetPopup.isErrorMessage = !success
            //% "Synchronization database reset. Files will be re-compared with the server during the next sync cycle."
            var done = qsTrId("ConfigurationDirectories_Synchronization_database_reset_done")
            //% "Failed to reset the synchronization database. Check the system logs for details."
            var failed = qsTrId("ConfigurationDirectories_Synchronization_database_reset_failed")
            //% "Close"
            var close = qsTrId("ConfigurationDirectories_Close")
            resetPopup.show([close], success ? done : failed, "", [success ? "icon-ok" : "icon-warning"])
        }
    }

    Connections {
        target: directories
        function onSelectedFolderChanged() { d.followSelection() }
        function onSigDirectoriesChanged() {
            d.foldersRevision++
            d.followSelection()
        }
        function onSyncDatabaseResetDone(success) { d.showResetOutcome(success) }
    }

    Component.onCompleted: d.followSelection()

    Row {
        id: row
        objectName: "directoriesRow"
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: tile
            objectName: "directoriesTile"
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: parent.height

            UiLabelPanelTitle {
                id: pageTitle
                objectName: "directoriesTitle"
                width: parent.width
                //% "Directory settings"
                text: qsTrId("ConfigurationDirectories_Directory_settings")
            }

            UiStringsListView {
                id: locations
                objectName: "locationsList"
                anchors.top: pageTitle.bottom
                anchors.topMargin: tile.spacing
                anchors.bottom: resetButton.visible ? resetButton.top : parent.bottom
                anchors.bottomMargin: resetButton.visible ? tile.spacing : 0
                width: parent.width
                //% "Locations"
                title: qsTrId("ConfigurationDirectories_Locations")
                model: directories.folders
                //% "Location name"
                headerModel: [qsTrId("ConfigurationDirectories_Location_name"),
                              //% "Role"
                              qsTrId("ConfigurationDirectories_Role"),
                              //% "Path"
                              qsTrId("ConfigurationDirectories_Path")]
                // The role's name takes a quarter: "Sauvegardes des outils" is cut
                // in less, and the paths keep room enough.
                columnWidthModel: ["30%", "25%", "*"]
                canEditItem: directories.isSelectedFolderEditable
                canDeleteItem: directories.isSelectedFolderDeletable
                itemDelegate: UiListViewItemBackground {
                    objectName: "locationRow_" + modelData.aliasName
                    width: ListView.view ? ListView.view.width : 0
                    listIndex: index
                    currentIndex: locations.currentIndex
                    spacing: locations.columnSpacing
                    columnWidthModel: locations.realColumnsWidthModel
                    alignmentModel: locations.realItemsAlignmentModel
                    // A folder that is not enabled is drawn invalid.
                    isValidContent: modelData.isEnabled
                    model: [modelData.aliasName,
                            (d.foldersRevision, directories.getRoleNameOfFolder(modelData.id)),
                            modelData.displayPath]
                }

                onSingleClickedOnIndex: directories.selectFolder(index)
                onAddItem: folderPopup.setNewFolder()
                onEditItem: d.edit(index)
                onDoubleClickedOnIndex: d.edit(index)
                onDeleteItem: d.remove(index)
            }

            UiButton {
                id: resetButton
                objectName: "resetSyncDatabaseButton"
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 80 * Style.baseWidth)
                visible: directories.hasSynchronizedDistantFolder
                enabled: !application.busyBeforeShutdown
                iconName: "icon-arrows-cw"
                //% "Reset synchronization database"
                title: qsTrId("ConfigurationDirectories_Reset_synchronization_database")
                onClicked: d.askReset()
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationDirectories"
        }
    }

    PopupFolderSelect {
        id: folderPopup
    }

    // Asks before the reset, waits for it, then tells its outcome; it never
    // answers by itself.
    UiPopupChoices {
        id: resetPopup
        objectName: "resetSyncDatabasePopup"
        autoValidationTimeout: 0
        onValidationClicked: d.answerReset(choiceIndex)
    }
}
