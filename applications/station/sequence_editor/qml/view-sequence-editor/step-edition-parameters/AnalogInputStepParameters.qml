import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "analog_input_rules.js" as Numbers
import "step_form_rules.js" as Rules

// The form of an analog input step: the GPIO tool and its analog channel,
// the conversion A·x + B in which the operator reads and types values, the
// limits the value must stay in and the variable it is saved in. Limits
// are stored raw, so that they hold whatever the conversion; the teach
// window sets them from the tool's live value.
ItemStepParametersBase {
    id: root

    readonly property string toolName: toolSelector.toolName
    readonly property string channel: d.channel
    readonly property bool convertValues: d.convertValues
    readonly property real paramA: d.paramA
    readonly property real paramB: d.paramB
    readonly property real lowerLimit: d.lowerRaw
    readonly property real upperLimit: d.upperRaw
    readonly property bool limitsInOrder: Numbers.limitsInOrder(d.lowerRaw, d.upperRaw, d.paramA, d.paramB)
    // A typed A of 0 has no inverse: the form saves nothing while it shows one.
    readonly property bool paramARefused: Numbers.parseDecimal(paramAField.text) === 0
    readonly property bool hasToolUuid: d.uuidText(d.toolUuid) !== ""
    readonly property bool canTeach: toolName !== "" && d.channel !== "" && hasToolUuid

    // The raw value as shown in the operator's units.
    function shownValue(rawValue) {
        return Numbers.shown(rawValue, d.paramA, d.paramB)
    }

    implicitHeight: column.implicitHeight

    QtObject {
        id: d

        property var toolUuid: null
        property var channels: []
        property string channel: ""
        property bool convertValues: false
        property real paramA: 1
        property real paramB: 0
        property string unit: ""
        property real lowerRaw: Numbers.noLowerLimit
        property real upperRaw: Numbers.noUpperLimit
        property string saveIn: ""
        // The teach window.
        property bool connected: false
        // Whether "startListening" was sent since the window opened.
        property bool listening: false
        property real candidateLower: Numbers.noLowerLimit
        property real candidateUpper: Numbers.noUpperLimit
        property real currentRaw: 0
        readonly property real currentShown: Numbers.shown(currentRaw, paramA, paramB)
        readonly property bool candidatesInOrder: Numbers.limitsInOrder(candidateLower, candidateUpper, paramA, paramB)
        readonly property bool currentInside: Numbers.shownLower(candidateLower, paramA, paramB) <= currentShown
                                              && currentShown <= Numbers.shownUpper(candidateUpper, paramA, paramB)

        // The braced text of a tool identifier; "" for none or the null one.
        function uuidText(uuid) {
            var text = uuid === undefined || uuid === null ? "" : String(uuid)
            return text === "" || /^\{?0{8}-0{4}-0{4}-0{4}-0{12}\}?$/.test(text) ? "" : text
        }

        function number(value, fallback) {
            var parsed = Number(value)
            return value === undefined || value === null || value === "" || isNaN(parsed) ? fallback : parsed
        }

        function storedToolName() {
            var tools = root.currentNode ? root.currentNode.toolsUsed : null
            var name = tools ? tools["tools/tool"] : ""
            return name === undefined || name === null ? "" : String(name)
        }

        function load() {
            var actions = root.currentNode ? root.currentNode.getJsonActions() : []
            if (actions.length === 1) {
                var action = actions[0]
                paramA = number(action.paramA, 1)
                paramB = number(action.paramB, 0)
                unit = action.unit !== undefined && action.unit !== null ? String(action.unit) : ""
                upperRaw = number(action.upperLimit, Numbers.noUpperLimit)
                lowerRaw = number(action.lowerLimit, Numbers.noLowerLimit)
                channel = action.channel !== undefined && action.channel !== null ? String(action.channel) : ""
                saveIn = action.saveIn !== undefined && action.saveIn !== null ? String(action.saveIn) : ""
                convertValues = action.convertValues === true
                toolUuid = storedToolName() !== "" ? editor.getUuidFromToolName(storedToolName()) : null
            }
            paramAField.text = String(paramA)
            paramBField.text = String(paramB)
            unitField.text = unit
            saveInItem.setParameter(saveIn)
            reloadChannels()
        }

        // The analog channels of the chosen tool; the stored channel stays
        // chosen while the tool still offers it.
        function reloadChannels() {
            channels = Rules.qualifyingChannels(application, root.toolName !== "" ? root.toolName : storedToolName(),
                                                "analogOutput")
            channelCombo.setValue(channel !== "" ? channel : undefined)
            if (channelCombo.currentIndex < 0)
                channel = ""
        }

        function save() {
            if (!root.isLoaded || root.paramARefused)
                return
            root.writeJsonActions([{
                "id": editor.generateUuid(),
                "label": "analog input",
                "paramA": paramA,
                "paramB": paramB,
                "unit": unit,
                "upperLimit": upperRaw,
                "lowerLimit": lowerRaw,
                "channel": channel,
                "saveIn": saveIn,
                "convertValues": convertValues,
            }])
        }

        // A typed limit in shown units; empty for none. A limit that
        // crosses the other one drags it along.
        function typeLower(text) {
            if (text === "") {
                lowerRaw = Numbers.noLowerLimit
            } else {
                var value = Numbers.raw(Numbers.parseDecimal(text), paramA, paramB)
                if (isNaN(value))
                    return
                lowerRaw = value
                if (!Numbers.limitsInOrder(lowerRaw, upperRaw, paramA, paramB))
                    upperRaw = lowerRaw
            }
            save()
        }

        function typeUpper(text) {
            if (text === "") {
                upperRaw = Numbers.noUpperLimit
            } else {
                var value = Numbers.raw(Numbers.parseDecimal(text), paramA, paramB)
                if (isNaN(value))
                    return
                upperRaw = value
                if (!Numbers.limitsInOrder(lowerRaw, upperRaw, paramA, paramB))
                    lowerRaw = upperRaw
            }
            save()
        }

        // An empty A or B keeps the previous number; an A of 0 is refused.
        function typeParameter(text, isA) {
            if (text !== "") {
                var value = Numbers.parseDecimal(text)
                if (isNaN(value) || (isA && value === 0))
                    return
                if (isA)
                    paramA = value
                else
                    paramB = value
            }
            save()
        }

        function checkConnection() {
            var wasConnected = connected
            connected = root.hasToolUuid && application.checkToolConnectionStatus(toolUuid) === true
            // A tool that connects while the window is open starts as it would
            // have on opening: otherwise no value would come, and OK would put
            // the empty candidates over the step's limits.
            if (connected && !wasConnected && teachWindow.visible)
                startListening()
        }

        // The first start of a window copies the limits into the candidates;
        // a restart after a lost connection keeps what was taught, and ends
        // the earlier listening first so that none is left running.
        function startListening() {
            if (listening)
                application.sendCommandTo("stopListening", toolUuid)
            application.sendCommandTo("startListening", toolUuid, { "channel": channel })
            if (!listening) {
                candidateLower = lowerRaw
                candidateUpper = upperRaw
            }
            listening = true
        }

        function resetTeach() {
            candidateLower = Numbers.noLowerLimit
            candidateUpper = Numbers.noUpperLimit
            currentRaw = 0
            listening = false
        }

        function openTeach() {
            listening = false
            checkConnection()
            if (connected)
                startListening()
            teachWindow.open()
        }

        function closeTeach(accepted) {
            if (accepted) {
                lowerRaw = candidateLower
                upperRaw = candidateUpper
                if (Numbers.limitsInOrder(lowerRaw, upperRaw, paramA, paramB))
                    save()
            }
            if (root.hasToolUuid)
                application.sendCommandTo("stopListening", toolUuid)
            resetTeach()
            teachWindow.close()
        }

        function boundText(rawValue, isLower) {
            if (isLower ? Numbers.isNoLower(rawValue) : Numbers.isNoUpper(rawValue))
                return isLower ? "-∞" : "∞"
            return String(Numbers.shown(rawValue, paramA, paramB))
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

    // A form unloaded while its teach window listens stops the tool.
    Component.onDestruction: {
        if (d.listening && root.hasToolUuid)
            application.sendCommandTo("stopListening", d.toolUuid)
    }

    Connections {
        target: application
        ignoreUnknownSignals: true
        function onCommandReplyReceived(command, data) {
            if (command !== "startListening" || !root.visible || !data || data.validity !== true)
                return
            var value = Number(data.value)
            if (!isNaN(value))
                d.currentRaw = value
        }
        function onDeviceConnectionChanged() {
            if (root.toolName !== "" && d.channel !== "")
                d.checkConnection()
        }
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
            toolType: AppData.C_toolTypeGpio
            redIfEmpty: true
            //% "Analog Input"
            title: qsTrId("AnalogInputStepParameters_Analog_Input")
            onToolChosen: {
                d.toolUuid = name !== "" ? editor.getUuidFromToolName(name) : null
                d.reloadChannels()
                d.save()
            }
        }

        UiComboBox {
            id: channelCombo
            objectName: "channelCombo"
            width: parent.width
            //% "Channel"
            title: qsTrId("AnalogInputStepParameters_Channel")
            model: d.channels
            redIfEmpty: true
            onActivated: {
                d.channel = index >= 0 && index < d.channels.length ? d.channels[index].value : ""
                d.save()
            }
        }

        Row {
            spacing: 2 * Style.baseWidth

            UiRadioButton {
                objectName: "rawValueOption"
                //% "Raw value"
                text: qsTrId("AnalogInputStepParameters_Raw_value")
                checked: !d.convertValues
                onClicked: {
                    d.convertValues = false
                    d.paramA = 1
                    d.paramB = 0
                    d.unit = ""
                    paramAField.text = "1"
                    paramBField.text = "0"
                    unitField.text = ""
                    d.save()
                }
            }
            UiRadioButton {
                objectName: "convertedValueOption"
                //% "Converted Value = Ax + B"
                text: qsTrId("AnalogInputStepParameters_Converted_Value___Ax___B")
                checked: d.convertValues
                onClicked: {
                    d.convertValues = true
                    d.save()
                }
            }
        }

        UiTextField {
            id: paramAField
            objectName: "paramAField"
            width: parent.width
            visible: d.convertValues
            //% "A"
            title: qsTrId("AnalogInputStepParameters_A")
            redIfEmpty: true
            isInvalidInput: root.paramARefused
            validator: RegularExpressionValidator { regularExpression: Numbers.decimalPattern }
            onSigTextChanged: d.typeParameter(contentText, true)
        }

        UiTextField {
            id: paramBField
            objectName: "paramBField"
            width: parent.width
            visible: d.convertValues
            //% "B"
            title: qsTrId("AnalogInputStepParameters_B")
            redIfEmpty: true
            validator: RegularExpressionValidator { regularExpression: Numbers.decimalPattern }
            onSigTextChanged: d.typeParameter(contentText, false)
        }

        UiTextField {
            id: unitField
            objectName: "unitField"
            width: parent.width
            visible: d.convertValues
            //% "Unit"
            title: qsTrId("AnalogInputStepParameters_Unit")
            onSigTextChanged: {
                d.unit = contentText
                d.save()
            }
        }

        UiTextField {
            id: lowerField
            objectName: "lowerLimitField"
            width: parent.width
            //% "Lower limit"
            title: qsTrId("AnalogInputStepParameters_Lower_limit")
            placeholderText: "-∞"
            isInvalidInput: !root.limitsInOrder
            validator: RegularExpressionValidator { regularExpression: Numbers.decimalPattern }
            externalValue: Numbers.lowerText(d.lowerRaw, d.paramA, d.paramB)
            onSigTextChanged: d.typeLower(contentText)
        }

        UiTextField {
            id: upperField
            objectName: "upperLimitField"
            width: parent.width
            //% "Upper limit"
            title: qsTrId("AnalogInputStepParameters_Upper_limit")
            placeholderText: "∞"
            isInvalidInput: !root.limitsInOrder
            validator: RegularExpressionValidator { regularExpression: Numbers.decimalPattern }
            externalValue: Numbers.upperText(d.upperRaw, d.paramA, d.paramB)
            onSigTextChanged: d.typeUpper(contentText)
        }

        UiButton {
            objectName: "teachButton"
            //% "Teach"
            title: qsTrId("AnalogInputStepParameters_Teach")
            enabled: root.canTeach
            onClicked: d.openTeach()
        }

        UiSaveInVariableItem {
            id: saveInItem
            objectName: "saveInVariable"
            width: parent.width
            onActivated: {
                d.saveIn = currentText
                d.save()
            }
        }
    }

    UiPopup {
        id: teachWindow
        objectName: "teachWindow"

        contentItem: Column {
            objectName: "teachContent"
            spacing: Style.baseHeight

            UiLabel {
                objectName: "teachTitle"
                //% "Teach bondaries"
                text: qsTrId("AnalogInputStepParameters_Teach_bondaries")
            }

            Row {
                objectName: "disconnectedRow"
                visible: !d.connected
                spacing: Style.baseWidth

                Rectangle {
                    objectName: "disconnectedMark"
                    width: Style.baseHeight * 2
                    height: width
                    radius: width / 2
                    color: Style.paletteColorOrange
                    anchors.verticalCenter: parent.verticalCenter
                }
                UiLabel {
                    objectName: "disconnectedText"
                    //% "is disconnected"
                    text: root.toolName + " " + qsTrId("AnalogInputStepParameters_is_disconnected")
                }
            }

            Row {
                objectName: "liveValueRow"
                visible: d.connected
                spacing: Style.baseWidth

                UiLabel {
                    objectName: "candidateLowerText"
                    text: d.boundText(d.candidateLower, true)
                    isError: !d.candidatesInOrder
                }
                UiLabel { text: "<" }
                UiLabel {
                    objectName: "currentValueText"
                    text: String(d.currentShown) + (d.unit !== "" ? " " + d.unit : "")
                    isSuccess: d.currentInside
                    isError: !d.currentInside
                }
                UiLabel { text: "<" }
                UiLabel {
                    objectName: "candidateUpperText"
                    text: d.boundText(d.candidateUpper, false)
                    isError: !d.candidatesInOrder
                }
            }

            Row {
                visible: d.connected
                spacing: Style.baseWidth

                UiButton {
                    objectName: "saveLowerLimitButton"
                    //% "Save lower limit"
                    title: qsTrId("AnalogInputStepParameters_Save_lower_limit")
                    onClicked: {
                        d.candidateLower = Math.round(d.currentRaw)
                        if (!d.candidatesInOrder)
                            d.candidateUpper = d.candidateLower
                    }
                }
                UiButton {
                    objectName: "saveUpperLimitButton"
                    //% "Save upper limit"
                    title: qsTrId("AnalogInputStepParameters_Save_upper_limit")
                    onClicked: {
                        d.candidateUpper = Math.round(d.currentRaw)
                        if (!d.candidatesInOrder)
                            d.candidateLower = d.candidateUpper
                    }
                }
            }

            // Cancel keeps its place whether OK is shown or not.
            Item {
                width: okButton.implicitWidth + Style.baseWidth + cancelButton.implicitWidth
                height: cancelButton.implicitHeight

                UiButton {
                    id: okButton
                    objectName: "teachOkButton"
                    anchors.left: parent.left
                    visible: d.connected
                    enabled: d.candidatesInOrder
                    title: qsTrId("_OK")
                    onClicked: d.closeTeach(true)
                }
                UiButton {
                    id: cancelButton
                    objectName: "teachCancelButton"
                    anchors.right: parent.right
                    title: qsTrId("_Cancel")
                    onClicked: d.closeTeach(false)
                }
            }
        }
    }
}
