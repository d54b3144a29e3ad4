import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The popup of a storage run. It first asks for a restore's confirmation
// (and, when the configuration is restored, for the package to restore),
// then follows the run and shows its outcome until the operator closes it.
// While the run is going on its main button cancels it; after a restored
// configuration it restarts the station.
UiPopup {
    id: root
    objectName: "MaintenanceStorageProgressionPopup"

    property bool systemBusy: false
    property alias progression: progressBar.value
    property string message: ""
    property bool confirming: false
    property bool needsBackupChoice: false
    property var backupsList: []
    property int selectedBackupIndex: -1
    property string opName: ""
    // Between show() and finished(): the run has been asked for, whether or
    // not the worker has reported its start yet.
    readonly property bool running: d.running
    readonly property bool busy: running || systemBusy
    readonly property bool succeeded: d.succeeded
    readonly property bool hasOutcome: d.hasOutcome
    readonly property bool restartOffered: !confirming && !busy && d.configChanged()

    signal progressionDone()
    signal cancelProgression()
    signal confirmRestore(string fileName)
    signal cancelRestore()

    function show(title) {
        opName = title
        confirming = false
        d.hasOutcome = false
        d.running = true
        //% "Running..."
        heading.text = title + ": " + qsTrId("MaintenanceStorageProgressionPopup_Running___")
        forceActiveFocus()
        open()
    }

    function showConfirmation(title, backups, configurationIncluded) {
        heading.text = title
        d.running = false
        d.hasOutcome = false
        backupsList = backups ? backups : []
        needsBackupChoice = configurationIncluded
        var current = -1
        for (var i = 0; i < backupsList.length; ++i) {
            if (backupsList[i].isCurrent) {
                current = i
                break
            }
        }
        selectedBackupIndex = current
        confirming = true
        forceActiveFocus()
        open()
    }

    function finished(succeeded, message) {
        d.running = false
        d.succeeded = succeeded
        d.outcome = message
        d.hasOutcome = true
        //% "Finished"
        heading.text = opName + ": " + qsTrId("MaintenanceStorageProgressionPopup_Finished")
    }

    function acceptConfirmation() {
        if (needsBackupChoice && (selectedBackupIndex < 0 || selectedBackupIndex >= backupsList.length))
            return
        confirming = false
        confirmRestore(needsBackupChoice ? backupsList[selectedBackupIndex].fileName : "")
    }

    function cancelConfirmation() {
        confirming = false
        cancelRestore()
        close()
    }

    function closePopup() {
        if (confirming)
            cancelConfirmation()
        else if (busy)
            cancelProgression()
        else if (d.configChanged())
            application.doReboot()
        else
            close()
    }

    onClosed: {
        confirming = false
        needsBackupChoice = false
        d.running = false
        progressionDone()
    }

    QtObject {
        id: d
        property bool running: false
        property bool succeeded: false
        property bool hasOutcome: false
        // The run's whole message as it ended.
        property string outcome: ""
        function configChanged() {
            return typeof application !== "undefined" && application && application.configChanged === true
        }
    }

    contentItem: Item {
        objectName: "progressionContent"
        // Holds the keyboard while the popup is open.
        focus: true

        Keys.onPressed: {
            if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                if (root.confirming)
                    root.acceptConfirmation()
                else
                    root.closePopup()
                event.accepted = true
            } else if (event.key === Qt.Key_Escape) {
                root.closePopup()
                event.accepted = true
            }
        }

        Row {
            id: headingRow
            width: parent.width
            spacing: root.defMargin

            UiBusyIndicator {
                objectName: "progressionBusyIndicator"
                height: heading.height
                width: height
                running: root.running
                visible: running
            }

            UiLabelPanelTitle {
                id: heading
                objectName: "progressionHeading"
                width: parent.width - (root.running ? heading.height + root.defMargin : 0)
            }
        }

        UiProgressBar {
            id: progressBar
            objectName: "progressionBar"
            anchors.top: headingRow.bottom
            anchors.topMargin: root.defMargin
            width: parent.width
            height: visible ? 2 * Style.baseHeight : 0
            from: 0
            to: 1
            visible: root.busy
        }

        Item {
            id: body
            anchors.top: progressBar.bottom
            anchors.topMargin: root.defMargin
            anchors.bottom: buttons.top
            anchors.bottomMargin: root.defMargin
            width: parent.width

            Column {
                id: confirmationBlock
                objectName: "progressionConfirmation"
                anchors.fill: parent
                spacing: root.defMargin
                visible: root.confirming

                UiLabel {
                    objectName: "restoreWarning"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    //% "The selected folders will be restored from the USB storage: matching files present on this workstation will be replaced."
                    text: qsTrId("MaintenanceStorageProgressionPopup_Restore_warning")
                }

                UiLabel {
                    objectName: "restoreConfigurationWarning"
                    width: parent.width
                    wrapMode: Text.WordWrap
                    visible: root.needsBackupChoice
                    font: Style.fontH3B
                    //% "The whole configuration will be replaced: the workstation will return to the exact state it had when the backup was made, then restart."
                    text: qsTrId("MaintenanceStorageProgressionPopup_Restore_config_warning")
                }

                UiLabel {
                    objectName: "selectBackupLabel"
                    width: parent.width
                    visible: root.needsBackupChoice && root.backupsList.length > 0
                    //% "Select the backup to restore:"
                    text: qsTrId("MaintenanceStorageProgressionPopup_Select_backup")
                }

                UiLabel {
                    objectName: "noBackupLabel"
                    width: parent.width
                    visible: root.needsBackupChoice && root.backupsList.length === 0
                    isError: true
                    //% "No configuration backup found on the USB storage."
                    text: qsTrId("MaintenanceStorageProgressionPopup_No_backup_found")
                }

                Item {
                    objectName: "backupList"
                    width: parent.width
                    height: Math.max(0, confirmationBlock.height - y)
                    visible: root.needsBackupChoice && root.backupsList.length > 0

                    // Workstation name, file, date, version.
                    readonly property var columnWidths: {
                        var fixed = width * 0.32
                        return [(width - fixed) / 2, (width - fixed) / 2, width * 0.22, width * 0.10]
                    }

                    Row {
                        id: backupHeader
                        width: parent.width
                        Repeater {
                            //% "Workstation name"
                            model: [qsTrId("ConfigurationGeneral_Workstation_name"),
                                    //% "File"
                                    qsTrId("ConfigurationCertificates_File"),
                                    //% "Date"
                                    qsTrId("ConfigurationRegion_Date"),
                                    //% "Version"
                                    qsTrId("DCmdGetInfo_Version")]
                            UiListViewHeaderText {
                                width: backupHeader.parent.columnWidths[index]
                                height: 4 * Style.baseHeight
                                text: modelData
                            }
                        }
                    }

                    ListView {
                        id: backupView
                        anchors.top: backupHeader.bottom
                        anchors.bottom: parent.bottom
                        width: parent.width
                        clip: true
                        model: root.backupsList
                        currentIndex: root.selectedBackupIndex
                        delegate: Item {
                            id: backupRow
                            objectName: "backupRow_" + index
                            width: backupView.width
                            height: 4 * Style.baseHeight

                            UiListViewItemBackground {
                                anchors.fill: parent
                                currentIndex: root.selectedBackupIndex
                                listIndex: index
                            }

                            Row {
                                id: rowCells
                                anchors.verticalCenter: parent.verticalCenter
                                Repeater {
                                    model: [
                                        (modelData.workplaceName !== "" ? modelData.workplaceName : "-")
                                        //% "(this workstation)"
                                        + (modelData.isCurrent ? " " + qsTrId("MaintenanceStorageProgressionPopup_This_workstation") : ""),
                                        modelData.fileName,
                                        modelData.createdAt !== "" ? modelData.createdAt.replace("T", " ").substring(0, 16) : "-",
                                        modelData.appVersion !== "" ? modelData.appVersion : "-"
                                    ]
                                    UiListViewItemText {
                                        objectName: backupRow.objectName + "_cell_" + index
                                        width: backupView.parent.columnWidths[index]
                                        height: backupRow.height
                                        isSelected: backupRow.ListView.isCurrentItem
                                        text: modelData
                                    }
                                }
                            }

                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.selectedBackupIndex = index
                                onDoubleClicked: {
                                    root.selectedBackupIndex = index
                                    root.acceptConfirmation()
                                }
                            }
                        }
                    }
                }
            }

            Flickable {
                id: messageArea
                objectName: "progressionMessageArea"
                anchors.fill: parent
                visible: !root.confirming
                clip: true
                contentWidth: width
                contentHeight: messageText.height
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    policy: messageArea.contentHeight > messageArea.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                UiLabel {
                    id: messageText
                    objectName: "progressionMessage"
                    width: messageArea.width
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignTop
                    text: root.hasOutcome ? d.outcome : root.message
                    isSuccess: root.hasOutcome && root.succeeded
                    isError: root.hasOutcome && !root.succeeded
                    font.bold: root.hasOutcome && !root.succeeded
                }
            }
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: root.defMargin

            UiButton {
                objectName: "progressionConfirmButton"
                width: 24 * Style.baseWidth
                visible: root.confirming
                enabled: !root.needsBackupChoice
                         || (root.selectedBackupIndex >= 0 && root.selectedBackupIndex < root.backupsList.length)
                iconName: "icon-ok"
                //% "Confirm"
                title: qsTrId("MaintenanceStorageProgressionPopup_Confirm")
                onClicked: root.acceptConfirmation()
            }

            UiButton {
                objectName: "progressionMainButton"
                width: 24 * Style.baseWidth
                iconName: root.confirming || root.busy ? "icon-cancel"
                                                       : root.restartOffered ? "icon-off" : "icon-ok"
                //% "Cancel"
                title: root.confirming || root.busy ? qsTrId("MaintenanceStorageProgressionPopup_Cancel")
                                                      //% "Restart"
                                                    : root.restartOffered ? qsTrId("Configuration_Restart")
                                                                            //% "OK"
                                                                          : qsTrId("MaintenanceStorageProgressionPopup_OK")
                onClicked: root.closePopup()
            }
        }
    }
}
