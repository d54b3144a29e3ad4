import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The Services tab of the configuration screen: a menu of the network
// services this build offers, the page of the one chosen, and its help.
// The page of a service lives while the service is chosen; choosing
// another one destroys it, which saves its settings.
Item {
    id: configurationServices
    objectName: "ConfigurationServices"

    readonly property alias servicesManager: manager
    readonly property string currentServiceId: manager.currentServiceId
    // The page of the chosen service, or null.
    readonly property Item servicePage: serviceLoader.item
    readonly property bool menuShown: !manager.singleService
    readonly property bool placeholderShown: placeholder.visible

    BeServicesManager {
        id: manager

        Component.onCompleted: {
            if (serviceCount <= 0)
                return
            for (var i = 0; i < services.length; ++i) {
                var service = services.item(i)
                if (service && service.isAvailable) {
                    currentServiceId = service.serviceId
                    return
                }
            }
        }
    }

    Row {
        id: row
        objectName: "servicesRow"
        anchors.fill: parent
        spacing: Style.defSpacing

        Column {
            id: menu
            objectName: "servicesMenu"
            width: Style.configurationForm.menuWidth
            height: parent.height
            visible: configurationServices.menuShown

            Rectangle {
                width: parent.width
                height: 2
                color: Style.menuTabLabel.backgroundColor
            }

            Repeater {
                model: manager.services

                UiMenuTabTitle {
                    objectName: "serviceTab_" + modelData.serviceId
                    width: menu.width
                    text: modelData.serviceName
                    iconName: modelData.isServer ? "icon-sitemap" : "icon-share"
                    isAvailable: modelData.isAvailable
                    highlighted: modelData.serviceId === manager.currentServiceId
                    onClicked: {
                        if (modelData.isAvailable)
                            manager.currentServiceId = modelData.serviceId
                    }
                }
            }
        }

        Item {
            id: serviceArea
            objectName: "serviceArea"
            // A row leaves no room for a hidden item nor its spacing.
            width: row.width - (menu.visible ? menu.width + row.spacing : 0)
                   - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: parent.height

            Loader {
                id: serviceLoader
                objectName: "serviceLoader"
                anchors.fill: parent
                source: manager.currentService && manager.currentService.qmlComponent.length > 0
                        ? "service-items/" + manager.currentService.qmlComponent : ""

                // A page that fails after another one failed leaves the status as it
                // was, so a source change is looked at too. Either signal may come
                // while the status still tells of the previous source: the outcome
                // is read once the change is over, and told once per page loaded.
                property string reportedSource
                function reportFailure() {
                    if (status === Loader.Loading)
                        return
                    if (status !== Loader.Error) {
                        reportedSource = ""
                        return
                    }
                    if (reportedSource === source.toString())
                        return
                    reportedSource = source.toString()
                    console.error("ConfigurationServices: Failed to load component for service:",
                                  manager.currentService ? manager.currentService.serviceId : "unknown")
                }
                onStatusChanged: Qt.callLater(reportFailure)
                onSourceChanged: Qt.callLater(reportFailure)
            }

            UiTile {
                id: placeholder
                objectName: "servicePlaceholder"
                anchors.fill: parent
                // Shown over a page that failed to load, and while there is none to show.
                visible: serviceLoader.status === Loader.Error || !manager.currentService
                         || serviceLoader.source.toString().length === 0

                Column {
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: Style.defSpacing

                    UiLabel {
                        objectName: "servicePlaceholderTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        font: Style.fontH2
                        //% "No service configuration available"
                        text: qsTrId("ConfigurationServices_No_Config")
                    }

                    UiLabel {
                        objectName: "servicePlaceholderPrompt"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        font: Style.fontH4
                        opacity: 0.6
                        //% "Select a service from the menu"
                        text: qsTrId("ConfigurationServices_Select_Service")
                    }
                }
            }
        }

        // The help of the chosen service: one help file per service. A
        // service without help shows no tile, and its page takes the room.
        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationServices"
            context: manager.currentServiceId
        }
    }
}
