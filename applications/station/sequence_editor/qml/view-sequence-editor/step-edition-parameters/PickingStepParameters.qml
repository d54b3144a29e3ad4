import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "step_form_rules.js" as Rules

// The form of a picking step: the pick-to-light tool and its position, the
// reference of the item picked, how many are picked and how long the light
// must stay on at least. The step holds one action per item picked,
// labelled with the reference and the item's number.
ItemStepParametersBase {
    id: root

    readonly property string toolName: toolSelector.toolName
    readonly property string position: positionCombo.currentIndex >= 0 && positionCombo.currentIndex < d.positions.length
                                       ? d.positions[positionCombo.currentIndex].value : ""

    implicitHeight: column.implicitHeight

    QtObject {
        id: d

        property var positions: []

        // The chosen tool; the stored one until the selector has followed it.
        function currentToolName() {
            if (root.toolName !== "")
                return root.toolName
            var tools = root.currentNode ? root.currentNode.toolsUsed : null
            var name = tools ? tools["tools/tool"] : ""
            return name === undefined || name === null ? "" : String(name)
        }

        function storedText(key, fallback) {
            var value = root.nodeValue(key, fallback)
            return value === undefined || value === null ? fallback : String(value)
        }

        // One entry per module of the tool: a channel "module.n" belongs to
        // "module", and the module's first channel names it.
        function reloadPositions() {
            var list = []
            var seen = {}
            var channels = Rules.toolChannels(application, currentToolName())
            for (var i = 0; i < channels.length; ++i) {
                var id = channels[i] && channels[i].id !== undefined ? String(channels[i].id) : ""
                var dot = id.indexOf(".")
                var module = dot >= 0 ? id.substring(0, dot) : id
                if (module === "" || seen[module])
                    continue
                seen[module] = true
                list.push({ "text": String(channels[i].name), "value": module })
            }
            positions = list
            positionCombo.setValue(storedText(NodeConstants.C_ChannelFieldName, ""))
        }

        function writePosition() {
            root.writeNodeData(NodeConstants.C_ChannelFieldName, root.position)
        }

        function load() {
            var actions = root.currentNode ? root.currentNode.getJsonActions() : []
            if (actions.length > 0) {
                quantityField.text = String(actions.length)
                var label = actions[0].label !== undefined && actions[0].label !== null ? String(actions[0].label) : ""
                var cut = label.lastIndexOf("-")
                referenceField.text = cut >= 0 ? label.substring(0, cut) : label
            }
            durationField.text = storedText(NodeConstants.C_OnDurationFieldName, "200")
            reloadPositions()
        }

        function save() {
            var count = quantityField.text === "" ? 1 : parseInt(quantityField.text, 10)
            if (isNaN(count) || count < 1)
                count = 1
            var actions = []
            for (var n = 1; n <= count; ++n)
                actions.push({ "id": editor.generateUuid(), "label": referenceField.text + "-" + n })
            editor.setSelectedStepInfoData(NodeConstants.C_SequenceTypeFieldName, "sequential")
            editor.setSelectedStepInfoData(NodeConstants.C_ActionsFieldName, JSON.stringify(actions))
            editor.setSelectedStepInfoData(NodeConstants.C_OnDurationFieldName, durationField.text)
            editor.checkProjectModified()
        }

        function saveEdit() {
            root.saveWhenLoaded(save)
        }
    }

    // Loaded once every field is complete: a field's own completion would
    // otherwise reset what the form shows in it.
    Component.onCompleted: {
        Qt.callLater(function () {
            d.load()
            if (root.position === "" && d.currentToolName() !== "")
                d.writePosition()
            root.finishLoading()
        })
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        StepToolSelector {
            id: toolSelector
            objectName: "toolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolType: AppData.C_toolTypePicking
            redIfEmpty: true
            //% "Pick to light tool"
            title: qsTrId("PickingStepParameters_Pick_to_light_tool")
            onToolChosen: {
                d.reloadPositions()
                d.writePosition()
            }
        }

        UiComboBox {
            id: positionCombo
            objectName: "positionCombo"
            width: parent.width
            //% "Pick to light position"
            title: qsTrId("PickingStepParameters_Pick_to_light_position")
            model: d.positions
            onActivated: d.writePosition()
        }

        UiTextField {
            id: referenceField
            objectName: "referenceField"
            width: parent.width
            //% "Item reference"
            title: qsTrId("PickingStepParameters_Item_reference")
            onSigTextChanged: d.saveEdit()
        }

        UiTextField {
            id: durationField
            objectName: "activationTimeField"
            width: parent.width
            //% "Min. activation time (ms)"
            title: qsTrId("PickingStepParameters_Min__activation_time__ms_")
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 0 }
            onSigTextChanged: d.saveEdit()
        }

        UiTextField {
            id: quantityField
            objectName: "quantityField"
            width: parent.width
            //% "Quantity"
            title: qsTrId("PickingStepParameters_Quantity")
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 1 }
            onSigTextChanged: d.saveEdit()
        }
    }
}
