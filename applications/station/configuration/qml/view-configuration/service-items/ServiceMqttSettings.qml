import QtQuick 2.15
import Station.Controls 1.0

// The MQTT client's own rows of its service page: client id, login,
// keep-alive and clean session, the three topics and the senders whose
// remote commands the station runs. Each control shows its property of
// `backend` (a BeMqttClient) and writes the operator's changes back, but
// only once the rows are complete, so that filling a control from the
// back-end never writes back. The rows are enabled while the service is.
Column {
    id: root

    property var backend: null
    // The application's system variables: offered in the topics' menus and
    // used for their previews.
    property var variables: typeof application !== "undefined" && application ? application.systemVariables : null
    property real labelWidth: 30 * Style.baseWidth

    readonly property bool rowsEnabled: backend !== null && backend.serviceEnabled

    objectName: "ServiceMqttSettings"
    spacing: Style.defSpacing

    QtObject {
        id: d

        property bool ready: false

        // Writes an edit back when it differs from what the back-end holds.
        function write(name, value) {
            if (ready && root.backend && root.backend[name] !== value)
                root.backend[name] = value
        }

        function sendersText(list) {
            return list ? list.join(", ") : ""
        }

        function sendersList(text) {
            return text.split(",").map(function(name) { return name.trim() })
                       .filter(function(name) { return name !== "" })
        }
    }

    // Commits the edits still waiting for their pause at once, for an owner
    // about to save or to destroy the rows; true when there was one.
    function commitPending() {
        var pending = false
        var fields = [clientId, username, password, senders,
                      rootTopic.input, commandTopic.input, responseTopic.input]
        for (var i = 0; i < fields.length; ++i) {
            if (fields[i].isCommitPending) {
                pending = true
                fields[i].commitPending()
            }
        }
        if (keepAlive.isSignalPending) {
            pending = true
            d.write("keepAlive", keepAlive.value)
        }
        return pending
    }

    Component.onCompleted: d.ready = true
    // The page may have saved before the rows go: what was still being
    // typed is saved after it (an unchanged file is not written).
    Component.onDestruction: {
        if (commitPending() && root.backend)
            root.backend.saveConfiguration()
    }

    Row {
        spacing: Style.defSpacing
        enabled: root.rowsEnabled

        UiLabel {
            width: root.labelWidth
            height: clientId.height
            //% "Client ID:"
            text: qsTrId("ServiceMqtt_Client_ID")
        }
        UiTextField {
            id: clientId
            objectName: "ServiceMqtt_clientId"
            width: root.width - root.labelWidth - parent.spacing
            externalValue: root.backend ? root.backend.clientId : ""
            onSigTextChanged: d.write("clientId", contentText)
        }
    }

    Row {
        spacing: Style.defSpacing
        enabled: root.rowsEnabled

        UiLabel {
            width: root.labelWidth
            height: username.height
            //% "Login:"
            text: qsTrId("ServiceMqtt_Login")
        }
        UiTextField {
            id: username
            objectName: "ServiceMqtt_username"
            width: (root.width - root.labelWidth) / 2 - parent.spacing
            //% "Username:"
            title: qsTrId("ServiceMqtt_Username")
            externalValue: root.backend ? root.backend.username : ""
            onSigTextChanged: d.write("username", contentText)
        }
        UiTextField {
            id: password
            objectName: "ServiceMqtt_password"
            width: username.width
            //% "Password:"
            title: qsTrId("ServiceMqtt_Password")
            passwordMode: true
            selectAllOnFocus: true
            externalValue: root.backend ? root.backend.password : ""
            onSigTextChanged: d.write("password", contentText)
        }
    }

    Row {
        spacing: Style.defSpacing
        enabled: root.rowsEnabled

        UiLabel {
            width: root.labelWidth
            height: keepAlive.height
            //% "Keep Alive (s):"
            text: qsTrId("ServiceMqtt_Keep_Alive")
        }
        UiSpinBox {
            id: keepAlive
            objectName: "ServiceMqtt_keepAlive"
            decimals: 0
            from: 0
            to: 65535
            groupDigits: false
            value: root.backend ? root.backend.keepAlive : 15
            onSigValueChanged: d.write("keepAlive", Math.round(contentValue))
        }
        UiCheckBox {
            id: cleanSession
            objectName: "ServiceMqtt_cleanSession"
            height: keepAlive.height
            //% "Clean Session"
            text: qsTrId("ServiceMqtt_Clean_Session")
            checked: root.backend ? root.backend.cleanSession : true
            onClicked: d.write("cleanSession", checked)
        }
    }

    ServiceMqttTopicField {
        id: rootTopic
        objectName: "ServiceMqtt_rootTopic"
        width: root.width
        enabled: root.rowsEnabled
        labelWidth: root.labelWidth
        //% "Root Topic:"
        label: qsTrId("ServiceMqtt_Root_Topic")
        //% "e.g. HALVO_CORVEL or FACTORY/{{PROD_LINE_NAME}}"
        placeholderText: qsTrId("ServiceMqtt_Root_Topic_Placeholder")
        variables: root.variables
        topic: root.backend ? root.backend.rootTopic : ""
        onEdited: d.write("rootTopic", topic)
    }

    ServiceMqttTopicField {
        id: commandTopic
        objectName: "ServiceMqtt_commandTopic"
        width: root.width
        enabled: root.rowsEnabled
        labelWidth: root.labelWidth
        //% "Command Topic:"
        label: qsTrId("ServiceMqtt_Command_Topic")
        variables: root.variables
        topic: root.backend ? root.backend.commandTopic : ""
        onEdited: d.write("commandTopic", topic)
    }

    ServiceMqttTopicField {
        id: responseTopic
        objectName: "ServiceMqtt_responseTopic"
        width: root.width
        enabled: root.rowsEnabled
        labelWidth: root.labelWidth
        //% "Response Topic:"
        label: qsTrId("ServiceMqtt_Response_Topic")
        variables: root.variables
        topic: root.backend ? root.backend.responseTopic : ""
        onEdited: d.write("responseTopic", topic)
    }

    Row {
        spacing: Style.defSpacing
        enabled: root.rowsEnabled

        UiLabel {
            width: root.labelWidth
            height: senders.height
            //% "Accepted senders"
            text: qsTrId("ServiceMqtt_Accepted_Senders")
        }
        UiTextField {
            id: senders
            objectName: "ServiceMqtt_acceptedSenders"
            width: root.width - root.labelWidth - parent.spacing
            externalValue: root.backend ? d.sendersText(root.backend.acceptedSenders) : ""
            onSigTextChanged: {
                // The back-end cleans the list; the field then shows it as stored.
                if (d.ready && root.backend)
                    root.backend.acceptedSenders = d.sendersList(contentText)
            }
        }
    }

    // The spin box and the check box take a back-end's later loads.
    Connections {
        target: root.backend
        ignoreUnknownSignals: true
        function onKeepAliveChanged() {
            if (keepAlive.value !== root.backend.keepAlive)
                keepAlive.value = root.backend.keepAlive
        }
        function onCleanSessionChanged() {
            if (cleanSession.checked !== root.backend.cleanSession)
                cleanSession.checked = root.backend.cleanSession
        }
    }
}
