import QtQuick 2.15
import QtTest 1.15
import LibTrace 1.0
import "qrc:/header"
import "qrc:/widgets"
import "qrc:/widgets/text_args.js" as TextArgs

// The header's power popup and the bars under it, against the fake
// application and storage folders.
TestCase {
    id: testCase
    name: "HeaderAndBars"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    Component {
        id: headerComponent
        TopHeader {
            width: testCase.width
            enableQuitApp: true
        }
    }
    Component {
        id: notificationBarComponent
        NotificationBar { animationDuration: 20 }
    }
    Component {
        id: messageBarComponent
        MessageBar {
            width: 800
            closedWidth: 800
            openedWidth: 800
            closedHeight: 48
            maxHeight: 300
            animationDuration: 20
        }
    }

    function init() {
        application.resetScreens()
        application.busyBeforeShutdown = false
        directories.configuredNetworkStorageNbr = 0
        directories.connectedNetworkStorageNbr = 0
        directories.hasSynchronizedDistantFolder = false
        var sync = directories.syncManager
        sync.inProgressCount = 0
        sync.pendingCount = 0
        sync.errorCount = 0
        sync.doneCount = 0
        application.devicesNotifications = []
    }

    // -- The power popup ------------------------------------------------------

    function test_powerPopupWaitDefault() {
        var header = createTemporaryObject(headerComponent, testCase)
        compare(header.busyShutdownWaitTime, 15000)
        compare(header.cpuTempInterval, 5000)
        compare(header.gitHashDuration, 5000)
    }

    function test_busyStationHoldsTheConfirmationUntilIdle() {
        var header = createTemporaryObject(headerComponent, testCase)
        application.busyBeforeShutdown = true
        mouseClick(findChild(header, "powerButton"))
        tryCompare(header.powerPopup, "opened", true)
        verify(header.powerPopup.waiting)
        verify(header.busyWaitRunning)
        keyClick(Qt.Key_Return)
        compare(application.calls.indexOf("doShutdown()"), -1)
        verify(header.powerPopup.opened)
        application.busyBeforeShutdown = false
        verify(!header.powerPopup.waiting)
        verify(!header.busyWaitRunning)
        keyClick(Qt.Key_Return)
        compare(application.calls.indexOf("doShutdown()") >= 0, true)
        tryCompare(header.powerPopup, "opened", false)
    }

    function test_busyWaitEndsAtTheLatestAfterItsTime() {
        var header = createTemporaryObject(headerComponent, testCase, { "busyShutdownWaitTime": 100 })
        application.busyBeforeShutdown = true
        header.openPowerPopup()
        tryCompare(header.powerPopup, "opened", true)
        verify(header.powerPopup.waiting)
        tryCompare(header.powerPopup, "waiting", false)
        verify(application.busyBeforeShutdown)
        header.powerPopup.validate(0)
        verify(application.calls.indexOf("doShutdown()") >= 0)
    }

    function test_idleStationConfirmsAtOnceAndCancelCloses() {
        var header = createTemporaryObject(headerComponent, testCase)
        header.openPowerPopup()
        tryCompare(header.powerPopup, "opened", true)
        verify(!header.powerPopup.waiting)
        keyClick(Qt.Key_Escape)
        tryCompare(header.powerPopup, "opened", false)
        compare(application.calls.indexOf("doShutdown()"), -1)
    }

    function test_versionLineShowsTheGitHashForAWhile() {
        var header = createTemporaryObject(headerComponent, testCase, { "gitHashDuration": 100 })
        var version = findChild(header, "versionText")
        compare(version.text, "4.2.0")
        mouseClick(version)
        compare(version.text, "0123abcd")
        tryCompare(version, "text", "4.2.0")
    }

    function test_cpuTemperatureIsRedFrom85() {
        application.cpuTemp = 85
        var header = createTemporaryObject(headerComponent, testCase)
        var line = findChild(header, "cpuTempText")
        compare(line.text, "CPU Temp: 85")
        verify(line.font.bold)
        compare(line.opacity, 1)
        application.cpuTemp = 0
    }

    // -- The notification bar --------------------------------------------------

    function test_synchronisationEntryState_data() {
        return [
            { tag: "errors, nothing in flight", errors: 2, pending: 0, progress: 0, error: true, loading: false },
            { tag: "errors and one pending", errors: 2, pending: 1, progress: 0, error: false, loading: true },
            { tag: "errors and one in progress", errors: 2, pending: 0, progress: 1, error: false, loading: true },
            { tag: "pending only", errors: 0, pending: 3, progress: 0, error: false, loading: true },
            { tag: "idle", errors: 0, pending: 0, progress: 0, error: false, loading: false }
        ]
    }

    function test_synchronisationEntryState(data) {
        directories.hasSynchronizedDistantFolder = true
        var sync = directories.syncManager
        sync.errorCount = data.errors
        sync.pendingCount = data.pending
        sync.inProgressCount = data.progress
        sync.doneCount = 5
        var bar = createTemporaryObject(notificationBarComponent, testCase)
        var entry = findChild(bar, "syncEntry")
        verify(entry.visible)
        compare(entry.hasError, data.error)
        compare(entry.isLoading, data.loading)
        compare(findChild(entry, "notificationLed").isLoading, data.loading)
        compare(entry.buttonIcon, data.errors > 0 ? "icon-warning" : "icon-link-ext")
        compare(entry.toolTipText, TextArgs.withArgs(qsTrId("NotificationBar_Sync___1_done___2_pending___3_error_s_"),
                                                     [5, data.pending + data.progress, data.errors]))
    }

    function test_networkStoragesSummary() {
        directories.configuredNetworkStorageNbr = 4
        directories.connectedNetworkStorageNbr = 3
        var bar = createTemporaryObject(notificationBarComponent, testCase)
        var entry = findChild(bar, "networkStoragesEntry")
        verify(entry.visible)
        verify(entry.expandedText.endsWith(" 3/4"))
        verify(!entry.isConnected)
        verify(Qt.colorEqual(entry.ledColor, Style.notifStatusNotConnected))
        directories.connectedNetworkStorageNbr = 4
        verify(entry.isConnected)
        directories.configuredNetworkStorageNbr = 0
        verify(!entry.visible)
    }

    function test_expandedBarOffersReconnectOnlyForDisconnectedDevices() {
        application.devicesNotifications = [
            { "objectId": "{a}", "itemName": "Connected", "itemGlyph": "icon-cog", "isConnected": true,
              "isLoading": false, "hasError": false, "isNeeded": true },
            { "objectId": "{b}", "itemName": "Lost", "itemGlyph": "icon-cog", "isConnected": false,
              "isLoading": false, "hasError": false, "isNeeded": true }
        ]
        var bar = createTemporaryObject(notificationBarComponent, testCase)
        var connected = findChild(bar, "deviceEntry_{a}")
        var lost = findChild(bar, "deviceEntry_{b}")
        verify(!findChild(lost, "notificationButton").visible, "closed: icons only")
        bar.switchDisplay()
        tryCompare(bar, "barStatus", "opened")
        verify(!findChild(connected, "notificationButton").visible)
        verify(findChild(lost, "notificationButton").visible)
        verify(lost.smallLed, "the light moves onto the glyph")
        verify(!connected.smallLed)
        mouseClick(findChild(lost, "notificationButton"))
        compare(application.connectDeviceCalls.slice(-1)[0], "{b}")
        application.clearConnectDeviceCalls()
    }

    function test_barIgnoresClicksWhileMoving() {
        var bar = createTemporaryObject(notificationBarComponent, testCase, { "animationDuration": 200 })
        bar.switchDisplay()
        tryCompare(bar, "barStatus", "opening")
        bar.switchDisplay()
        tryCompare(bar, "barStatus", "opened")
        bar.closeDisplay()
        tryCompare(bar, "barStatus", "closed")
    }

    // -- The message bar -------------------------------------------------------

    function test_messageBarKeepsTheNewestLineInViewWhenOpening() {
        var lines = []
        for (var i = 0; i < 60; ++i) {
            var line = {}
            line[Trace.C_logPropertyTime] = "12:00:" + i
            line[Trace.C_logPropertyLevel] = i % 2 ? Trace.C_logLevelError : Trace.C_logLevelInfo
            line[Trace.C_logPropertyMessage] = "line " + i
            lines.push(line)
        }
        application.logMessagesModel = lines
        var bar = createTemporaryObject(messageBarComponent, testCase)
        var list = bar.list
        bar.switchDisplay()
        tryCompare(bar, "barStatus", "opened")
        compare(bar.height, 300)
        verify(list.contentHeight > list.height)
        tryVerify(function() { return list.atYEnd })
        var last = list.itemAt(10, list.contentY + list.height - 5)
        verify(last)
        compare(last.level, Trace.C_logLevelError)
        application.logMessagesModel = []
    }

    function test_textArgumentsFillPlaceholdersOrFollowTheText() {
        compare(TextArgs.withArgs("%2 of %1", [4, 3]), "3 of 4")
        compare(TextArgs.withArgs("Sync_id", [3, 4]), "Sync_id 3 4")
    }

    function test_levelGlyphsAndColours_data() {
        return [
            { tag: "debug", level: Trace.C_logLevelDebug, glyph: "icon-cogs", colour: "white" },
            { tag: "warning", level: Trace.C_logLevelWarning, glyph: "icon-warning", colour: "orange" },
            { tag: "fatal", level: Trace.C_logLevelFatal, glyph: "icon-stop-octagonal", colour: "purple" },
            { tag: "other", level: "odd", glyph: "icon-right-big", colour: "darkgrey" }
        ]
    }

    function test_levelGlyphsAndColours(data) {
        var bar = createTemporaryObject(messageBarComponent, testCase)
        compare(bar.levelGlyph(data.level), data.glyph)
        compare(bar.levelColor(data.level), data.colour)
    }
}
