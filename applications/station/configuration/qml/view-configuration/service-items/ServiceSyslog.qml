import QtQuick 2.15
import App 1.0

// The syslog client's page: the receiver's address and port, UDP or TCP,
// and for TCP the TLS mode with its package and trusted CAs. Over UDP the
// TLS mode is hidden and left as it is.
ServiceItemBase {
    id: page
    objectName: "ServiceSyslog"

    //% "Syslog Client Configuration"
    serviceTitle: qsTrId("ServiceSyslog_Title")
    helpPageId: "ConfiguationServices_syslog_client"
    helpTitle: qsTrId("ServiceSyslog_Title")
    //% "Syslog client for sending system logs and production events to a remote syslog server. Supports UDP, TCP, and TLS encryption."
    helpDescription: qsTrId("ServiceSyslog_HelpDesc")

    backend: BeSyslogClient {
        objectName: page.objectName + ".be"
    }

    showServerAddress: true
    showListenPort: false
    showProtocol: true
    showTlsMode: backend !== null && backend.protocol === BeSyslogClient.TCP
    protocolValue: backend ? backend.protocol : BeSyslogClient.UDP

    onProtocolRequested: {
        if (backend && backend.protocol !== protocol)
            backend.protocol = protocol
    }
}
