import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/panels"
import Station.Workplace 1.0

// The reconnection popup of the production screen, over the fake sequencer's
// tool status list, the fake workplace controller's connectDevice() and the fake
// access-control manager.
TestCase {
    id: testCase
    name: "ReconnectDevicePannel"
    when: windowShown
    visible: true
    width: 1600
    height: 1000

    Component {
        id: popupComponent
        ReconnectDevicePannel {}
    }

    SignalSpy { id: stopSpy; signalName: "sigStopClicked" }
    SignalSpy { id: continueSpy; signalName: "sigContinueClicked" }
    SignalSpy { id: loginSpy; signalName: "sigUserLoginRequested" }

    readonly property var mixedList: [
        { objectId: "{00000000-0000-0000-0000-00000000000a}", name: "Wrench A", connected: false,
          unavailable: false, expired: false, expiredOn: "" },
        { objectId: "{00000000-0000-0000-0000-00000000000b}", name: "Wrench B", connected: true,
          unavailable: false, expired: false, expiredOn: "" },
        { objectId: "{00000000-0000-0000-0000-00000000000c}", name: "Camera C", connected: false,
          unavailable: true, expired: false, expiredOn: "" },
        { objectId: "{00000000-0000-0000-0000-00000000000d}", name: "Arm D", connected: true,
          unavailable: false, expired: false, expiredOn: "" },
        { objectId: "{00000000-0000-0000-0000-00000000000e}", name: "Gauge E", connected: false,
          unavailable: false, expired: true, expiredOn: "2026-01-31" }
    ]

    function init() {
        WorkplaceController.clearConnectDeviceCalls()
        WorkplaceController.connectDeviceResult = true
        sequencer.deviceStatusList = mixedList
        accessControlManager.logIn("Ann", "S")
    }

    function cleanup() {
        accessControlManager.logOut()
        sequencer.deviceStatusList = []
    }

    function makePopup() {
        var popup = createTemporaryObject(popupComponent, testCase)
        verify(popup)
        for (var spy of [stopSpy, continueSpy, loginSpy]) {
            spy.target = popup
            spy.clear()
        }
        return popup
    }

    function openWith(popup, state) {
        if (state === "unavailableTools")
            popup.showUnavailableTools(mixedList)
        else if (state === "soonToBeExpiredTools")
            popup.showStbExpiredTools(mixedList)
        else
            verify(popup.updateModel())
        popup.open()
        tryCompare(popup, "opened", true)
        compare(popup.panelState, state)
        waitForRendering(popup.contentItem)
    }

    function row(popup, objectId) {
        var list = findChild(popup.contentItem, "entriesList")
        verify(list)
        // The delegates are made as the list lays itself out.
        var found = null
        tryVerify(function() {
            found = findChild(list, "entryRow_" + objectId)
            return found !== null
        })
        return found
    }

    function names(popup) {
        return popup.entries.map(function(entry) { return entry.name })
    }

    function test_connectedEntriesComeFirstInTheirOrder() {
        var popup = makePopup()
        verify(popup.updateModel())
        compare(names(popup), ["Wrench B", "Arm D", "Wrench A", "Camera C", "Gauge E"])
    }

    function test_anEmptyStatusListIsNothingToShow() {
        var popup = makePopup()
        sequencer.deviceStatusList = []
        verify(!popup.updateModel())
        compare(popup.entries.length, 0)
    }

    function test_titlesAndButtonsPerStateAndRight_data() {
        return [
            { tag: "disconnected, may abort", state: "disconnectedTools", rights: "S",
              title: "ReconnectDevicePannel_Tool_s__disconnected",
              message: "ReconnectDevicePannel_One_or_more_tools_required_for_the_step_are_disconnected__",
              exit: "ReconnectDevicePannel_Exit_sequence", login: false, cont: false },
            { tag: "disconnected, may not abort", state: "disconnectedTools", rights: "O",
              title: "ReconnectDevicePannel_Tool_s__disconnected",
              message: "ReconnectDevicePannel_One_or_more_tools_required_for_the_step_are_disconnected__",
              exit: "", login: true, cont: false },
            { tag: "unavailable, may abort", state: "unavailableTools", rights: "S",
              title: "ReconnectDevicePannel_Tool_s__or_device_s__unavailable",
              message: "ReconnectDevicePannel_One_or_more_tools_or_their_devices_are_not_available_in_the_configuration__",
              exit: "ReconnectDevicePannel_Close", login: false, cont: false },
            { tag: "unavailable, nobody logged in", state: "unavailableTools", rights: "",
              title: "ReconnectDevicePannel_Tool_s__or_device_s__unavailable",
              message: "ReconnectDevicePannel_One_or_more_tools_or_their_devices_are_not_available_in_the_configuration__",
              exit: "", login: true, cont: false },
            { tag: "soon to expire, may abort", state: "soonToBeExpiredTools", rights: "S",
              title: "ReconnectDevicePannel_Tool_s__or_device_s__soon_to_be_expired",
              message: "ReconnectDevicePannel_One_or_more_tools_or_their_devices_will_soon_be_expired__",
              exit: "", login: false, cont: true },
            { tag: "soon to expire, may not abort", state: "soonToBeExpiredTools", rights: "O",
              title: "ReconnectDevicePannel_Tool_s__or_device_s__soon_to_be_expired",
              message: "ReconnectDevicePannel_One_or_more_tools_or_their_devices_will_soon_be_expired__",
              exit: "", login: false, cont: true }
        ]
    }

    function test_titlesAndButtonsPerStateAndRight(data) {
        if (data.rights === "")
            accessControlManager.logOut()
        else
            accessControlManager.logIn("Ann", data.rights)
        var popup = makePopup()
        openWith(popup, data.state)
        compare(findChild(popup.contentItem, "titleLabel").text, data.title)
        compare(findChild(popup.contentItem, "messageLabel").text, data.message)

        var exitButton = findChild(popup.contentItem, "exitButton")
        var loginButton = findChild(popup.contentItem, "loginButton")
        var continueButton = findChild(popup.contentItem, "continueButton")
        compare(exitButton.visible, data.exit !== "")
        if (data.exit !== "")
            compare(exitButton.title, data.exit)
        compare(loginButton.visible, data.login)
        compare(continueButton.visible, data.cont)

        // Each visible button says what it is for.
        if (exitButton.visible) {
            mouseClick(exitButton)
            compare(stopSpy.count, 1)
        }
        if (loginButton.visible) {
            compare(loginButton.title, "SelectUser_Login")
            mouseClick(loginButton)
            compare(loginSpy.count, 1)
        }
        if (continueButton.visible) {
            compare(continueButton.title, "ReconnectDevicePannel_Continue")
            mouseClick(continueButton)
            compare(continueSpy.count, 1)
        }
        compare(stopSpy.count + loginSpy.count + continueSpy.count, 1)
    }

    function test_theRightIsReadAgainWhenTheUserChanges() {
        accessControlManager.logIn("Ann", "O")
        var popup = makePopup()
        openWith(popup, "disconnectedTools")
        var exitButton = findChild(popup.contentItem, "exitButton")
        var loginButton = findChild(popup.contentItem, "loginButton")
        verify(!exitButton.visible)
        verify(loginButton.visible)

        accessControlManager.logIn("Bob", "S")
        tryCompare(exitButton, "visible", true)
        verify(!loginButton.visible)

        accessControlManager.logOut()
        tryCompare(loginButton, "visible", true)
        verify(!exitButton.visible)
    }

    function test_whichEntriesMayBeReconnected_data() {
        return [
            { tag: "disconnected", state: "disconnectedTools", id: "a", enabled: true },
            { tag: "connected", state: "disconnectedTools", id: "b", enabled: false },
            { tag: "unavailable", state: "disconnectedTools", id: "c", enabled: false },
            { tag: "expired", state: "disconnectedTools", id: "e", enabled: false },
            { tag: "disconnected, in the unavailable list", state: "unavailableTools", id: "a", enabled: true },
            { tag: "disconnected, soon to expire", state: "soonToBeExpiredTools", id: "a", enabled: false }
        ]
    }

    function test_whichEntriesMayBeReconnected(data) {
        var popup = makePopup()
        openWith(popup, data.state)
        var objectId = "{00000000-0000-0000-0000-00000000000" + data.id + "}"
        var button = findChild(row(popup, objectId), "reconnectButton")
        verify(button)
        compare(button.enabled, data.enabled)
        compare(button.opacity, data.enabled ? 1 : 0)
        compare(button.iconName, "icon-chain")
        compare(button.toolTip, "ReconnectDevicePannel_Reconnect")
    }

    function test_reconnectCallsTheApplication_data() {
        return [
            { tag: "sent: the list stays", result: true, reads: 0 },
            { tag: "not sent: the list is read again", result: false, reads: 1 }
        ]
    }

    function test_reconnectCallsTheApplication(data) {
        var popup = makePopup()
        openWith(popup, "disconnectedTools")
        WorkplaceController.connectDeviceResult = data.result
        var readsBefore = sequencer.deviceStatusListReads
        var objectId = "{00000000-0000-0000-0000-00000000000a}"
        // By now the device is up: a refreshed list shows it connected.
        var refreshed = mixedList.slice()
        refreshed[0] = Object.assign({}, mixedList[0], { connected: true })
        sequencer.deviceStatusList = refreshed

        mouseClick(findChild(row(popup, objectId), "reconnectButton"))
        compare(WorkplaceController.connectDeviceCalls, [objectId])
        compare(sequencer.deviceStatusListReads - readsBefore, data.reads)
        var entry = popup.entries.filter(function(e) { return e.objectId === objectId })[0]
        compare(entry.connected, !data.result)
    }

    function test_aDisabledReconnectButtonCallsNothing() {
        var popup = makePopup()
        openWith(popup, "disconnectedTools")
        mouseClick(findChild(row(popup, "{00000000-0000-0000-0000-00000000000c}"), "reconnectButton"))
        compare(WorkplaceController.connectDeviceCalls, [])
    }

    function test_ledColours_data() {
        return [
            { tag: "unavailable", id: "c", colour: Style.notifStatusError },
            { tag: "connected", id: "b", colour: Style.notifStatusConnected },
            { tag: "disconnected", id: "a", colour: Style.notifStatusNotConnected }
        ]
    }

    function test_ledColours(data) {
        var popup = makePopup()
        openWith(popup, "disconnectedTools")
        var led = findChild(row(popup, "{00000000-0000-0000-0000-00000000000" + data.id + "}"), "statusLed")
        verify(Qt.colorEqual(led.statusColor, data.colour))
    }

    function test_expiryTexts_data() {
        return [
            { tag: "expired entry", state: "disconnectedTools", id: "e", visible: true,
              text: "ReconnectDevicePannel_Tool_expired_on_ 2026-01-31", colour: Style.velmarRouge },
            { tag: "entry not expired", state: "disconnectedTools", id: "a", visible: false },
            { tag: "soon to expire", state: "soonToBeExpiredTools", id: "e", visible: true,
              text: "ReconnectDevicePannel_Expiration_date_ 2026-01-31", colour: Style.velmarViolet },
            { tag: "soon to expire, any entry", state: "soonToBeExpiredTools", id: "a", visible: true,
              text: "ReconnectDevicePannel_Expiration_date_ ", colour: Style.velmarViolet }
        ]
    }

    function test_expiryTexts(data) {
        var popup = makePopup()
        openWith(popup, data.state)
        var entryRow = row(popup, "{00000000-0000-0000-0000-00000000000" + data.id + "}")
        var label = findChild(entryRow, "expiryLabel")
        compare(label.visible, data.visible)
        if (data.visible) {
            compare(label.text, data.text)
            verify(Qt.colorEqual(label.color, data.colour))
        }
        compare(findChild(entryRow, "nameLabel").text, popup.entries.filter(function(e) {
            return e.objectId === "{00000000-0000-0000-0000-00000000000" + data.id + "}"
        })[0].name)
    }
}
