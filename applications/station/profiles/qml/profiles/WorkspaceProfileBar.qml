import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The editor's profile bar, under the main top bar: the current station's
// lamp, a sign while the editor holds changes the station has not been
// sent, and the station's name.
Rectangle {
    id: root
    objectName: "WorkspaceProfileBar"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property var profile: profilesManager ? profilesManager.currentProfile : null
    readonly property string lampColor: profilesManager && profilesManager.profileSelected
                                        && !profilesManager.profileEditing && profile
                                        ? profile.statusColor : "gray"

    width: row.implicitWidth + 2 * Style.defSpacing
    height: Style.btBigSize
    color: Style.headerBarLightBackgroundColor

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Style.defSpacing

        UiLedIndicator {
            objectName: "profileBarLamp"
            anchors.verticalCenter: parent.verticalCenter
            statusColor: root.lampColor
        }
        UiGlyph {
            objectName: "profileBarChanged"
            anchors.verticalCenter: parent.verticalCenter
            height: root.height * 0.5
            name: "icon-arrows-cw"
            color: "orange"
            visible: root.profilesManager !== null && root.profilesManager.configChanged
        }
        Text {
            objectName: "profileBarText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 50 * Style.baseWidth)
            elide: Text.ElideRight
            font: Style.fontInformation
            // The bar is of the text's usual blue: the text is white on it.
            color: Style.widgetForegroundColor
            text: root.profilesManager ? root.profilesManager.expendendProfileText : ""
        }
    }
}
