import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of a digital input step: the GPIO tool whose inputs the step
// reads, and either the logic that combines the inputs' conditions or, for
// a step that does not wait, the variable the input states are saved in.
// The view loads the right panel's columns for that choice on each
// nonBlockingChanged().
ItemStepParametersBase {
    id: root

    implicitHeight: column.implicitHeight

    QtObject {
        id: d

        readonly property var combinations: [
            //% "AND"
            { "text": qsTrId("InputStepParameters_AND"), "value": "AND" },
            //% "OR"
            { "text": qsTrId("InputStepParameters_OR"), "value": "OR" },
            //% "XOR"
            { "text": qsTrId("InputStepParameters_XOR"), "value": "XOR" },
        ]

        function storedText(key) {
            var value = root.nodeValue(key, "")
            return value === undefined || value === null ? "" : String(value)
        }

        function showCombination() {
            var stored = root.currentNode && root.currentNode.containsValue(NodeConstants.C_CombinationFieldName)
                       ? storedText(NodeConstants.C_CombinationFieldName) : undefined
            if (stored === undefined)
                combination.currentIndex = 0
            else
                combination.setValue(stored)
        }

        // Shows what the step holds; writes nothing.
        function load() {
            nonBlocking.checked = root.nodeValue(NodeConstants.C_NonBlockingFieldName, false) === true
            saveIn.setParameter(storedText(NodeConstants.C_SaveInFieldName))
            showCombination()
        }

        function write(key, value) {
            editor.setSelectedStepInfoData(key, value)
            editor.checkProjectModified()
        }
    }

    // Loaded once every field is complete: a field's own completion would
    // otherwise reset what the form shows in it.
    Component.onCompleted: {
        nonBlockingTimer.start()
        Qt.callLater(function () {
            d.load()
            root.finishLoading()
        })
    }

    // The view connects to the form once it is complete: the first state
    // is sent a little later.
    Timer {
        id: nonBlockingTimer
        objectName: "nonBlockingTimer"
        interval: 200
        onTriggered: root.nonBlockingChanged(nonBlocking.checked)
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        StepToolSelector {
            objectName: "toolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolType: AppData.C_toolTypeGpio
            redIfEmpty: true
            //% "IO Tool"
            title: qsTrId("InputStepParameters_IO_Tool")
        }

        UiCheckBox {
            id: nonBlocking
            objectName: "nonBlockingCheckBox"
            checked: false
            //% "Save input states in variable"
            text: qsTrId("ConfigurationSequence_Save_input_states_in_variable")
            onClicked: {
                d.write(NodeConstants.C_NonBlockingFieldName, checked)
                if (checked) {
                    saveIn.setParameter("")
                } else {
                    combination.currentIndex = -1
                    d.write(NodeConstants.C_CombinationFieldName, "")
                }
                root.nonBlockingChanged(checked)
            }
        }

        UiSaveInVariableItem {
            id: saveIn
            objectName: "saveInVariable"
            width: parent.width
            visible: nonBlocking.checked
            onActivated: d.write(NodeConstants.C_SaveInFieldName, currentText)
        }

        UiComboBox {
            id: combination
            objectName: "combinationCombo"
            width: parent.width
            visible: !nonBlocking.checked
            title: qsTrId("InputPollingStepParameters_Combination_logic")
            model: d.combinations
            onActivated: {
                if (index >= 0 && index < d.combinations.length)
                    d.write(NodeConstants.C_CombinationFieldName, d.combinations[index].value)
            }
        }
    }
}
