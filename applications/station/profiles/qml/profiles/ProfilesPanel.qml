import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The workstations tile: the list of station profiles, and the edition
// page of a profile being created or edited. The list page says which
// mode it asks for before the manager announces the new current profile,
// so the tile knows which edition state to show when that comes.
RootTileBase {
    id: root
    objectName: "ProfilePanel"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property string contentState: pages.state
    readonly property Item listPage: listPage
    readonly property Item editionPage: editionPage

    signal sigPanelOkClicked()

    // The station profiles need no sequencer.
    sequencerAvailable: true

    onIsActiveChanged: {
        d.isNewMode = false
        d.isEditMode = false
        if (isActive) {
            pages.state = "profilesList"
            return
        }
        if (profilesManager) {
            if (!profilesManager.isCurrentProfileValid())
                profilesManager.clearProfile()
            profilesManager.clearProfileList()
        }
        pages.state = ""
    }

    QtObject {
        id: d
        property bool isNewMode: false
        property bool isEditMode: false
    }

    Connections {
        target: root.isActive ? root.profilesManager : null
        ignoreUnknownSignals: true
        function onSigCurrentProfileChanged() {
            if (!(d.isNewMode || d.isEditMode) || !root.profilesManager.profileSelected)
                return
            root.profilesManager.clearProfileList()
            pages.state = d.isNewMode ? "newProfile" : "editProfile"
            d.isNewMode = false
            d.isEditMode = false
        }
    }

    content: Item {
        id: pages
        objectName: "profilePanelContent"
        anchors.fill: parent

        ProfilesEditionList {
            id: listPage
            anchors.fill: parent
            visible: false
            onCreateNewProfile: d.isNewMode = true
            onEditProfile: d.isEditMode = true
            onSigPanelOkClicked: root.sigPanelOkClicked()
        }

        ProfilesEdition {
            id: editionPage
            anchors.fill: parent
            visible: false
            pageState: pages.state
            onValidateButtonClicked: root.sigPanelOkClicked()
            onCancelButtonClicked: {
                if (root.profilesManager) {
                    root.profilesManager.clearProfile()
                    root.profilesManager.updateProfilesList()
                }
                pages.state = "profilesList"
            }
        }

        states: [
            State {
                name: "profilesList"
                PropertyChanges { target: listPage; visible: true }
                PropertyChanges {
                    target: root
                    //% "Workstations"
                    title: qsTrId("TilesPage_workstations")
                }
                StateChangeScript {
                    script: {
                        if (root.profilesManager)
                            root.profilesManager.updateProfilesList()
                        listPage.reset()
                        editionPage.reset()
                        d.isNewMode = false
                        d.isEditMode = false
                    }
                }
            },
            State {
                name: "newProfile"
                PropertyChanges { target: editionPage; visible: true }
                PropertyChanges {
                    target: root
                    //% "Create new profile"
                    title: qsTrId("TilesPage_Create_new_profile")
                }
            },
            State {
                name: "editProfile"
                PropertyChanges { target: editionPage; visible: true }
                PropertyChanges {
                    target: root
                    //% "Edit profile"
                    title: qsTrId("TilesPage_Edit_profile")
                }
            }
        ]
    }
}
