import QtQuick 2.15
import App 1.0

// The MQTT client's service page: the broker's address, port and TLS
// settings on the generic page, and the client's own rows below them.
ServiceItemBase {
    id: root

    objectName: "ServiceMqtt"
    backend: BeMqttClient {
        objectName: root.objectName + ".be"
    }

    helpPageId: "ConfiguationServices_mqtt_client"
    //% "MQTT Client Configuration"
    helpTitle: qsTrId("ServiceMqtt_Title")
    //% "MQTT client for publishing production data and events to an MQTT broker. Supports TLS/mTLS encryption for secure communication."
    helpDescription: qsTrId("ServiceMqtt_HelpDesc")
    //% "MQTT Client Configuration"
    serviceTitle: qsTrId("ServiceMqtt_Title")
    //% "Broker:"
    connectionLabel: qsTrId("ServiceMqtt_Broker")

    //% "The sender of a command (its \"sender_id\") is what its publisher writes. Only the broker's own access control authenticates senders: give the station a user name and password or a client certificate of its own on the broker, and let only the plant's systems publish on the command topic (broker ACLs)."
    securityNote: qsTrId("ServiceMqtt_Senders_Note")

    showTlsMode: true
    showP12Package: true
    showCertificatesList: true
    showServerAddress: true
    showListenPort: false

    serviceSpecificContent: Component {
        ServiceMqttSettings {
            backend: root.backend
        }
    }
}
