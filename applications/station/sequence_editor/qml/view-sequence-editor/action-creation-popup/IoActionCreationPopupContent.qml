import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../step-edition-parameters/step_form_rules.js" as Rules

// The page of the action-creation popup of the I/O steps: one channel of
// the step's tool and the state it stands for. The channel names the
// action; the chosen state is stored under stateKey. Pages of a given
// step kind set the channel type, the state options and their texts.
ActionCreationPopupContentBase {
    id: root

    // The "type" attribute of the channels offered.
    property string channelType: ""
    property string channelTitle: ""
    property string invalidChannelText: ""
    // "condition" or "state".
    property string stateKey: "condition"
    property string stateTitle: ""
    property bool stateShown: true
    // The state options, [{value, text}]; the first is the default.
    property var stateOptions: []

    readonly property string channel: channelCombo.currentIndex >= 0 && channelCombo.currentIndex < d.channels.length
                                      ? d.channels[channelCombo.currentIndex].value : ""
    readonly property string chosenState: d.state
    readonly property bool channelRefused: d.refused
    // Extra rows of a page, below the states.
    default property alias extraContent: extra.data

    // Chooses the state `value`; a value outside the options keeps the default.
    function chooseState(value) {
        for (var i = 0; i < stateOptions.length; ++i) {
            if (stateOptions[i].value === value) {
                d.state = value
                return
            }
        }
        d.state = stateOptions.length > 0 ? stateOptions[0].value : ""
    }

    function load() {
        loadChannelAndState()
    }

    function saveAll() {
        saveChannelAndState()
    }

    // Shows the stored channel and state of the edited action.
    function loadChannelAndState() {
        d.refused = false
        d.reloadChannels()
        var stored = currentAction ? currentAction.optionalData : null
        channelCombo.setValue(stored && stored[NodeConstants.C_ChannelFieldName] !== undefined ? String(stored[NodeConstants.C_ChannelFieldName]) : undefined)
        chooseState(stored ? stored[stateKey] : undefined)
    }

    // Prepares "label" and "channel" (the channel identifier), the state
    // and the role; without a channel the page is refused and prepares
    // nothing.
    function saveChannelAndState() {
        clearProps()
        if (channel === "") {
            d.refused = true
            setValid(false)
            sigErrorMsg(invalidChannelText)
            return
        }
        d.refused = false
        updateProp("label", channel)
        updateProp(NodeConstants.C_ChannelFieldName, channel)
        updateProp(stateKey, d.state)
        updateProp("role", "tool")
        setValid(true)
    }

    implicitHeight: column.implicitHeight

    QtObject {
        id: d

        property var channels: []
        property string state: root.stateOptions.length > 0 ? root.stateOptions[0].value : ""
        property bool refused: false

        function toolName() {
            if (!root.currentNode || !root.currentNode.toolsUsed)
                return ""
            var name = root.currentNode.toolsUsed["tools/tool"]
            return name === undefined || name === null ? "" : String(name)
        }

        function reloadChannels() {
            channels = Rules.qualifyingChannels(application, toolName(), root.channelType)
        }
    }

    onCurrentNodeChanged: d.reloadChannels()
    Component.onCompleted: d.reloadChannels()

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        UiComboBox {
            id: channelCombo
            objectName: "channelCombo"
            width: parent.width
            title: root.channelTitle
            model: d.channels
            isInvalidInput: d.refused && root.channel === ""
            onActivated: d.refused = false
        }

        UiLabel {
            objectName: "invalidChannelText"
            width: parent.width
            visible: d.refused
            isError: true
            text: root.invalidChannelText
        }

        UiLabel {
            objectName: "stateTitle"
            width: parent.width
            visible: root.stateShown && text !== ""
            text: root.stateTitle
        }

        Flow {
            objectName: "stateOptions"
            width: parent.width
            spacing: 2 * Style.baseWidth
            visible: root.stateShown

            Repeater {
                model: root.stateOptions
                UiRadioButton {
                    objectName: "stateOption_" + modelData.value
                    text: modelData.text
                    checked: d.state === modelData.value
                    onClicked: d.state = modelData.value
                }
            }
        }

        Column {
            id: extra
            width: parent.width
            spacing: Style.baseHeight
        }
    }
}
