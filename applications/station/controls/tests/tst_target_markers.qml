import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"

// The rings of the targets and the crosshair of the running or placed
// target, over the sequencer's real run actions.
TestCase {
    id: testCase
    name: "TargetMarkers"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component {
        id: pointComponent
        UiTargetPoint {}
    }

    Component {
        id: indicatorComponent
        UiTargetIndicator {}
    }

    Component {
        id: framedIndicatorComponent
        Item {
            property alias frame: frameRect
            property alias indicator: framed
            anchors.fill: parent
            Rectangle {
                id: frameRect
                x: 10
                y: 20
                width: 200
                height: 100
            }
            UiTargetIndicator {
                id: framed
                frameItem: frameRect
                targetSize: 40
            }
        }
    }

    SignalSpy { id: clickedSpy; signalName: "clicked" }
    SignalSpy { id: doubleClickedSpy; signalName: "doubleClicked" }
    SignalSpy { id: longClickedSpy; signalName: "longClicked" }
    SignalSpy { id: dragSpy; signalName: "drag" }

    function init() {
        clickedSpy.clear()
        doubleClickedSpy.clear()
        longClickedSpy.clear()
        dragSpy.clear()
    }

    function centreOf(item) {
        return Qt.point(item.x + item.width / 2, item.y + item.height / 2)
    }

    function action(x, y, size) {
        var created = runObjects.createAction({ label: "Screw", x: x, y: y, size: size })
        verify(created !== null)
        return created
    }

    // -- UiTargetPoint -----------------------------------------------------

    function test_pointRing_data() {
        return [
            { tag: "no size", size: 0, selected: false, diameter: 2, ring: 4 },
            { tag: "small", size: 16, selected: false, diameter: 16, ring: 4 },
            { tag: "large: an eighth", size: 64, selected: false, diameter: 64, ring: 8 },
            { tag: "selected 48: a sixth", size: 48, selected: true, diameter: 48, ring: 8 },
            { tag: "selected 16: at least 6", size: 16, selected: true, diameter: 16, ring: 6 },
            { tag: "selected without size", size: 0, selected: true, diameter: 2, ring: 6 },
        ]
    }

    function test_pointRing(data) {
        var point = createTemporaryObject(pointComponent, testCase,
                                          { targetSize: data.size, isSelected: data.selected,
                                            targetX: 100, targetY: 60, targetColor: "blue" })
        verify(point !== null)
        compare(point.objectName, "UiTargetPoint")
        compare(point.width, data.diameter)
        compare(point.height, data.diameter)
        compare(point.border.width, data.ring)
        verify(Qt.colorEqual(point.border.color, "blue"))
        verify(Qt.colorEqual(point.color, "transparent"))
        compare(centreOf(point), Qt.point(100, 60))

        var halo = findChild(point, "selectionHalo")
        compare(halo.visible, data.selected)
        if (data.selected) {
            // Four pixels outside the ring all round.
            compare(halo.width, data.diameter + 8)
            compare(halo.border.width, 3)
            verify(Qt.colorEqual(halo.border.color, Style.velmarBleuClair))
            verify(Qt.colorEqual(halo.color, "#40FFFFFF"))
        }
    }

    function test_pointFollowsItsTarget() {
        var point = createTemporaryObject(pointComponent, testCase, { targetSize: 20 })
        compare(centreOf(point), Qt.point(0, 0))
        point.targetX = 250
        point.targetY = 75
        compare(centreOf(point), Qt.point(250, 75))
        point.borderSize = 7
        compare(point.border.width, 7)
    }

    // Becoming current pulses once: up to half as big again, then back.
    // Every value the pulse gives, with the width and centre at the widest.
    property var pulseSteps: []
    property real widestWidth: 0
    property point widestCentre
    Connections {
        id: pulseWatch
        target: null
        ignoreUnknownSignals: true
        function onScaleFactorChanged() {
            var point = pulseWatch.target
            testCase.pulseSteps.push(point.scaleFactor)
            if (point.width > testCase.widestWidth) {
                testCase.widestWidth = point.width
                testCase.widestCentre = centreOf(point)
            }
        }
    }

    function test_pointPulsesWhenItBecomesCurrent() {
        var point = createTemporaryObject(pointComponent, testCase, { targetSize: 40, targetX: 200, targetY: 200 })
        compare(point.scaleFactor, 1.0)
        pulseSteps = []
        widestWidth = 0
        pulseWatch.target = point
        var started = Date.now()
        point.isCurrent = true
        verify(point.pulsing)
        tryCompare(point, "pulsing", false, 5000)
        // 300 ms up and 100 ms down: never sooner, however loaded the machine.
        verify(Date.now() - started >= 380, "the pulse lasted " + (Date.now() - started) + " ms")
        verify(pulseSteps.length > 1)
        compare(pulseSteps[pulseSteps.length - 1], 1.0)
        // Up to half as big again, centred where it was, then back.
        compare(Math.max.apply(null, pulseSteps), 1.5)
        compare(widestWidth, 60)
        compare(widestCentre, Qt.point(200, 200))
        compare(point.width, 40)
        // Becoming current again pulses again.
        point.isCurrent = false
        pulseSteps = []
        point.isCurrent = true
        tryVerify(function () { return pulseSteps.length > 1 && pulseSteps[pulseSteps.length - 1] === 1.0 }, 5000)
        compare(Math.max.apply(null, pulseSteps), 1.5)
        pulseWatch.target = null
    }

    function test_pointMouse_data() {
        return [
            { tag: "mouse disabled", enabled: false },
            { tag: "mouse enabled", enabled: true },
        ]
    }

    function test_pointMouse(data) {
        var point = createTemporaryObject(pointComponent, testCase,
                                          { targetSize: 40, targetX: 100, targetY: 100, enableMouse: data.enabled })
        clickedSpy.target = point
        doubleClickedSpy.target = point
        longClickedSpy.target = point
        mouseClick(point)
        compare(clickedSpy.count, data.enabled ? 1 : 0)
        mouseDoubleClickSequence(point)
        compare(doubleClickedSpy.count, data.enabled ? 1 : 0)
        // A held press: the enabled marker tells it; the disabled one takes no press at all.
        mousePress(point)
        if (data.enabled)
            longClickedSpy.wait(3000)
        else
            compare(findChild(point, "targetMouseArea").pressed, false)
        mouseRelease(point)
        compare(longClickedSpy.count, data.enabled ? 1 : 0)
    }

    // A selected, current marker is dragged by the mouse and tells its
    // centre when the drag starts and when it ends; dropped, it goes back
    // to following its target.
    function test_pointDrag_data() {
        return [
            { tag: "selected and current", selected: true, current: true, moves: true, reports: 2 },
            { tag: "selected only", selected: true, current: false, moves: true, reports: 0 },
            { tag: "not selected", selected: false, current: true, moves: false, reports: 0 },
        ]
    }

    function test_pointDrag(data) {
        var point = createTemporaryObject(pointComponent, testCase,
                                          { targetSize: 40, targetX: 100, targetY: 100, enableMouse: true,
                                            isSelected: data.selected })
        point.isCurrent = data.current
        // The marker that became current has pulsed before it is dragged.
        compare(point.pulsing, data.current)
        tryCompare(point, "pulsing", false, 5000)
        compare(point.scaleFactor, 1.0)
        dragSpy.target = point
        // Window coordinates: the marker moves under the pointer.
        mousePress(testCase, 100, 100)
        mouseMove(testCase, 110, 105, -1, Qt.LeftButton)
        mouseMove(testCase, 130, 120, -1, Qt.LeftButton)
        compare(point.dragging, data.moves)
        var dropped = centreOf(point)
        if (data.moves)
            verify(dropped.x > 110 && dropped.y > 105, "the marker follows the pointer")
        else
            compare(dropped, Qt.point(100, 100))
        mouseRelease(testCase, 130, 120)
        compare(dragSpy.count, data.reports)
        if (data.reports > 0) {
            // The end of the drag is told where the marker was dropped.
            compare(dragSpy.signalArguments[1][0], dropped.x)
            compare(dragSpy.signalArguments[1][1], dropped.y)
        }
        // The owner moves the target to where the marker was dropped; the
        // marker follows its target again.
        point.targetX = 300
        point.targetY = 50
        compare(centreOf(point), Qt.point(300, 50))
    }

    // -- UiTargetIndicator --------------------------------------------------

    // An action at (50, 25) per cent of a frame at (10, 20), 200 by 100,
    // puts the indicator's centre at (110, 45).
    function test_indicatorOnActionOverFrame() {
        var holder = createTemporaryObject(framedIndicatorComponent, testCase)
        var indicator = holder.indicator
        compare(indicator.objectName, "UiTargetIndicator")
        indicator.action = action(50, 25, 5)
        compare(centreOf(indicator), Qt.point(110, 45))
        compare(indicator.width, 40)
        compare(indicator.height, 40)
        // The frame moving or growing carries the indicator along.
        holder.frame.x = 30
        holder.frame.width = 400
        compare(centreOf(indicator), Qt.point(230, 45))
    }

    function test_indicatorPosition_data() {
        return [
            { tag: "no action: its own target", action: null, targetX: 70, targetY: 80, centre: Qt.point(70, 80) },
            { tag: "action without frame: its own size", action: [50, 50], centre: Qt.point(50, 50), size: 100 },
            { tag: "action and boundary sizes", action: [25, 50], boundary: [400, 200], centre: Qt.point(100, 100) },
            { tag: "boundary without both sizes", action: [25, 50], boundary: [400], centre: Qt.point(25, 50), size: 100 },
        ]
    }

    function test_indicatorPosition(data) {
        var indicator = createTemporaryObject(indicatorComponent, testCase, { targetSize: data.size || 40 })
        if (data.action === null) {
            indicator.updatePosition(data.targetX, data.targetY)
        } else {
            var bound = action(data.action[0], data.action[1], 5)
            if (data.boundary === undefined)
                indicator.updateFromAction(bound)
            else if (data.boundary.length === 2)
                indicator.updateFromAction(bound, data.boundary[0], data.boundary[1])
            else
                indicator.updateFromAction(bound, data.boundary[0])
            compare(indicator.action, bound)
        }
        compare(centreOf(indicator), data.centre)
    }

    function test_indicatorShape_data() {
        var size = 128
        return [
            { tag: "fine", type: 0, inner: 4, outer: size * 0.6, bar: size * 0.8 / 2, thickness: 4, opacity: 1 },
            { tag: "large", type: 1, inner: size * 0.3, outer: size * 0.75, bar: size * 0.7 / 2, thickness: 4, opacity: 1 },
            { tag: "completed", type: 2, inner: 0, outer: size * 0.4, bar: size * 0.25, thickness: 2, opacity: 0.5 },
            { tag: "hidden", type: -1, inner: 0, outer: 0, bar: 0, thickness: 4, opacity: 0 },
        ]
    }

    function test_indicatorShape(data) {
        var indicator = createTemporaryObject(indicatorComponent, testCase, { targetX: 300, targetY: 200 })
        // The defaults: 128 square, a thirty-second thick, fine, red.
        compare(indicator.targetSize, 128)
        compare(indicator.targetThickness, 4)
        compare(indicator.targetType, indicator.targetsType.ceFine)
        verify(Qt.colorEqual(indicator.targetColor, "red"))
        indicator.setTargetType(data.type)
        indicator.setTargetColor("green")
        compare(indicator.thickness, data.thickness)
        compare(indicator.opacity, data.opacity)
        compare(findChild(indicator, "innerCircle").width, data.inner)
        compare(findChild(indicator, "outerCircle").width, data.outer)
        var bars = ["topBar", "bottomBar", "leftBar", "rightBar"]
        for (var i = 0; i < bars.length; ++i) {
            var bar = findChild(indicator, bars[i])
            var vertical = i < 2
            compare(vertical ? bar.height : bar.width, data.bar, bars[i])
            compare(vertical ? bar.width : bar.height, data.thickness, bars[i])
            verify(Qt.colorEqual(bar.color, "green"))
        }
        // The bars start at the edges.
        compare(findChild(indicator, "topBar").y, 0)
        compare(findChild(indicator, "bottomBar").y + data.bar, 128)
        compare(findChild(indicator, "leftBar").x, 0)
        compare(findChild(indicator, "rightBar").x + data.bar, 128)
        verify(Qt.colorEqual(findChild(indicator, "outerCircle").border.color, "green"))
    }

    // Turning, one turn in 3 s, while it can be seen; hidden, it stands still.
    function test_indicatorRotation() {
        var indicator = createTemporaryObject(indicatorComponent, testCase, { targetX: 300, targetY: 200 })
        compare(indicator.rotating, false)
        var started = Date.now()
        indicator.targetAnimation = indicator.targetsAnim.ceRotate
        compare(indicator.rotating, true)
        // A quarter turn takes 750 ms, never less (a few degrees of slack
        // for the first frame).
        tryVerify(function () { return indicator.rotation > 90 }, 5000)
        var turned = indicator.rotation
        var elapsed = Date.now() - started
        verify(turned <= 360 * (elapsed + 50) / 3000, turned + " degrees after " + elapsed + " ms")
        indicator.setTargetType(indicator.targetsType.ceHidden)
        compare(indicator.opacity, 0)
        compare(indicator.rotating, false)
        compare(indicator.rotation, 0)
        indicator.setTargetType(indicator.targetsType.ceLarge)
        compare(indicator.rotating, true)
        indicator.visible = false
        compare(indicator.rotating, false)
    }

    function test_indicatorMouse_data() {
        return [
            { tag: "mouse disabled", enabled: false, selected: true, clicks: 0, reports: 0 },
            { tag: "mouse enabled", enabled: true, selected: false, clicks: 1, reports: 0 },
            { tag: "mouse enabled and selected", enabled: true, selected: true, clicks: 1, reports: 2 },
        ]
    }

    function test_indicatorMouse(data) {
        var indicator = createTemporaryObject(indicatorComponent, testCase,
                                              { targetX: 200, targetY: 150, targetSize: 60,
                                                enableMouse: data.enabled, isSelected: data.selected })
        clickedSpy.target = indicator
        doubleClickedSpy.target = indicator
        dragSpy.target = indicator
        mouseClick(indicator)
        compare(clickedSpy.count, data.clicks)
        mouseDoubleClickSequence(indicator)
        compare(doubleClickedSpy.count, data.clicks)
        dragSpy.clear()
        mousePress(testCase, 200, 150)
        mouseMove(testCase, 210, 155, -1, Qt.LeftButton)
        mouseMove(testCase, 230, 170, -1, Qt.LeftButton)
        compare(indicator.dragging, data.reports > 0)
        var dropped = centreOf(indicator)
        compare(dropped.x > 200, data.reports > 0)
        mouseRelease(testCase, 230, 170)
        compare(dragSpy.count, data.reports)
        if (data.reports > 0) {
            compare(dragSpy.signalArguments[1][0], dropped.x)
            compare(dragSpy.signalArguments[1][1], dropped.y)
        }
        indicator.updatePosition(100, 100)
        compare(centreOf(indicator), Qt.point(100, 100))
    }
}
