import QtQuick 2.15
// After QtQuick, whose Binding has no restoreMode.
import QtQml 2.15
import App 1.0
import Station.Controls 1.0

// The API client's page: how the editor reaches the stations of its
// profiles (port, TLS mode, client package, trusted station CAs). Bound to
// a profile it edits that profile's settings, its own override or the
// shared default it inherits, and its test targets the profile's station;
// with no profile it edits the shared default. An embedding form may give
// a back-end and a profile of its own, so that editing a profile never
// redirects the live channel.
ServiceItemBase {
    id: page
    objectName: "ServiceApiClient"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    property var profileModel: profilesManager ? profilesManager.currentProfile : null

    //% "Communication Configuration"
    serviceTitle: qsTrId("ServiceApiClient_Title")
    helpPageId: "ConfiguationServices_api_client"
    helpTitle: qsTrId("ServiceApiClient_Title")
    //% "Connection settings (TLS/mTLS, port, certificates) used to communicate with the selected Halvo Corvel. With no profile selected the default configuration shared by all profiles is being edited."
    helpDescription: qsTrId("ServiceApiClient_HelpDesc")

    backend: profilesManager ? profilesManager.apiClient : null

    showServerAddress: false
    showListenPort: false
    showTlsMode: true
    showP12Package: true
    showCertificatesList: true
    // On the station's material the list holds the CAs of the other stations, trusted both ways.
    trustedCertificatesEditable: true
    certificatesNote: backend !== null && !backend.customizeService
                      //% "The CAs of the other stations this one exchanges with (their station-ca.crt): this station then accepts them as the servers it calls and as the clients that call it. Each station adds the other's CA."
                      ? qsTrId("ServiceApiClient_Station_Authorities_Note") : ""
    // An editor takes its certificate from a station.
    showStationCertificates: d.editorOnly && backend !== null && !backend.customizeService
    showTestButton: profileModel !== null && profileModel !== undefined
    // A bound profile that still inherits the shared default cannot customise it from here.
    customizeEnabled: !showTestButton || (backend !== null && backend.profileOverride)

    onProfileModelChanged: d.aimTest()
    onBackendChanged: d.aimTest()

    QtObject {
        id: d
        readonly property bool editorOnly: typeof application !== "undefined" && application !== null
                                           && application.isEditorOnly === true
        function aimTest() {
            if (page.backend && page.profileModel)
                page.backend.setTestTargetAddress(page.profileModel.ipAdress)
        }
    }

    Connections {
        target: page.profileModel ? page.profileModel : null
        ignoreUnknownSignals: true
        function onSigProfileUpdated() { d.aimTest() }
    }

    serviceSpecificContent: Component {
        Column {
            objectName: "apiClientContent"
            spacing: Style.defSpacing

            // Commits an address still being typed, for the base page about to close.
            function commitPending() {
                profileServerRow.commitPending()
            }

            ServiceServerAddress {
                id: profileServerRow
                objectName: "apiClientProfileServer"
                width: parent.width
                visible: page.showTestButton
                enabled: visible
                portEnabled: page.backend !== null && page.backend.customizeService
                onServerAddressChanged: {
                    if (page.profileModel && page.profileModel.ipAdress !== serverAddress)
                        page.profileModel.ipAdress = serverAddress
                }
                onServerPortChanged: {
                    if (page.backend && page.backend.port !== serverPort)
                        page.backend.port = serverPort
                }
            }

            Binding {
                target: profileServerRow; property: "serverAddress"; restoreMode: Binding.RestoreNone
                value: page.profileModel ? page.profileModel.ipAdress : ""
            }
            Binding {
                target: profileServerRow; property: "serverPort"; restoreMode: Binding.RestoreNone
                value: page.backend ? page.backend.port : 8080
            }

            ServiceListenPort {
                id: portOnlyRow
                objectName: "apiClientPortOnly"
                width: parent.width
                visible: !page.showTestButton
                enabled: page.backend !== null && page.backend.customizeService
                //% "Server Port:"
                label: qsTrId("ServiceItem_Server_Port")
                onPortChanged: {
                    if (page.backend && page.backend.port !== port)
                        page.backend.port = port
                }
            }
            Binding {
                target: portOnlyRow; property: "port"; restoreMode: Binding.RestoreNone
                value: page.backend ? page.backend.port : 8080
            }
        }
    }
}
