import QtQuick 2.15
import QtQuick.Controls 2.15
// After QtQuick, whose Binding has no restoreMode.
import QtQml 2.15
import App 1.0
import Station.Controls 1.0

// The page every network service is edited on. A service page sets the
// back-end (a BeServiceBase it creates), the texts and which rows apply;
// this page shows the rows, keeps them and the back-end in step, and
// passes the back-end's outcomes on to the application: errors to
// reportServiceError() (and the error label), test results to the
// notification bar, changes to the configuration screen's unsaved state.
//
// The settings rows are enabled by one condition, fieldsEnabled: there is
// a back-end, no test runs, and the service is enabled (a service that may
// be switched off) or customised (one that always runs).
//
// A service that always runs is put in configuration mode while the page
// lives; for the API server the live server is suspended only while a
// test needs its port, and listens again on the saved port when the page
// goes. The page saves the back-end when it is destroyed, before it leaves
// configuration mode; the back-end writes only a changed file.
UiTile {
    id: root
    objectName: "ServiceItemBase"

    property BeServiceBase backend: null

    // Carried by the help marker.
    property string helpPageId: ""
    property string helpTitle: ""
    property string helpDescription: ""

    // The page's title, also the service name the errors are reported with.
    property string serviceTitle: ""
    // Fields of the service's own, placed after the security rows.
    property Component serviceSpecificContent: null

    property bool showTlsMode: true
    property bool showP12Package: true
    property bool showCertificatesList: true
    property bool showServerAddress: false
    property bool showListenPort: false
    property bool showProtocol: false
    property bool showTestButton: true
    property bool customizeEnabled: true
    // The making of the station's own certificates, below the settings.
    property bool showStationCertificates: false
    // The trusted certificates may be edited while the service is not customised too.
    property bool trustedCertificatesEditable: false
    // Said under the list of trusted certificates.
    property string certificatesNote: ""
    // The service's own word on who its peers are, below the notice of its security.
    property string securityNote: ""
    // Why a server does not listen now, and that it tries again; empty while it listens.
    property string listenProblem: ""
    //% "Server:"
    property string connectionLabel: qsTrId("ServiceItem_Server")
    // The protocol shown; the service page binds it to its back-end and
    // stores what protocolRequested() asks for.
    property int protocolValue: 0
    //% "UDP"
    property string protocol0Text: qsTrId("ServiceItem_Protocol_UDP")
    //% "TCP"
    property string protocol1Text: qsTrId("ServiceItem_Protocol_TCP")

    readonly property bool isServer: showListenPort
    readonly property bool fieldsEnabled: backend !== null && mainColumn.enabled
                                          && (backend.canBeDisabled ? backend.serviceEnabled
                                                                    : backend.customizeService)
    readonly property bool packageShown: showP12Package && backend !== null
                                         && (isServer ? backend.tlsMode > BeServiceBase.NoTls
                                                      : backend.tlsMode === BeServiceBase.ClientAndServer)
    readonly property bool certificatesShown: showCertificatesList && backend !== null
                                              && (isServer ? backend.tlsMode === BeServiceBase.ClientAndServer
                                                           : backend.tlsMode > BeServiceBase.NoTls)
    // Self-signed roots are always accepted on a station; only the editor may refuse them.
    readonly property bool allowSelfSignedShown: d.editorOnly && backend !== null && backend.customizeService
                                                 && backend.tlsMode > BeServiceBase.NoTls
    // The last error of the back-end, empty once hidden.
    readonly property string errorMessage: d.errorMessage
    readonly property alias specificContentItem: specificLoader.item

    signal protocolRequested(int protocol)

    Component.onCompleted: d.enterConfigurationMode()
    Component.onDestruction: d.leave()

    QtObject {
        id: d

        property string errorMessage: ""
        // The back-end whose configuration-mode signals reach the application.
        property var suspendingBackend: null
        readonly property var app: typeof application !== "undefined" ? application : null
        readonly property bool editorOnly: app !== null && app.isEditorOnly === true

        function hideError() {
            errorMessage = ""
        }

        function startTest() {
            if (!root.backend)
                return
            hideError()
            root.backend.testConnection()
        }

        // The connections come before the call, so that every suspension is received.
        function enterConfigurationMode() {
            var backend = root.backend
            if (!backend || backend.canBeDisabled)
                return
            if (backend.objectName === "BeApiServer" && app) {
                backend.configurationModeEntered.connect(app.suspendApiServer)
                backend.configurationModeExited.connect(app.resumeApiServer)
                suspendingBackend = backend
            }
            backend.enterConfigurationMode()
        }

        function leave() {
            var backend = root.backend
            if (!backend)
                return
            // Edits still waiting for their commit belong to what is saved.
            addressRow.commitPending()
            packageRow.commitPending()
            var specific = root.specificContentItem
            if (specific && typeof specific.commitPending === "function")
                specific.commitPending()
            // Saved first: leaving configuration mode has the live server
            // listen on the saved port.
            backend.saveConfiguration()
            if (!backend.canBeDisabled) {
                backend.exitConfigurationMode()
                if (suspendingBackend === backend && app) {
                    backend.configurationModeEntered.disconnect(app.suspendApiServer)
                    backend.configurationModeExited.disconnect(app.resumeApiServer)
                    suspendingBackend = null
                }
            }
        }
    }

    HelpPanelInfo {
        objectName: "helpPanelInfo"
        page: root.helpPageId
        title: root.helpTitle
        description: root.helpDescription
    }

    Connections {
        target: root.backend
        ignoreUnknownSignals: true
        function onErrorOccurred(message) {
            d.errorMessage = message
            if (d.app)
                d.app.reportServiceError(root.serviceTitle, message)
        }
        function onConnectionTestResult(success, message) {
            if (d.app)
                d.app.notifyResult(success, message)
        }
        function onConfigurationChanged() {
            if (d.app)
                d.app.setConfigChanged()
        }
    }

    Flickable {
        id: flickable
        objectName: "serviceFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: mainColumn.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            objectName: "serviceScrollBar"
            policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            visible: flickable.contentHeight > flickable.height
        }

        Column {
            id: mainColumn
            objectName: "serviceMainColumn"
            width: flickable.width - (scrollBar.visible ? scrollBar.width + Style.baseWidth : 0)
            spacing: Style.defSpacing
            enabled: !(root.backend && root.backend.testRunning)

            UiLabel {
                id: errorLabel
                objectName: "errorLabel"
                width: mainColumn.width
                visible: text !== ""
                text: d.errorMessage
                isError: true
                wrapMode: Text.WordWrap
            }

            Item {
                objectName: "titleRow"
                width: mainColumn.width
                height: Math.max(titleLabel.implicitHeight, Style.btBigSize)

                UiLabelPanelTitle {
                    id: titleLabel
                    objectName: "titleLabel"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 2 * (busyIndicator.width + Style.defSpacing))
                    text: root.serviceTitle
                }
                UiBusyIndicator {
                    id: busyIndicator
                    objectName: "testBusyIndicator"
                    anchors.left: titleLabel.right
                    anchors.leftMargin: Style.defSpacing
                    anchors.verticalCenter: parent.verticalCenter
                    width: Style.btBigSize
                    height: width
                    running: root.backend !== null && root.backend.testRunning
                }
            }

            // Said while it lasts: who besides its rightful peers can use the service.
            UiLabel {
                id: securityNoticeLabel
                objectName: "securityNoticeLabel"
                width: mainColumn.width
                visible: text !== ""
                isError: true
                wrapMode: Text.WordWrap
                text: !root.backend ? ""
                      : root.backend.securityNotice === BeServiceBase.PlainNotice
                        //% "This service runs without TLS: anyone on the network can use it."
                        ? qsTrId("ServiceItemBase_Notice_Plain")
                        : root.backend.securityNotice === BeServiceBase.NoMaterialNotice && d.editorOnly
                          // An editor serves nothing and has no page of an API server.
                          //% "This editor has no client package of a station: it reaches no station over TLS until it imports one, below."
                          ? qsTrId("ServiceItemBase_Notice_No_Package")
                        : root.backend.securityNotice === BeServiceBase.NoMaterialNotice
                          //% "This service would run on the station's own certificates, and the station has none: it serves nothing. See the page of the API server."
                          ? qsTrId("ServiceItemBase_Notice_No_Material")
                        : root.backend.securityNotice === BeServiceBase.BuiltInMaterialNotice
                          //% "This service runs on the built-in certificates, which every copy of the program carries: any copy of the program can use it. Make this station's own certificates on the page of the API server."
                          ? qsTrId("ServiceItemBase_Notice_Built_In")
                          : ""
            }

            UiLabel {
                objectName: "listenProblemLabel"
                width: mainColumn.width
                visible: text !== ""
                isError: true
                wrapMode: Text.WordWrap
                text: root.listenProblem
            }

            UiLabel {
                objectName: "securityNoteLabel"
                width: mainColumn.width
                visible: text !== ""
                isSmall: true
                wrapMode: Text.WordWrap
                text: root.securityNote
            }

            ServiceEnableAndCheck {
                id: enableRow
                width: mainColumn.width
                visible: !root.backend || root.backend.canBeDisabled
                onServiceEnabledChanged: {
                    if (root.backend && root.backend.serviceEnabled !== serviceEnabled)
                        root.backend.serviceEnabled = serviceEnabled
                }
                onStartTest: d.startTest()
            }
            Binding {
                target: enableRow; property: "serviceEnabled"; restoreMode: Binding.RestoreNone
                value: root.backend !== null && root.backend.serviceEnabled
            }

            ServiceCustomizeAndCheck {
                id: customizeRow
                width: mainColumn.width
                visible: !enableRow.visible
                customizeEnabled: root.customizeEnabled
                showTestButton: root.showTestButton
                onCustomizeServiceChanged: {
                    if (root.backend && root.backend.customizeService !== customizeService)
                        root.backend.customizeService = customizeService
                }
                onStartTest: d.startTest()
            }
            Binding {
                target: customizeRow; property: "customizeService"; restoreMode: Binding.RestoreNone
                value: root.backend !== null && root.backend.customizeService
            }

            ServiceServerAddress {
                id: addressRow
                width: mainColumn.width
                visible: root.showServerAddress
                enabled: root.fieldsEnabled
                label: root.connectionLabel
                onServerAddressChanged: {
                    if (root.backend && root.backend.serverAddress !== serverAddress)
                        root.backend.serverAddress = serverAddress
                }
                onServerPortChanged: {
                    if (root.backend && root.backend.port !== serverPort)
                        root.backend.port = serverPort
                }
            }
            Binding {
                target: addressRow; property: "serverAddress"; restoreMode: Binding.RestoreNone
                when: root.backend !== null
                value: root.backend ? root.backend.serverAddress : ""
            }
            Binding {
                target: addressRow; property: "serverPort"; restoreMode: Binding.RestoreNone
                when: root.backend !== null
                value: root.backend ? root.backend.port : 1
            }
            // An enabled service without the address it connects to is saved disabled: said before it is.
            UiLabel {
                objectName: "serverAddressMissingLabel"
                width: mainColumn.width
                visible: root.showServerAddress && root.backend !== null && root.backend.serverAddressMissing
                isSmall: true
                wrapMode: Text.WordWrap
                //% "Without a server address the service cannot connect: it is saved disabled until it has one."
                text: qsTrId("ServiceItemBase_Server_address_needed")
            }

            ServiceListenPort {
                id: listenPortRow
                width: mainColumn.width
                visible: root.showListenPort
                enabled: root.fieldsEnabled
                onPortChanged: {
                    if (root.backend && root.backend.port !== port)
                        root.backend.port = port
                }
            }
            Binding {
                target: listenPortRow; property: "port"; restoreMode: Binding.RestoreNone
                when: root.backend !== null
                value: root.backend ? root.backend.port : 8080
            }

            ServiceProtocol {
                id: protocolRow
                width: mainColumn.width
                visible: root.showProtocol
                enabled: root.fieldsEnabled
                mode0Text: root.protocol0Text
                mode1Text: root.protocol1Text
                onProtocolChanged: {
                    if (protocol !== root.protocolValue)
                        root.protocolRequested(protocol)
                }
            }
            Binding {
                target: protocolRow; property: "protocol"; restoreMode: Binding.RestoreNone
                value: root.protocolValue
            }

            ServiceTlsMode {
                id: tlsModeRow
                width: mainColumn.width
                visible: root.showTlsMode
                enabled: root.fieldsEnabled
                onTlsModeChanged: {
                    if (root.backend && root.backend.tlsMode !== tlsMode)
                        root.backend.tlsMode = tlsMode
                }
            }
            Binding {
                target: tlsModeRow; property: "tlsMode"; restoreMode: Binding.RestoreNone
                when: root.backend !== null
                value: root.backend ? root.backend.tlsMode : BeServiceBase.NoTls
            }

            ServiceP12Package {
                id: packageRow
                width: mainColumn.width
                visible: root.packageShown
                enabled: root.fieldsEnabled
                certificatesPath: root.backend ? root.backend.certificatesPath : ""
                onFileSelected: {
                    d.hideError()
                    if (root.backend)
                        root.backend.selectP12File(filePath)
                }
                // Clearing drops the package from the back-end too, so
                // that what the page shows is what is saved.
                onFileCleared: {
                    d.hideError()
                    if (root.backend)
                        root.backend.p12FilePath = ""
                }
                onP12PasswordChanged: {
                    if (root.backend && root.backend.p12Password !== p12Password)
                        root.backend.p12Password = p12Password
                }
            }
            Binding {
                target: packageRow; property: "p12FilePath"; restoreMode: Binding.RestoreNone
                value: root.backend ? root.backend.p12FileName : ""
            }
            Binding {
                target: packageRow; property: "p12Password"; restoreMode: Binding.RestoreNone
                when: root.backend !== null
                value: root.backend ? root.backend.p12Password : ""
            }

            ServiceCertificatesList {
                id: certificatesRow
                width: mainColumn.width
                height: 250
                visible: root.certificatesShown
                enabled: root.fieldsEnabled || (root.trustedCertificatesEditable && mainColumn.enabled)
                model: root.backend ? root.backend.serverCertificates : null
                title: root.isServer
                       //% "Client Certificates (CA)"
                       ? qsTrId("ServiceItemBase_Client_Certificates")
                       //% "Server Certificates"
                       : qsTrId("ServiceItemBase_Server_Certificates")
                showAllowSelfSigned: root.allowSelfSignedShown
                allowSelfSigned: root.backend !== null && root.backend.allowSelfSigned
                onAddCertificate: {
                    d.hideError()
                    if (root.backend)
                        root.backend.addServerCertificate(filePath)
                }
                onRemoveCertificate: {
                    d.hideError()
                    if (root.backend)
                        root.backend.removeServerCertificate(index)
                }
                onReloadCertificate: {
                    d.hideError()
                    if (root.backend)
                        root.backend.reloadServerCertificate(index)
                }
                onAllowSelfSignedToggled: {
                    if (root.backend && root.backend.allowSelfSigned !== checked)
                        root.backend.allowSelfSigned = checked
                }
            }

            UiLabel {
                objectName: "certificatesNoteLabel"
                width: mainColumn.width
                visible: root.certificatesShown && text !== ""
                isSmall: true
                wrapMode: Text.WordWrap
                text: root.certificatesNote
            }

            ServiceStationCertificates {
                id: stationCertificatesRow
                width: mainColumn.width
                visible: root.showStationCertificates
                enabled: mainColumn.enabled
                editorOnly: d.editorOnly
            }

            Loader {
                id: specificLoader
                objectName: "serviceSpecificLoader"
                width: mainColumn.width
                active: root.serviceSpecificContent !== null && root.backend !== null
                visible: active
                sourceComponent: root.serviceSpecificContent
                onLoaded: {
                    item.width = Qt.binding(function() { return specificLoader.width })
                    item.enabled = Qt.binding(function() { return mainColumn.enabled })
                }
            }
        }
    }
}
