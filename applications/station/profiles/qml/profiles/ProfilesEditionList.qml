import QtQuick 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The station profiles to work on: filtered by name, one selected to
// work on its station, created, edited or deleted (at once, without a
// question). The workstations tile switches to the edition page on the
// two requests; each is announced before the manager is asked, so that
// the tile knows the mode when the new current profile arrives.
ColumnLayout {
    id: root
    objectName: "ProfilesList"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property int selectedRow: list.currentIndex
    readonly property bool rowSelected: list.currentIndex >= 0 && list.currentIndex < list.count

    signal createNewProfile()
    signal editProfile()
    // Asks the workstations tile to report itself done.
    signal sigPanelOkClicked()

    function reset() {
        filterField.forceActiveFocus()
        list.currentIndex = -1
        filterField.text = ""
        if (profilesManager)
            profilesManager.setProfileNameFilter("")
    }

    spacing: Style.defSpacing

    UiTextField {
        id: filterField
        objectName: "profileNameFilter"
        Layout.fillWidth: true
        //% "Profile Name"
        title: qsTrId("ProfilePanel_profile_Name")
        onActiveFocusChanged: {
            if (activeFocus)
                list.currentIndex = -1
        }
        onSigTextChanged: {
            if (root.profilesManager)
                root.profilesManager.setProfileNameFilter(contentText)
        }
    }

    ProfilesList {
        id: list
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 4 * Style.list.itemHeight
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.defSpacing
        UiButton {
            objectName: "profileSelectButton"
            Layout.fillWidth: true
            //% "Select"
            title: qsTrId("ProfilePanel_Select")
            iconName: "icon-ok"
            enabled: root.rowSelected
            onClicked: {
                if (!root.profilesManager)
                    return
                root.profilesManager.selectProfile(list.currentIndex)
                root.sigPanelOkClicked()
            }
        }
        UiButton {
            objectName: "profileCreateButton"
            Layout.fillWidth: true
            //% "Create new"
            title: qsTrId("ProfilePanel_Create_new")
            iconName: "icon-doc-text"
            onClicked: {
                root.createNewProfile()
                if (root.profilesManager)
                    root.profilesManager.initNewProfile()
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Style.defSpacing
        UiButton {
            objectName: "profileEditButton"
            Layout.fillWidth: true
            //% "Edit"
            title: qsTrId("ProfilePanel_Edit")
            iconName: "icon-edit"
            enabled: root.rowSelected
            onClicked: {
                root.editProfile()
                if (root.profilesManager)
                    root.profilesManager.editProfile(list.currentIndex)
            }
        }
        UiButton {
            objectName: "profileDeleteButton"
            Layout.fillWidth: true
            //% "Delete"
            title: qsTrId("ProfilePanel_Delete")
            iconName: "icon-trash"
            enabled: root.rowSelected
            onClicked: {
                if (root.profilesManager)
                    root.profilesManager.deleteProfile(list.currentIndex)
            }
        }
    }
}
