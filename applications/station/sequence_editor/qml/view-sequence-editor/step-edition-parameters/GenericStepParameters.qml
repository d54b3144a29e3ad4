import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The part of the step edition common to every step kind: the step's
// identifier, its name and its media. Each edit is written at once into
// the step, and the editor then re-evaluates the project's change state.
//
// The media section is loaded from its own file: without it the section
// stays empty and the rest of the part works as before.
FocusScope {
    id: root

    // Forwarded to the media section.
    property bool enableMedia: false
    property bool noTemplateMode: false
    // The media section's file; the section stays empty when it cannot be loaded.
    property url mediaSectionSource: "../../widgets/UiMediaSection.qml"
    // The step being edited, set by load().
    readonly property var currentNode: d.node
    readonly property alias mediaSection: mediaLoader.item
    readonly property real minimumHeight: fields.implicitHeight
                                          + (enableMedia && mediaLoader.item ? mediaLoader.item.implicitHeight
                                                                                 + fields.spacing : 0)

    implicitHeight: minimumHeight

    // Clears every child, takes `node` and loads it into the media section.
    function load(node) {
        d.clearChildren()
        d.node = node ? node : null
        if (mediaLoader.item && typeof mediaLoader.item.loadData === "function")
            mediaLoader.item.loadData(d.node, null)
    }

    // Forgets the step and clears every child.
    function clear() {
        // The media section first: what it still holds goes to this step.
        d.clearChildren()
        d.node = null
    }

    QtObject {
        id: d

        property var node: null

        function clearChildren() {
            if (mediaLoader.item && typeof mediaLoader.item.clear === "function")
                mediaLoader.item.clear()
        }

        // The stored text under `key`; read again whenever the step's data changes.
        function storedText(key, nodeData) {
            if (!node || nodeData === undefined)
                return ""
            var value = node.getNodeValue(key, "")
            return value === undefined || value === null ? "" : String(value)
        }

        function write(key, value) {
            if (!node || key === undefined || key === null || key === "")
                return
            if (node.setNodeData(key, value))
                editor.checkProjectModified()
        }
    }

    Column {
        id: fields
        width: parent.width
        spacing: Style.defSpacing

        UiNameField {
            id: stepIdField
            objectName: "stepIdField"
            width: parent.width
            //% "Step ID"
            title: qsTrId("GenericStepParameters_Step_ID")
            showEmptyWarning: true
            enabled: d.node !== null
            externalValue: d.storedText(NodeConstants.C_LabelFieldName, d.node ? d.node.nodeData : undefined)
            onSigTextChanged: d.write(NodeConstants.C_LabelFieldName, contentText)
        }

        UiNameField {
            id: stepNameField
            objectName: "stepNameField"
            width: parent.width
            //% "Step Name"
            title: qsTrId("GenericStepParameters_Step_Name")
            enabled: d.node !== null
            externalValue: d.storedText(NodeConstants.C_InfoFieldName, d.node ? d.node.nodeData : undefined)
            onSigTextChanged: d.write(NodeConstants.C_InfoFieldName, contentText)
        }

        Loader {
            id: mediaLoader
            objectName: "mediaSectionLoader"
            width: parent.width
            visible: root.enableMedia && status === Loader.Ready
            source: root.mediaSectionSource
            onLoaded: {
                if (d.node && typeof item.loadData === "function")
                    item.loadData(d.node, null)
            }
            Binding {
                target: mediaLoader.item
                when: mediaLoader.item !== null
                property: "enableMedia"
                value: root.enableMedia
            }
            Binding {
                target: mediaLoader.item
                when: mediaLoader.item !== null
                property: "noTemplateMode"
                value: root.noTemplateMode
            }
            // The step forms edit direct media without the type buttons.
            Binding {
                target: mediaLoader.item
                when: mediaLoader.item !== null
                property: "showTypeSelector"
                value: !root.noTemplateMode
            }
        }
    }

    Connections {
        target: mediaLoader.item
        ignoreUnknownSignals: true
        function onNodeValueChanged(field, value) {
            d.write(field, value)
        }
    }
}
