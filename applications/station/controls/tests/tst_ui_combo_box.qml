import QtQuick 2.15
import QtTest 1.15
import StationTest 1.0
import "qrc:/widgets"

// The combo box over each kind of model, its presets (strictly compared),
// the rows it cannot read, and opening, choosing and closing the list.
TestCase {
    id: testCase
    name: "UiComboBox"
    when: windowShown
    // Shown, so that the pointer reaches the components.
    visible: true
    width: 800
    height: 600

    Component {
        id: comboComponent
        UiComboBox {
            objectName: "testCombo"
            x: 20
            y: 20
            width: 300
        }
    }

    Component {
        id: listModelComponent
        ListModel {
            ListElement { text: "first"; value: 10 }
            ListElement { text: "second"; value: 20 }
            ListElement { text: "third"; value: 30 }
        }
    }

    Component {
        id: itemListComponent
        FakeItemListModel {
            items: [ { "text": "first", "value": 10 }, { "text": "second", "value": 20 },
                     { "text": "third", "value": 30 } ]
        }
    }

    Component {
        id: proxyComponent
        FakeReversingProxyModel {}
    }

    Component {
        id: objectComponent
        QtObject {
            property string text
            property int value
        }
    }

    Rectangle {
        id: elsewhere
        x: 600
        y: 500
        width: 50
        height: 50
        activeFocusOnTab: true
    }

    function init() {
        application.clearLog()
    }

    Component {
        id: itemComponent
        Item {
            property string text
            property int value
        }
    }

    function objects(component) {
        return [ createTemporaryObject(component, testCase, { "text": "first", "value": 10 }),
                 createTemporaryObject(component, testCase, { "text": "second", "value": 20 }),
                 createTemporaryObject(component, testCase, { "text": "third", "value": 30 }) ]
    }

    function modelOf(kind) {
        switch (kind) {
        case 1: return [ { "text": "first", "value": 10 }, { "text": "second", "value": 20 },
                         { "text": "third", "value": 30 } ]
        case 2: return [ "first", "second", "third" ]
        case 3: return objects(itemComponent)
        case 4: return objects(objectComponent)
        case 5:
            // Reversed rows of "third", "second", "first" read back in order.
            var source = createTemporaryObject(itemListComponent, testCase)
            source.items = [ { "text": "third", "value": 30 }, { "text": "second", "value": 20 },
                             { "text": "first", "value": 10 } ]
            return createTemporaryObject(proxyComponent, testCase, { "sourceModel": source })
        case 6: return createTemporaryObject(itemListComponent, testCase)
        case 7: return createTemporaryObject(listModelComponent, testCase)
        }
        return null
    }

    function test_modelTypes_data() {
        return [
            { tag: "list of maps", modelType: 1, preset: 20 },
            { tag: "list of strings", modelType: 2, preset: "second" },
            { tag: "list of items", modelType: 3, preset: 20 },
            { tag: "list of objects", modelType: 4, preset: 20 },
            { tag: "sort-filter proxy", modelType: 5, preset: 20 },
            { tag: "item-list model", modelType: 6, preset: 20 },
            { tag: "list model", modelType: 7, preset: 20 },
        ]
    }

    function test_modelTypes(data) {
        var combo = createTemporaryObject(comboComponent, testCase, {
            "modelType": data.modelType, "presetValue": data.preset, "model": modelOf(data.modelType) })
        compare(combo.count, 3)
        compare(combo.currentIndex, 1)
        compare(combo.contentText, "second")
        compare(combo.rowTextAt(0), "first")
        compare(combo.rowTextAt(2), "third")
        compare(application.logLines, [])
        combo.setValue(data.modelType === 2 ? "third" : 30)
        compare(combo.currentIndex, 2)
        compare(combo.contentText, "third")
        combo.setValue("nothing of the kind")
        compare(combo.currentIndex, -1)
        compare(combo.contentText, "")
    }

    function test_presetsAreStrict_data() {
        return [
            { tag: "number against strings", values: ["0", "1"], presetValue: 0, presetIndex: -1, chosen: -1 },
            { tag: "same type", values: ["0", "1"], presetValue: "1", presetIndex: -1, chosen: 1 },
            { tag: "value missing, index taken", values: [5, 6, 7], presetValue: 9, presetIndex: 2, chosen: 2 },
            { tag: "value wins over index", values: [5, 6, 7], presetValue: 5, presetIndex: 2, chosen: 0 },
            { tag: "index beyond the rows", values: [5, 6], presetValue: undefined, presetIndex: 4, chosen: -1 },
            { tag: "no preset", values: [5, 6], presetValue: undefined, presetIndex: -1, chosen: -1 },
        ]
    }

    function test_presetsAreStrict(data) {
        var rows = []
        for (var i = 0; i < data.values.length; ++i)
            rows.push({ "text": "row " + i, "value": data.values[i] })
        var combo = createTemporaryObject(comboComponent, testCase, {
            "presetValue": data.presetValue, "presetIndex": data.presetIndex, "model": rows })
        compare(combo.currentIndex, data.chosen)
    }

    function test_modelChangeChoosesAgain() {
        var combo = createTemporaryObject(comboComponent, testCase, { "presetValue": 2 })
        compare(combo.currentIndex, -1)
        combo.model = [ { "text": "a", "value": 1 }, { "text": "b", "value": 2 } ]
        compare(combo.currentIndex, 1)
        combo.model = [ { "text": "b", "value": 2 }, { "text": "c", "value": 3 } ]
        compare(combo.currentIndex, 0)
        combo.model = [ { "text": "c", "value": 3 } ]
        compare(combo.currentIndex, -1)
    }

    function test_presetChangesApplyOnlyWhileNothingIsChosen() {
        var rows = [ { "text": "a", "value": 1 }, { "text": "b", "value": 2 }, { "text": "c", "value": 3 } ]
        var combo = createTemporaryObject(comboComponent, testCase, { "model": rows })
        compare(combo.currentIndex, -1)
        combo.presetValue = 3
        compare(combo.currentIndex, 2)
        combo.presetValue = 1
        compare(combo.currentIndex, 2)

        combo = createTemporaryObject(comboComponent, testCase, { "model": rows })
        combo.presetIndex = 1
        compare(combo.currentIndex, 1)
        combo.presetIndex = 0
        compare(combo.currentIndex, 1)

        // With the other preset set, a change waits for the next model.
        combo = createTemporaryObject(comboComponent, testCase, { "model": rows, "presetIndex": 7 })
        compare(combo.currentIndex, -1)
        combo.presetValue = 2
        compare(combo.currentIndex, -1)
        combo.model = rows.concat([ { "text": "d", "value": 4 } ])
        compare(combo.currentIndex, 1)
    }

    function test_unreadableRows_data() {
        return [
            { tag: "object without the role", model: [ { "name": "x" } ], modelType: 1,
              line: "WARNING : textRole 'text' is not in the item model" },
            { tag: "neither string nor object", model: [ 42 ], modelType: 1,
              line: "WARNING : Unknown modelData type 'number' in the combobox : testCombo" },
            { tag: "missing row", model: [ null ], modelType: 1,
              line: "WARNING : Undefined item for index 0 in the combobox : testCombo" },
        ]
    }

    function test_unreadableRows(data) {
        var combo = createTemporaryObject(comboComponent, testCase, {
            "modelType": data.modelType, "model": data.model, "presetIndex": 0 })
        compare(combo.currentIndex, 0)
        compare(combo.contentText, "-")
        verify(application.logLines.length > 0)
        for (var i = 0; i < application.logLines.length; ++i)
            compare(application.logLines[i], data.line)
    }

    function test_clickOpensAndChooses() {
        var combo = createTemporaryObject(comboComponent, testCase, {
            "model": [ "red", "green", "blue" ], "modelType": 2, "presetIndex": 0 })
        var arrow = findChild(combo, "comboBoxArrow")
        compare(arrow.name, "icon-angle-down")
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        compare(arrow.name, "icon-angle-up")
        var row = null
        tryVerify(function() { row = findChild(combo.popup.contentItem, "comboBoxRow_2"); return row !== null })
        mouseClick(row)
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, 2)
        compare(combo.contentText, "blue")
        compare(combo.displayText, "blue")
        compare(arrow.name, "icon-angle-down")
        // A second click closes an open list.
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        mouseClick(combo)
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, 2)
    }

    function test_keyboardChooses() {
        var combo = createTemporaryObject(comboComponent, testCase, {
            "model": [ "red", "green", "blue" ], "modelType": 2, "presetIndex": 0 })
        combo.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(combo.popup, "opened", true)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(combo.popup, "visible", false)
        compare(combo.contentText, "green")
    }

    function test_leavingClosesTheList() {
        var combo = createTemporaryObject(comboComponent, testCase, { "model": [ "a", "b" ], "modelType": 2 })
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        elsewhere.forceActiveFocus()
        tryCompare(combo.popup, "visible", false)
    }

    // The title is drawn by the box's background, under its text field: the
    // field must not paint over it, in any state of the box.
    function test_titleIsSeenOverTheChoice_data() {
        return [ { tag: "enabled", enabled: true }, { tag: "disabled", enabled: false } ]
    }

    function test_titleIsSeenOverTheChoice(data) {
        var combo = createTemporaryObject(comboComponent, testCase, {
            "model": [ "Active" ], "modelType": 2, "presetIndex": 0, "enabled": data.enabled, "title": "Status" })
        var header = findChild(combo, "comboBoxHeader")
        verify(header.visible)
        var cover = combo.textField.background
        verify(!cover || !cover.visible || cover.opacity === 0 || Qt.colorEqual(cover.color, "transparent"),
               "the field's own background covers the title: " + (cover ? cover.color : ""))
    }

    function test_readOnlyNeverOpens() {
        var combo = createTemporaryObject(comboComponent, testCase, {
            "model": [ "a", "b" ], "modelType": 2, "readOnly": true })
        mouseClick(combo)
        verify(!combo.popup.visible)
        combo.forceActiveFocus()
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Down)
        verify(!combo.popup.visible)
        compare(combo.currentIndex, -1)
    }

    function test_redIfEmpty() {
        var combo = createTemporaryObject(comboComponent, testCase, {
            "model": [ "a", "b" ], "modelType": 2, "redIfEmpty": true })
        verify(combo.isInvalid)
        combo.currentIndex = 1
        verify(!combo.isInvalid)
        combo.isInvalidInput = true
        verify(combo.isInvalid)
    }

    function test_headerLine() {
        var combo = createTemporaryObject(comboComponent, testCase, { "placeholderText": "Pick one" })
        var header = findChild(combo, "comboBoxHeader")
        compare(header.text, "Pick one")
        combo.title = "Colour"
        compare(header.text, "Colour")
        verify(combo.textField)
    }
}
