import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The two waiting signs: the busy indicator's dot cycle and the status
// lamp's loading blink, both with shortened steps. Every step is recorded
// as it happens, so the verdict reads the order of steps, not the clock.
TestCase {
    id: testCase
    name: "UiBusyIndicator"
    when: windowShown
    visible: true
    width: 400
    height: 300

    UiBusyIndicator {
        id: busy
        objectName: "busy"
        stepInterval: 5
        property var steps: []
        onCursorChanged: steps.push(cursor)
    }

    readonly property var dots: findChild(busy, "busyDots")

    UiLedIndicator {
        id: led
        objectName: "led"
        x: 200
        statusColor: "#00ff00"
        loadingStepDuration: 5
        property var colours: []
        onColorChanged: colours.push(color.toString())
    }

    function init() {
        busy.running = false
        busy.steps = []
        led.isLoading = false
        led.colours = []
    }

    function test_defaults() {
        var freshBusy = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiBusyIndicator.qml"), testCase)
        verify(freshBusy)
        compare(freshBusy.stepInterval, 200)
        compare(freshBusy.width, 100)
        compare(freshBusy.height, 100)
        compare(freshBusy.borderWidth, 2)
        compare(freshBusy.visible, false)
        var freshLed = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiLedIndicator.qml"), testCase)
        verify(freshLed)
        compare(freshLed.loadingStepDuration, 400)
        compare(freshLed.width, 20)
        compare(freshLed.border.width, 2)
    }

    function test_visibleOnlyWhileRunning() {
        compare(busy.visible, false)
        busy.running = true
        compare(busy.visible, true)
        busy.running = false
        compare(busy.visible, false)
    }

    function drawnDots() {
        var drawn = []
        for (var i = 0; i < 12; ++i)
            drawn.push(dots.itemAt(i).visible)
        return drawn
    }

    function test_timerAdvancesTheCursorInTurn() {
        busy.running = true
        compare(busy.cursor, 0)
        // Only the steps taken from here count, not the return to 0.
        busy.steps = []
        tryVerify(function() { return busy.steps.length >= 25 }, 5000)
        busy.running = false
        for (var s = 0; s < 25; ++s)
            compare(busy.steps[s], (s + 1) % 24, "step " + s)
    }

    function test_dotsFillThenEmptyClockwise() {
        // Stepped by hand: the timer stays out of the way.
        busy.stepInterval = 3600000
        busy.running = true
        compare(drawnDots().indexOf(true), -1)
        for (var step = 1; step <= 25; ++step) {
            busy.advance()
            var cursor = step % 24
            compare(busy.cursor, cursor)
            var drawn = drawnDots()
            for (var d = 0; d < 12; ++d)
                compare(drawn[d], d < cursor && cursor <= 12 + d, "dot " + d + " at cursor " + cursor)
            if (cursor === 12)
                compare(drawn.indexOf(false), -1)
            if (cursor === 23)
                compare(drawn.indexOf(true), 11)
            if (cursor === 0)
                compare(drawn.indexOf(true), -1)
        }
        busy.running = false
        busy.stepInterval = 5
    }

    function test_restartsFromTheStart() {
        busy.running = true
        tryVerify(function() { return busy.cursor >= 5 }, 5000)
        busy.running = false
        verify(busy.cursor >= 5)
        busy.running = true
        compare(busy.cursor, 0)
    }

    function test_geometry() {
        busy.running = true
        compare(busy.framed, false)
        compare(busy.diameter, 100)
        compare(busy.dotSize, 10)
        compare(busy.radius, 45)
        var top = dots.itemAt(0)
        compare(top.x + top.width / 2, 50)
        compare(top.y + top.height / 2, 5)
        var right = dots.itemAt(3)
        fuzzyCompare(right.x + right.width / 2, 50 + 0.88 * 45, 1e-6)
        compare(findChild(busy, "busyLogo").width, 2.5 * 45)
        compare(findChild(busy, "busyLogo").opacity, 0.3)
        compare(findChild(busy, "busyLogo").status, Image.Ready)
        busy.borderColor = "black"
        compare(busy.framed, true)
        compare(busy.diameter, 70)
        busy.borderColor = "transparent"
    }

    function test_ledShowsItsStatus() {
        verify(Qt.colorEqual(led.color, "#00ff00"))
        led.statusColor = "#ff0000"
        verify(Qt.colorEqual(led.color, "#ff0000"))
        led.width = 40
        compare(led.border.width, 4)
        led.width = 20
    }

    function test_ledBlinksWhileLoading() {
        led.isLoading = true
        tryVerify(function() { return led.colours.length >= 5 }, 5000)
        led.isLoading = false
        var orange = Qt.lighter("orange", 1.0).toString()
        var light = Qt.lighter(Style.headerBarLightBackgroundColor, 1.0).toString()
        compare(led.colours[0], orange)
        for (var i = 1; i < 5; ++i)
            compare(led.colours[i], i % 2 === 1 ? light : orange, "step " + i)
        // Loading over, the lamp tells the status again.
        verify(Qt.colorEqual(led.color, "#00ff00"))
    }
}
