import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/view-sequence-editor/step-edition-parameters"

// The generic part of the step edition, as the operator uses it: the step
// identifier and name typed into their fields land in the real step record
// and the editor re-evaluates the project; the media section's changes are
// written the same way.
TestCase {
    id: testCase
    name: "GenericStepParameters"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component {
        id: partComponent
        GenericStepParameters {
            width: 600
        }
    }

    property var node: null

    function init() {
        node = stepRecords.createRecord("message", "MESSAGE 1")
        editor.clearCalls()
    }

    function cleanup() {
        stepRecords.destroyRecord(node)
        node = null
    }

    function createPart(properties) {
        var part = createTemporaryObject(partComponent, testCase, properties ? properties : {})
        verify(part !== null)
        part.load(node)
        return part
    }

    function field(part, name) {
        var item = findChild(part, name)
        verify(item !== null, name)
        return item
    }

    function typeInto(item, text) {
        mouseClick(item)
        tryCompare(item, "activeFocus", true)
        item.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function test_fieldsShowTheStoredValues() {
        node.setNodeData("info", "Tighten the cover")
        var part = createPart()
        compare(field(part, "stepIdField").text, "MESSAGE 1")
        compare(field(part, "stepNameField").text, "Tighten the cover")
        // Written elsewhere while the field is not being edited.
        node.setNodeData("info", "Check the cover")
        node.setNodeData("label", "MESSAGE 7")
        tryCompare(field(part, "stepNameField"), "text", "Check the cover")
        tryCompare(field(part, "stepIdField"), "text", "MESSAGE 7")
        compare(editor.countOf("checkProjectModified"), 0)
    }

    function test_typedTextIsWritten_data() {
        return [
            { tag: "step identifier", field: "stepIdField", key: "label", typed: "SCREW A", stored: "SCREW A" },
            { tag: "step name", field: "stepNameField", key: "info", typed: "Front cover", stored: "Front cover" },
            { tag: "identifier cut at 64", field: "stepIdField", key: "label",
              typed: "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDE",
              stored: "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCD" },
            { tag: "name cut at 64", field: "stepNameField", key: "info",
              typed: "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcde",
              stored: "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcd" },
        ]
    }

    function test_typedTextIsWritten(data) {
        var part = createPart()
        var item = field(part, data.field)
        typeInto(item, data.typed)
        tryVerify(function () { return node.getNodeValue(data.key, "") === data.stored }, 10000,
                  "stored " + node.getNodeValue(data.key, ""))
        verify(editor.countOf("checkProjectModified") >= 1)
    }

    function test_controlCharactersCannotBeTyped() {
        var part = createPart()
        var item = field(part, "stepIdField")
        typeInto(item, "AB")
        keyClick(Qt.Key_Tab)
        item.forceActiveFocus()
        item.insert(item.length, "\t")
        item.insert(item.length, "\n")
        compare(item.text, "AB")
        tryVerify(function () { return node.getNodeValue("label", "") === "AB" }, 10000)
    }

    function test_emptyIdentifierIsMarkedInvalid() {
        var part = createPart()
        var item = field(part, "stepIdField")
        verify(!item.isInvalid)
        typeInto(item, "")
        verify(item.isInvalid)
        // The empty identifier is committed after the longer pause for an emptied field.
        tryVerify(function () { return node.getNodeValue("label", "x") === "" }, 10000)
    }

    function test_missingMediaSectionLeavesTheSectionEmpty() {
        var part = createPart({ "enableMedia": true, "mediaSectionSource": "NoSuchMediaSection.qml" })
        compare(part.mediaSection, null)
        var loader = findChild(part, "mediaSectionLoader")
        verify(!loader.visible)
        typeInto(field(part, "stepNameField"), "Still works")
        tryVerify(function () { return node.getNodeValue("info", "") === "Still works" }, 10000)
    }

    // The real section: an instruction still waiting for its pause when
    // the view leaves the step goes into that step, and the editor checks
    // the project again.
    function test_pendingInstructionGoesToItsStep() {
        var part = createPart({ "enableMedia": true, "noTemplateMode": true })
        var media = part.mediaSection
        verify(media !== null)
        var area = media.instructionsField
        mouseClick(area, area.width / 2, area.height / 2)
        tryCompare(area.textEditor, "activeFocus", true)
        keyClick("G")
        keyClick("o")
        verify(area.isCommitPending)
        part.clear()
        compare(node.mediaData.instructionsText, "Go")
        compare(editor.countOf("checkProjectModified"), 1)
    }

    function test_mediaSection() {
        var part = createPart({ "enableMedia": true, "noTemplateMode": true,
                                "mediaSectionSource": Qt.resolvedUrl("FakeMediaSection.qml") })
        var media = part.mediaSection
        verify(media !== null)
        compare(media.loadedNode, node)
        compare(media.loadedAction, null)
        verify(media.enableMedia)
        verify(media.noTemplateMode)
        verify(!media.showTypeSelector)
        part.noTemplateMode = false
        verify(!media.noTemplateMode)
        verify(media.showTypeSelector)
        var withMedia = part.minimumHeight
        part.enableMedia = false
        verify(!media.enableMedia)
        verify(part.minimumHeight < withMedia)

        // Each change the section reports goes into the step.
        media.nodeValueChanged("text", "Screw the cover")
        compare(node.getNodeValue("text", ""), "Screw the cover")
        compare(editor.countOf("checkProjectModified"), 1)
        media.nodeValueChanged("", "ignored")
        compare(editor.countOf("checkProjectModified"), 1)

        // Loading another step clears the section first; clearing forgets the step.
        var clears = media.clearCount
        var other = stepRecords.createRecord("message", "MESSAGE 2")
        part.load(other)
        compare(media.clearCount, clears + 1)
        compare(media.loadedNode, other)
        part.clear()
        compare(media.clearCount, clears + 2)
        compare(part.currentNode, null)
        media.nodeValueChanged("text", "nowhere")
        compare(other.getNodeValue("text", ""), "")
        stepRecords.destroyRecord(other)
    }
}
