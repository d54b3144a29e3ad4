import QtQuick 2.15
import QtQuick.Dialogs 1.3
import App 1.0
import Station.Controls 1.0
import "../panels"
import "transfer_rows.js" as TransferRows

// The export tile: the editor's sequences sent to the current station, or
// copied to a folder, with the profile's configuration archive on request,
// and the status of each transfer. With a station that is not connected
// only the folder is offered.
RootTileBase {
    id: root
    objectName: "SequencesList"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property string contentState: pages.state
    readonly property alias choices: choices
    readonly property alias transferRows: transferRows

    signal sigPanelOkClicked()
    signal sigSetModalMode(bool modal)

    // What the operator chose in the folder dialog.
    function acceptFolder(folderUrl) {
        pages.state = "loadingList"
        if (profilesManager)
            profilesManager.exportSelectedSequencesToFolder(TransferRows.tickedNames(choices), String(folderUrl),
                                                            choiceList.checkBoxChecked)
        folderDialogLoader.active = false
    }

    sequencerAvailable: true

    onIsActiveChanged: {
        choices.clear()
        transferRows.clear()
        if (isActive) {
            d.open()
            return
        }
        sigSetModalMode(true)
        pages.state = ""
    }

    QtObject {
        id: d
        function open() {
            choices.clear()
            transferRows.clear()
            var local = root.profilesManager && root.profilesManager.isCurrentProfileNotConnected()
            pages.state = local ? "localMode" : "showSequencesList"
        }
        function fillChoices() {
            TransferRows.fill(choices, root.profilesManager ? root.profilesManager.getLocalSequencesList() : [],
                              root.profilesManager)
        }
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
        objectName: "exportContent"
        anchors.fill: parent

        SequencesList {
            id: choiceList
            objectName: "exportChoiceList"
            width: parent.width
            fillHeight: parent.height
            visible: false
            model: choices
            //% "Export to workstation"
            mainButtonTitle: qsTrId("SequencesList_Export_to_workstation")
            mainButtonIcon: "icon-upload"
            showCheckBox: true
            //% "Export profile configuration"
            checkBoxText: qsTrId("SequencesList_Export_profile_configuration")
            showActionButton: true
            //% "Export to file"
            actionButtonTitle: qsTrId("SequencesList_Export_to_file")
            actionButtonIcon: "icon-upload"
            onSigCheckItem: choices.setProperty(index, "checked", !choices.get(index).checked)
            onSigPanelOkClicked: {
                if (root.profilesManager)
                    root.profilesManager.exportSelectedSequencesToRemote(TransferRows.tickedNames(choices),
                                                                         checkBoxChecked, true)
                pages.state = "loadingList"
            }
            onSigActionBtnClicked: folderDialogLoader.active = true
        }

        TransfertList {
            id: transferList
            objectName: "exportTransferList"
            width: parent.width
            fillHeight: parent.height
            visible: false
            model: transferRows
            enabledExitButton: !root.profilesManager || !root.profilesManager.transfertsInProgress
            onSigPanelOkClicked: root.sigPanelOkClicked()
        }

        states: [
            State {
                name: "showSequencesList"
                PropertyChanges { target: choiceList; visible: true }
                StateChangeScript { script: { d.fillChoices(); root.sigSetModalMode(true) } }
            },
            State {
                name: "localMode"
                PropertyChanges { target: choiceList; visible: true; mainButtonVisible: false }
                StateChangeScript { script: { d.fillChoices(); root.sigSetModalMode(true) } }
            },
            State {
                name: "loadingList"
                PropertyChanges { target: transferList; visible: true }
                StateChangeScript { script: root.sigSetModalMode(false) }
            }
        ]
    }

    Loader {
        id: folderDialogLoader
        active: false
        sourceComponent: FileDialog {
            //% "Save sequences files"
            title: qsTrId("ExportSequencesPanel_fileDialog")
            selectFolder: true
            folder: shortcuts.home
            Component.onCompleted: open()
            onAccepted: root.acceptFolder(fileUrl)
            onRejected: folderDialogLoader.active = false
        }
    }
}
