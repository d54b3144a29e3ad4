import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The editor's Communication tab: the API client settings of the current
// profile, with their help. Leaving the tab puts what was edited to work
// on the live channel to the current station.
Item {
    id: root
    objectName: "ConfigurationCommunication"

    readonly property Item form: form

    Component.onDestruction: {
        if (typeof profiles !== "undefined" && profiles
                && typeof profiles.applyCommunicationConfiguration === "function")
            profiles.applyCommunicationConfiguration()
    }

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        CommunicationConfigForm {
            id: form
            width: parent.width - (helpPanel.visible ? helpPanel.width + parent.spacing : 0)
            height: parent.height
            // Its mode row lies over the page's dark background, not over a tile.
            modeTextColor: Style.widgetForegroundColor
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationCommunication"
            context: "communication"
        }
    }
}
