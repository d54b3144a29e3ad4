import QtQuick 2.15
import App 1.0

// The API server's page: the port it listens on and, once customised, its
// TLS mode, server package and trusted client CAs. The service always
// runs, so the page offers "Customize service" and the self-test, and the
// live server is suspended while the page is open.
ServiceItemBase {
    id: page
    objectName: "ServiceApiServer"

    //% "API Server Configuration"
    serviceTitle: qsTrId("ServiceApiServer_Title")
    helpPageId: "ConfiguationServices_api_server"
    //% "HTTP API server"
    helpTitle: qsTrId("ServiceApiServer_Http_API_server_HelpTitle")
    //% "HTTP/HTTPS server used to manage and share production results through a REST API. It allows external systems to interface with Halvo, retrieving production data and real-time results."
    helpDescription: qsTrId("ServiceApiServer_Http_API_server_HelpDesc")

    backend: BeApiServer {}
    // The live server, which tries its port again while another program holds it.
    listenProblem: (typeof application !== "undefined" && application.apiServerListenProblem) || ""

    showServerAddress: false
    showListenPort: true
    showTlsMode: backend !== null && backend.customizeService
    showP12Package: backend !== null && backend.customizeService
    showCertificatesList: backend !== null && backend.customizeService
    // The station's material is what the service runs on unless customised.
    showStationCertificates: backend !== null && !backend.customizeService
}
