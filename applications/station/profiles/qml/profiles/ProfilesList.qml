import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The station profiles as a list: a status lamp, the name and address,
// and the compatibility label of a station that does not match this
// program. With selection on, each row has a mark that a click toggles
// (the stations a clone goes to).
ListView {
    id: root
    objectName: "ProfilesList"

    property bool selection: false
    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    // What the list says while it lists no station.
    //% "No workstation yet: add one with Create new."
    property string placeholderText: qsTrId("ProfilesList_No_workstation_yet")

    clip: true
    currentIndex: -1
    model: profilesManager ? profilesManager.connectedProfilesList : null

    Component.onCompleted: {
        currentIndex = -1
        if (profilesManager)
            profilesManager.unselectProfilesList()
    }

    Text {
        objectName: "listPlaceholder"
        parent: root
        anchors.centerIn: parent
        width: root.width - 4 * Style.baseWidth
        visible: root.count === 0 && text !== ""
        text: root.placeholderText
        font: Style.list.fontItem
        color: Style.list.itemTextColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    // The row's fill and the current row's frame are those of every list.
    delegate: UiListViewItemBackground {
        id: row
        readonly property var profile: modelData
        objectName: "profileRow_" + index
        width: ListView.view ? ListView.view.width : 0
        listIndex: index
        currentIndex: root.currentIndex

        MouseArea {
            anchors.fill: parent
            onClicked: {
                root.currentIndex = index
                if (root.selection && row.profile && root.profilesManager)
                    root.profilesManager.checkProfile(index)
            }
        }

        Row {
            anchors.fill: parent
            anchors.leftMargin: Style.defSpacing
            spacing: Style.defSpacing

            UiCheckBox {
                objectName: "profileMark"
                anchors.verticalCenter: parent.verticalCenter
                // Within the row, clear of the current row's frame.
                markSize: row.height - 4 * Style.list.itemFrameWidthCurrent
                visible: root.selection
                detachChangingOnClick: true
                checked: row.profile ? row.profile.checked : false
                onClicked: {
                    root.currentIndex = index
                    if (row.profile && root.profilesManager)
                        root.profilesManager.checkProfile(index)
                }
            }
            UiLedIndicator {
                objectName: "profileLamp"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.profile !== null && row.profile.name !== ""
                statusColor: row.profile ? row.profile.statusColor : "gray"
            }
            Text {
                objectName: "profileText"
                anchors.verticalCenter: parent.verticalCenter
                font: Style.fontInformation
                color: Style.foregroundColor
                text: !row.profile ? ""
                      : row.profile.name + (row.profile.ipAdress !== "" ? " - " + row.profile.ipAdress : "")
            }
            Text {
                objectName: "profileCompatibility"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.profile !== null && !row.profile.compatible
                font: Style.fontInformation
                color: "red"
                textFormat: Text.StyledText
                text: row.profile ? row.profile.compatibilityLabel : ""
            }
        }
    }
}
