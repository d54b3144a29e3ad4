import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The right column of mini mode: the parameters of the step selected in the
// graph. The generic part (identifier, name, media) sits above the form of
// the step's kind; the right panel beside them usually lists the step's
// actions. Forms and panels are loaded by path, so that a kind whose form
// is missing only leaves its place empty.
//
// Actions of tightening, external tightening and vision steps are edited
// in the tightening-actions editor; those of the other kinds with action
// objects in the action popup.
Item {
    id: root

    // The selected step's record; null without a selection.
    property var currentNode: null

    // The step kind of currentNode (AppData.EnSequenceStepType); -1 without a node.
    readonly property int stepKind: d.kind
    readonly property bool useNewTighteningEditor: d.useNewEditor
    readonly property alias formItem: formLoader.item
    readonly property alias rightPanelItem: rightPanelLoader.item
    readonly property alias genericPart: genericLoader.item
    readonly property alias actionPopup: actionPopup
    readonly property alias tighteningEditor: tighteningEditorLoader.item
    readonly property bool rightPanelShown: rightPanelTile.visible

    property url genericPartSource: "step-edition-parameters/GenericStepParameters.qml"
    property url tighteningEditorSource: "../panels/EditAllTighteningActionsPanel.qml"

    // The column sets the view hands to the actions list.
    readonly property var visionColumns: [
        //% "Name"
        { "name": "label", "displayName": qsTrId("StepEditionView_Name") },
        //% "Program"
        { "name": "prog", "displayName": qsTrId("StepEditionView_Program") }
    ]
    readonly property var inputColumns: [
        //% "Input Name"
        { "name": "channel", "displayName": qsTrId("StepEditionView_Input_Name") },
        //% "State"
        { "name": "condition", "displayName": qsTrId("StepEditionView_State") }
    ]
    readonly property var nonBlockingInputColumns: [
        { "name": "channel", "displayName": qsTrId("StepEditionView_Input_Name") }
    ]
    readonly property var outputColumns: [
        //% "Output Name"
        { "name": "channel", "displayName": qsTrId("StepEditionView_Output_Name") },
        { "name": "state", "displayName": qsTrId("StepEditionView_State") }
    ]

    // Loads source (relative to the sequence editor's folder; empty clears)
    // into the right panel with the given initial properties.
    function setRightPanel(source, properties) {
        if (!source || String(source) === "") {
            rightPanelLoader.source = ""
            return
        }
        var props = properties ? properties : {}
        rightPanelLoader.setSource(Qt.resolvedUrl(source), props)
        var panel = rightPanelLoader.item
        if (panel && typeof panel.forceLayout === "function")
            panel.forceLayout()
    }

    function actionsListProperties(columns) {
        return { "currentNode": currentNode, "dataModel": columns }
    }

    function openTighteningEditor(index) {
        var editorPanel = tighteningEditorLoader.item
        if (!editorPanel || typeof editorPanel.openBrowser !== "function") {
            console.log("WARNING: no tightening actions editor to open")
            return
        }
        editorPanel.openBrowser(currentNode, index === undefined ? -1 : index)
    }

    onCurrentNodeChanged: d.loadNode()

    QtObject {
        id: d

        property int kind: -1
        property bool useNewEditor: false

        // Form file, media mode ("templated", "direct", "none") and right
        // panel of each step kind.
        readonly property var forms: ({
            "analogInput": { "form": "AnalogInputStepParameters", "media": "templated" },
            "buttonInput": { "form": "ButtonInputStepParameters", "media": "direct" },
            "digitalInput": { "form": "InputStepParameters", "media": "templated" },
            "measurement": { "form": "MeasurementStepParameters", "media": "templated" },
            "digitalOutput": { "form": "OutputStepParameters", "media": "templated", "panel": "output" },
            "externalData": { "form": "ExternalDataStepParameters", "media": "none" },
            "externalTightening": { "form": "ExternalTighteningStepParameters", "media": "templated" },
            "inputPolling": { "form": "InputPollingStepParameters", "media": "direct", "panel": "input",
                              "properties": { "activationMode": "startListening" } },
            "stopInputPolling": { "form": "InputPollingStepParameters", "media": "none",
                                  "properties": { "activationMode": "stopListening" } },
            "message": { "form": "MessageStepParameters", "media": "direct" },
            "picking": { "form": "PickingStepParameters", "media": "templated" },
            "photoInput": { "form": "PhotoInputStepParameters", "media": "templated" },
            "labelPrint": { "form": "LabelPrinterStepParameters", "media": "none", "panel": "labelPreview" },
            "subIn": { "form": "", "media": "none" },
            "subOut": { "form": "SubOutStepParameter", "media": "none" },
            "switch": { "form": "SwitchStepParameter", "media": "none", "panel": "switch" },
            "tightening": { "form": "TighteningStepParameters", "media": "templated" },
            "vision": { "form": "VisionStepParameters", "media": "templated", "panel": "vision" },
            "userInput": { "form": "UserInputStepParameters", "media": "direct" },
            "variablesExtractor": { "form": "ExtractorStepParameters", "media": "none" },
            "externalResults": { "form": "ExternalResultsStepParameters", "media": "none" },
            "toolBackup": { "form": "ToolBackupStepParameters", "media": "none" }
        })

        function isTighteningKind(kind) {
            return kind === AppData.CeSstTightening || kind === AppData.CeSstExternalTightening
                    || kind === AppData.CeSstVision
        }

        function clear() {
            formLoader.source = ""
            if (genericLoader.item && typeof genericLoader.item.clear === "function")
                genericLoader.item.clear()
            rightPanelLoader.source = ""
            rightPanelTile.shownByForm = false
        }

        function loadNode() {
            clear()
            var node = root.currentNode
            if (!node) {
                kind = -1
                useNewEditor = false
                actionPopup.currentNode = null
                return
            }
            kind = AppData.getStepTypeIdFromTag(node.type)
            useNewEditor = isTighteningKind(kind)
            var entry = forms[node.type]
            var media = entry ? entry.media : "none"
            if (entry && entry.form !== "") {
                var properties = Object.assign({ "currentNode": node }, entry.properties ? entry.properties : {})
                formLoader.setSource(Qt.resolvedUrl("step-edition-parameters/" + entry.form + ".qml"), properties)
            }
            var form = formLoader.item
            // Every form has the media flags, false by default, from its base:
            // only a form that asks for media sets its own mode; the others
            // keep the mode of their kind.
            if (form && form.stepRequiresMedia === true)
                media = form.stepUsesTemplateMode ? "templated" : "direct"
            if (form && "stepShowsRightPanel" in form)
                rightPanelTile.shownByForm = form.stepShowsRightPanel
            loadRightPanel(entry ? entry.panel : undefined)
            actionPopup.currentNode = node
            var generic = genericLoader.item
            if (generic) {
                generic.enableMedia = media !== "none"
                generic.noTemplateMode = media === "direct"
                if (typeof generic.load === "function")
                    generic.load(node)
            }
            if (form && typeof form.connectionsReady === "function")
                form.connectionsReady()
        }

        function loadRightPanel(panel) {
            switch (panel) {
            case "output":
                root.setRightPanel("step-edition-parameters/GenericActionsList.qml",
                                   root.actionsListProperties(root.outputColumns))
                break
            case "input":
                root.setRightPanel("step-edition-parameters/GenericActionsList.qml",
                                   root.actionsListProperties(root.inputColumns))
                break
            case "vision":
                root.setRightPanel("step-edition-parameters/GenericActionsList.qml",
                                   root.actionsListProperties(root.visionColumns))
                break
            case "switch":
                root.setRightPanel("step-edition-parameters/SwitchActionsList.qml", { "currentNode": root.currentNode })
                break
            case "labelPreview":
                root.setRightPanel("step-edition-parameters/LabelPreview.qml", {})
                break
            }
        }

        // The right panel asks for a new action.
        function createAction() {
            if (useNewEditor)
                root.openTighteningEditor(root.currentNode ? root.currentNode.actions.length : 0)
            else
                actionPopup.openFor(null)
        }
    }

    // Takes every click that reaches the view, so that nothing behind it reacts.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    UiLabel {
        id: title
        objectName: "stepEditionTitle"
        x: Style.defMargin
        width: parent.width - 2 * x
        height: Style.btBigSize
        verticalAlignment: Text.AlignVCenter
        isBigger: true
        elide: Text.ElideRight
        // Over the page's dark background, not over a tile.
        color: Style.widgetForegroundColor
        //% "Step"
        text: root.currentNode ? qsTrId("StepEditionView_Step") + " "
                                 + AppData.getStepNameTranslatedFromTag(root.currentNode.type) : ""
    }

    UiTile {
        id: formsTile
        objectName: "stepFormsTile"
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: rightPanelTile.visible ? (parent.width - Style.defSpacing) * 0.55 : parent.width
        color: Style.tileBackgroundColor

        Flickable {
            anchors.fill: parent
            anchors.margins: formsTile.margins
            contentHeight: formsColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: formsColumn
                width: parent.width
                spacing: formsTile.spacing

                Loader {
                    id: genericLoader
                    objectName: "genericPartLoader"
                    width: parent.width
                    source: root.genericPartSource
                    onStatusChanged: {
                        if (status === Loader.Ready && root.currentNode && typeof item.load === "function")
                            item.load(root.currentNode)
                    }
                }
                Loader {
                    id: formLoader
                    objectName: "stepFormLoader"
                    width: parent.width
                }
            }
        }
    }

    UiTile {
        id: rightPanelTile
        objectName: "rightPanelTile"
        // Shown when a panel is loaded, or when the form asks for its tile.
        property bool shownByForm: false
        anchors.top: title.bottom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: (parent.width - Style.defSpacing) * 0.45
        visible: root.currentNode !== null && (rightPanelLoader.item !== null || shownByForm)
        color: Style.tileBackgroundColor
        opacity: root.stepKind === AppData.CeSstTightening && root.currentNode
                 && root.currentNode.nodeData && root.currentNode.nodeData["repeatAction"] === true ? 0 : 1

        Loader {
            id: rightPanelLoader
            objectName: "rightPanelLoader"
            anchors.fill: parent
            anchors.margins: rightPanelTile.margins
        }
    }

    // The requests of the form.
    Connections {
        target: formLoader.item
        ignoreUnknownSignals: true
        function onSetRightPanel(source, properties) { root.setRightPanel(source, properties) }
        function onEditAction(action) {
            if (d.isTighteningKind(root.stepKind))
                root.openTighteningEditor()
            else
                actionPopup.openFor(action)
        }
        function onEditAllActions() { root.openTighteningEditor() }
        function onNonBlockingChanged(checked) {
            root.setRightPanel("step-edition-parameters/GenericActionsList.qml",
                               root.actionsListProperties(checked ? root.nonBlockingInputColumns : root.inputColumns))
        }
        function onStepShowsRightPanelChanged() {
            rightPanelTile.shownByForm = formLoader.item.stepShowsRightPanel
        }
    }

    // The requests of the right panel.
    Connections {
        target: rightPanelLoader.item
        ignoreUnknownSignals: true
        function onCreateAction() { d.createAction() }
        function onEditAction(action) {
            if (!d.useNewEditor)
                actionPopup.openFor(action)
        }
        function onEditActionIndex(index) {
            if (d.useNewEditor)
                root.openTighteningEditor(index)
        }
    }

    ActionCreationPopup {
        id: actionPopup
        objectName: "actionCreationPopup"
        parent: root.parent ? root.parent : root
    }

    Loader {
        id: tighteningEditorLoader
        objectName: "tighteningEditorLoader"
        source: root.tighteningEditorSource
        parent: root.parent ? root.parent : root
    }
}
