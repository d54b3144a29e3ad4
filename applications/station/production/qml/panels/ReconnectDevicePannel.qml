import QtQuick 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The production screen's popup about the step's tools that cannot be
// used: the disconnected ones (each with a button that reconnects its
// device), the ones the configuration does not offer, or the ones whose
// validity runs out soon. The host page opens it, refreshes it with
// updateModel() and closes it; the popup tells it what the operator chose.
UiPopup {
    id: root

    // "disconnectedTools", "unavailableTools" or "soonToBeExpiredTools".
    readonly property string panelState: d.panelState
    // The shown entries, connected ones first.
    readonly property var entries: d.entries
    // Whether the logged-in user may abort the sequence (otherwise a login
    // button stands in for the exit button).
    readonly property bool userMayAbort: d.userMayAbort

    signal sigStopClicked()
    signal sigContinueClicked()
    signal sigUserLoginRequested()

    // Shows the step's disconnected tools; false when there is none.
    function updateModel() {
        var list = typeof sequencer !== "undefined" && sequencer ? sequencer.getDeviceStatusList() : []
        d.show("disconnectedTools", list)
        return d.entries.length > 0
    }

    function showUnavailableTools(list) {
        d.show("unavailableTools", list)
    }

    function showStbExpiredTools(list) {
        d.show("soonToBeExpiredTools", list)
    }

    width: 1200
    height: 800

    Component.onCompleted: d.readRights()

    QtObject {
        id: d

        property string panelState: "disconnectedTools"
        property var entries: []
        property bool userMayAbort: false
        readonly property bool soonToExpire: panelState === "soonToBeExpiredTools"

        function show(state, list) {
            panelState = state
            entries = sorted(list)
        }

        // Connected entries first; the order of the list is kept otherwise.
        function sorted(list) {
            var indexed = []
            var count = list ? list.length : 0
            for (var i = 0; i < count; ++i)
                indexed.push({ entry: list[i], index: i })
            indexed.sort(function(a, b) {
                return (b.entry.connected ? 1 : 0) - (a.entry.connected ? 1 : 0) || a.index - b.index
            })
            return indexed.map(function(item) { return item.entry })
        }

        function readRights() {
            userMayAbort = typeof accessControlManager !== "undefined" && accessControlManager
                    ? accessControlManager.isLoggedUserAllowed(AppRights.C_usSkipAbort) : false
        }

        function reconnect(objectId) {
            // A device that turns out connected already, or one that could
            // not be asked, leaves a list that may be out of date.
            if (!application.connectDevice(objectId))
                root.updateModel()
        }
    }

    Connections {
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { d.readRights() }
    }

    contentItem: ColumnLayout {
        spacing: root.spacing / 2

        UiLabelPanelTitle {
            objectName: "titleLabel"
            Layout.fillWidth: true
            text: {
                switch (d.panelState) {
                case "unavailableTools":
                    //% "Tool(s) or device(s) unavailable"
                    return qsTrId("ReconnectDevicePannel_Tool_s__or_device_s__unavailable")
                case "soonToBeExpiredTools":
                    //% "Tool(s) or device(s) soon to be expired"
                    return qsTrId("ReconnectDevicePannel_Tool_s__or_device_s__soon_to_be_expired")
                default:
                    //% "Tool(s) disconnected"
                    return qsTrId("ReconnectDevicePannel_Tool_s__disconnected")
                }
            }
        }

        UiLabel {
            objectName: "messageLabel"
            Layout.fillWidth: true
            text: {
                switch (d.panelState) {
                case "unavailableTools":
                    //% "One or more tools or their devices are not available in the configuration: "
                    return qsTrId("ReconnectDevicePannel_One_or_more_tools_or_their_devices_are_not_available_in_the_configuration__")
                case "soonToBeExpiredTools":
                    //% "One or more tools or their devices will soon be expired: "
                    return qsTrId("ReconnectDevicePannel_One_or_more_tools_or_their_devices_will_soon_be_expired__")
                default:
                    //% "One or more tools required for the step are disconnected: "
                    return qsTrId("ReconnectDevicePannel_One_or_more_tools_required_for_the_step_are_disconnected__")
                }
            }
        }

        ListView {
            id: entriesList
            objectName: "entriesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: Style.baseHeight
            model: d.entries

            delegate: RowLayout {
                id: row

                readonly property var entry: modelData
                readonly property bool expired: entry.expired === true

                objectName: "entryRow_" + entry.objectId
                width: ListView.view.width
                spacing: Style.baseHeight * 2

                UiIconButton {
                    objectName: "reconnectButton"
                    iconName: "icon-chain"
                    //% "Reconnect"
                    toolTip: qsTrId("ReconnectDevicePannel_Reconnect")
                    enabled: !row.entry.connected && !row.entry.unavailable && !row.expired && !d.soonToExpire
                    opacity: enabled ? 1 : 0
                    onClicked: d.reconnect(row.entry.objectId)
                }

                UiLedIndicator {
                    objectName: "statusLed"
                    statusColor: row.entry.unavailable ? Style.notifStatusError
                               : row.entry.connected ? Style.notifStatusConnected : Style.notifStatusNotConnected
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0

                    UiLabel {
                        objectName: "nameLabel"
                        Layout.fillWidth: true
                        isBigger: true
                        wrapMode: Text.WordWrap
                        text: row.entry.name !== undefined ? row.entry.name : ""
                    }

                    UiLabel {
                        objectName: "expiryLabel"
                        Layout.fillWidth: true
                        visible: row.expired || d.soonToExpire
                        color: d.soonToExpire ? Style.velmarViolet : Style.velmarRouge
                        text: (d.soonToExpire
                               //% "Expiration date:"
                               ? qsTrId("ReconnectDevicePannel_Expiration_date_")
                               //% "Tool expired on:"
                               : qsTrId("ReconnectDevicePannel_Tool_expired_on_"))
                              + " " + (row.entry.expiredOn !== undefined ? row.entry.expiredOn : "")
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: root.spacing / 2

            UiButton {
                objectName: "loginButton"
                visible: !d.soonToExpire && !d.userMayAbort
                iconName: "icon-user"
                //% "Login"
                title: qsTrId("SelectUser_Login")
                onClicked: root.sigUserLoginRequested()
            }

            UiButton {
                objectName: "exitButton"
                visible: !d.soonToExpire && d.userMayAbort
                iconName: d.panelState === "unavailableTools" ? "icon-cancel" : "icon-stop"
                title: d.panelState === "unavailableTools"
                       //% "Close"
                       ? qsTrId("ReconnectDevicePannel_Close")
                       //% "Exit sequence"
                       : qsTrId("ReconnectDevicePannel_Exit_sequence")
                onClicked: root.sigStopClicked()
            }

            UiButton {
                objectName: "continueButton"
                visible: d.soonToExpire
                iconName: "icon-play"
                //% "Continue"
                title: qsTrId("ReconnectDevicePannel_Continue")
                onClicked: root.sigContinueClicked()
            }
        }
    }
}
