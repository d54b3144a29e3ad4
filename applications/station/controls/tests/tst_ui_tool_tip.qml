import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The tool tip: shown only with a text, gone after its time-out, and the
// two ways of taking it down.
TestCase {
    id: testCase
    name: "UiToolTip"
    when: windowShown
    // A test case is hidden unless told otherwise, and so would be its
    // children, which then get no pointer events.
    visible: true
    width: 400
    height: 300

    UiToolTip {
        id: tip
        objectName: "tip"
        delay: 0
        timeout: -1
    }

    // A second tip with the same delay, opened just after the one under
    // test, tells when the first would have shown.
    UiToolTip {
        id: twin
        objectName: "twin"
        text: "twin"
        delay: 0
        timeout: -1
    }

    SignalSpy { id: displayedSpy; target: tip; signalName: "displayed" }
    SignalSpy { id: hiddenSpy; target: tip; signalName: "hidden" }
    SignalSpy { id: twinDisplayedSpy; target: twin; signalName: "displayed" }

    function init() {
        tip.hideNow()
        twin.hideNow()
        tryCompare(tip, "visible", false)
        tryCompare(twin, "visible", false)
        tip.text = ""
        tip.delay = 0
        tip.timeout = -1
        twin.delay = 0
        displayedSpy.clear()
        hiddenSpy.clear()
        twinDisplayedSpy.clear()
    }

    function test_defaults() {
        var fresh = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiToolTip.qml"), testCase)
        verify(fresh)
        compare(fresh.delay, 500)
        compare(fresh.timeout, 5000)
        compare(fresh.z, 1000)
        compare(fresh.visible, false)
    }

    function test_showsWithText() {
        tip.text = "Torque out of range"
        verify(tip.canShow())
        displayedSpy.wait()
        compare(tip.visible, true)
        compare(tip.contentItem.text, "Torque out of range")
    }

    function test_emptyTextNeverShows_data() {
        return [
            { tag: "at once", delay: 0 },
            { tag: "after a delay", delay: 20 }
        ]
    }

    function test_emptyTextNeverShows(data) {
        tip.delay = data.delay
        twin.delay = data.delay
        verify(!tip.canShow())
        tip.open()
        tip.visible = true
        twin.open()
        twinDisplayedSpy.wait()
        compare(tip.visible, false)
        compare(displayedSpy.count, 0)
    }

    function test_goesAfterItsTimeout() {
        tip.text = "short"
        tip.timeout = 20
        tip.canShow()
        displayedSpy.wait()
        hiddenSpy.wait()
        compare(tip.visible, false)
    }

    function test_hideNow() {
        tip.text = "tip"
        tip.canShow()
        displayedSpy.wait()
        tip.hideNow()
        hiddenSpy.wait()
        compare(tip.visible, false)
    }

    function test_hideAfterShowLetsAnOpenTipFinish() {
        tip.text = "tip"
        // A time-out no test run reaches, so that the tip is surely still
        // open when asked to go.
        tip.timeout = 3600000
        tip.canShow()
        displayedSpy.wait()
        tip.hideAfterShow()
        // Still there: it goes when its time is up, not before.
        compare(tip.visible, true)
        compare(hiddenSpy.count, 0)
        // A shorter time-out starts over and ends it.
        tip.timeout = 20
        hiddenSpy.wait()
        compare(tip.visible, false)
    }

    function test_hideAfterShowDropsAPendingTip() {
        tip.text = "tip"
        tip.delay = 20
        twin.delay = 20
        tip.canShow()
        twin.open()
        tip.hideAfterShow()
        twinDisplayedSpy.wait()
        compare(tip.visible, false)
        compare(displayedSpy.count, 0)
    }

    function test_hideAfterShowOfATipWithoutTimeoutHidesAtOnce() {
        tip.text = "tip"
        tip.canShow()
        displayedSpy.wait()
        tip.hideAfterShow()
        hiddenSpy.wait()
        compare(tip.visible, false)
    }

    function test_look() {
        compare(tip.contentItem.font.pointSize, Style.fontH3.pointSize)
        compare(Qt.colorEqual(tip.contentItem.color, Style.velmarBleuClair), true)
        compare(Qt.colorEqual(tip.background.color, Style.velmarGrisTresClair), true)
        compare(tip.background.border.width, Style.field.borderSizeNormal)
        compare(tip.background.radius, Style.baseHeight / 2)
    }
}
