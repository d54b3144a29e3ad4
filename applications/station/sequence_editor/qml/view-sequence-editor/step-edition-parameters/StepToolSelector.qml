import QtQuick 2.15
import Station.Controls 1.0
import "step_form_rules.js" as Rules

// The choice of a step's tool of one type. The list is the station's
// tools of toolType (its first row stands for no tool) and is read again
// whenever the application's models change; the selection follows the
// tool stored in the step under toolKey. A tool that is no longer in the
// list shows as an empty selection, and the stored name stays until the
// user picks another. Every choice goes through the editor.
UiComboBox {
    id: root

    property var currentNode: null
    // "tools/tool", "tools/positioning" or "tools/bitSocket".
    property string toolKey: "tools/tool"
    property int toolType: -1
    // The chosen tool's name, "" for none.
    readonly property string toolName: currentIndex > 0 ? d.names[currentIndex] : ""

    // The user picked a tool (or none).
    signal toolChosen(string name)

    model: d.choices
    // Taken again by the box whenever the list changes.
    presetValue: d.storedName() !== "" ? d.storedName() : undefined
    isInvalidInput: redIfEmpty && currentIndex <= 0

    onActivated: {
        var name = index > 0 && index < d.names.length ? d.names[index] : ""
        editor.setSelectedUsedTool(root.toolKey, name)
        if (name === "")
            currentIndex = -1
        root.toolChosen(name)
    }
    onModelChanged: d.follow()
    onCurrentNodeChanged: d.follow()
    onToolKeyChanged: d.follow()
    Component.onCompleted: d.follow()

    QtObject {
        id: d

        readonly property var names: Rules.toolNames(application.getToolsModel(application.modelUpdated,
                                                                                  root.toolType))
        readonly property var choices: names.map(function (name) { return { "text": name, "value": name } })

        function storedName() {
            if (!root.currentNode || !root.currentNode.toolsUsed)
                return ""
            var name = root.currentNode.toolsUsed[root.toolKey]
            return name === undefined || name === null ? "" : String(name)
        }

        function follow() {
            var name = storedName()
            var index = name === "" ? -1 : names.indexOf(name)
            root.currentIndex = index > 0 ? index : -1
        }
    }

    Connections {
        target: root.currentNode
        function onSigToolsUsedChanged() {
            d.follow()
        }
    }
}
