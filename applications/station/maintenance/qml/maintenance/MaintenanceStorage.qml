import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The storage panel of the maintenance screen: backup to the USB storage,
// restore from it, and deletion (optionally by age) of the station's
// folders, and a bar of how the internal storage is used.
//
// Every run, a deletion included, is followed in the progression popup
// until the operator has seen its outcome and closed the popup, which
// acknowledges it.
Item {
    id: page
    objectName: "MaintenanceStorage"

    // The operation whose outcome the page is waiting for; -1 when none.
    property int pendingIndex: -1
    readonly property alias backEnd: storage
    readonly property alias deleteConfirmationPopup: deletePopup
    readonly property alias progressionPopup: progressionPopup
    readonly property alias legendPopup: legendPopup
    // The station's system object, when the program gives one.
    readonly property var stationSystem: typeof system !== "undefined" ? system : null
    readonly property bool removableStorageAvailable: typeof directories !== "undefined" && directories
                                                      ? directories.removableStorageAvailable : false

    function askDeletionConfirmation(index, title, names) {
        if (pendingIndex !== -1)
            return
        pendingIndex = index
        d.deletionTitle = title
        deletePopup.show(title, names)
    }

    function deletionDecided(decision) {
        if (pendingIndex === -1)
            return
        var index = pendingIndex
        if (decision) {
            // The back-end announces no start for a deletion: the page
            // follows it itself, so that its outcome is shown.
            progressionPopup.show(d.deletionTitle)
        } else {
            pendingIndex = -1
        }
        storage.operationConfirmation(index, decision)
    }

    function start(index, title) {
        if (pendingIndex !== -1)
            return
        pendingIndex = index
        progressionPopup.show(title)
    }

    function done(index, succeeded, message) {
        if (index === pendingIndex)
            progressionPopup.finished(succeeded, message)
    }

    QtObject {
        id: d
        property string deletionTitle: ""
    }

    BeMaintenanceStorage {
        id: storage
        hasRavikCustomizations: true
        system: page.stationSystem
        halvoSerialNumber: application.getHalvoSerialNumber()
        programVersion: application.version
        Component.onCompleted: updateMemoryUsage()

        onWantedConfirmation: page.askDeletionConfirmation(operationIndex, title, ItemNames)
        onWantedRestoreConfirmation: progressionPopup.showConfirmation(title, backups, configurationIncluded)
        onStartOperation: page.start(operationIndex, title)
        onOperationDone: page.done(operationIndex, doneOk, returnMessage)
        onConfigUpdated: application.setConfigChanged()
        onConfigReseted: application.setConfigReseted()
    }

    UiTile {
        id: mainTile
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: helpPanel.left
        anchors.rightMargin: Style.defMargin

        UiLabelPanelTitle {
            id: pageTitle
            width: parent.width
            //% "Maintenance: Storage"
            text: qsTrId("MaintenanceStorage_Maintenance__Storage")
        }

        Row {
            id: operations
            anchors.top: pageTitle.bottom
            anchors.topMargin: mainTile.spacing
            anchors.bottom: memoryBar.top
            anchors.bottomMargin: mainTile.spacing
            width: parent.width
            spacing: mainTile.spacing

            readonly property real separatorWidth: Style.baseWidth
            readonly property real columnWidth: (width - 4 * spacing - 2 * separatorWidth) / 3

            MaintenanceStorageOperation {
                objectName: "backupOperation"
                width: operations.columnWidth
                operationData: storage.backupModel
                systemBusy: storage.systemBusy
                enabled: page.removableStorageAvailable && !storage.systemBusy
                onDoOperation: storage.runOperation(index, applyFilter, filterDate)
            }

            UiSeparator {
                width: operations.separatorWidth
                height: operations.height
            }

            MaintenanceStorageOperation {
                objectName: "restoreOperation"
                width: operations.columnWidth
                operationData: storage.restoreModel
                systemBusy: storage.systemBusy
                enabled: page.removableStorageAvailable && !storage.systemBusy
                onDoOperation: storage.runOperation(index, applyFilter, filterDate)
            }

            UiSeparator {
                width: operations.separatorWidth
                height: operations.height
            }

            MaintenanceStorageOperation {
                objectName: "deleteOperation"
                width: operations.columnWidth
                operationData: storage.deleteModel
                systemBusy: storage.systemBusy
                enabled: !storage.systemBusy
                onDoOperation: storage.runOperation(index, applyFilter, filterDate)
            }
        }

        Item {
            id: memoryBar
            objectName: "memoryBar"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 4 * Style.baseHeight

            Row {
                id: memoryShares
                anchors.left: parent.left
                anchors.right: legendButton.left
                anchors.rightMargin: Style.baseWidth
                height: parent.height
                clip: true

                Repeater {
                    objectName: "memoryShares"
                    model: storage.memoryUsage
                    Rectangle {
                        objectName: "memoryShare_" + index
                        height: memoryShares.height
                        width: memoryShares.width * Math.max(0, modelData.portion)
                        color: legendPopup.colorOf(index)
                    }
                }
            }

            UiIconButton {
                id: legendButton
                objectName: "memoryLegendButton"
                anchors.right: parent.right
                height: parent.height
                width: height
                iconName: "icon-info-italic"
                //% "Legend"
                toolTip: qsTrId("MaintenanceStorage_Legend")
                onClicked: legendPopup.open()
            }
        }
    }

    HelpPanelLoader {
        id: helpPanel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Style.maintenanceRightColumnFactor * page.width
        source: "MaintenanceStorage"
    }

    MaintenanceStorageDeleteConfirmationPopup {
        id: deletePopup
        width: page.width / 2
        height: page.height / 2
        onConfirmeOperation: page.deletionDecided(confirme)
    }

    MaintenanceStorageProgressionPopup {
        id: progressionPopup
        width: needsBackupChoice ? 0.72 * page.width : page.width / 2
        height: needsBackupChoice ? 0.72 * page.height : confirming ? 0.4 * page.height : page.height / 2
        systemBusy: storage.systemBusy
        progression: storage.progression
        message: storage.returnMessage

        onProgressionDone: {
            storage.clearReturnMessage()
            page.pendingIndex = -1
            storage.operationAcknowledge()
        }
        onCancelProgression: storage.cancelOperation()
        onConfirmRestore: storage.restoreConfirmation(true, fileName)
        onCancelRestore: storage.restoreConfirmation(false, "")
    }

    UiPopup {
        id: legendPopup
        objectName: "memoryLegendPopup"

        // The colour of memory share \a index; the free space, last, always
        // takes the palette's last colour.
        function colorOf(index) {
            var colors = Style.barGraphMultiColors
            if (index === storage.memoryUsage.length - 1)
                return colors[colors.length - 1]
            return colors[index % colors.length]
        }

        contentItem: Column {
            spacing: legendPopup.defMargin

            // Two columns: the share's colour, then its legend.
            Column {
                objectName: "memoryLegend"
                spacing: Style.baseHeight

                Repeater {
                    model: storage.memoryUsage
                    Row {
                        spacing: Style.baseWidth
                        Rectangle {
                            objectName: "memoryLegendColor_" + index
                            anchors.verticalCenter: parent.verticalCenter
                            width: 3 * Style.baseHeight
                            height: width
                            color: legendPopup.colorOf(index)
                        }
                        UiLabel {
                            objectName: "memoryLegendText_" + index
                            text: storage.formatMemoryLegend(index)
                        }
                    }
                }
            }

            UiIconButton {
                objectName: "memoryLegendClose"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "icon-cancel"
                onClicked: legendPopup.close()
            }
        }
    }
}
