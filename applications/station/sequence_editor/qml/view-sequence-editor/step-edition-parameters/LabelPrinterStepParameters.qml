import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The form of a label print step: the label's size and resolution, the
// printer, and the layers drawn on it in list order. The form keeps the
// label definition in the step ("labelParameters") and has the label
// printer build a preview of it after each change; the preview is the
// step's right panel. The Print button prints the label at once.
ItemStepParametersBase {
    id: root

    readonly property int layerCount: layersModel.count
    readonly property int selectedLayer: d.selected
    readonly property string printerName: printerBox.currentIndex > 0 ? d.printers[printerBox.currentIndex]
                                                                        : ""
    readonly property alias layersModel: layersModel
    readonly property alias fontWindow: fontPopup
    readonly property alias changeTimer: saveTimer

    // How long edits are gathered into one save.
    property int saveDelay: 250

    stepShowsRightPanel: true
    implicitHeight: column.implicitHeight

    // The label definition built from the fields, over the stored one: the
    // keys the form has no field for ("rotate", "inverted", "orientation",
    // "margins", and those of a layer) are kept as they were.
    function definition() {
        var layers = []
        for (var i = 0; i < layersModel.count; ++i) {
            var layer = layersModel.get(i)
            var out = d.parsed(layer.stored)
            out.type = layer.type
            out.name = layer.name
            out.value = layer.value
            out.param1 = layer.param1
            out.x = d.number(layer.x)
            out.y = d.number(layer.y)
            out.width = d.number(layer.width)
            out.height = d.number(layer.height)
            layers.push(out)
        }
        var label = d.parsed(d.storedLabel)
        label.width = d.number(widthField.text)
        label.height = d.number(heightField.text)
        label.dpi = d.number(dpiField.text)
        label.show = true
        label.printer = root.printerName !== "" ? root.printerName : d.keptPrinter
        label.layers = layers
        return label
    }

    // Saves the definition into the step and has the label built: as a
    // preview, or printed on the chosen printer when `preview` is false.
    function saveAndPrint(preview) {
        if (!root.isLoaded || !root.currentNode)
            return false
        saveTimer.stop()
        var text = JSON.stringify(definition())
        var actions = root.currentNode.getJsonActions()
        if (!actions || actions.length === 0)
            root.currentNode.setNodeData(NodeConstants.C_ActionsFieldName,
                                         JSON.stringify([{ "id": editor.generateUuid() }]))
        root.currentNode.setNodeData("labelParameters", text)
        sequence.printLabel(text, "[]", preview)
        editor.checkProjectModified()
        return true
    }

    // A change: saved and previewed once the edits of the next moment are in.
    function changed() {
        if (root.isLoaded && !saveTimer.running)
            saveTimer.start()
    }

    function addLayer() {
        layersModel.append({ "name": "Default name", "type": "text", "width": "200", "height": "200", "x": "20",
                             "y": "20", "value": "Default text", "param1": d.defaultAppearance, "stored": "{}" })
        d.selected = layersModel.count - 1
        saveAndPrint(true)
    }

    function moveLayerUp() {
        var index = d.selected
        if (index <= 0 || index >= layersModel.count)
            return false
        layersModel.move(index, index - 1, 1)
        d.selected = index - 1
        changed()
        return true
    }

    function moveLayerDown() {
        var index = d.selected
        if (index < 0 || index >= layersModel.count - 1)
            return false
        layersModel.move(index, index + 1, 1)
        d.selected = index + 1
        changed()
        return true
    }

    function deleteLayer() {
        var index = d.selected
        if (index < 0 || index >= layersModel.count)
            return false
        layersModel.remove(index, 1)
        d.selected = Math.min(index, layersModel.count - 1)
        changed()
        return true
    }

    function selectLayer(index) {
        d.selected = index >= 0 && index < layersModel.count ? index : -1
    }

    function setLayerField(index, field, value) {
        if (index < 0 || index >= layersModel.count)
            return
        layersModel.setProperty(index, field, String(value))
        changed()
    }

    // The type of a layer changes: a code keeps the text of the Value
    // field, a QR code is square, a date/time layer takes the format
    // chosen and the width of a date; any other type starts empty.
    function setLayerType(index, type, valueText, formatChoice) {
        if (index < 0 || index >= layersModel.count)
            return
        layersModel.setProperty(index, "type", type)
        if (type === "qrcode" || type === "barcode") {
            layersModel.setProperty(index, "value", String(valueText))
            if (type === "qrcode")
                layersModel.setProperty(index, "height", layersModel.get(index).width)
        } else if (type === "dateTime") {
            layersModel.setProperty(index, "width", "320")
            layersModel.setProperty(index, "value", formatChoice ? String(formatChoice) : "{{TIME}}")
        } else {
            layersModel.setProperty(index, "value", "")
        }
        changed()
    }

    function setLayerWidth(index, text) {
        if (index < 0 || index >= layersModel.count)
            return
        layersModel.setProperty(index, "width", String(text))
        var layer = layersModel.get(index)
        if (layer.type === "qrcode") {
            layersModel.setProperty(index, "height", String(text))
        } else if (layer.type === "image") {
            var width = parseInt(text, 10)
            if (!isNaN(width))
                layersModel.setProperty(index, "height", String(Math.max(1, Math.round(width / d.ratio(layer.value)))))
        }
        changed()
    }

    function setLayerHeight(index, text) {
        if (index < 0 || index >= layersModel.count)
            return
        layersModel.setProperty(index, "height", String(text))
        var layer = layersModel.get(index)
        if (layer.type === "image") {
            var height = parseInt(text, 10)
            if (!isNaN(height))
                layersModel.setProperty(index, "width", String(Math.max(1, Math.round(height * d.ratio(layer.value)))))
        }
        changed()
    }

    // A picture was chosen for an image layer: its height follows the
    // picture's aspect.
    function setLayerImage(index, fileName) {
        if (index < 0 || index >= layersModel.count)
            return
        layersModel.setProperty(index, "value", String(fileName))
        var width = parseInt(layersModel.get(index).width, 10)
        if (!isNaN(width))
            layersModel.setProperty(index, "height", String(Math.max(1, Math.round(width / d.ratio(fileName)))))
        changed()
    }

    function openFontWindow(index) {
        if (index < 0 || index >= layersModel.count)
            return
        fontPopup.openForLayer(index, layersModel.get(index).param1)
    }

    Component.onCompleted: {
        // The printers' queues are asked for again, for the marks of the choice.
        if (typeof system !== "undefined" && system && typeof system.refreshPrintQueues === "function")
            system.refreshPrintQueues()
        d.load()
        requestRightPanelConfiguration("step-edition-parameters/LabelPreview.qml", {})
    }

    ListModel {
        id: layersModel
    }

    Timer {
        id: saveTimer
        interval: root.saveDelay
        onTriggered: root.saveAndPrint(true)
    }

    QtObject {
        id: d

        property int selected: -1
        // The printer shown again whenever the list of printers changes.
        property string printerPreset: ""
        // A stored printer this station does not know: shown as no choice,
        // but kept in the label until the user picks an entry, so that
        // opening the step on another station does not drop it.
        property string keptPrinter: ""
        // The label as stored when the form opened, as JSON text.
        property string storedLabel: "{}"
        readonly property var printers: {
            var names = typeof system !== "undefined" && system ? system.listPrinterNames() : []
            return names && names.length > 0 ? names : [""]
        }
        // The printers as offered: an entry with no print queue behind it
        // says so, its value staying the name the label keeps.
        readonly property var printerChoices: {
            var known = typeof system !== "undefined" && system ? system.printers : null
            return printers.map(function (name) { return { "text": d.choiceText(name), "value": name } })
        }

        function choiceText(name) {
            if (name === "" || typeof system === "undefined" || !system || typeof system.printerHasQueue !== "function"
                    || system.printerHasQueue(name))
                return name
            //% "no print queue"
            return name + " (" + qsTrId("LabelPrinterStepParameters_no_print_queue") + ")"
        }
        readonly property string defaultAppearance: "DejaVu Sans, 30, 40, 0, 0, 0, 1"

        // A whole number from a field's text; an empty text gives null.
        function number(text) {
            var value = parseInt(String(text), 10)
            return isNaN(value) ? null : value
        }

        function text(value) {
            return value === undefined || value === null ? "" : String(value)
        }

        // A fresh copy of the object the JSON text `json` holds; an empty object for anything else.
        function parsed(json) {
            try {
                var value = JSON.parse(json)
                return value !== null && typeof value === "object" && !Array.isArray(value) ? value : {}
            } catch (error) {
                return {}
            }
        }

        // The width over the height of the media picture `fileName`; 1 until known.
        function ratio(fileName) {
            if (!fileName || typeof sequence === "undefined" || !sequence)
                return 1
            var size = sequence.getImageSize(fileName)
            return size && size.width > 0 && size.height > 0 ? size.width / size.height : 1
        }

        function storedNumber(label, key, fallback) {
            var value = parseInt(label[key], 10)
            return isNaN(value) || value === 0 ? fallback : value
        }

        function load() {
            var label = root.currentNode ? root.currentNode.getNodeDataMap("labelParameters") : ({})
            var printer = ""
            if (!label || Object.keys(label).length === 0) {
                widthField.text = "1181"
                heightField.text = "590"
                dpiField.text = "300"
            } else {
                storedLabel = JSON.stringify(label)
                widthField.text = String(storedNumber(label, "width", 1181))
                heightField.text = String(storedNumber(label, "height", 590))
                dpiField.text = String(storedNumber(label, "dpi", 300))
                printer = text(label.printer)
                var layers = Array.isArray(label.layers) ? label.layers : []
                for (var i = 0; i < layers.length; ++i) {
                    var layer = layers[i] || {}
                    layersModel.append({ "name": text(layer.name), "type": text(layer.type), "value": text(layer.value),
                                         "param1": text(layer.param1), "x": text(layer.x), "y": text(layer.y),
                                         "width": text(layer.width), "height": text(layer.height),
                                         "stored": JSON.stringify(layer) })
                }
            }
            var index = printer === "" ? -1 : printers.indexOf(printer)
            printerPreset = index > 0 ? printer : ""
            keptPrinter = index > 0 ? "" : printer
            printerBox.currentIndex = index > 0 ? index : -1
            root.finishLoading()
            root.saveAndPrint(true)
        }

        function choosePrinter(index) {
            var name = index > 0 && index < printers.length ? printers[index] : ""
            printerPreset = name
            keptPrinter = ""
            if (name === "") {
                widthField.text = "1181"
                heightField.text = "590"
                dpiField.text = "300"
            } else {
                var parameters = system.getInstalledPrinterParameters(name) || {}
                widthField.text = text(parameters.width)
                heightField.text = text(parameters.height)
                dpiField.text = text(parameters.dpi)
            }
            root.changed()
        }
    }

    // A click beside the layers clears the selection.
    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: root.selectLayer(-1)
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        Row {
            width: parent.width
            spacing: Style.baseWidth

            UiTextField {
                id: widthField
                objectName: "labelWidthField"
                width: 20 * Style.baseWidth
                //% "Width (px)"
                title: qsTrId("LabelPrinterStepParameters_Width__px_")
                validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,20}$/ }
                inputMethodHints: Qt.ImhDigitsOnly
                onSigTextChanged: root.changed()
            }
            UiTextField {
                id: heightField
                objectName: "labelHeightField"
                width: 20 * Style.baseWidth
                //% "Height (px)"
                title: qsTrId("LabelPrinterStepParameters_Height__px_")
                validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,20}$/ }
                inputMethodHints: Qt.ImhDigitsOnly
                onSigTextChanged: root.changed()
            }
            UiTextField {
                id: dpiField
                objectName: "labelDpiField"
                width: 20 * Style.baseWidth
                //% "Resolution (dpi)"
                title: qsTrId("LabelPrinterStepParameters_Resolution__dpi_")
                validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,4}$/ }
                inputMethodHints: Qt.ImhDigitsOnly
                onSigTextChanged: root.changed()
            }
        }

        Row {
            width: parent.width
            spacing: Style.baseWidth

            UiComboBox {
                id: printerBox
                objectName: "labelPrinterBox"
                width: parent.width - printButton.width - parent.spacing
                //% "Printer"
                title: qsTrId("LabelPrinterStepParameters_Printer")
                model: d.printerChoices
                isInvalidInput: root.printerName === ""
                presetValue: d.printerPreset !== "" ? d.printerPreset : undefined
                onActivated: {
                    if (index <= 0)
                        currentIndex = -1
                    d.choosePrinter(index)
                }
            }
            UiIconButton {
                id: printButton
                objectName: "labelPrintButton"
                iconName: "icon-print"
                //% "Print preview"
                toolTip: qsTrId("LabelPrinterStepParameters_Print_preview")
                onClicked: root.saveAndPrint(false)
            }
        }

        Row {
            width: parent.width
            spacing: Style.baseWidth

            UiLabel {
                anchors.verticalCenter: parent.verticalCenter
                //% "Layers"
                text: qsTrId("LabelPrinterStepParameters_Layers")
            }
            UiIconButton {
                objectName: "addLayerButton"
                iconName: "icon-plus"
                toolTip: qsTrId("_Add")
                onClicked: root.addLayer()
            }
            UiIconButton {
                objectName: "moveLayerUpButton"
                iconName: "icon-up-big"
                toolTip: qsTrId("_Move_up")
                enabled: root.selectedLayer > 0
                onClicked: root.moveLayerUp()
            }
            UiIconButton {
                objectName: "moveLayerDownButton"
                iconName: "icon-down-big"
                toolTip: qsTrId("_Move_down")
                enabled: root.selectedLayer >= 0 && root.selectedLayer < root.layerCount - 1
                onClicked: root.moveLayerDown()
            }
            UiIconButton {
                objectName: "deleteLayerButton"
                iconName: "icon-trash"
                toolTip: qsTrId("_Delete")
                enabled: root.selectedLayer >= 0
                onClicked: root.deleteLayer()
            }
        }

        Repeater {
            id: layerRows
            model: layersModel
            delegate: LabelLayer {
                objectName: "labelLayer_" + index
                width: column.width
                form: root
                layerIndex: index
                selected: index === root.selectedLayer
                layerType: model.type
                layerValue: model.value
                layerWidth: model.width
                layerHeight: model.height
                layerX: model.x
                layerY: model.y
            }
        }
    }

    LabelFontPopup {
        id: fontPopup
        objectName: "labelFontPopup"
        parent: Overlay.overlay
        onAppearanceAccepted: root.setLayerField(layer, "param1", param1)
    }
}
