import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/view-sequence-editor/step-edition-parameters"

// The external data form and its columns list as the operator uses them,
// over a real step record of the real sequence: the keys saved, the
// script copied into the sequence, and the column popup's checks.
TestCase {
    id: testCase
    name: "ExternalDataForm"
    when: windowShown
    visible: true
    width: 1200
    height: 900

    Component {
        id: formComponent
        ExternalDataStepParameters { width: 600 }
    }
    Component {
        id: listComponent
        ColumnsActionsList { x: 620; width: 500; height: 400 }
    }

    SignalSpy {
        id: rightPanelSpy
        signalName: "setRightPanel"
    }

    property var node: null

    function init() {
        editor.clearCalls()
        stepRecords.clearVariables()
        node = stepRecords.createRecord("externalData", "EXTERNAL DATA 1")
        editor.selectedNode = node
    }

    function cleanup() {
        editor.selectedNode = null
        stepRecords.destroyRecord(node)
        node = null
        rightPanelSpy.clear()
    }

    function createForm() {
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        verify(form !== null)
        tryCompare(form, "isLoaded", true)
        rightPanelSpy.target = form
        form.connectionsReady()
        return form
    }

    // The right panel as the step edition view loads it from the form's request.
    function createList(form) {
        compare(rightPanelSpy.count, 1)
        compare(rightPanelSpy.signalArguments[0][0], "step-edition-parameters/ColumnsActionsList.qml")
        var list = createTemporaryObject(listComponent, testCase, rightPanelSpy.signalArguments[0][1])
        verify(list !== null)
        compare(list.form, form)
        return list
    }

    // Waits until the step stores `value` under `key`.
    function tryStored(key, value) {
        tryVerify(function () { return node.nodeData[key] === value }, 5000,
                  key + " is " + JSON.stringify(node.nodeData[key]) + ", not " + JSON.stringify(value))
    }

    function item(parentItem, name) {
        var found = findChild(parentItem, name)
        verify(found !== null, name)
        return found
    }

    function typeInto(field, text) {
        var target = field.textEditor !== undefined ? field.textEditor : field
        mouseClick(target)
        tryCompare(target, "activeFocus", true)
        target.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function addColumn(list, name, number) {
        var popup = list.columnPopup
        mouseClick(item(list, "addButton"))
        tryCompare(popup, "opened", true)
        typeInto(popup.nameBox.textField, name)
        popup.positionBox.value = number
        mouseClick(item(popup.contentItem, "okButton"))
    }

    function test_newStepWritesNothingAtLoading() {
        var form = createForm()
        compare(node.containsValue("actions"), false)
        compare(node.containsValue("fileName"), false)
        compare(editor.countOf("checkProjectModified"), 0)
        compare(item(form, "skippedLinesBox").value, 1)
        verify(item(form, "skippedLinesBox").enabled)
        verify(item(form, "dataFileNameField").isInvalid)
    }

    function test_fieldsSaveTheWholeForm() {
        var form = createForm()
        typeInto(item(form, "dataFileNameField"), "data_{{ref}}.csv")
        tryStored("fileName", "data_{{ref}}.csv")
        compare(node.nodeData.preprocess, "")
        compare(node.nodeData.externalMedia, false)
        compare(node.nodeData.folder, "")
        compare(node.nodeData.skippedLines, 1)
        compare(node.nodeData.saveIn, "")
        compare(node.getJsonActions().length, 0)
        verify(editor.countOf("checkProjectModified") >= 1)

        verify(item(form, "dataFolderSelector").processBrowserSelection(
                   { "fFPth": testFiles.folder, "name": "data", "fPath": testFiles.folder }))
        compare(node.nodeData.folder, testFiles.folder)

        sequence.addConstant("values", "")
        var variable = item(form, "saveInVariable")
        variable.setParameter("values")
        variable.activated()
        compare(node.nodeData.saveIn, "values")

        var lines = item(form, "skippedLinesBox")
        lines.setValue(4, lines.roundingFrom.InputField, 1)
        tryStored("skippedLines", 4)
    }

    function test_scriptIsCopiedAndLocksSkippedLines() {
        var form = createForm()
        var source = testFiles.writeTextFile("clean.script", "print('x')\n")
        verify(source !== "")
        var selector = item(form, "preprocessScriptSelector")
        verify(selector.processBrowserSelection({ "fFPth": source, "name": "clean.script",
                                                  "fPath": testFiles.folder }))
        compare(node.nodeData.preprocess, "clean.script")
        verify(testFiles.exists(testFiles.sequenceFolder("scripts") + "/clean.script"))
        verify(form.hasScript)
        verify(!item(form, "skippedLinesBox").enabled)
        // Clearing the script gives the skipped lines back.
        selector.clearFields()
        compare(node.nodeData.preprocess, "")
        verify(item(form, "skippedLinesBox").enabled)
    }

    function test_storedStepIsShown() {
        node.setNodeData("fileName", "in.csv")
        node.setNodeData("folder", "/srv/data")
        node.setNodeData("preprocess", "s.script")
        node.setNodeData("externalMedia", true)
        node.setNodeData("skippedLines", 7)
        node.setNodeData("actions", JSON.stringify([{ "label": "prog", "position": 3, "id": "{c1}" }]))
        editor.clearCalls()
        var form = createForm()
        compare(editor.countOf("checkProjectModified"), 0)
        compare(item(form, "dataFileNameField").text, "in.csv")
        compare(item(form, "dataFolderSelector").fullFilePath, "/srv/data")
        compare(item(form, "preprocessScriptSelector").displayedValue, "s.script")
        compare(item(form, "skippedLinesBox").value, 7)
        verify(!item(form, "skippedLinesBox").enabled)
        compare(form.columns.length, 1)
        var list = createList(form)
        compare(list.count, 1)
        // "externalMedia" is written back as it was loaded.
        typeInto(item(form, "dataFileNameField"), "out.csv")
        tryStored("fileName", "out.csv")
        compare(node.nodeData.externalMedia, true)
        compare(node.nodeData.preprocess, "s.script")
        compare(node.nodeData.skippedLines, 7)
        compare(node.getJsonActions()[0].id, "{c1}")
    }

    function test_columnsList() {
        var form = createForm()
        var list = createList(form)
        compare(list.title, "ColumnsActionsList_Parameters")
        compare(list.headerModel, ["ColumnsActionsList_Parameter_name", "ColumnsActionsList_Column_number"])
        // The popup proposes the tightening parameter names.
        compare(list.columnPopup.parameterNames,
                ["label", "prog", "bitId", "retries", "retryProg", "detailsImageFilename", "detailsText"])
        verify(!item(list, "editButton").enabled)
        verify(!item(list, "deleteButton").enabled)

        addColumn(list, "prog", 3)
        tryCompare(list.columnPopup, "opened", false)
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        compare(actions[0].label, "prog")
        compare(actions[0].position, 3)
        verify(String(actions[0].id) !== "")
        compare(list.count, 1)

        addColumn(list, "angle", 5)
        tryCompare(list.columnPopup, "opened", false)
        compare(node.getJsonActions().length, 2)
        compare(node.getJsonActions()[1].label, "angle")

        // Edit by a double click: the popup shows the column, OK replaces it.
        var rows = item(list, "stringsList")
        list.currentIndex = 0
        list.doubleClickedOnIndex(0)
        var popup = list.columnPopup
        tryCompare(popup, "opened", true)
        compare(popup.nameBox.editText, "prog")
        compare(popup.positionBox.value, 3)
        popup.positionBox.value = 9
        mouseClick(item(popup.contentItem, "okButton"))
        tryCompare(popup, "opened", false)
        compare(node.getJsonActions()[0].label, "prog")
        compare(node.getJsonActions()[0].position, 9)
        compare(node.getJsonActions().length, 2)

        // Delete the selected row.
        list.currentIndex = 1
        verify(item(list, "deleteButton").enabled)
        mouseClick(item(list, "deleteButton"))
        compare(node.getJsonActions().length, 1)
        compare(node.getJsonActions()[0].label, "prog")
    }

    function test_columnPopupRefusesWrongEntries_data() {
        return [
            { tag: "no name", name: "", position: "1", message: "ColumnActionPopup_Name_is_incorrect" },
            { tag: "column 0", name: "prog", position: "0", message: "ColumnActionPopup_Position_value_is_incorrect" },
            { tag: "no column", name: "prog", position: "", message: "ColumnActionPopup_Position_value_is_incorrect" },
            // The column's message wins when both are wrong.
            { tag: "neither", name: "", position: "", message: "ColumnActionPopup_Position_value_is_incorrect" },
        ]
    }

    function test_columnPopupRefusesWrongEntries(data) {
        var form = createForm()
        var list = createList(form)
        var popup = list.columnPopup
        popup.bandDuration = 200
        mouseClick(item(list, "addButton"))
        tryCompare(popup, "opened", true)
        if (data.name !== "")
            typeInto(popup.nameBox.textField, data.name)
        typeInto(popup.positionBox.textEditor, data.position)
        mouseClick(item(popup.contentItem, "okButton"))
        verify(popup.opened)
        verify(popup.bandShown)
        compare(popup.bandMessage, data.message)
        compare(node.containsValue("actions"), false)
        // The band covers the header for a while.
        tryCompare(popup, "bandShown", false)
        mouseClick(item(popup.contentItem, "cancelButton"))
        tryCompare(popup, "opened", false)
        compare(node.containsValue("actions"), false)
    }
}
