import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/view-sequence-editor/step-edition-parameters"

// The external results form as the operator fills it, over a real step
// record: the keys it writes for each origin, what it keeps of a stored
// step, the IP address rule and the connection test.
TestCase {
    id: testCase
    name: "ExternalResultsForm"
    when: windowShown
    visible: true
    width: 900
    height: 900

    Component {
        id: formComponent
        ExternalResultsStepParameters { width: 800 }
    }

    property var node: null

    function init() {
        editor.clearCalls()
        stepRecords.clearVariables()
        node = stepRecords.createRecord("externalResults", "EXTERNAL RESULTS 1")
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

    function item(form, name) {
        var found = findChild(form, name)
        verify(found !== null, name)
        return found
    }

    // Types into a text input (its inner editor) or a text field.
    function typeInto(field, text) {
        var target = field.textEditor !== undefined ? field.textEditor : field
        mouseClick(target)
        tryCompare(target, "activeFocus", true)
        target.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function chooseFolder(selector, path) {
        verify(selector.processBrowserSelection({ "fFPth": path, "name": path.split("/").pop(),
                                                  "fPath": path.substring(0, path.lastIndexOf("/")) }))
    }

    function test_newStepWritesNothingUntilTheFirstChange() {
        var form = createForm()
        compare(node.containsValue("sequenceId"), false)
        compare(editor.countOf("checkProjectModified"), 0)
        verify(item(form, "originStationRadio").checked)
        verify(item(form, "importCheck").checked)
        verify(!item(form, "saveStatusCheck").checked)
        verify(item(form, "targetIpField").visible)
        verify(!item(form, "pdfFolderSelector").visible)
        verify(!item(form, "rawFolderSelector").visible)
        verify(!item(form, "saveInVariable").visible)
        verify(item(form, "sequenceIdField").isInvalid)

        typeInto(item(form, "sequenceIdField"), "AB12")
        tryStored("sequenceId", "AB12")
        compare(node.nodeData.resultLocationType, "socket")
        compare(node.nodeData.importAndMerge, true)
        compare(node.nodeData.saveIn, "")
        compare(node.nodeData.resultLocation, "")
        compare(node.nodeData.rawResultLocation, "")
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        compare(actions[0].label, "External results")
        verify(String(actions[0].id) !== "")
        verify(editor.countOf("checkProjectModified") >= 1)
    }

    function test_networkLocationKeysFollowTheChecks() {
        var form = createForm()
        mouseClick(item(form, "originFolderRadio"))
        compare(node.nodeData.resultLocationType, "folder")
        verify(!item(form, "targetIpField").visible)
        var pdf = item(form, "pdfFolderSelector")
        tryCompare(pdf, "visible", true)
        chooseFolder(pdf, "/srv/share/pdf")
        compare(node.nodeData.resultLocation, "/srv/share/pdf")
        compare(node.nodeData.rawResultLocation, "")
        compare(node.nodeData.saveIn, "")

        // Status saving shows the raw results folder and the variable.
        sequence.addConstant("status", "")
        mouseClick(item(form, "saveStatusCheck"))
        var raw = item(form, "rawFolderSelector")
        tryCompare(raw, "visible", true)
        verify(item(form, "saveInVariable").visible)
        // The clear button forgets a folder, and that is saved too.
        chooseFolder(raw, "/srv/share/old")
        compare(node.nodeData.rawResultLocation, "/srv/share/old")
        var clear = item(raw, "clearButton")
        // The column places the folder shown a moment ago on a later frame,
        // below the reports folder: click it only once it is there.
        tryVerify(function () { return raw.mapToItem(null, 0, 0).y > pdf.mapToItem(null, 0, 0).y })
        mouseClick(clear)
        compare(node.nodeData.rawResultLocation, "")
        chooseFolder(raw, "/srv/share/raw")
        compare(node.nodeData.rawResultLocation, "/srv/share/raw")
        var variable = item(form, "saveInVariable")
        variable.setParameter("status")
        variable.activated()
        compare(node.nodeData.saveIn, "status")

        // Without import the PDF folder is no longer stored.
        mouseClick(item(form, "importCheck"))
        compare(node.nodeData.importAndMerge, false)
        compare(node.nodeData.resultLocation, "")
        compare(node.nodeData.rawResultLocation, "/srv/share/raw")
        mouseClick(item(form, "importCheck"))
        compare(node.nodeData.resultLocation, "/srv/share/pdf")

        // Back to another station: both folder keys are emptied at once.
        mouseClick(item(form, "originStationRadio"))
        compare(node.nodeData.resultLocationType, "socket")
        compare(node.nodeData.resultLocation, "")
        compare(node.nodeData.rawResultLocation, "")
        compare(node.nodeData.saveIn, "status")
    }

    function test_storedStepIsShownAndItsActionKept() {
        node.setNodeData("sequenceId", "{{ref}}")
        node.setNodeData("sequenceName", "Body")
        node.setNodeData("serialNumber", "SN1")
        node.setNodeData("resultLocationType", "folder")
        node.setNodeData("importAndMerge", false)
        node.setNodeData("saveIn", "")
        node.setNodeData("rawResultLocation", "/srv/raw")
        node.setNodeData("resultLocation", "")
        node.setNodeData("targetIp", "10.0.0.2")
        node.setNodeData("actions", JSON.stringify([{ "id": "{kept}", "label": "External results" }]))
        editor.clearCalls()
        var form = createForm()
        compare(editor.countOf("checkProjectModified"), 0)
        compare(item(form, "sequenceIdField").text, "{{ref}}")
        compare(item(form, "sequenceNameField").text, "Body")
        compare(item(form, "serialNumberField").text, "SN1")
        verify(item(form, "originFolderRadio").checked)
        verify(!item(form, "importCheck").checked)
        // A raw folder on a network location means status saving.
        verify(item(form, "saveStatusCheck").checked)
        compare(item(form, "rawFolderSelector").fullFilePath, "/srv/raw")

        typeInto(item(form, "sequenceNameField"), "Cover")
        tryStored("sequenceName", "Cover")
        compare(node.getJsonActions()[0].id, "{kept}")
        compare(node.nodeData.rawResultLocation, "/srv/raw")
        compare(node.nodeData.targetIp, "10.0.0.2")
    }

    function test_ipAddressRule_data() {
        return [
            { tag: "plain", ip: "192.168.1.10", accepted: true },
            { tag: "zeros", ip: "0.0.0.0", accepted: true },
            { tag: "top", ip: "255.255.255.255", accepted: true },
            { tag: "leading zeros", ip: "192.168.001.010", accepted: false },
            { tag: "above 255", ip: "192.168.1.256", accepted: false },
            { tag: "three numbers", ip: "192.168.1", accepted: false },
            { tag: "letters", ip: "a.b.c.d", accepted: false },
        ]
    }

    function test_ipAddressRule(data) {
        var form = createForm()
        var field = item(form, "targetIpField")
        typeInto(field, data.ip)
        compare(field.text, data.ip)
        compare(form.ipAcceptable, data.accepted)
        compare(item(form, "testConnectionButton").enabled, data.accepted)
        compare(field.isInvalid, !data.accepted)
        tryStored("targetIp", data.ip)
    }

    function test_connectionTest() {
        var form = createForm()
        typeInto(item(form, "targetIpField"), "10.1.2.3")
        var button = item(form, "testConnectionButton")
        tryCompare(button, "enabled", true)
        var status = item(form, "connectionStatusLabel")
        verify(!status.visible)
        var asked = informationServer.checkedIps.length
        mouseClick(button)
        compare(informationServer.checkedIps.length, asked + 1)
        compare(informationServer.checkedIps[asked], "10.1.2.3")
        verify(status.visible)
        compare(status.text, "ExternalResultsStepParameters_connecting")
        verify(Qt.colorEqual(status.color, "black"))

        informationServer.answer(true)
        compare(status.text, "ExternalResultsStepParameters_connection_successful")
        mouseClick(button)
        informationServer.answer(false)
        compare(status.text, "ExternalResultsStepParameters_connection_failed")
        verify(Qt.colorEqual(status.color, Style.paletteColorRed))

        // A change of origin hides the status; a late answer shows nothing.
        mouseClick(item(form, "originFolderRadio"))
        mouseClick(item(form, "originStationRadio"))
        verify(!form.connectionStatusShown)
        verify(!status.visible)
        informationServer.answer(true)
        verify(!status.visible)
    }
}
