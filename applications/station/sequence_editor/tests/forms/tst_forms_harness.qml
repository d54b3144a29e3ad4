import QtQuick 2.15
import QtTest 1.15
import App 1.0

// What every form test stands on: the stand-ins answer and record as the
// forms expect, and the step records are real.
TestCase {
    name: "FormsHarness"

    function cleanup() {
        editor.clearCalls()
        application.clearTools()
        application.clearRecords()
    }

    function test_realStepRecord() {
        var node = stepRecords.createRecord("digitalOutput", "OUT 1")
        compare(node.type, "digitalOutput")
        compare(node.label, "OUT 1")
        verify(node.setNodeData("info", "a step"))
        compare(node.nodeData["info"], "a step")
        compare(node.getNodeValue("label", ""), "OUT 1")
        compare(NodeConstants.C_InfoFieldName, "info")
        stepRecords.destroyRecord(node)
    }

    function test_editorRecordsAndWritesTheSelectedStep() {
        var node = stepRecords.createRecord("digitalOutput", "OUT 1")
        editor.selectedNode = node
        editor.checkProjectModified()
        editor.setSelectedStepInfoData("info", "x")
        editor.setSelectedUsedTool("tools/tool", "GPIO")
        compare(editor.countOf("checkProjectModified"), 1)
        compare(editor.callsNamed("setSelectedStepInfoData"), [["info", "x"]])
        compare(node.nodeData["info"], "x")
        compare(node.toolsUsed["tools/tool"], "GPIO")
        editor.selectedNode = null
        stepRecords.destroyRecord(node)
    }

    function test_toolsAndChannels() {
        var channels = [{ "id": "c1", "name": "Lamp", "value": [{ "id": "type", "value": "digitalOutput" }] }]
        var before = application.modelUpdated
        application.addTool("GPIO", 3, channels, ["c1"])
        verify(application.modelUpdated !== before)
        var model = application.getToolsModel(application.modelUpdated, 3)
        compare(model.length, 2)
        compare(model.item(0).name, "")
        compare(model.item(1).name, "GPIO")
        compare(application.getToolChannels("GPIO")[0].name, "Lamp")
        verify(application.isToolChannelLinked("GPIO", "c1"))
        verify(!application.isToolChannelLinked("GPIO", "c2"))
        var uuid = application.getToolObjectIdFromName("GPIO")
        verify(!application.checkToolConnectionStatus(uuid))
        application.setToolConnected("GPIO", true)
        verify(application.checkToolConnectionStatus(uuid))
        application.sendCommandTo("startListening", uuid, { "channel": "c1" })
        compare(application.sentCommands.length, 1)
        compare(application.sentCommands[0].command, "startListening")
        compare(application.sentCommands[0].parameters.channel, "c1")
    }

    function test_systemAndInformationServer() {
        compare(system.listPrinterNames(), ["", "P1"])
        compare(system.getInstalledPrinterParameters("P1").dpi, 203)
        informationServer.checkTargetHalvoConnection("10.0.0.1")
        compare(informationServer.checkedIps, ["10.0.0.1"])
    }

    function test_realFolders() {
        var backups = directories.getToolBackupsDirectoryPath()
        // Inside the throw-away station folder, never the machine's own storage.
        verify(/\/internal_storage\/toolBackups$/.test(backups), backups)
        var temporaryRoot = sequence.mediaDir.split(/\/stationapp\/station-[^\/]+\/openedSequences\//)[0]
        verify(temporaryRoot !== "" && backups.indexOf(temporaryRoot + "/") === 0, backups)
    }
}
