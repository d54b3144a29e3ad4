import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The notice banner: how long it stays by its lines, a click that keeps
// it for the operator, and its close glyph.
TestCase {
    id: testCase
    name: "UiGlobalNotifier"
    when: windowShown
    visible: true
    width: 1200
    height: 600

    Component {
        id: notifierComponent
        UiGlobalNotifier {
            baseDuration: 30
            perLineDuration: 20
            maxDuration: 200
            fadeDuration: 0
        }
    }

    SignalSpy { id: openSpy; signalName: "isOpenChanged" }

    function makeNotifier() {
        var notifier = createTemporaryObject(notifierComponent, testCase)
        verify(notifier)
        openSpy.target = notifier
        openSpy.clear()
        return notifier
    }

    function test_delayFollowsTheLines_data() {
        return [
            { tag: "one line", message: "Saved", delay: 3000 },
            { tag: "two lines", message: "Saved\nin the media folder", delay: 5000 },
            { tag: "three lines", message: "a\nb\nc", delay: 7000 },
            { tag: "carriage returns", message: "a\r\nb\r\nc", delay: 7000 },
            { tag: "ten lines", message: "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", delay: 20000 },
            { tag: "twenty lines", message: new Array(21).join("x\n"), delay: 20000 },
            { tag: "no text", message: undefined, delay: 3000 }
        ]
    }

    // With the durations the station uses.
    function test_delayFollowsTheLines(data) {
        var notifier = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiGlobalNotifier.qml"), testCase)
        compare(notifier.baseDuration, 3000)
        compare(notifier.perLineDuration, 2000)
        compare(notifier.maxDuration, 20000)
        notifier.showInfo(data.message)
        compare(notifier.autoCloseDelay, data.delay)
        verify(notifier.isOpen)
        notifier.hide()
        verify(!notifier.autoCloseRunning)
    }

    function test_aThreeLineNoticeClosesAfterItsDelay() {
        var notifier = makeNotifier()
        notifier.showError("The tool is gone\nCheck its cable\nThen retry")
        compare(notifier.autoCloseDelay, 30 + 2 * 20)
        verify(notifier.isOpen)
        verify(notifier.visible)
        compare(notifier.kind, "error")
        compare(findChild(notifier, "kindGlyph").name, "icon-cancel")
        verify(Qt.colorEqual(findChild(notifier, "notifierBackground").color, Style.paletteColorDarkRed))
        tryCompare(notifier, "isOpen", false)
        tryCompare(notifier, "visible", false)
    }

    function test_aClickKeepsItUntilTheCloseGlyph() {
        var notifier = makeNotifier()
        notifier.baseDuration = 5000
        notifier.showInfo("Read me\nslowly\nplease")
        verify(notifier.autoCloseRunning)
        mouseClick(findChild(notifier, "notifierArea"), 10, 10)
        verify(!notifier.autoCloseRunning)
        verify(notifier.isOpen)
        mouseClick(findChild(notifier, "closeButton"))
        verify(!notifier.isOpen)
        compare(openSpy.count, 2)
    }

    function test_aNewNoticeRestartsTheDelay() {
        var notifier = makeNotifier()
        notifier.baseDuration = 5000
        notifier.showSuccess("first")
        notifier.maxDuration = 40
        notifier.showInfo("second")
        compare(notifier.autoCloseDelay, 40)
        compare(notifier.message, "second")
        tryCompare(notifier, "isOpen", false)
    }

    function test_kindsAndResults_data() {
        return [
            { tag: "success", call: function(n) { n.showSuccess("ok") }, kind: "success", glyph: "icon-ok",
              colour: Style.paletteColorForestGreen },
            { tag: "info", call: function(n) { n.showInfo("i") }, kind: "info", glyph: "icon-info-italic",
              colour: Style.paletteColorDeepBlue },
            { tag: "result true", call: function(n) { n.showResult(true, "ok") }, kind: "success", glyph: "icon-ok",
              colour: Style.paletteColorForestGreen },
            { tag: "result false", call: function(n) { n.showResult(false, "no") }, kind: "error",
              glyph: "icon-cancel", colour: Style.paletteColorDarkRed }
        ]
    }

    function test_kindsAndResults(data) {
        var notifier = makeNotifier()
        data.call(notifier)
        compare(notifier.kind, data.kind)
        compare(findChild(notifier, "kindGlyph").name, data.glyph)
        verify(Qt.colorEqual(findChild(notifier, "notifierBackground").color, data.colour))
        verify(Qt.colorEqual(findChild(notifier, "notifierText").color, "white"))
    }

    function test_sizeFollowsItsParentAndText() {
        var notifier = makeNotifier()
        compare(notifier.width, testCase.width / 2)
        notifier.showInfo("x")
        verify(notifier.height >= findChild(notifier, "closeButton").height + 2 * notifier.innerMargin)
        var orphan = createTemporaryObject(notifierComponent, null)
        compare(orphan.width, 600)
    }
}
