import QtQuick 2.15
import QtQuick.Dialogs 1.3
import App 1.0
import Station.Controls 1.0
import "../panels"
import "transfer_rows.js" as TransferRows

// The import tile: sequences taken from the current station (chosen from
// its list) or from ".seq" files, with the status of each transfer. With a
// station that is not connected only the files are offered, and the
// station is not asked.
RootTileBase {
    id: root
    objectName: "SequencesList"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property string contentState: pages.state
    readonly property alias choices: choices
    readonly property alias transferRows: transferRows

    signal sigPanelOkClicked()
    signal sigSetModalMode(bool modal)

    // What the operator chose in the file dialog.
    function acceptFiles(fileUrls) {
        if (pages.state !== "localMode" && !(profilesManager && profilesManager.isCurrentProfileNotConnected()))
            pages.state = "loadingList"
        else
            pages.state = "localMode"
        var paths = []
        for (var i = 0; i < fileUrls.length; ++i)
            paths.push(String(fileUrls[i]))
        if (profilesManager)
            profilesManager.importSelectedSequencesFromFiles(paths)
        fileDialogLoader.active = false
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
            if (!root.profilesManager)
                return
            if (root.profilesManager.isCurrentProfileNotConnected()) {
                pages.state = "localMode"
                return
            }
            root.profilesManager.getRemoteSequencesList()
            pages.state = "loading"
        }
    }

    ListModel { id: choices }
    ListModel { id: transferRows }

    Connections {
        target: root.isActive ? root.profilesManager : null
        ignoreUnknownSignals: true
        function onSigSequencesListUpdated() {
            TransferRows.fill(choices, root.profilesManager.getSequencesList(), root.profilesManager)
            choiceList.recount()
            pages.state = "showList"
        }
        function onSigTransfertUpdated() {
            TransferRows.update(transferRows, root.profilesManager.transfertStatus)
        }
        function onSigCurrentProfileUpdated() {
            if (root.profilesManager.isCurrentProfileNotConnected())
                pages.state = "localMode"
        }
    }

    content: Item {
        id: pages
        objectName: "importContent"
        anchors.fill: parent

        UiBusyIndicator {
            id: busy
            objectName: "importBusyIndicator"
            anchors.centerIn: parent
            width: Style.btBigSize
            height: width
            visible: false
            running: visible
        }

        SequencesList {
            id: choiceList
            objectName: "importChoiceList"
            width: parent.width
            fillHeight: parent.height
            visible: false
            model: choices
            // Counted again on each change: a list model notifies no binding of its items.
            property bool anyTicked: false
            function recount() { anyTicked = TransferRows.anyTicked(choices) }
            //% "Import Selected"
            mainButtonTitle: qsTrId("SequencesList_Import_selected")
            mainButtonIcon: "icon-download"
            mainButtonEnabled: anyTicked
            showActionButton: true
            //% "Import from files"
            actionButtonTitle: qsTrId("SequencesList_Import_from_files")
            actionButtonIcon: "icon-download"
            actionButtonEnabled: !anyTicked
            onSigCheckItem: {
                choices.setProperty(index, "checked", !choices.get(index).checked)
                recount()
            }
            onSigToggleSelectionClicked: recount()
            onSigPanelOkClicked: {
                if (root.profilesManager)
                    root.profilesManager.importSelectedSequencesFromRemote(TransferRows.tickedNames(choices))
                pages.state = "loadingList"
            }
            onSigActionBtnClicked: fileDialogLoader.active = true
        }

        TransfertList {
            id: transferList
            objectName: "importTransferList"
            width: parent.width
            fillHeight: parent.height
            visible: false
            model: transferRows
            readonly property bool idle: !root.profilesManager || !root.profilesManager.transfertsInProgress
            enabledExitButton: idle
            actionButtonEnabled: idle
            //% "Load from file"
            actionButtonTitle: qsTrId("ProfilesEdition_Load_from_file")
            onSigPanelOkClicked: root.sigPanelOkClicked()
            onSigActionButtonClicked: fileDialogLoader.active = true
        }

        states: [
            State {
                name: "loading"
                PropertyChanges { target: busy; visible: true }
                StateChangeScript { script: root.sigSetModalMode(true) }
            },
            State {
                name: "showList"
                PropertyChanges { target: choiceList; visible: true }
                StateChangeScript { script: root.sigSetModalMode(true) }
            },
            State {
                name: "loadingList"
                PropertyChanges { target: transferList; visible: true }
                StateChangeScript { script: root.sigSetModalMode(false) }
            },
            State {
                name: "localMode"
                PropertyChanges { target: transferList; visible: true; showActionButton: true }
                StateChangeScript { script: root.sigSetModalMode(true) }
            }
        ]
    }

    Loader {
        id: fileDialogLoader
        active: false
        sourceComponent: FileDialog {
            //% "Load sequences files"
            title: qsTrId("ProfilesEdition_Load_sequences_files")
            nameFilters: ["*.seq"]
            folder: shortcuts.home
            selectMultiple: true
            Component.onCompleted: open()
            onAccepted: root.acceptFiles(fileUrls)
            onRejected: fileDialogLoader.active = false
        }
    }
}
