import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "step_form_rules.js" as Rules

// The form of an input polling step ("startListening": the GPIO tool, the
// logic that combines the inputs' conditions, whether an activation fails
// the step) and of the step that stops one ("stopListening": which input
// polling step it stops).
ItemStepParametersBase {
    id: root

    // Given by the view: "startListening" or "stopListening".
    property string activationMode: "startListening"
    readonly property bool starting: activationMode !== "stopListening"

    implicitHeight: column.implicitHeight

    QtObject {
        id: d

        readonly property var combinations: [
            //% "AND"
            { "text": qsTrId("InputPollingStepParameters_AND"), "value": "AND" },
            //% "OR"
            { "text": qsTrId("InputPollingStepParameters_OR"), "value": "OR" },
            //% "XOR"
            { "text": qsTrId("InputPollingStepParameters_XOR"), "value": "XOR" },
        ]
        // An empty entry first: no step to stop.
        property var origins: [{ "text": "", "value": "" }]

        function storedText(key) {
            var value = root.nodeValue(key, "")
            return value === undefined || value === null ? "" : String(value)
        }

        function load() {
            if (root.currentNode && root.currentNode.containsValue(NodeConstants.C_CombinationFieldName))
                combination.setValue(storedText(NodeConstants.C_CombinationFieldName))
            else
                combination.currentIndex = 0
            nokOnActivation.checked = root.nodeValue(NodeConstants.C_NokOnActivationFieldName, true) !== false
            reloadOrigins()
        }

        function reloadOrigins() {
            origins = [{ "text": "", "value": "" }].concat(Rules.stepChoices(editor.getAllSteps("inputPolling")))
            origin.setValue(storedText(NodeConstants.C_DestinationFieldName))
        }

        function write(key, value) {
            editor.setSelectedStepInfoData(key, value)
            editor.checkProjectModified()
        }
    }

    // Loaded once every field is complete: a field's own completion would
    // otherwise reset what the form shows in it.
    Component.onCompleted: {
        Qt.callLater(function () {
            d.load()
            root.finishLoading()
        })
    }
    onVisibleChanged: {
        if (visible && !root.starting)
            d.reloadOrigins()
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        StepToolSelector {
            objectName: "toolSelector"
            width: parent.width
            visible: root.starting
            currentNode: root.currentNode
            toolType: AppData.C_toolTypeGpio
            redIfEmpty: true
            //% "IO Tool"
            title: qsTrId("InputPollingStepParameters_IO_Tool")
        }

        UiComboBox {
            id: combination
            objectName: "combinationCombo"
            width: parent.width
            visible: root.starting
            //% "Combination logic"
            title: qsTrId("InputPollingStepParameters_Combination_logic")
            model: d.combinations
            onActivated: {
                if (index >= 0 && index < d.combinations.length)
                    d.write(NodeConstants.C_CombinationFieldName, d.combinations[index].value)
            }
        }

        UiCheckBox {
            id: nokOnActivation
            objectName: "nokOnActivationCheckBox"
            visible: root.starting
            //% "Nok on activation"
            text: qsTrId("InputPollingStepParameters_nok_on_activation")
            onCheckedChanged: root.saveWhenLoaded(function () {
                d.write(NodeConstants.C_NokOnActivationFieldName, nokOnActivation.checked)
            })
        }

        UiComboBox {
            id: origin
            objectName: "stepOriginCombo"
            width: parent.width
            visible: !root.starting
            //% "Step origin"
            title: qsTrId("InputPollingStepParameters_Step_origin")
            model: d.origins
            onActivated: {
                if (index >= 0 && index < d.origins.length)
                    d.write(NodeConstants.C_DestinationFieldName, d.origins[index].value)
            }
        }
    }
}
