import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The system update page: the station's identity and versions, the
// third-party libraries it is built on, its update logs, and the install
// of a system update from the USB key. An install is announced, with the
// restart that performs it, only when the application really loaded the
// chosen file.
Item {
    id: page
    objectName: "MaintenanceSystemUpdate"

    // The third-party libraries this station links, in alphabetical order.
    readonly property var thirdPartyLibraries: [
        { "name": "CUPS", "url": "https://openprinting.github.io/cups" },
        { "name": "libmosquitto", "url": "https://mosquitto.org" },
        { "name": "libzip", "url": "https://libzip.org" },
        { "name": "OpenSSL", "url": "https://www.openssl.org" },
        { "name": "Poppler", "url": "https://poppler.freedesktop.org" },
        { "name": "Qt", "url": "https://www.qt.io" },
        { "name": "SQLite", "url": "https://www.sqlite.org" },
        { "name": "Zint", "url": "https://www.zint.org.uk" },
        { "name": "zlib", "url": "https://zlib.net" }
    ]
    readonly property bool updateErrorShown: errorLabel.visible
    readonly property alias restartPopup: restartPopup
    readonly property var updateLogs: d.updateLogs

    // The update logs dialog, made with the page; without one the button stays hidden.
    property url updateLogsSource: Qt.resolvedUrl("UpdateLogsPopup.qml")

    QtObject {
        id: d
        property bool fileChosen: false
        property bool loading: false
        property bool loaded: false
        property bool failed: false
        property var updateLogs: null

        readonly property bool removableStoragePresent: typeof directories !== "undefined" && directories
                                                        ? directories.removableStorageAvailable === true : false

        function databaseVersion() {
            return typeof topology !== "undefined" && topology ? topology.getDatabaseVersion() : ""
        }

        function install() {
            failed = false
            loading = true
            var ok = application.loadHalvoUpdateFile(fileSelector.fullFilePath) === true
            loading = false
            if (ok) {
                loaded = true
                //% "Restart"
                restartPopup.btTitle = qsTrId("Configuration_Restart")
                restartPopup.btIconName = "icon-off"
                //% "The application will now restart to install the update."
                restartPopup.show(qsTrId("MaintenanceSystemUpdate_The_application_will_now_restart_to_install_the_update_"))
            } else {
                failed = true
            }
        }
    }

    // Made once with the page, and destroyed with it.
    Component.onCompleted: {
        var component = Qt.createComponent(updateLogsSource)
        if (component.status === Component.Ready)
            d.updateLogs = component.createObject(page)
    }

    Row {
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            objectName: "systemUpdateTile"
            width: parent.width - (helpPanel.visible ? helpPanel.width + parent.spacing : 0)
            height: parent.height

            // The information scrolls; the update itself stays at the
            // tile's foot, whole, however long the list above it.
            Flickable {
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: updateArea.top
                anchors.bottomMargin: Style.defSpacing
                contentHeight: column.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {
                    objectName: "systemUpdateScrollBar"
                    policy: parent.contentHeight > parent.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                Column {
                    id: column
                    width: parent.width
                    spacing: Style.defSpacing

                    UiLabelPanelTitle {
                        objectName: "systemUpdateTitle"
                        width: parent.width
                        //% "Maintenance: System update"
                        text: qsTrId("MaintenanceSystemUpdate_Maintenance__System_update")
                    }

                    UiLabelSectionTitle {
                        width: parent.width
                        //% "HALVO Corvel informations"
                        text: qsTrId("MaintenanceSystemUpdate_HALVO_Corvel_informations")
                    }
                    UiLabel {
                        objectName: "serialNumberLabel"
                        width: parent.width
                        //% "Serial number"
                        text: qsTrId("MaintenanceSystemUpdate_serial_number") + ": " + application.getHalvoSerialNumber()
                    }
                    UiLabel {
                        objectName: "softwareVersionLabel"
                        width: parent.width
                        //% "Software version:"
                        text: qsTrId("MaintenanceSystemUpdate_Software_version_") + " " + application.version
                    }
                    UiLabel {
                        objectName: "databaseVersionLabel"
                        width: parent.width
                        //% "Product database version:"
                        text: qsTrId("MaintenanceSystemUpdate_Product_database_version_") + " " + d.databaseVersion()
                    }
                    UiLabel {
                        objectName: "osVersionLabel"
                        width: parent.width
                        //% "Operating system version:"
                        text: qsTrId("MaintenanceSystemUpdate_operating_system_version_") + " " + application.osVersion
                    }

                    UiButton {
                        objectName: "updateLogsButton"
                        iconName: "icon-doc-text"
                        //% "Update logs"
                        title: qsTrId("MaintenanceSystemUpdate_Update_logs")
                        visible: d.updateLogs !== null && d.updateLogs.isEmpty === false
                        onClicked: d.updateLogs.open()
                    }

                    UiLabelSectionTitle {
                        width: parent.width
                        //% "Third party libraries"
                        text: qsTrId("MaintenanceSystemUpdate_Third_party_libraries")
                    }
                    Repeater {
                        objectName: "thirdPartyLibraries"
                        model: page.thirdPartyLibraries
                        UiLabel {
                            objectName: "thirdPartyLibrary_" + index
                            width: column.width
                            isSmall: true
                            text: modelData.name + " - " + modelData.url
                        }
                    }
                }
            }

            Column {
                id: updateArea
                objectName: "systemUpdateArea"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: Style.defSpacing

                UiFileSelector {
                    id: fileSelector
                    objectName: "updateFileSelector"
                    width: Math.min(parent.width, Style.field.implicitWidth * 2)
                    //% "System update file"
                    title: qsTrId("MaintenanceSystemUpdate_System_update_file")
                    fileTypeFilter: ["*.update", "*.upgrade"]
                    folderRole: FolderAlias.C_folderRoleUsb
                    hidePreview: true
                    targetUsage: "update"
                    onFilePathSelected: {
                        d.fileChosen = filePath !== ""
                        d.failed = false
                    }
                }

                UiButton {
                    objectName: "updateButton"
                    iconName: "icon-download"
                    //% "Update HALVO Corvel"
                    title: qsTrId("MaintenanceSystemUpdate_Update_HALVO_Corvel")
                    // Disabled from the click until the answer, and for good after a success.
                    enabled: d.fileChosen && !d.loading && !d.loaded
                    onClicked: d.install()
                }

                UiLabel {
                    id: errorLabel
                    objectName: "updateErrorLabel"
                    width: updateArea.width
                    isError: true
                    visible: d.failed
                    //% "Error: invalid update file"
                    text: qsTrId("MaintenanceSystemUpdate_Error__invalid_update_file")
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            width: page.width * Style.maintenanceRightColumnFactor
            height: parent.height
            source: "MaintenanceSystemUpdate"
        }
    }

    // The only way on after a loaded update: the restart, once the USB key is out.
    UiPopupMessage {
        id: restartPopup
        objectName: "updateRestartPopup"
        btEnabled: !d.removableStoragePresent
        onValidationClicked: {
            application.setNextRebootHardOne()
            application.doReboot()
        }
    }
}
