import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/view-sequence-editor/step-edition-parameters"

// The tool backup form as the operator uses it, over a real step record
// of the real sequence: the saved keys, the program range, and the
// download window against the tool's "backup" reply, whose file is taken
// into the sequence's tool backups.
TestCase {
    id: testCase
    name: "ToolBackupForm"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    Component {
        id: formComponent
        ToolBackupStepParameters { width: 800 }
    }

    property var node: null

    function init() {
        editor.clearCalls()
        application.clearTools()
        application.clearRecords()
        application.addTool("Quendo", AppData.C_toolTypeBkpTightening)
        application.addTool("Nutrunner", AppData.C_toolTypeTightening)
        node = stepRecords.createRecord("toolBackup", "TOOL BACKUP 1")
        editor.selectedNode = node
    }

    function cleanup() {
        editor.selectedNode = null
        stepRecords.destroyRecord(node)
        node = null
    }

    function createForm() {
        var form = createTemporaryObject(formComponent, testCase, { "currentNode": node })
        verify(form !== null)
        tryCompare(form, "isLoaded", true)
        return form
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

    function choose(combo, index) {
        mouseClick(combo)
        var popup = findChild(combo, "comboBoxPopup")
        tryCompare(popup, "opened", true)
        var row = null
        tryVerify(function () { row = findChild(popup.contentItem, "comboBoxRow_" + index); return row !== null })
        mouseClick(row)
        tryCompare(popup, "opened", false)
    }

    function typeInto(field, text) {
        mouseClick(field)
        tryCompare(field, "activeFocus", true)
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function openDownload(form) {
        var button = item(form, "downloadBackupButton")
        tryCompare(button, "enabled", true)
        mouseClick(button)
        var popup = form.downloadWindow
        tryCompare(popup, "opened", true)
        // The buttons are laid out again once the tool's state is shown.
        var download = item(popup.contentItem, "backupDownloadButton")
        var cancel = item(popup.contentItem, "backupCancelButton")
        tryVerify(function () { return !download.visible || cancel.x >= download.x + download.width })
        return popup
    }

    function test_newStepAndToolChoice() {
        var form = createForm()
        compare(node.containsValue("actions"), false)
        compare(editor.countOf("checkProjectModified"), 0)
        var selector = item(form, "backupToolSelector")
        // Only the backup-capable tools, after the placeholder.
        compare(selector.count, 2)
        verify(selector.isInvalid)
        verify(!item(form, "downloadBackupButton").enabled)
        compare(item(form, "firstPresetBox").value, 1)
        compare(item(form, "lastPresetBox").value, 15)
        verify(item(form, "loadControllerParamsCheck").checked)

        choose(selector, 1)
        compare(node.toolsUsed["tools/tool"], "Quendo")
        compare(node.nodeData.firstPreset, 1)
        compare(node.nodeData.lastPreset, 15)
        compare(node.nodeData.backupFileName, "")
        compare(node.nodeData.externalMedia, false)
        compare(node.nodeData.loadControllerParams, true)
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        compare(actions[0].label, "Tool backup")
        verify(String(actions[0].id) !== "")
        verify(item(form, "downloadBackupButton").enabled)

        mouseClick(item(form, "loadControllerParamsCheck"))
        compare(node.nodeData.loadControllerParams, false)
        // The one action is kept from save to save.
        compare(node.getJsonActions()[0].id, actions[0].id)
    }

    function test_programRange_data() {
        return [
            { tag: "From above To is lowered", box: "firstPresetBox", value: 20, first: 15, last: 15 },
            { tag: "To below From is raised", box: "lastPresetBox", value: 3, first: 5, last: 5, from: 5 },
            { tag: "inside the range", box: "lastPresetBox", value: 31, first: 1, last: 31 },
        ]
    }

    function test_programRange(data) {
        var form = createForm()
        var fromBox = item(form, "firstPresetBox")
        if (data.from !== undefined) {
            fromBox.setValue(data.from, fromBox.roundingFrom.InputField, 1)
            tryStored("firstPreset", data.from)
        }
        var box = item(form, data.box)
        box.setValue(data.value, box.roundingFrom.InputField, 1)
        tryStored("firstPreset", data.first)
        tryStored("lastPreset", data.last)
        compare(item(form, "firstPresetBox").value, data.first)
        compare(item(form, "lastPresetBox").value, data.last)
    }

    function test_storedStepIsShown() {
        node.setNodeData("firstPreset", 4)
        node.setNodeData("lastPreset", 9)
        node.setNodeData("backupFileName", "old.bkp")
        node.setNodeData("externalMedia", true)
        node.setNodeData("actions", JSON.stringify([{ "id": "{b1}", "label": "Tool backup" }]))
        editor.clearCalls()
        var form = createForm()
        compare(editor.countOf("checkProjectModified"), 0)
        compare(item(form, "firstPresetBox").value, 4)
        compare(item(form, "lastPresetBox").value, 9)
        compare(item(form, "backupFileSelector").displayedValue, "old.bkp")
        // Absent: the controller parameters are restored.
        verify(item(form, "loadControllerParamsCheck").checked)
        mouseClick(item(form, "loadControllerParamsCheck"))
        compare(node.nodeData.backupFileName, "old.bkp")
        compare(node.nodeData.externalMedia, true)
        compare(node.nodeData.firstPreset, 4)
        compare(node.getJsonActions()[0].id, "{b1}")
    }

    function test_backupFileChosenIsCopied() {
        var form = createForm()
        var source = testFiles.writeTextFile("station.bkp", "registers")
        verify(item(form, "backupFileSelector").processBrowserSelection(
                   { "fFPth": source, "name": "station.bkp", "fPath": testFiles.folder }))
        compare(node.nodeData.backupFileName, "station.bkp")
        compare(node.nodeData.externalMedia, false)
        compare(testFiles.readTextFile(testFiles.sequenceFolder("toolBackups") + "/station.bkp"), "registers")
    }

    function test_downloadFromADisconnectedTool() {
        var form = createForm()
        choose(item(form, "backupToolSelector"), 1)
        application.setToolConnected("Quendo", false)
        var popup = openDownload(form)
        compare(editor.callsNamed("getUuidFromToolName"), [["Quendo"]])
        verify(!popup.toolConnected)
        verify(item(popup.contentItem, "disconnectedRow").visible)
        compare(item(popup.contentItem, "disconnectedLabel").text, "Quendo ToolBackupStepParameters_is_disconnected")
        verify(!item(popup.contentItem, "backupNameField").visible)
        verify(!item(popup.contentItem, "backupDownloadButton").visible)
        mouseClick(item(popup.contentItem, "backupCancelButton"))
        tryCompare(popup, "opened", false)
        compare(application.sentCommands.length, 0)
    }

    function test_backupNameRule_data() {
        return [
            { tag: "plain", name: "line 2 backup", accepted: true },
            { tag: "slash", name: "a/b", accepted: false },
            { tag: "backslash", name: "a\\b", accepted: false },
            { tag: "colon", name: "a:b", accepted: false },
            { tag: "star", name: "a*", accepted: false },
            { tag: "question mark", name: "a?", accepted: false },
            { tag: "double quote", name: "a\"", accepted: false },
            { tag: "angle brackets", name: "<a>", accepted: false },
            { tag: "bar", name: "a|b", accepted: false },
        ]
    }

    function test_backupNameRule(data) {
        var form = createForm()
        choose(item(form, "backupToolSelector"), 1)
        application.setToolConnected("Quendo", true)
        var popup = openDownload(form)
        var field = item(popup.contentItem, "backupNameField")
        var button = item(popup.contentItem, "backupDownloadButton")
        verify(field.visible)
        verify(!button.enabled)
        verify(field.isInvalid)
        typeInto(field, data.name)
        compare(field.text, data.name)
        compare(popup.nameAcceptable, data.accepted)
        compare(button.enabled, data.accepted)
        mouseClick(button)
        compare(application.sentCommands.length, data.accepted ? 1 : 0)
        popup.close()
    }

    function test_downloadTakesTheFileIntoTheSequence() {
        var form = createForm()
        choose(item(form, "backupToolSelector"), 1)
        application.setToolConnected("Quendo", true)
        var popup = openDownload(form)
        typeInto(item(popup.contentItem, "backupNameField"), "line2")
        mouseClick(item(popup.contentItem, "backupDownloadButton"))
        compare(application.sentCommands.length, 1)
        var sent = application.sentCommands[0]
        compare(sent.command, "backup")
        // The tool's element, as the editor named it.
        verify(/^\{[0-9a-f-]{36}\}$/.test(sent.uuid))
        verify(sent.uuid !== "{00000000-0000-0000-0000-000000000000}")
        compare(sent.parameters, { "backupName": "line2", "folderPath": directories.getToolBackupsDirectoryPath() })
        verify(popup.downloading)
        verify(item(popup.contentItem, "backupBusyIndicator").running)
        compare(item(popup.contentItem, "backupLoadingLabel").text, "ToolBackupStepParameters_Loading...")
        verify(!item(popup.contentItem, "backupNameField").visible)

        // Another command's reply is not this window's.
        application.reply("getPresetInfo", { "doneOk": true })
        verify(popup.downloading)

        var written = testFiles.writeTextFile("line2.bkp", "controller registers")
        application.reply("backup", { "doneOk": true, "filePath": written, "errorMessage": "" })
        tryCompare(popup, "opened", false)
        compare(node.nodeData.backupFileName, "line2.bkp")
        compare(node.nodeData.externalMedia, false)
        compare(item(form, "backupFileSelector").displayedValue, "line2.bkp")
        compare(testFiles.readTextFile(testFiles.sequenceFolder("toolBackups") + "/line2.bkp"),
                "controller registers")

        // Closing reset the window: empty name, no progress, no message.
        popup = openDownload(form)
        compare(item(popup.contentItem, "backupNameField").text, "")
        verify(!popup.downloading)
        compare(popup.errorMessage, "")
        popup.close()
    }

    function test_failedDownloadWritesNothing_data() {
        return [
            { tag: "with the tool's reason", reply: { "doneOk": false, "filePath": "", "errorMessage": "Controller busy" },
              shown: "Controller busy" },
            { tag: "without a reason", reply: { "doneOk": false }, shown: "ToolBackupStepParameters_Backup_failed" },
        ]
    }

    function test_failedDownloadWritesNothing(data) {
        var form = createForm()
        choose(item(form, "backupToolSelector"), 1)
        application.setToolConnected("Quendo", true)
        var before = JSON.stringify(node.nodeData)
        editor.clearCalls()
        var popup = openDownload(form)
        typeInto(item(popup.contentItem, "backupNameField"), "line2")
        mouseClick(item(popup.contentItem, "backupDownloadButton"))
        application.reply("backup", data.reply)
        verify(popup.opened)
        var error = item(popup.contentItem, "backupErrorLabel")
        verify(error.visible)
        compare(error.text, data.shown)
        verify(error.isError)
        verify(!item(popup.contentItem, "backupNameField").visible)
        verify(!item(popup.contentItem, "backupDownloadButton").visible)
        compare(JSON.stringify(node.nodeData), before)
        compare(editor.countOf("checkProjectModified"), 0)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "opened", false)
        compare(popup.errorMessage, "")
    }

    function test_backupFileThatCannotBeTakenIsNotStored() {
        var form = createForm()
        choose(item(form, "backupToolSelector"), 1)
        application.setToolConnected("Quendo", true)
        var before = JSON.stringify(node.nodeData)
        editor.clearCalls()
        var popup = openDownload(form)
        typeInto(item(popup.contentItem, "backupNameField"), "line2")
        mouseClick(item(popup.contentItem, "backupDownloadButton"))
        // The tool says it wrote a file that is not there.
        application.reply("backup", { "doneOk": true, "filePath": testFiles.folder + "/missing.bkp" })
        verify(popup.opened)
        var error = item(popup.contentItem, "backupErrorLabel")
        verify(error.visible)
        verify(error.text.indexOf("missing.bkp") >= 0, error.text)
        compare(JSON.stringify(node.nodeData), before)
        compare(editor.countOf("checkProjectModified"), 0)
        popup.close()
    }
}
