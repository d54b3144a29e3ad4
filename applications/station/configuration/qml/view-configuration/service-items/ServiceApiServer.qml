import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "qrc:/widgets/text_args.js" as TextArgs

// The API server's page: what the live server serves now, the port it
// listens on and, once customised, its TLS mode, server package and
// trusted client CAs. The service always runs, so the page offers
// "Customize service" and the self-test, and the live server is suspended
// only while a test needs its port.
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

    serviceSpecificContent: Component {
        Column {
            objectName: "apiServerServing"
            spacing: Style.defSpacing

            // What the clients meet now, whatever the page holds unsaved.
            UiLabel {
                objectName: "servedCertificateLabel"
                width: parent.width
                wrapMode: Text.WordWrap
                isError: page.backend !== null && page.backend.servingError !== ""
                text: !page.backend ? ""
                      : page.backend.servingError !== ""
                        //% "The API server serves nothing: %1"
                        ? TextArgs.withArgs(qsTrId("ServiceApiServer_Serves_Nothing"), [page.backend.servingError])
                        : page.backend.servedSubject === ""
                          //% "The API server serves without TLS."
                          ? qsTrId("ServiceApiServer_Serves_Plain")
                          //% "The API server presents the certificate of %1, issued by %2, for %3, valid until %4."
                          : TextArgs.withArgs(qsTrId("ServiceApiServer_Serves"),
                                [page.backend.servedSubject, page.backend.servedIssuer,
                                 page.backend.servedNames.join(", "), page.backend.servedUntil])
            }
            UiLabel {
                objectName: "servedFingerprintLabel"
                width: parent.width
                isSmall: true
                wrapMode: Text.WrapAnywhere
                visible: page.backend !== null && page.backend.servedFingerprint !== ""
                //% "SHA-256 fingerprint: %1"
                text: page.backend ? TextArgs.withArgs(qsTrId("ServiceApiServer_Served_Fingerprint"),
                                                       [page.backend.servedFingerprint]) : ""
            }
            UiLabel {
                objectName: "servedRenewalLabel"
                width: parent.width
                isSmall: true
                wrapMode: Text.WordWrap
                visible: page.backend !== null && page.backend.servesOwnMaterial
                //% "This certificate is the station's own: the station renews it itself under its CA 60 days before it ends, and when it lacks a name the station is reached by (a plant adds further names in the station's communication settings, see the README)."
                text: qsTrId("ServiceApiServer_Renewal")
            }
        }
    }
}
