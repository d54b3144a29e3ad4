import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../panels"
import "transfer_rows.js" as TransferRows

// The clone tile: the current profile's sequences, and its configuration
// on request, sent to the connected stations the operator marks, with the
// status of each transfer.
RootTileBase {
    id: root
    objectName: "SequencesList"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property string contentState: pages.state
    readonly property alias choices: choices
    readonly property alias transferRows: transferRows

    signal sigPanelOkClicked()
    signal sigSetModalMode(bool modal)

    sequencerAvailable: true

    onIsActiveChanged: {
        choices.clear()
        transferRows.clear()
        if (isActive) {
            pages.state = "showProfilesList"
            return
        }
        sigSetModalMode(true)
        pages.state = ""
        if (profilesManager)
            profilesManager.clearProfileList()
    }

    ListModel { id: choices }
    ListModel { id: transferRows }

    Connections {
        target: root.isActive ? root.profilesManager : null
        ignoreUnknownSignals: true
        function onSigTransfertUpdated() {
            TransferRows.update(transferRows, root.profilesManager.transfertStatus)
        }
    }

    content: Item {
        id: pages
        objectName: "cloneContent"
        anchors.fill: parent

        Column {
            id: profilesPage
            objectName: "cloneProfilesPage"
            width: parent.width
            height: parent.height
            spacing: Style.defSpacing
            visible: false

            UiTextField {
                id: nameFilter
                objectName: "cloneProfileNameFilter"
                width: parent.width
                //% "Profile Name"
                title: qsTrId("ProfilePanel_profile_Name")
                onActiveFocusChanged: {
                    if (activeFocus)
                        stations.currentIndex = -1
                }
                onSigTextChanged: {
                    if (root.profilesManager)
                        root.profilesManager.setProfileNameFilter(contentText)
                }
            }
            ProfilesList {
                id: stations
                objectName: "cloneStationsList"
                width: parent.width
                height: parent.height - nameFilter.height - exportButton.height - 2 * parent.spacing
                selection: true
                // Only the stations that answer on the network are listed: say so when none does.
                //% "No other workstation answers on the network. A workstation of the Workstations tile shows here once it is connected."
                placeholderText: qsTrId("ClonePanel_No_connected_workstation")
            }
            UiButton {
                id: exportButton
                objectName: "cloneExportToSelectedButton"
                //% "Export to selected"
                title: qsTrId("ProfilePanel_Export_to_selected")
                iconName: "icon-ok"
                enabled: root.profilesManager !== null && root.profilesManager.profilesChecked
                onClicked: pages.state = "showSequencesList"
            }
        }

        SequencesList {
            id: choiceList
            objectName: "cloneChoiceList"
            width: parent.width
            fillHeight: parent.height
            visible: false
            model: choices
            //% "Export"
            mainButtonTitle: qsTrId("SequencesList_Export")
            mainButtonIcon: "icon-upload"
            showCheckBox: true
            checkBoxText: qsTrId("SequencesList_Export_profile_configuration")
            showReturnButton: true
            onSigCheckItem: choices.setProperty(index, "checked", !choices.get(index).checked)
            onSigReturnBtnClicked: pages.state = "showProfilesList"
            onSigPanelOkClicked: {
                if (root.profilesManager)
                    root.profilesManager.exportSelectedSequencesToRemote(TransferRows.tickedNames(choices),
                                                                         checkBoxChecked)
                pages.state = "loadingList"
            }
        }

        TransfertList {
            id: transferList
            objectName: "cloneTransferList"
            width: parent.width
            fillHeight: parent.height
            visible: false
            model: transferRows
            enabledExitButton: !root.profilesManager || !root.profilesManager.transfertsInProgress
            onSigPanelOkClicked: root.sigPanelOkClicked()
        }

        states: [
            State {
                name: "showProfilesList"
                PropertyChanges { target: profilesPage; visible: true }
                StateChangeScript {
                    script: {
                        if (root.profilesManager) {
                            root.profilesManager.updateProfilesList()
                            root.profilesManager.setProfileConnectedFilter()
                        }
                        root.sigSetModalMode(true)
                    }
                }
            },
            State {
                name: "showSequencesList"
                PropertyChanges { target: choiceList; visible: true }
                StateChangeScript {
                    script: {
                        TransferRows.fill(choices, root.profilesManager ? root.profilesManager.getLocalSequencesList() : [],
                                          root.profilesManager)
                        root.sigSetModalMode(true)
                    }
                }
            },
            State {
                name: "loadingList"
                PropertyChanges { target: transferList; visible: true }
                StateChangeScript { script: root.sigSetModalMode(false) }
            }
        ]
    }
}
