import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"

// The variables extractor step's form, its extractions list and the
// extraction dialog, as the operator uses them, over a real editor (its
// regular expression check and identifiers) and a real step of a new
// sequence.
TestCase {
    id: testCase
    name: "ExtractorStepForms"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    Component {
        id: formComponent
        ExtractorStepParameters { width: 1100; height: 600 }
    }

    property string stepId: ""
    property var node: null

    function init() {
        verify(bench.newSequence())
        // The graph view's window must not keep the keyboard from the forms.
        var window = testCase.Window.window
        window.requestActivate()
        tryVerify(function () { return window.active })
        stepId = bench.addStep("link in", "variablesExtractor")
        verify(stepId !== "")
        verify(bench.select(stepId))
        node = bench.record(stepId)
        verify(node !== null)
        for (var name of ["serial", "partCode", "lot"]) {
            if (indexOfVariable(name) < 0)
                sequence.addConstant(name, "")
        }
        editor.clearCalls()
    }

    function indexOfVariable(name) {
        var model = sequence.editableConstants
        for (var i = 0; i < model.rowCount(); ++i) {
            if (model.data(model.index(i, 0), Qt.UserRole + 2) === name)
                return i
        }
        return -1
    }

    function child(parentItem, name) {
        var item = findChild(parentItem, name)
        verify(item !== null, name)
        return item
    }

    function choose(combo, index) {
        verify(index >= 0, "no such row")
        mouseClick(combo)
        var popup = findChild(combo, "comboBoxPopup")
        tryCompare(popup, "opened", true)
        var row = null
        tryVerify(function () { row = findChild(popup.contentItem, "comboBoxRow_" + index); return row !== null })
        mouseClick(row)
        tryCompare(popup, "opened", false)
    }

    function chooseText(combo, text) {
        for (var i = 0; i < combo.count; ++i) {
            if (combo.rowTextAt(i) === text)
                return choose(combo, i)
        }
        fail("no row " + text)
    }

    function typeInto(field, text) {
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function storedExtractions() {
        var stored = node.nodeData["actions"]
        return stored === undefined ? undefined : JSON.parse(stored)
    }

    function openForm() {
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        verify(form !== null)
        return form
    }

    // Opens the dialog by the list's add button; its form's fields.
    function openAddition(form) {
        var popup = child(form, "extractorActionPopup")
        mouseClick(child(form, "addExtractionButton"))
        tryCompare(popup, "opened", true)
        return popup
    }

    function fillIn(popup, target, from, to) {
        var form = popup.formItem
        if (target !== "")
            chooseText(child(form, "saveInVariableCombo"), target)
        typeInto(child(form, "extractionFromField"), from)
        typeInto(child(form, "extractionToField"), to)
    }

    function clickOk(popup) {
        mouseClick(findChild(popup.contentItem, "okButton"))
    }

    function test_additionStoresThePattern() {
        var form = openForm()
        var popup = openAddition(form)
        compare(popup.formItem.from.text, "1")
        compare(popup.formItem.to.text, "5")
        compare(popup.formItem.target.currentText, "")
        var operatorCombo = child(popup.formItem, "extractionOperatorCombo")
        compare(operatorCombo.currentIndex, 0)
        compare(operatorCombo.contentText, "ExtractorStepParameters_From_to")
        // One operator only: chosen and fixed.
        verify(!operatorCombo.enabled)
        verify(!child(popup.formItem, "extractionStringField").visible)
        compare(findChild(popup.contentItem, "formTitle").text, "ExtractorActionPopup_Add___Edit_extraction")

        fillIn(popup, "partCode", "3", "7")
        clickOk(popup)
        tryCompare(popup, "opened", false)
        verify(popup.valid)
        var stored = storedExtractions()
        compare(stored.length, 1)
        compare(stored[0].saveIn, "partCode")
        compare(stored[0].label, "partCode")
        compare(stored[0].condition, "from-to")
        compare(stored[0].validator, "from-to")
        compare(stored[0].from, 2)
        compare(stored[0].to, 6)
        compare(stored[0].reg_string, "^.{2}(?<fromTo>.{5}).*$")
        compare(stored[0].subString, "")
        verify(/^\{[0-9a-f-]{36}\}$/.test(stored[0].id), stored[0].id)
        compare(editor.countOf("generateUuid"), 1)
        compare(editor.countOf("checkProjectModified"), 1)
        // The step's actions follow the text.
        compare(node.getJsonActions().length, 1)
        var row = null
        tryVerify(function () { row = findChild(form, "extractionRow_0"); return row !== null })
        compare(row.model, ["partCode", "ExtractorStepParameters_From_to"])
    }

    function test_testString_data() {
        return [
            { tag: "match", from: "3", to: "7", text: "ABCDEFGHIJ", output: "CDEFG", matched: true,
              message: "ExtractorActionPopup_Match_found" },
            { tag: "from the first character", from: "1", to: "1", text: "ABC", output: "A", matched: true,
              message: "ExtractorActionPopup_Match_found" },
            { tag: "text too short", from: "3", to: "20", text: "ABCDEFGHIJ", output: "", matched: false,
              message: "ExtractorActionPopup_No_match" },
            // No pattern is made of them, and nothing is extracted.
            { tag: "To below From", from: "5", to: "4", text: "ABCDEFGHIJ", output: "", matched: false,
              message: "ExtractorActionPopup_No_match", unchecked: true },
            { tag: "From 0", from: "0", to: "4", text: "ABCDEFGHIJ", output: "", matched: false,
              message: "ExtractorActionPopup_No_match", unchecked: true },
        ]
    }

    function test_testString(data) {
        var form = openForm()
        var popup = openAddition(form)
        fillIn(popup, "", data.from, data.to)
        typeInto(child(popup.formItem, "extractionTestingField"), data.text)
        mouseClick(child(popup.formItem, "extractionTestButton"))
        compare(popup.formItem.output.text, data.output)
        compare(popup.testMatched, data.matched)
        compare(popup.testMessage, data.message)
        var message = child(popup.formItem, "extractionTestMessage")
        compare(message.text, data.message)
        compare(message.isSuccess, data.matched)
        compare(message.isError, !data.matched)
        var glyph = child(popup.formItem, "extractionTestGlyph")
        verify(glyph.visible)
        compare(glyph.name, data.matched ? "icon-ok" : "icon-cancel")
        compare(glyph.toolTip, data.message)
        if (data.unchecked)
            compare(editor.countOf("checkRegex"), 0)
        else
            compare(editor.callsNamed("checkRegex")[0][1], data.text)
        // Testing stores nothing; closing empties the test fields.
        compare(storedExtractions(), undefined)
        mouseClick(findChild(popup.contentItem, "cancelButton"))
        tryCompare(popup, "opened", false)
        verify(!popup.valid)
        compare(popup.formItem.testing.text, "")
        compare(popup.formItem.output.text, "")
        compare(storedExtractions(), undefined)
    }

    function test_refusedExtraction_data() {
        return [
            { tag: "no target", target: "", from: "3", to: "7", message: "ExtractorActionPopup__saveIn__parameter_empty" },
            { tag: "no target comes first", target: "", from: "0", to: "0",
              message: "ExtractorActionPopup__saveIn__parameter_empty" },
            { tag: "From 0", target: "serial", from: "0", to: "7", message: "ExtractorActionPopup_Invalid__From__value" },
            { tag: "From empty", target: "serial", from: "", to: "7", message: "ExtractorActionPopup_Invalid__From__value" },
            { tag: "To 0", target: "serial", from: "1", to: "0", message: "ExtractorActionPopup_Invalid__To__value" },
            { tag: "To below From", target: "serial", from: "5", to: "4",
              message: "ExtractorActionPopup__To__must_be_superior_to__From_" },
        ]
    }

    function test_refusedExtraction(data) {
        var form = openForm()
        var popup = openAddition(form)
        fillIn(popup, data.target, data.from, data.to)
        clickOk(popup)
        compare(popup.bandMessage, data.message)
        verify(popup.bandShown)
        verify(popup.opened)
        verify(!popup.valid)
        compare(storedExtractions(), undefined)
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_editionReplacesTheExtraction() {
        node.setNodeData("extractFrom", "serial")
        node.setNodeData("actions", JSON.stringify([
            { "saveIn": "lot", "condition": "from-to", "validator": "from-to", "from": 0, "to": 1,
              "reg_string": "^.{0}(?<fromTo>.{2}).*$", "subString": "", "label": "lot", "id": "{first}" },
            { "saveIn": "partCode", "condition": "from-to", "validator": "from-to", "from": 2, "to": 6,
              "reg_string": "^.{2}(?<fromTo>.{5}).*$", "subString": "", "label": "partCode", "id": "{second}" },
        ]))
        var form = openForm()
        compare(child(form, "extractorSourceChooser").currentText, "serial")
        compare(form.extractionsList.count, 2)
        var popup = child(form, "extractorActionPopup")
        var row = null
        tryVerify(function () { row = findChild(form, "extractionRow_1"); return row !== null })
        mouseDoubleClickSequence(row)
        tryCompare(popup, "opened", true)
        verify(popup.isEdition)
        compare(popup.formItem.from.text, "3")
        compare(popup.formItem.to.text, "7")
        compare(popup.formItem.target.currentText, "partCode")

        typeInto(child(popup.formItem, "extractionToField"), "8")
        clickOk(popup)
        tryCompare(popup, "opened", false)
        var stored = storedExtractions()
        compare(stored.length, 2)
        compare(stored[0].id, "{first}")
        compare(stored[1].saveIn, "partCode")
        compare(stored[1].from, 2)
        compare(stored[1].to, 7)
        compare(stored[1].reg_string, "^.{2}(?<fromTo>.{6}).*$")
        verify(stored[1].id !== "{second}")
        compare(node.getNodeValue("extractFrom", ""), "serial")
    }

    function test_deletion() {
        node.setNodeData("actions", JSON.stringify([
            { "saveIn": "lot", "condition": "from-to", "validator": "from-to", "from": 0, "to": 1,
              "reg_string": "^.{0}(?<fromTo>.{2}).*$", "subString": "", "label": "lot", "id": "{first}" },
        ]))
        var form = openForm()
        var deleteButton = child(form, "deleteExtractionButton")
        verify(!deleteButton.enabled)
        verify(!child(form, "editExtractionButton").enabled)
        var row = null
        tryVerify(function () { row = findChild(form, "extractionRow_0"); return row !== null })
        mouseClick(row)
        tryVerify(function () { return deleteButton.enabled })
        mouseClick(deleteButton)
        compare(storedExtractions(), [])
        compare(form.extractionsList.count, 0)
        compare(editor.countOf("checkProjectModified"), 1)
    }

    function test_sourceVariable_data() {
        return [
            { tag: "stored extractions", actions: "[]", source: "lot", shown: "lot" },
            { tag: "nothing stored", actions: null, source: "lot", shown: "" },
        ]
    }

    function test_sourceVariable(data) {
        node.setNodeData("extractFrom", data.source)
        if (data.actions !== null)
            node.setNodeData("actions", data.actions)
        var form = openForm()
        var chooser = child(form, "extractorSourceChooser")
        compare(chooser.currentText, data.shown)
        compare(chooser.title, "ExtractorStepParameters_Source_variable")
        // Loading writes nothing back.
        compare(editor.countOf("checkProjectModified"), 0)
        chooseText(child(chooser, "saveInVariableCombo"), "serial")
        compare(node.getNodeValue("extractFrom", ""), "serial")
        compare(storedExtractions(), [])
        compare(editor.countOf("checkProjectModified"), 1)
    }
}
