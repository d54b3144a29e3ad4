import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/items"
import "qrc:/widgets"

// The delegates of a running sequence's actions, tools, fields and target
// points, over the sequencer's real run objects.
TestCase {
    id: testCase
    name: "ProductionDelegates"
    when: windowShown
    visible: true
    width: 800
    height: 800

    Component {
        id: actionListComponent
        ListView {
            width: 400
            height: 600
            delegate: ActionItemDelegate {}
        }
    }

    Component {
        id: toolListComponent
        ListView {
            width: 400
            height: 600
            delegate: ToolItemDelegate {}
        }
    }

    Component {
        id: frameComponent
        Item {
            property alias frame: frameRect
            property alias point: pointDelegate
            width: 800
            height: 800
            Rectangle {
                id: frameRect
                x: 100
                y: 50
                width: 400
                height: 200
            }
            TargetPointItemDelegate {
                id: pointDelegate
                anchors.fill: parent
                frameItem: frameRect
            }
        }
    }

    Component {
        id: pointComponent
        TargetPointItemDelegate {
            width: 200
            height: 100
        }
    }

    SignalSpy { id: runningSpy; signalName: "runningChanged" }

    function action(properties) {
        var created = runObjects.createAction(properties)
        verify(created !== null)
        return created
    }

    function actionDelegates(list) {
        var delegates = []
        for (var i = 0; i < list.contentItem.children.length; ++i) {
            var child = list.contentItem.children[i]
            if (child.action !== undefined)
                delegates.push(child)
        }
        delegates.sort(function (a, b) { return a.y - b.y })
        return delegates
    }

    function test_actionBorderAndMarkByStatus_data() {
        return [
            { tag: "waiting", status: DAbstractGui.CeGsWaiting, border: "grey", icon: "", busy: false, width: 2 },
            { tag: "running", status: DAbstractGui.CeGsRunning, border: "orange", icon: "", busy: true, width: 4 },
            { tag: "paused", status: DAbstractGui.CeGsPaused, border: "darkorange", icon: "", busy: true, width: 2 },
            { tag: "success", status: DAbstractGui.CeGsSuccess, border: "green", icon: "icon-ok", busy: false, width: 2, mark: "green" },
            { tag: "failure", status: DAbstractGui.CeGsFailure, border: Style.velmarRouge, icon: "icon-cancel", busy: false, width: 2, mark: "red" },
        ]
    }

    function test_actionBorderAndMarkByStatus(data) {
        var first = action({ label: "Warm up", info: "ready" })
        var second = action({ label: "Screw A", info: "12 Nm" })
        var list = createTemporaryObject(actionListComponent, testCase, { model: [first, second] })
        verify(list !== null)
        list.currentIndex = 0
        var delegates = actionDelegates(list)
        compare(delegates.length, 2)
        var delegate = delegates[1]
        compare(delegate.action, second)

        runObjects.setStatus(second, data.status)
        verify(Qt.colorEqual(delegate.border.color, data.border))
        compare(delegate.border.width, data.width)
        var glyph = findChild(delegate, "statusGlyph")
        compare(glyph.visible, data.icon !== "")
        compare(glyph.name, data.icon)
        if (data.mark !== undefined)
            verify(Qt.colorEqual(glyph.color, data.mark))
        compare(findChild(delegate, "busyIndicator").running, data.busy)
        compare(findChild(delegate, "nameText").text, "Screw A")
        compare(findChild(delegate, "infoText").text, "12 Nm")
        // The list's current item always has the wide border.
        compare(delegates[0].border.width, 4)
    }

    // A step plug-in's new information line shows at once, and the action's height follows it.
    function test_actionInformationLineIsRefreshed() {
        var target = action({ label: "Screw A", info: "waiting" })
        var list = createTemporaryObject(actionListComponent, testCase, { model: [target] })
        var delegate = actionDelegates(list)[0]
        var info = findChild(delegate, "infoText")
        compare(info.text, "waiting")
        var height = delegate.height
        target.cmdUpdateActionInfo(0, "12.1 Nm\n45 deg\nangle in range\ntorque in range")
        compare(info.text, "12.1 Nm\n45 deg\nangle in range\ntorque in range")
        verify(delegate.height > height)
    }

    function test_actionHeightFollowsItsTexts() {
        var brief = action({ label: "A", info: "" })
        var lengthy = action({ label: "A very long action name that has to wrap over several lines of the narrow list "
                                   + "because the operator must read all of it", info: "info\nsecond line\nthird line" })
        var list = createTemporaryObject(actionListComponent, testCase, { model: [brief, lengthy], width: 200 })
        var delegates = actionDelegates(list)
        // A short action is at least 80 high, and no shorter than its texts.
        var briefName = findChild(delegates[0], "nameText")
        var briefInfo = findChild(delegates[0], "infoText")
        compare(delegates[0].height, Math.max(80, Style.baseHeight + briefName.height + Style.baseHeight
                                                  + briefInfo.height + Style.baseHeight / 2))
        verify(delegates[0].height >= 80)
        var name = findChild(delegates[1], "nameText")
        var info = findChild(delegates[1], "infoText")
        verify(name.lineCount > 1)
        compare(delegates[1].height, Style.baseHeight + name.height + Style.baseHeight + info.height + Style.baseHeight / 2)
        verify(delegates[1].height > 80)
    }

    function test_toolListsItsVisibleFields() {
        var tool = runObjects.createTool("Nutrunner 1", [
            { fieldId: "torque", label: "Torque", target: "12.0", current: "11.8", proximity: "in" },
            { fieldId: "angle", label: "Angle", target: "90", current: "45", proximity: "near", visible: false },
            { fieldId: "batch", label: "Batch", target: "3 / 5", grouped: true, proximity: "out" },
        ])
        var list = createTemporaryObject(toolListComponent, testCase, { model: [tool] })
        verify(list !== null)
        tryVerify(function () { return findChild(list, "toolHeader") !== null })
        var header = findChild(list, "toolHeader")
        compare(header.toolName, "Nutrunner 1")
        var column = findChild(list, "fieldsColumn")
        var fields = []
        for (var i = 0; i < column.children.length; ++i) {
            if (column.children[i].field !== undefined)
                fields.push(column.children[i])
        }
        compare(fields.length, 3)

        // The invisible field takes no height: two rows of 40 and one gap between them.
        compare(fields[1].height, 0)
        verify(!fields[1].visible)
        compare(column.height, 40 + Style.baseHeight + 40)

        // Four equal columns with 4 between them.
        var row = fields[0]
        var columnWidth = (row.width - 3 * 4) / 4
        compare(findChild(row, "labelText").width, 2 * columnWidth + 4)
        compare(findChild(row, "targetBlock").x, 2 * (columnWidth + 4))
        compare(findChild(row, "targetBlock").width, columnWidth)
        verify(Qt.colorEqual(findChild(row, "targetBlock").color, Style.toolStatusIn))
        compare(findChild(row, "targetText").text, "12.0")
        compare(findChild(row, "currentText").text, "11.8")
        verify(Qt.colorEqual(findChild(row, "currentText").color, "grey"))
        verify(findChild(row, "currentText").visible)

        // A grouped field's target spans two columns, without a current value.
        var grouped = fields[2]
        compare(findChild(grouped, "targetBlock").width, 2 * columnWidth + 4)
        verify(!findChild(grouped, "currentText").visible)
        verify(Qt.colorEqual(findChild(grouped, "targetBlock").color, Style.toolStatusOut))

        // A field shown later makes room for itself.
        verify(runObjects.updateField(tool, "angle", "visible", true))
        compare(fields[1].height, 40)
        verify(Qt.colorEqual(findChild(fields[1], "targetBlock").color, Style.toolStatusNear))
        tryCompare(column, "height", 3 * 40 + 2 * Style.baseHeight)
        verify(runObjects.updateField(tool, "angle", "proximity", "na"))
        verify(Qt.colorEqual(findChild(fields[1], "targetBlock").color, Style.toolStatusInactive))
    }

    function test_toolHeaderDefaultName() {
        var header = createTemporaryObject(Qt.createComponent("qrc:/items/ToolHeader.qml"), testCase)
        verify(header !== null)
        compare(header.toolName, "Unknown Tool")
        compare(findChild(header, "toolNameText").lineHeight, 0.85)
        verify(!findChild(header, "toolGlyph").visible)
        header.toolIcon = "icon-ok"
        verify(findChild(header, "toolGlyph").visible)
    }

    function test_fieldWithoutProximityIsRed() {
        var field = createTemporaryObject(Qt.createComponent("qrc:/items/FieldItemDelegate.qml"), testCase,
                                          { field: { name: "Torque", target: "1", current: "2", visible: true, grouped: false } })
        verify(field !== null)
        verify(Qt.colorEqual(findChild(field, "targetBlock").color, "red"))
        compare(field.fieldsSpacing, 4)
    }

    function test_targetPointGeometryOverTheFrame() {
        var scene = createTemporaryObject(frameComponent, testCase)
        verify(scene !== null)
        var point = scene.point
        point.action = action({ label: "Screw", x: 25, y: 50, size: 10, color: "" })
        compare(point.targetSize, 40)
        compare(point.targetX, 100 + 100)
        compare(point.targetY, 50 + 100)
        var circle = findChild(point, "targetPoint")
        compare(circle.width, 40)
        compare(circle.height, 40)
        compare(circle.x + circle.width / 2, 200)
        compare(circle.y + circle.height / 2, 150)
        compare(circle.radius, 20)
        compare(circle.opacity, 0.7)
        verify(Qt.colorEqual(circle.border.color, "white"), "the default border colour")

        // The frame moves and grows: the point follows.
        scene.frame.x = 0
        scene.frame.width = 800
        compare(point.targetX, 200)
        compare(point.targetSize, 80)
    }

    function test_targetPointWithoutFrameUsesItsOwnSize() {
        var point = createTemporaryObject(pointComponent, testCase,
                                          { action: action({ label: "P", x: 50, y: 50, size: 20, color: "blue" }) })
        compare(point.targetX, 100)
        compare(point.targetY, 50)
        compare(point.targetSize, 40)
        verify(Qt.colorEqual(findChild(point, "targetPoint").border.color, "blue"), "the action's colour wins")
    }

    function test_targetPointLookByStatus_data() {
        return [
            { tag: "waiting", status: DAbstractGui.CeGsWaiting, fill: "orange", border: 0, ring: false },
            { tag: "running", status: DAbstractGui.CeGsRunning, fill: "orange", border: 5, ring: true },
            { tag: "paused", status: DAbstractGui.CeGsPaused, fill: "darkorange", border: 5, ring: false },
            { tag: "success", status: DAbstractGui.CeGsSuccess, fill: "green", border: 5, ring: false },
            { tag: "failure", status: DAbstractGui.CeGsFailure, fill: "red", border: 5, ring: false },
        ]
    }

    function test_targetPointLookByStatus(data) {
        var target = action({ label: "P", x: 50, y: 50, size: 20 })
        var point = createTemporaryObject(pointComponent, testCase, { action: target })
        runObjects.setStatus(target, data.status)
        var circle = findChild(point, "targetPoint")
        verify(Qt.colorEqual(circle.color, data.fill))
        compare(circle.border.width, data.border)
        compare(findChild(point, "runningRing").visible, data.ring)
    }

    function test_runningChangedFollowsTheStatus() {
        var target = action({ label: "P", x: 10, y: 10, size: 5 })
        runningSpy.clear()
        var point = createTemporaryObject(pointComponent, testCase, { action: target })
        runningSpy.target = point
        compare(runningSpy.count, 0, "a point created waiting says nothing")

        var steps = [
            [DAbstractGui.CeGsRunning, [true]],
            [DAbstractGui.CeGsPaused, [true, false]],
            [DAbstractGui.CeGsRunning, [true, false, true]],
            [DAbstractGui.CeGsSuccess, [true, false, true, false]],
            [DAbstractGui.CeGsFailure, [true, false, true, false]],
        ]
        for (var i = 0; i < steps.length; ++i) {
            runObjects.setStatus(target, steps[i][0])
            var seen = []
            for (var j = 0; j < runningSpy.count; ++j)
                seen.push(runningSpy.signalArguments[j][0])
            compare(seen, steps[i][1], "after status " + steps[i][0])
        }
    }

    // A point made for an action that already runs tells so once, at once.
    function test_runningChangedAtCreation() {
        var target = action({ label: "P", x: 10, y: 10, size: 5 })
        runObjects.setStatus(target, DAbstractGui.CeGsRunning)
        var scene = createTemporaryObject(recordingPointComponent, testCase, { target: target })
        verify(scene !== null)
        compare(scene.reports, [true])
        runObjects.setStatus(target, DAbstractGui.CeGsSuccess)
        compare(scene.reports, [true, false])
    }

    Component {
        id: recordingPointComponent
        Item {
            id: recorder
            property var target: null
            property var reports: []
            width: 100
            height: 100
            TargetPointItemDelegate {
                anchors.fill: parent
                action: recorder.target
                onRunningChanged: recorder.reports = recorder.reports.concat([isRunning])
            }
        }
    }
}
