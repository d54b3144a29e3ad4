import QtQuick 2.15
import QtTest 1.15
import LibTrace 1.0
import "qrc:/header"
import "qrc:/widgets"
import "qrc:/widgets/text_args.js" as TextArgs
import Station.Workplace 1.0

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
        id: barComponent
        TopBar {}
    }
    Component {
        id: entryComponent
        NotificationItem {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    // The time as one plain text, fitted to the clock's height as the
    // clock fits its own: how "19:06" is written in one go.
    Component {
        id: plainTimeComponent
        Text {
            fontSizeMode: Text.VerticalFit
            minimumPixelSize: Style.minimumTextSize
            verticalAlignment: Text.AlignVCenter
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
        WorkplaceController.devicesNotifications = []
    }

    // -- The power popup ------------------------------------------------------

    function test_powerPopupWaitDefault() {
        var header = createTemporaryObject(headerComponent, testCase)
        compare(header.busyShutdownWaitTime, 15000)
        compare(header.cpuTempInterval, 5000)
        compare(header.gitHashDuration, 5000)
        compare(header.powerPopup.autoValidationTimeout, 60)
        compare(header.powerPopup.minWidth, header.width / 2)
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

    function test_longPressOnThePowerButtonShutsDownWithoutThePopup_data() {
        return [
            { tag: "idle", busy: false, allowed: true },
            { tag: "busy", busy: true, allowed: true },
            { tag: "quitting not allowed", busy: false, allowed: false }
        ]
    }

    function test_longPressOnThePowerButtonShutsDownWithoutThePopup(data) {
        var header = createTemporaryObject(headerComponent, testCase,
                                           { "enableQuitApp": data.allowed, "powerPressAndHoldInterval": 50 })
        application.busyBeforeShutdown = data.busy
        var button = findChild(header, "powerButton")
        mousePress(button)
        if (data.allowed)
            tryVerify(function() { return application.calls.indexOf("doShutdown()") >= 0 })
        else
            wait(200)
        mouseRelease(button)
        wait(0)
        verify(!header.powerPopup.visible, "a long press never opens the popup")
        verify(!header.busyWaitRunning)
        compare(application.calls.indexOf("doShutdown()") >= 0, data.allowed)
        compare(application.calls.indexOf("sltCloseApplication()"), -1)
        compare(application.calls.indexOf("quitProgram()"), -1)
        if (!data.allowed) {
            mouseClick(button)
            wait(0)
            verify(!header.powerPopup.visible)
        }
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

    // The machine off, the program alone quit (the machine left running), or neither.
    function test_powerChoicesTurnOffQuitOrCancel_data() {
        return [
            { tag: "turn off", choice: 0, call: "doShutdown()" },
            { tag: "quit the program", choice: 1, call: "quitProgram()" },
            { tag: "cancel", choice: 2, call: "" }
        ]
    }

    function test_powerChoicesTurnOffQuitOrCancel(data) {
        var header = createTemporaryObject(headerComponent, testCase)
        header.openPowerPopup()
        tryCompare(header.powerPopup, "opened", true)
        compare(header.powerPopup.buttonsCount, 3)
        application.clearCalls()
        header.powerPopup.validate(data.choice)
        tryCompare(header.powerPopup, "opened", false)
        var closing = application.calls.filter(function(c) {
            return c === "doShutdown()" || c.indexOf("quitApplication") === 0 || c === "sltCloseApplication()"
                || c === "quitProgram()"
        })
        compare(closing, data.call === "" ? [] : [data.call])
    }

    // An editor-only station turns nothing off: its power choice quits the
    // program, through the same way out as the station's "Quit the program".
    function test_editorOnlyConfirmationQuitsTheProgram() {
        application.isEditorOnly = true
        var header = createTemporaryObject(headerComponent, testCase)
        application.clearCalls()
        header.confirmShutdown()
        application.isEditorOnly = false
        var closing = application.calls.filter(function(c) {
            return c === "doShutdown()" || c.indexOf("quitApplication") === 0 || c === "sltCloseApplication()"
                || c === "quitProgram()"
        })
        compare(closing, ["quitProgram()"])
    }

    function test_headerButtons_data() {
        return [
            { tag: "configuration", button: "configButton", enable: "enableEditConfig", newConfig: false,
              signalName: "sigShowConfiguration" },
            { tag: "configuration after a new one was loaded", button: "configButton", enable: "enableEditConfig",
              newConfig: true, signalName: "sigNewConfigNeedRestart" },
            { tag: "user", button: "userButton", enable: "enableUserLogin", newConfig: false,
              signalName: "sigUserSelect" }
        ]
    }

    function test_headerButtons(data) {
        application.isNewConfigLoaded = data.newConfig
        var header = createTemporaryObject(headerComponent, testCase)
        var spy = createTemporaryObject(spyComponent, testCase, { target: header, signalName: data.signalName })
        var others = createTemporaryObject(spyComponent, testCase,
                                           { target: header, signalName: data.newConfig ? "sigShowConfiguration"
                                                                                        : "sigNewConfigNeedRestart" })
        var button = findChild(header, data.button)
        header[data.enable] = false
        mouseClick(button)
        compare(spy.count, 0, "a disabled button does nothing")
        header[data.enable] = true
        mouseClick(button)
        compare(spy.count, 1)
        compare(others.count, 0)
        if (data.button === "configButton")
            verify(Qt.colorEqual(button.color, data.newConfig ? Style.paletteColorOrange : header.foregroundColor))
        application.isNewConfigLoaded = false
    }

    function test_editorOnlyHeaderHasNoClockPowerNorTemperature() {
        application.isEditorOnly = true
        var header = createTemporaryObject(headerComponent, testCase)
        verify(!findChild(header, "powerButton").visible)
        verify(!findChild(header, "cpuTempText").visible)
        verify(!findChild(header, "headerClock").visible)
        compare(header.cpuTempText, "", "the temperature is not read")
        verify(findChild(header, "configButton").visible)
        application.isEditorOnly = false
        var station = createTemporaryObject(headerComponent, testCase)
        verify(findChild(station, "powerButton").visible)
        verify(findChild(station, "headerClock").visible)
    }

    // -- The clock ------------------------------------------------------------

    function test_headerClockReadsAsTheTimeIsWritten_data() {
        return [
            { tag: "19:06", hours: 19, minutes: 6 },
            { tag: "10:41", hours: 10, minutes: 41 },
            { tag: "00:00", hours: 0, minutes: 0 }
        ]
    }

    function test_headerClockReadsAsTheTimeIsWritten(data) {
        // An even second: the colon is shown.
        dateTime.set(new Date(2026, 11, 31, data.hours, data.minutes, 0))
        var header = createTemporaryObject(headerComponent, testCase)
        var clock = findChild(header, "headerClock")
        verify(clock.colonShown)
        var written = createTemporaryObject(plainTimeComponent, testCase,
                                            { text: data.tag, font: clock.font, height: clock.height })
        var hours = findChild(clock, "hoursText")
        var colon = findChild(clock, "colonText")
        var minutes = findChild(clock, "minutesText")
        compare(hours.text + colon.text + minutes.text, data.tag)

        // Each part begins where the one before it ends as drawn: no blank
        // opens between the hours, the colon and the minutes.
        fuzzyCompare(colon.x, hours.x + hours.contentWidth, 0.5)
        fuzzyCompare(minutes.x, colon.x + colon.contentWidth, 0.5)
        // The whole is as wide as the time written in one text, at the same size.
        fuzzyCompare(minutes.x + minutes.contentWidth - hours.x, written.contentWidth, 1)
        fuzzyCompare(hours.contentHeight, written.contentHeight, 1)
        verify(hours.contentHeight <= clock.height)

        // The clock holds what it shows and keeps its distance to the button beside it.
        verify(clock.width >= minutes.x + minutes.contentWidth)
        var button = findChild(header, "configButton")
        verify(clock.mapToItem(header, clock.width, 0).x <= button.mapToItem(header, 0, 0).x - 16)
    }

    function test_cpuTemperatureLine_data() {
        return [
            { tag: "no sensor", temperature: 0, text: "", shown: false },
            { tag: "warm", temperature: 54, text: "CPU Temp: 54", shown: true },
        ]
    }

    function test_cpuTemperatureLine(data) {
        application.cpuTemp = data.temperature
        var header = createTemporaryObject(headerComponent, testCase)
        var line = findChild(header, "cpuTempText")
        compare(line.text, data.text)
        compare(line.visible, data.shown)
        verify(findChild(header, "versionText").visible)
        application.cpuTemp = 0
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
        WorkplaceController.devicesNotifications = [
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
        compare(WorkplaceController.connectDeviceCalls.slice(-1)[0], "{b}")
        compare(bar.barStatus, "opened", "the reconnect button keeps the bar open")
        WorkplaceController.clearConnectDeviceCalls()
    }

    function test_aDeviceTheStationTriesToConnectSaysSo() {
        WorkplaceController.devicesNotifications = [
            { "objectId": "{c}", "itemName": "Controller", "itemGlyph": "icon-cog", "isConnected": false,
              "isLoading": false, "hasError": false, "isNeeded": true, "itemInfo": "trying to connect" }
        ]
        var bar = createTemporaryObject(notificationBarComponent, testCase)
        var trying = findChild(bar, "deviceEntry_{c}")
        verify(trying.isLoading, "its light blinks while the station tries")
        compare(trying.toolTipText, "Controller - trying to connect")
        bar.switchDisplay()
        tryCompare(bar, "barStatus", "opened")
        compare(findChild(trying, "notificationText").text, "Controller - trying to connect")
    }

    function test_barClosesWhenItLosesTheFocus() {
        var bar = createTemporaryObject(notificationBarComponent, testCase)
        bar.switchDisplay()
        tryCompare(bar, "barStatus", "opened")
        verify(bar.activeFocus)
        testCase.forceActiveFocus()
        tryCompare(bar, "barStatus", "closed")
    }

    function test_barIgnoresClicksWhileMoving() {
        // An opening that outlasts the test, however slow the machine.
        var bar = createTemporaryObject(notificationBarComponent, testCase, { "animationDuration": 600000 })
        var closeSpy = createTemporaryObject(spyComponent, testCase, { target: bar, signalName: "aboutToClose" })
        var openSpy = createTemporaryObject(spyComponent, testCase, { target: bar, signalName: "aboutToOpen" })
        bar.switchDisplay()
        tryCompare(bar, "barStatus", "opening")
        mouseClick(bar)
        bar.switchDisplay()
        bar.closeDisplay()
        compare(bar.barStatus, "opening")
        compare(openSpy.count, 1)
        compare(closeSpy.count, 0)
    }

    function test_barOpensToItsSizesAndBack() {
        var bar = createTemporaryObject(barComponent, testCase, { "animationDuration": 20,
                                        "closedWidth": 300, "closedHeight": 40,
                                        "openedWidth": 700, "openedHeight": 500, "maxHeight": 250 })
        var openedSpy = createTemporaryObject(spyComponent, testCase, { target: bar, signalName: "openCompleted" })
        var closedSpy = createTemporaryObject(spyComponent, testCase, { target: bar, signalName: "closeCompleted" })
        compare(bar.width, 300)
        compare(bar.height, 40)
        mouseClick(bar)
        openedSpy.wait()
        verify(bar.opened)
        compare(bar.width, 700)
        compare(bar.height, 250, "never higher than the maximum")
        bar.maxHeight = 1000
        bar.openedHeight = 400
        compare(bar.height, 400, "an opened bar follows its opened height at once")
        bar.closeDisplay()
        closedSpy.wait()
        verify(bar.closed)
        compare(bar.width, 300)
        compare(bar.height, 40)
        bar.closedWidth = 320
        compare(bar.width, 320, "a closed bar follows its closed width at once")
        bar.locked = true
        mouseClick(bar)
        wait(0)
        verify(bar.closed)
    }

    // -- Defaults --------------------------------------------------------------

    function test_sizesAndTimingsDefaults() {
        var bar = createTemporaryObject(barComponent, testCase)
        compare(bar.locked, false)
        compare(bar.closedHeight, 6 * Style.baseHeight)
        compare(bar.closedWidth, 200)
        compare(bar.openedHeight, 360)
        compare(bar.openedWidth, 100)
        compare(bar.maxHeight, Style.implicitHeight - Style.headerBarHeight)
        compare(bar.animationPrepareDelay, 0)
        compare(bar.animationDuration, 500)
        verify(Qt.colorEqual(bar.backgroundColor, "seashell"))
        compare(bar.barStatus, "closed")
        compare(bar.radius, 32)

        var notifications = createTemporaryObject(Qt.createComponent("qrc:/header/NotificationBar.qml"), testCase)
        compare(notifications.animationPrepareDelay, 10)
        compare(notifications.animationDuration, 500)
        verify(Qt.colorEqual(notifications.backgroundColor, Style.notificationBarBackgroundColor))
        var messages = createTemporaryObject(Qt.createComponent("qrc:/header/MessageBar.qml"), testCase)
        verify(Qt.colorEqual(messages.backgroundColor, Style.messageBarBackgroundColor))

        var header = createTemporaryObject(headerComponent, testCase)
        compare(header.heightLine1, 80)
        compare(header.heightLine2, 48)
        compare(header.heightIcons, 40)
        compare(header.fullHeight, 128)
        compare(header.curveWidth, 64)
        compare(header.tabWidth, testCase.width / 24)
        compare(header.implicitHeight, 80)
        header.width = 1200
        compare(header.tabWidth, 80)

        var entry = createTemporaryObject(entryComponent, testCase)
        compare(entry.notifIcon, "icon-info-circled")
        compare(entry.buttonIcon, "")
        compare(entry.spacing, 0)
        compare(entry.itemHeight, 5 * Style.baseHeight)
        compare(entry.expandedWidth, 40 * Style.baseWidth)
        compare(entry.indentWidth, 2 * Style.baseWidth)
        compare(entry.iconSize, 5 * Style.baseHeight)
        compare(entry.ledSize, 3 * Style.baseHeight)
        verify(entry.isConnected && entry.isActive)
        verify(!entry.hasError && !entry.isNeeded && !entry.isLoading)
        verify(!entry.clickableOnItem && !entry.forceShowButton)
        entry.expandedText = "Station"
        compare(entry.toolTipText, "Station")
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
            { tag: "verbose", level: Trace.C_logLevelVerbose, glyph: "icon-help", colour: "yellow" },
            // Grey, red and purple are lightened to be read on the bar's dark grey.
            { tag: "info", level: Trace.C_logLevelInfo, glyph: "icon-info-circled", colour: "#a8a8a8" },
            { tag: "user", level: Trace.C_logLevelUser, glyph: "icon-info-italic-circled", colour: "white" },
            { tag: "warning", level: Trace.C_logLevelWarning, glyph: "icon-warning", colour: "orange" },
            { tag: "error", level: Trace.C_logLevelError, glyph: "icon-cancel-circled", colour: "#ff6b6b" },
            { tag: "critical", level: Trace.C_logLevelCritical, glyph: "icon-alert", colour: "#ff6b6b" },
            { tag: "fatal", level: Trace.C_logLevelFatal, glyph: "icon-stop-octagonal", colour: "#d291ff" },
            { tag: "other", level: "odd", glyph: "icon-right-big", colour: "darkgrey" }
        ]
    }

    function test_levelGlyphsAndColours(data) {
        var bar = createTemporaryObject(messageBarComponent, testCase)
        compare(bar.levelGlyph(data.level), data.glyph)
        compare(bar.levelColor(data.level), data.colour)
    }
}
