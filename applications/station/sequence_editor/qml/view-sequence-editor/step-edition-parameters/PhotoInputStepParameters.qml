import QtQuick 2.15
import QtMultimedia 5.15
import App 1.0
import Station.Controls 1.0
import ".."
import "step_form_rules.js" as Rules
import "user_input_rules.js" as InputRules

// The form of a photo input step: the camera, and optionally a GPIO tool
// whose inputs trigger the picture and reset the camera. The step holds
// exactly one action carrying them.
ItemStepParametersBase {
    id: root

    readonly property string cameraId: d.cameraId
    readonly property string toolUuid: d.toolUuid
    // A tool counts as chosen when its identifier is neither empty nor null.
    readonly property bool toolChosen: d.toolUuid !== "" && d.toolUuid !== d.nullUuid
    readonly property alias cameraPopup: cameraPopup
    // The camera view of the settings window, while it is open.
    readonly property Item cameraView: cameraLoader.item

    // What to photograph is shown in the media, laid out by template.
    stepRequiresMedia: true
    stepUsesTemplateMode: true
    implicitHeight: fields.implicitHeight

    QtObject {
        id: d

        readonly property string nullUuid: "{00000000-0000-0000-0000-000000000000}"
        property string cameraId: QtMultimedia.defaultCamera ? String(QtMultimedia.defaultCamera.deviceId) : ""
        property string toolUuid: ""
        property string activationChannel: ""
        property string resetChannel: ""
        property var channels: []

        function text(value) {
            return value === undefined || value === null ? "" : String(value)
        }

        function toolName() {
            var tools = root.currentNode ? root.currentNode.toolsUsed : null
            return tools ? text(tools["tools/tool"]) : ""
        }

        function resolveTool() {
            var name = toolName()
            toolUuid = name === "" ? "" : text(editor.getUuidFromToolName(name))
            channels = root.toolChosen ? Rules.qualifyingChannels(application, name, "digitalOutput") : []
        }

        function offered(channel) {
            for (var i = 0; i < channels.length; ++i) {
                if (channels[i].value === channel)
                    return true
            }
            return false
        }

        function load() {
            var actions = InputRules.storedActions(root.currentNode)
            if (actions !== null && actions.length === 1) {
                var action = actions[0] || {}
                cameraId = text(action.cameraId)
                activationChannel = text(action.activationChannel)
                resetChannel = text(action.resetChannel)
                resolveTool()
                root.finishLoading()
                return
            }
            // The defaults; written at once for a new step only.
            resolveTool()
            root.finishLoading()
            if (!root.currentNode || !root.currentNode.nodeData.hasOwnProperty(NodeConstants.C_ActionsFieldName))
                save()
        }

        function save() {
            root.saveWhenLoaded(function () {
                root.writeJsonActions([{
                    "id": editor.generateUuid(),
                    "label": "photo input",
                    "activationChannel": activationChannel,
                    "resetChannel": resetChannel,
                    "cameraId": cameraId
                }])
            })
        }

        // Both channels are stored again, emptied when the tool no longer offers them.
        function toolChanged() {
            resolveTool()
            if (!offered(activationChannel))
                activationChannel = ""
            if (!offered(resetChannel))
                resetChannel = ""
            save()
        }
    }

    // Loaded once, as soon as the step is known.
    onCurrentNodeChanged: {
        if (currentNode && !isLoaded)
            d.load()
    }
    Component.onCompleted: {
        if (currentNode && !isLoaded)
            d.load()
    }

    Connections {
        target: application
        ignoreUnknownSignals: true
        function onModelUpdatedChanged() {
            d.resolveTool()
        }
    }

    Column {
        id: fields
        width: parent.width * 0.4
        spacing: Style.defSpacing

        UiButton {
            objectName: "cameraSettingsButton"
            width: parent.width
            //% "Camera settings"
            title: qsTrId("PhotoInputStepParameters_Camera_settings")
            onClicked: cameraPopup.open()
        }
        StepToolSelector {
            id: toolSelector
            objectName: "triggerToolSelector"
            width: parent.width
            currentNode: root.currentNode
            toolType: AppData.C_toolTypeGpio
            //% "Trigger input (optional)"
            title: qsTrId("PhotoInputStepParameters_Trigger_input__optional_")
            onToolChosen: d.toolChanged()
        }
        UiComboBox {
            id: triggerCombo
            objectName: "triggerChannelCombo"
            width: parent.width
            visible: root.toolChosen
            //% "Trigger button"
            title: qsTrId("PhotoInputStepParameters_Trigger_button")
            model: d.channels
            presetValue: d.activationChannel !== "" ? d.activationChannel : undefined
            onActivated: {
                d.activationChannel = index >= 0 && index < d.channels.length ? d.channels[index].value : ""
                d.save()
            }
        }
        UiComboBox {
            id: resetCombo
            objectName: "resetChannelCombo"
            width: parent.width
            visible: root.toolChosen
            //% "Reset button"
            title: qsTrId("PhotoInputStepParameters_Reset_button")
            model: d.channels
            presetValue: d.resetChannel !== "" ? d.resetChannel : undefined
            onActivated: {
                d.resetChannel = index >= 0 && index < d.channels.length ? d.channels[index].value : ""
                d.save()
            }
        }
    }

    UiPopup {
        id: cameraPopup
        objectName: "cameraSettingsPopup"
        width: 120 * Style.baseWidth
        height: 90 * Style.baseHeight

        // The camera is held only while the window is open.
        contentItem: Loader {
            id: cameraLoader
            active: cameraPopup.visible
            sourceComponent: CameraView {
                objectName: "cameraView"
                //% "Camera view"
                title: qsTrId("PhotoInputStepParameters_Camera_view")
                onSigSaveParameters: {
                    // Without a camera there is nothing to choose: the stored one stays.
                    if (deviceId === "" || deviceId === d.cameraId)
                        return
                    d.cameraId = deviceId
                    d.save()
                }
                onSigClosePopup: cameraPopup.close()
            }
            onLoaded: item.load(d.cameraId)
        }
    }
}
