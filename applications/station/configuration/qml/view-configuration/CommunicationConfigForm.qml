import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "service-items"

// The API client settings the editor reaches a station with: whether the
// profile uses the shared default or its own override (and the buttons to
// switch), above the API client's service page. By default it edits the
// live client and the current profile; the profile edition page gives it a
// client and a profile of its own, so that editing another profile never
// touches the live channel.
Item {
    id: root
    objectName: "CommunicationConfigForm"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property var app: typeof application !== "undefined" ? application : null
    property var apiClient: profilesManager ? profilesManager.apiClient : null
    property var profileModel: profilesManager ? profilesManager.currentProfile : null

    // The colour of the mode's text: the form's own over a popup, a light one
    // where the form lies on the page's dark background.
    property color modeTextColor: Style.field.textColorNormal

    readonly property bool modeRowShown: profileModel !== null && profileModel !== undefined
    readonly property bool overrideShown: apiClient !== null && apiClient !== undefined
                                          && apiClient.allowProfileOverride && !apiClient.profileOverride
    readonly property bool resetShown: apiClient !== null && apiClient !== undefined
                                       && apiClient.allowProfileOverride && apiClient.profileOverride
    readonly property Item servicePage: servicePage

    Item {
        id: modeRow
        objectName: "communicationModeRow"
        width: parent.width
        height: visible ? Math.max(modeLabel.implicitHeight, overrideButton.height, resetButton.height) : 0
        visible: root.modeRowShown

        UiLabel {
            id: modeLabel
            objectName: "communicationModeLabel"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - Math.max(overrideButton.width, resetButton.width) - Style.defSpacing
            horizontalAlignment: Text.AlignLeft
            font: Style.fontH3
            color: root.modeTextColor
            text: root.apiClient && root.apiClient.profileOverride
                  //% "Communication: profile override"
                  ? qsTrId("ConfigurationCommunication_Mode_Override")
                  //% "Communication: default configuration (shared)"
                  : qsTrId("ConfigurationCommunication_Mode_Default")
        }
        UiIconButton {
            id: overrideButton
            objectName: "communicationOverrideButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Style.btBigSize
            height: width
            iconName: "icon-edit"
            visible: root.overrideShown
            onClicked: {
                if (!root.apiClient)
                    return
                root.apiClient.enableProfileOverride()
                if (root.app)
                    root.app.setConfigChanged()
            }
        }
        UiIconButton {
            id: resetButton
            objectName: "communicationResetButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Style.btBigSize
            height: width
            iconName: "icon-industry"
            visible: root.resetShown
            onClicked: {
                if (!root.apiClient)
                    return
                root.apiClient.resetProfileOverride()
                if (root.app)
                    root.app.setConfigChanged()
            }
        }
    }

    ServiceApiClient {
        id: servicePage
        anchors.top: modeRow.bottom
        anchors.topMargin: modeRow.visible ? Style.defSpacing : 0
        width: parent.width
        height: parent.height - y
        backend: root.apiClient ? root.apiClient : null
        profileModel: root.profileModel ? root.profileModel : null
    }
}
