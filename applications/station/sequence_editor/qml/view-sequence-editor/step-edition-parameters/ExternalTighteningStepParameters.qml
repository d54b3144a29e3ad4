import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "qrc:/widgets/model_rows.js" as ModelRows

// The form of an external tightening step, whose tightening targets come
// at run time from a sequence variable: the step's tools and options on
// the left, and on the right the tightening parameters list, which says
// which field of the variable's data carries each parameter.
//
// The form loads once per step and then saves its parameters list, its
// source variable and its actions together; loading writes the defaults
// a step lacks and saves once at its end if it wrote any.
ItemStepParametersBase {
    id: root

    // The tightening parameters, in display order; `condition` says when
    // the parameter is in the list ("always", "bitSocket": a tray is
    // chosen, "detailsTile": the details tile is shown).
    readonly property var defaultParametersConfig: [
        { "order": 1, "name": "Label", "defaultValue": "label", "required": true, "condition": "always" },
        { "order": 3, "name": "Program", "defaultValue": "prog", "required": false, "condition": "always" },
        { "order": 4, "name": "Bit Id", "defaultValue": "bitId", "required": false, "condition": "bitSocket" },
        { "order": 5, "name": "Retries", "defaultValue": "retries", "required": false, "condition": "always" },
        { "order": 6, "name": "Retry Prog", "defaultValue": "retryProg", "required": false, "condition": "always" },
        { "order": 7, "name": "Details text", "defaultValue": "detailsText", "required": false,
          "condition": "detailsTile" },
        { "order": 8, "name": "Details image filename", "defaultValue": "detailsImageFilename", "required": false,
          "condition": "detailsTile" }
    ]
    readonly property var parametersList: d.parameters
    readonly property bool bitSocketShown: d.trayVisible

    stepRequiresMedia: true
    stepUsesTemplateMode: true
    implicitHeight: Math.max(fields.implicitHeight, 40 * Style.baseHeight)

    BeTighteningStep {
        id: options
        objectName: "tighteningStepOptions"
        applicationObject: application
        currentNode: root.currentNode
        // A tool without tray takes the tray away, and its "Bit Id" entry with it.
        onMainToolChanged: d.followTool()
    }

    QtObject {
        id: d

        property bool loading: false
        property bool saving: false
        property bool trayVisible: true
        property var parameters: []
        property var sourceNames: []
        // The source variable shown; kept while the sequence's variables change.
        property string sourceName: ""

        readonly property var variables: typeof sequence === "undefined" || !sequence ? null
                                                                                    : sequence.editableConstants
        readonly property int actionsCount: root.currentNode && root.currentNode.actions
                                            ? root.currentNode.actions.length : 0

        function hasTray() {
            var tools = root.currentNode ? root.currentNode.toolsUsed : null
            var name = tools ? tools[NodeConstants.C_ToolsBitSocketFieldName] : ""
            return name !== undefined && name !== null && String(name) !== ""
        }

        function conditionHolds(condition) {
            if (condition === "bitSocket")
                return hasTray()
            if (condition === "detailsTile")
                return detailsTile.checked
            return true
        }

        function orderOf(name) {
            for (var i = 0; i < root.defaultParametersConfig.length; ++i) {
                if (root.defaultParametersConfig[i].name === name)
                    return i
            }
            return root.defaultParametersConfig.length
        }

        function indexIn(list, name) {
            for (var i = 0; i < list.length; ++i) {
                if (list[i] && list[i].name === name)
                    return i
            }
            return -1
        }

        // Adds the parameters whose condition holds and removes the others;
        // true when the list changed.
        function adjustParameters() {
            var list = Array.isArray(parameters) ? parameters.slice() : []
            var changed = false
            for (var i = 0; i < root.defaultParametersConfig.length; ++i) {
                var parameter = root.defaultParametersConfig[i]
                var at = indexIn(list, parameter.name)
                if (conditionHolds(parameter.condition) && at < 0) {
                    list.push({ "name": parameter.name, "value": parameter.defaultValue })
                    changed = true
                } else if (!conditionHolds(parameter.condition) && at >= 0) {
                    list.splice(at, 1)
                    changed = true
                }
            }
            if (changed) {
                // A stable sort: entries of unknown names keep their order, last.
                var keyed = list.map(function (entry, index) { return { "entry": entry, "index": index } })
                keyed.sort(function (a, b) {
                    var byOrder = orderOf(a.entry ? a.entry.name : "") - orderOf(b.entry ? b.entry.name : "")
                    return byOrder !== 0 ? byOrder : a.index - b.index
                })
                list = keyed.map(function (item) { return item.entry })
            }
            parameters = list
            parametersView.updateModel(list)
            return changed
        }

        // One field of the form: written, the parameters list kept in line
        // (and saved when that changed it), then the project checked.
        function writeField(key, value) {
            if (!root.currentNode)
                return
            root.currentNode.setNodeData(key, value)
            if (!saving && adjustParameters())
                save()
            editor.checkProjectModified()
        }

        function save() {
            if (!root.isLoaded || saving || !root.currentNode)
                return
            saving = true
            writeField(NodeConstants.C_ParametersListFieldName, JSON.stringify(parameters))
            writeField(NodeConstants.C_ExtractFromFieldName, sourceName)
            writeField(NodeConstants.C_ActionsFieldName, root.currentNode.actions)
            saving = false
            editor.checkProjectModified()
        }

        function storedFlag(key, fallback) {
            var data = root.currentNode.nodeData
            var value = data ? data[key] : undefined
            return value === undefined || value === null ? fallback : value === true || value === "true"
        }

        function rebuildSources() {
            var names = []
            var rows = ModelRows.count(variables)
            var type = ModelRows.guessModelType(variables)
            for (var i = 0; i < rows; ++i) {
                var row = ModelRows.row(variables, type, i)
                var name = row && row.name !== undefined ? String(row.name) : ""
                if (name !== "")
                    names.push(name)
            }
            sourceNames = names
            source.currentIndex = names.indexOf(sourceName)
        }

        function parseParameters(text) {
            if (Array.isArray(text))
                return text
            try {
                var parsed = JSON.parse(String(text))
                return Array.isArray(parsed) ? parsed : []
            } catch (error) {
                return []
            }
        }

        function load() {
            if (root.isLoaded || !root.currentNode)
                return
            loading = true
            var modified = false
            var data = root.currentNode.nodeData
            var has = function (key) { return data && data[key] !== undefined && data[key] !== null }
            // First: a tool without tray takes a stored tray away before the list is made.
            trayVisible = options.bitSocketVisible

            detailsTile.checked = storedFlag(NodeConstants.C_ShowDetailsTileFieldName, false)
            if (!has(NodeConstants.C_ShowDetailsTileFieldName)) {
                root.currentNode.setNodeData(NodeConstants.C_ShowDetailsTileFieldName, false)
                modified = true
            }
            countersTile.checked = storedFlag(NodeConstants.C_ShowCountersTileFieldName, false)
            if (!has(NodeConstants.C_ShowCountersTileFieldName)) {
                root.currentNode.setNodeData(NodeConstants.C_ShowCountersTileFieldName, false)
                modified = true
            }
            sourceName = has(NodeConstants.C_ExtractFromFieldName)
                ? String(data[NodeConstants.C_ExtractFromFieldName]) : ""
            rebuildSources()
            if (!has(NodeConstants.C_ExtractFromFieldName)) {
                root.currentNode.setNodeData(NodeConstants.C_ExtractFromFieldName, "")
                modified = true
            }
            continueOnNok.checked = storedFlag(NodeConstants.C_ContinueOnNokFieldName, true)
            if (!has(NodeConstants.C_ContinueOnNokFieldName)) {
                root.currentNode.setNodeData(NodeConstants.C_ContinueOnNokFieldName, true)
                modified = true
            }
            parameters = has(NodeConstants.C_ParametersListFieldName)
                ? parseParameters(data[NodeConstants.C_ParametersListFieldName]) : []
            if (adjustParameters())
                modified = true
            var sequenceType = has(NodeConstants.C_SequenceTypeFieldName)
                ? String(data[NodeConstants.C_SequenceTypeFieldName]) : ""
            sequential.checked = sequenceType !== "non-sequential"
            if (sequenceType !== "sequential" && sequenceType !== "non-sequential") {
                root.currentNode.setNodeData(NodeConstants.C_SequenceTypeFieldName, "sequential")
                modified = true
            }
            loading = false
            root.finishLoading()
            if (modified) {
                save()
                editor.checkProjectModified()
            }
        }

        function followTool() {
            trayVisible = options.bitSocketVisible
            if (root.isLoaded && adjustParameters())
                save()
        }

        // A tool is kept only when an element bears its name.
        function checkTool(selector, name) {
            if (name !== "") {
                var id = editor.getUuidFromToolName(name)
                var text = id === undefined || id === null ? "" : String(id)
                if (text === "" || text === "{00000000-0000-0000-0000-000000000000}") {
                    editor.setSelectedUsedTool(selector.toolKey, "")
                    selector.currentIndex = -1
                }
            }
            if (adjustParameters())
                save()
        }
    }

    onVisibleChanged: {
        if (visible)
            d.rebuildSources()
    }
    Component.onCompleted: d.load()

    Connections {
        target: typeof sequence === "undefined" ? null : sequence
        ignoreUnknownSignals: true
        function onSigConstantsChanged() {
            d.rebuildSources()
        }
    }

    Row {
        anchors.fill: parent
        spacing: Style.baseWidth

        Column {
            id: fields
            width: (parent.width - parent.spacing) / 2
            spacing: Style.baseHeight

            Row {
                spacing: Style.baseWidth

                UiLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Sequence type:"
                    text: qsTrId("ExternalTighteningStepParameters_Sequence_type_")
                }
                UiCheckBox {
                    id: sequential
                    objectName: "sequentialCheckBox"
                    //% "Sequential"
                    text: qsTrId("ExternalTighteningStepParameters_Sequential")
                    onClicked: d.writeField(NodeConstants.C_SequenceTypeFieldName,
                                            checked ? "sequential" : "non-sequential")
                }
            }

            StepToolSelector {
                id: toolSelector
                objectName: "toolSelector"
                width: parent.width
                currentNode: root.currentNode
                toolKey: NodeConstants.C_ToolFieldName
                toolType: AppData.C_toolTypeTightening
                redIfEmpty: true
                //% "Tool"
                title: qsTrId("ExternalTighteningStepParameters_Tool")
                onToolChosen: {
                    d.checkTool(toolSelector, name)
                    options.setTighteningToolUuid()
                }
            }

            StepToolSelector {
                id: positioningSelector
                objectName: "positioningSelector"
                width: parent.width
                currentNode: root.currentNode
                toolKey: NodeConstants.C_ToolsPositioningFieldName
                toolType: AppData.C_toolTypePositioning
                //% "Positioning"
                title: qsTrId("ExternalTighteningStepParameters_Positioning")
                onToolChosen: d.checkTool(positioningSelector, name)
            }

            StepToolSelector {
                id: bitSocketSelector
                objectName: "bitSocketSelector"
                width: parent.width
                visible: root.bitSocketShown
                currentNode: root.currentNode
                toolKey: NodeConstants.C_ToolsBitSocketFieldName
                toolType: AppData.C_toolTypeBitSocket
                //% "Bit Socket Tray"
                title: qsTrId("ExternalTighteningStepParameters_Bit_Socket_Tray")
                onToolChosen: d.checkTool(bitSocketSelector, name)
            }

            UiCheckBox {
                id: continueOnNok
                objectName: "continueOnNokCheckBox"
                //% "Continue on NOK"
                text: qsTrId("ExternalTighteningStepParameters_Continue_on_NOK")
                onClicked: d.writeField(NodeConstants.C_ContinueOnNokFieldName, checked)
            }

            UiComboBox {
                id: source
                objectName: "parametersSourceCombo"
                width: parent.width
                redIfEmpty: true
                //% "Tightening parameters source"
                title: qsTrId("ExternalTighteningStepParameters_Tightening_parameters_source")
                model: d.sourceNames.map(function (name) { return { "text": name, "value": name } })
                // Taken again by the box whenever the list changes.
                presetValue: d.sourceName !== "" ? d.sourceName : undefined
                onActivated: {
                    d.sourceName = index >= 0 && index < d.sourceNames.length ? d.sourceNames[index] : ""
                    d.save()
                }
            }

            Item {
                width: parent.width
                height: editActions.height

                UiLabel {
                    objectName: "numberOfPositionsLabel"
                    anchors.left: parent.left
                    anchors.right: editActions.left
                    anchors.rightMargin: Style.baseWidth
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    //% "Number of positions"
                    text: qsTrId("ExternalTighteningStepParameters_Number_of_positions") + ": " + d.actionsCount
                }
                UiIconButton {
                    id: editActions
                    objectName: "editActionsButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-edit"
                    //% "Edit actions"
                    toolTip: qsTrId("ExternalTighteningStepParameters_Edit_actions")
                    onClicked: root.editAllActions()
                }
            }

            UiCheckBox {
                id: detailsTile
                objectName: "showDetailsTileCheckBox"
                checked: false
                //% "Show details tile"
                text: qsTrId("ExternalTighteningStepParameters_Show_details_tile")
                onClicked: d.writeField(NodeConstants.C_ShowDetailsTileFieldName, checked)
            }

            UiCheckBox {
                id: countersTile
                objectName: "showCountersTileCheckBox"
                checked: false
                //% "Show counters tile"
                text: qsTrId("ExternalTighteningStepParameters_Show_counters_tile")
                onClicked: d.writeField(NodeConstants.C_ShowCountersTileFieldName, checked)
            }
        }

        TighteningDataActionsList {
            id: parametersView
            objectName: "tighteningParametersView"
            width: (parent.width - parent.spacing) / 2
            height: parent.height
            defaultParametersConfig: root.defaultParametersConfig
            onSigSaveActions: {
                d.parameters = actionsModel
                d.save()
            }
            onSigDeleteItem: {
                if (index < 0 || index >= d.parameters.length)
                    return
                var entries = d.parameters.slice()
                entries[index] = { "name": entries[index].name, "value": "" }
                d.parameters = entries
                updateModel(entries)
                d.save()
            }
        }
    }
}
