import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// Deletes the selected group after choosing the group its users move to.
// What it shows is read once, as it opens; the first candidate is chosen.
UiPopupForm {
    id: root
    objectName: "PopupGroupReassign"

    property QtObject backend: null
    property var candidates: []
    property string groupName: ""
    property int usersCount: 0
    readonly property string chosenId: candidatesBox.currentIndex >= 0 && candidatesBox.currentIndex < candidates.length
                                       ? candidates[candidatesBox.currentIndex].id : ""

    signal validated(string groupId)

    width: 90 * Style.baseWidth
    height: 36 * Style.baseHeight

    onAboutToShow: {
        candidates = backend ? backend.getReassignCandidates() : []
        groupName = backend ? backend.selectedGroupName : ""
        usersCount = backend ? backend.countUsersInSelectedGroup() : 0
        candidatesBox.currentIndex = candidates.length > 0 ? 0 : -1
    }

    //% "Delete group"
    title: qsTrId("PopupGroupReassign_Delete_group")
    cancelObjectName: "reassignCancelButton"
    okObjectName: "reassignDeleteButton"
    okIconName: "icon-trash"
    //% "Delete and reassign"
    okToolTip: qsTrId("PopupGroupReassign_Delete_and_reassign")
    okHighlight: true
    okButtonEnabled: chosenId !== ""
    escapeCancels: true
    spacing: defMargin

    onAccepted: validated(chosenId)

    Text {
        objectName: "reassignGroupName"
        width: parent.width
        //% "Group to delete:"
        text: qsTrId("PopupGroupReassign_Group_to_delete") + " \"" + root.groupName + "\""
        color: Style.popup.textColor
        wrapMode: Text.Wrap
    }
    Text {
        objectName: "reassignUsersCount"
        width: parent.width
        //% "Affected users:"
        text: qsTrId("PopupGroupReassign_Affected_users") + " " + root.usersCount
        color: Style.popup.textColor
    }
    UiComboBox {
        id: candidatesBox
        objectName: "reassignCandidates"
        width: parent.width
        //% "Reassign users to:"
        title: qsTrId("PopupGroupReassign_Reassign_to")
        model: root.candidates
        textRole: "name"
        valueRole: "id"
    }
}
