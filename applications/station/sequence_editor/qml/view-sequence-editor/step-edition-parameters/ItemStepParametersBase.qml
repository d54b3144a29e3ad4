import QtQuick 2.15
import App 1.0

// The base of every kind-specific step form. The step edition view sets
// currentNode when it loads the form, reads the media and right-panel
// flags, listens to the signals below and then sends connectionsReady().
//
// A form writes each edit at once into the step: writeNodeData() for one
// field, writeActions() for the action objects, writeJsonActions() for
// the kinds whose "actions" is the JSON text of plain objects, and
// chooseTool() for a tool choice. A form that saves several fields
// together calls finishLoading() at the end of its own loading and guards
// its save with isLoaded, so that the stored values are never written back
// half-loaded (saveWhenLoaded() does both).
FocusScope {
    id: root

    // The step record being edited (a NodeInfo).
    property var currentNode: null
    // Shows the media section of the generic part.
    property bool stepRequiresMedia: false
    // Media section with the display templates; else direct mode.
    property bool stepUsesTemplateMode: false
    // Shows the right panel tile, whatever its content.
    property bool stepShowsRightPanel: false
    // Set by finishLoading(): the stored values are all in the fields.
    readonly property bool isLoaded: d.loaded
    // Whether the view listens to the form's signals yet.
    readonly property bool viewConnected: d.connected

    // Asks the view to load `source` (relative to the sequence editor's
    // folder; empty clears it) into the right panel with `properties`.
    signal setRightPanel(string source, var properties)
    // Sent by the view once it listens to the form's signals.
    signal connectionsReady()
    // Relayed by the view: the action editor (tightening kinds) or the
    // action-creation popup opens on `action`.
    signal editAction(var action)
    // Relayed by the view: the tightening-actions editor opens on the step.
    signal editAllActions()
    // Digital input: the right panel is reloaded with the columns of the
    // new blocking state.
    signal nonBlockingChanged(bool checked)

    // Stores a right-panel request; it reaches the view at once when it is
    // listening, otherwise when connectionsReady() arrives. Only the last
    // request made before then is sent, and only once.
    function requestRightPanelConfiguration(source, properties) {
        d.pendingSource = source
        d.pendingProperties = properties
        d.hasPending = true
        if (d.connected)
            d.sendPending()
    }

    // Writes one field of the step and re-evaluates the project's change
    // state; an empty key is ignored. True when the step took the value.
    function writeNodeData(key, value) {
        if (!currentNode || key === undefined || key === null || key === "")
            return false
        if (!currentNode.setNodeData(key, value))
            return false
        editor.checkProjectModified()
        return true
    }

    // Writes the step's action objects back into its data.
    function writeActions() {
        if (!currentNode)
            return false
        return writeNodeData(NodeConstants.C_ActionsFieldName, currentNode.actions)
    }

    // Writes the step's actions as the JSON text of `actions`, an array of
    // plain objects; the step rebuilds its action list from it.
    function writeJsonActions(actions) {
        return writeNodeData(NodeConstants.C_ActionsFieldName, JSON.stringify(actions))
    }

    // Writes the step's action type ("fastening", "number", …).
    function writeActionType(actionType) {
        if (!currentNode)
            return false
        currentNode.actionType = actionType
        editor.checkProjectModified()
        return true
    }

    // The tool chosen under `key` ("tools/tool", …): a name, or "" for none.
    function chooseTool(key, toolName) {
        editor.setSelectedUsedTool(key, toolName ? toolName : "")
    }

    // A stored value of the step, or `defaultValue` when it has none.
    function nodeValue(key, defaultValue) {
        return currentNode ? currentNode.getNodeValue(key, defaultValue) : defaultValue
    }

    // Runs `save` only once the form has finished loading; false before.
    function saveWhenLoaded(save) {
        if (!d.loaded)
            return false
        save()
        return true
    }

    // Marks the end of the form's loading: saves may write from now on.
    function finishLoading() {
        d.loaded = true
    }

    onConnectionsReady: {
        d.connected = true
        d.sendPending()
    }

    QtObject {
        id: d

        property bool loaded: false
        property bool connected: false
        property bool hasPending: false
        property string pendingSource: ""
        property var pendingProperties: ({})

        function sendPending() {
            if (!hasPending)
                return
            hasPending = false
            root.setRightPanel(pendingSource, pendingProperties ? pendingProperties : {})
        }
    }
}
