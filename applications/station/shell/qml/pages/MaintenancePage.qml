import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The maintenance screen: its tabs on the left (from the application's
// maintenance page model), the panel of the current tab on the right.
// "Home" leaves, or first saves a changed configuration and offers the
// restart that applies it.
UiBasePage {
    id: page
    objectName: "MaintenancePage"

    // The panels by tab position; position 0 is "home".
    property var panelSources: ["", "../maintenance/MaintenanceSystemUpdate.qml",
                                "../view-maintenance/MaintenanceWorkspace.qml",
                                "../maintenance/MaintenanceStorage.qml",
                                "../maintenance/MaintenanceDeviceTest.qml"]
    property int currentIndex: 1
    readonly property bool configurationTouched: application.configChanged || application.configReseted
    readonly property alias restartPopup: restartPopup

    isActive: application.functionMode >= 0 && application.isCurrentFunctionMode(AppData.CeAfmMaintenance)
    pageAccessRights: AppRights.C_usAccessMaintenance

    function selectTab(index) {
        if (index === 0) {
            goHome()
            return
        }
        currentIndex = index
    }

    function goHome() {
        if (!configurationTouched) {
            sigQuitPage()
            return
        }
        if (application.configChanged && !application.configReseted) {
            application.runSaveConfigPages()
            application.saveConfigurationToFile()
        }
        restartPopup.show([qsTrId("Configuration_Restart"), qsTrId("FileBrowserPanel_Cancel")],
                          qsTrId("ConfigurationPage_The_application_will_now_restart_to_apply_the_changes_"),
                          "", ["icon-off", "icon-cancel"], 0, 1)
    }

    onPageHasToQuit: sigQuitPage()
    onIsActiveChanged: {
        if (typeof accessControlManager === "undefined" || !accessControlManager)
            return
        if (isActive)
            accessControlManager.pauseLogoutTimer()
        else
            accessControlManager.resumeLogoutTimer()
    }

    Connections {
        target: application
        enabled: page.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbOpenMainScreen() { page.sigQuitPage() }
    }

    Rectangle {
        id: leftColumn
        width: page.width * Style.maintenanceLeftColumnFactor
        height: page.height
        // The tabs are written white: on the widgets' blue they read as choices.
        color: Style.widgetBackgroundColor

        Column {
            anchors.fill: parent
            anchors.margins: Style.baseWidth
            spacing: Style.baseHeight
            Repeater {
                objectName: "maintenanceTabs"
                model: application.maintenancePagesModel
                UiMenuTabTitle {
                    objectName: "maintenanceTab_" + index
                    width: parent.width
                    text: modelData.text
                    iconName: modelData.icon
                    isAvailable: modelData.visibility
                    highlighted: index === page.currentIndex
                    onClicked: page.selectTab(index)
                }
            }
        }

        UiGlyph {
            objectName: "restartNeededGlyph"
            visible: page.configurationTouched
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Style.baseWidth
            height: 4 * Style.baseHeight
            width: height
            name: "icon-off"
            color: Style.velmarGrisClair
        }
    }

    Loader {
        id: panelLoader
        objectName: "maintenancePanelLoader"
        anchors.left: leftColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        focus: true
        source: page.currentIndex > 0 && page.currentIndex < page.panelSources.length
                ? page.panelSources[page.currentIndex] : ""
        onLoaded: {
            item.width = Qt.binding(function() { return panelLoader.width })
            item.height = Qt.binding(function() { return panelLoader.height })
            item.forceActiveFocus()
        }
    }

    UiPopupChoices {
        id: restartPopup
        objectName: "maintenanceRestartPopup"
        onValidationClicked: if (choiceIndex === 0) application.doReboot()
    }
}
