import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"
import "qrc:/view-sequence-editor/step-edition-parameters"

// The label print form as the operator designs a label with it, over a
// real step record of the real sequence: the label definition it keeps in
// the step, the layers and their size rules, the font window, the preview
// the real label printer builds, and the Print button, whose label is
// printed into a PDF file and read back with pdftoppm.
TestCase {
    id: testCase
    name: "LabelPrintForm"
    when: windowShown
    visible: true
    width: 1400
    height: 1000

    Component {
        id: formComponent
        LabelPrinterStepParameters { width: 900 }
    }
    Component {
        id: previewComponent
        LabelPreview { x: 920; width: 460; height: 300 }
    }

    SignalSpy {
        id: generatedSpy
        target: sequence
        signalName: "sigLabelPrinterGenerated"
    }
    SignalSpy {
        id: rightPanelSpy
        signalName: "setRightPanel"
    }

    property var node: null
    readonly property string defaultAppearance: "DejaVu Sans, 30, 40, 0, 0, 0, 1"

    function init() {
        editor.clearCalls()
        generatedSpy.clear()
        node = stepRecords.createRecord("labelPrint", "LABEL PRINT 1")
        editor.selectedNode = node
    }

    function cleanup() {
        editor.selectedNode = null
        stepRecords.destroyRecord(node)
        node = null
        rightPanelSpy.clear()
        testFiles.printLabelsInto("")
    }

    function createForm(properties) {
        var initial = properties || {}
        initial.currentNode = node
        var form = createTemporaryObject(formComponent, testCase, initial)
        verify(form !== null)
        tryCompare(form, "isLoaded", true)
        return form
    }

    function label() {
        return JSON.parse(node.nodeData.labelParameters)
    }

    function item(parentItem, name) {
        var found = findChild(parentItem, name)
        verify(found !== null, name)
        return found
    }

    function layerRow(form, index) {
        var row = null
        tryVerify(function () { row = findChild(form, "labelLayer_" + index); return row !== null })
        return row
    }

    function typeInto(field, text) {
        var target = field.textEditor !== undefined ? field.textEditor : field
        mouseClick(target)
        tryCompare(target, "activeFocus", true)
        target.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text.charAt(i))
    }

    function choose(combo, index) {
        mouseClick(combo)
        var popup = findChild(combo, "comboBoxPopup")
        tryCompare(popup, "opened", true)
        var row = null
        tryVerify(function () { row = findChild(popup.contentItem, "comboBoxRow_" + index); return row !== null })
        mouseClick(row)
        tryCompare(popup, "opened", false)
    }

    // Waits until the stored label satisfies `check`.
    function tryLabel(check, message) {
        tryVerify(function () {
            return node.containsValue("labelParameters") && check(label())
        }, 5000, message)
    }

    function test_newStepIsSavedAndPreviewedAtOnce() {
        var form = createForm()
        compare(label(), { "width": 1181, "height": 590, "dpi": 300, "show": true, "printer": "", "layers": [] })
        var actions = node.getJsonActions()
        compare(actions.length, 1)
        verify(String(actions[0].id) !== "")
        compare(editor.countOf("checkProjectModified"), 1)
        verify(item(form, "labelPrinterBox").isInvalid)

        // The label printer built the preview and said where it is.
        compare(generatedSpy.count, 1)
        var src = generatedSpy.signalArguments[0][0]
        verify(/\/step_label_output\.png$/.test(src), src)
        compare(src, sequence.getPrintLabelSrc())
        verify(testFiles.imageSize(src).width > 0)

        // A second opening keeps the one action.
        var kept = actions[0].id
        form.destroy()
        createForm()
        compare(node.getJsonActions().length, 1)
        compare(node.getJsonActions()[0].id, kept)
    }

    function test_previewFollowsEachBuild() {
        var form = createForm()
        rightPanelSpy.target = form
        form.connectionsReady()
        compare(rightPanelSpy.count, 1)
        compare(rightPanelSpy.signalArguments[0][0], "step-edition-parameters/LabelPreview.qml")
        var preview = createTemporaryObject(previewComponent, testCase, rightPanelSpy.signalArguments[0][1])
        compare(item(preview, "labelPreviewTitle").text, "LabelPreview_Preview")
        compare(preview.imageSource, sequence.getPrintLabelSrc())
        var image = preview.image
        tryCompare(image, "status", Image.Ready)
        verify(!image.cache)
        compare(image.fillMode, Image.PreserveAspectFit)
        compare(image.sourceSize, Qt.size(1181, 590))

        // A new build is read again from the same file.
        var before = generatedSpy.count
        mouseClick(item(form, "addLayerButton"))
        compare(generatedSpy.count, before + 1)
        compare(preview.imageSource, generatedSpy.signalArguments[before][0])
        tryCompare(image, "status", Image.Ready)
    }

    function test_printerChoice() {
        var form = createForm()
        var box = item(form, "labelPrinterBox")
        compare(box.count, 2)
        choose(box, 1)
        compare(form.printerName, "P1")
        verify(!box.isInvalid)
        compare(item(form, "labelWidthField").text, "800")
        compare(item(form, "labelHeightField").text, "400")
        compare(item(form, "labelDpiField").text, "203")
        tryLabel(function (l) { return l.printer === "P1" && l.width === 800 && l.height === 400 && l.dpi === 203 },
                 "P1's label size saved")

        choose(box, 0)
        compare(form.printerName, "")
        verify(box.isInvalid)
        compare(item(form, "labelWidthField").text, "1181")
        compare(item(form, "labelHeightField").text, "590")
        compare(item(form, "labelDpiField").text, "300")
        tryLabel(function (l) { return l.printer === "" && l.width === 1181 && l.height === 590 && l.dpi === 300 },
                 "the default label size saved")
    }

    // A printer with no print queue behind it is marked in the choice; the
    // label keeps its name.
    function test_printerWithoutQueueIsMarked() {
        system.printersWithoutQueue = ["P1"]
        var requests = system.queueRequests
        var form = createForm()
        compare(system.queueRequests, requests + 1)
        var box = item(form, "labelPrinterBox")
        compare(box.count, 2)
        compare(box.model[1].value, "P1")
        verify(box.model[1].text !== "P1" && box.model[1].text.indexOf("P1 (") === 0, box.model[1].text)
        choose(box, 1)
        compare(form.printerName, "P1")
        tryLabel(function (l) { return l.printer === "P1" }, "P1 kept as its name")
        system.printersWithoutQueue = []
        compare(box.model[1].text, "P1")
    }

    // A sequence made on a station with another printer keeps that printer
    // until the user picks one here.
    function test_unknownStoredPrinterIsKept() {
        node.setNodeData("labelParameters", JSON.stringify({ "width": 640, "height": 320, "dpi": 203, "show": true,
                                                             "printer": "Office", "layers": [] }))
        node.setNodeData("actions", JSON.stringify([{ "id": "{label}" }]))
        var form = createForm()
        var box = item(form, "labelPrinterBox")
        compare(form.printerName, "")
        compare(box.currentIndex, -1)
        verify(box.isInvalid)
        // Loading saved and previewed the label with its printer unchanged.
        compare(generatedSpy.count, 1)
        compare(label().printer, "Office")
        compare(label().width, 640)
        mouseClick(item(form, "addLayerButton"))
        compare(label().printer, "Office")

        choose(box, 1)
        tryLabel(function (l) { return l.printer === "P1" }, "P1 chosen")
        choose(box, 0)
        tryLabel(function (l) { return l.printer === "" && l.width === 1181 }, "no printer chosen")
    }

    function test_labelSizeFields() {
        var form = createForm()
        typeInto(item(form, "labelWidthField"), "600")
        tryLabel(function (l) { return l.width === 600 }, "width 600 saved")
        // Only digits are taken; an empty field is written as null.
        typeInto(item(form, "labelDpiField"), "2x03")
        compare(item(form, "labelDpiField").text, "203")
        var heightField = item(form, "labelHeightField")
        mouseClick(heightField)
        tryCompare(heightField, "activeFocus", true)
        heightField.selectAll()
        keyClick(Qt.Key_Delete)
        tryLabel(function (l) { return l.dpi === 203 && l.height === null }, "dpi 203 and an empty height saved")
    }

    function test_storedLabelIsShown() {
        node.setNodeData("labelParameters", JSON.stringify({
            "width": 0, "height": 400, "dpi": 203, "show": true, "printer": "P1",
            "layers": [{ "type": "qrcode", "name": "code", "value": "{{sn}}", "param1": "", "x": 5, "y": 6,
                         "width": 100, "height": 100 },
                       { "type": "text", "name": "title", "value": "Cover", "param1": defaultAppearance,
                         "x": 120, "y": 6 }]
        }))
        node.setNodeData("actions", JSON.stringify([{ "id": "{label}" }]))
        var form = createForm()
        // A zero size takes the default.
        compare(item(form, "labelWidthField").text, "1181")
        compare(item(form, "labelHeightField").text, "400")
        compare(form.printerName, "P1")
        compare(form.layerCount, 2)
        var first = layerRow(form, 0)
        compare(first.layerType, "qrcode")
        compare(first.layerValue, "{{sn}}")
        compare(first.layerX, "5")
        verify(!item(first, "layerHeightField").visible)
        var second = layerRow(form, 1)
        compare(second.layerWidth, "")
        // Loading saves and previews the label as read, missing numbers as null.
        var stored = label()
        compare(stored.width, 1181)
        compare(stored.layers[1].width, null)
        compare(stored.layers[1].name, "title")
        compare(node.getJsonActions()[0].id, "{label}")
        compare(generatedSpy.count, 1)
    }

    function test_keysWithoutFieldsAreKept() {
        node.setNodeData("labelParameters", JSON.stringify({
            "width": 640, "height": 320, "dpi": 203,
            "rotate": 90, "inverted": true, "orientation": "landscape", "margins": [2, 3, 2, 3],
            "layers": [{ "type": "text", "name": "title", "value": "Cover", "param1": defaultAppearance,
                         "x": 120, "y": 6, "width": 200, "height": 40, "align": "center" }]
        }))
        node.setNodeData("actions", JSON.stringify([{ "id": "{label}" }]))
        var form = createForm()
        // The first save, at loading, keeps what the form has no field for.
        var stored = label()
        compare(stored.rotate, 90)
        compare(stored.inverted, true)
        compare(stored.orientation, "landscape")
        compare(stored.margins, [2, 3, 2, 3])
        compare(stored.layers[0].align, "center")
        // So does a save after an edit, which changes only what was edited.
        choose(item(form, "labelPrinterBox"), 1)
        tryLabel(function (label) { return label.printer === "P1" }, "the printer choice saved")
        stored = label()
        compare(stored.rotate, 90)
        compare(stored.orientation, "landscape")
        compare(stored.margins, [2, 3, 2, 3])
        compare(stored.layers[0].align, "center")
        compare(stored.layers[0].name, "title")
        // A layer added by the form has only the form's keys.
        mouseClick(item(form, "addLayerButton"))
        tryLabel(function (label) { return label.layers.length === 2 }, "the new layer saved")
        compare(label().layers[1].align, undefined)
    }

    function test_layersAddMoveAndDelete() {
        var form = createForm()
        var before = generatedSpy.count
        mouseClick(item(form, "addLayerButton"))
        // Add saves and previews at once.
        compare(generatedSpy.count, before + 1)
        compare(label().layers, [{ "name": "Default name", "type": "text", "width": 200, "height": 200, "x": 20,
                                   "y": 20, "value": "Default text", "param1": defaultAppearance }])
        compare(form.selectedLayer, 0)
        mouseClick(item(form, "addLayerButton"))
        mouseClick(item(form, "addLayerButton"))
        compare(form.layerCount, 3)
        compare(form.selectedLayer, 2)
        form.setLayerField(0, "name", "A")
        form.setLayerField(1, "name", "B")
        form.setLayerField(2, "name", "C")
        tryLabel(function (l) { return l.layers.map(function (x) { return x.name }).join("") === "ABC" }, "ABC")

        // A click on a layer selects it.
        mouseClick(item(layerRow(form, 0), "layerContent"), 2, 2)
        compare(form.selectedLayer, 0)
        verify(!item(form, "moveLayerUpButton").enabled)
        verify(!form.moveLayerUp())
        mouseClick(item(form, "moveLayerDownButton"))
        compare(form.selectedLayer, 1)
        tryLabel(function (l) { return l.layers.map(function (x) { return x.name }).join("") === "BAC" }, "BAC")
        mouseClick(item(form, "moveLayerDownButton"))
        compare(form.selectedLayer, 2)
        verify(!item(form, "moveLayerDownButton").enabled)
        verify(!form.moveLayerDown())
        mouseClick(item(form, "moveLayerUpButton"))
        compare(form.selectedLayer, 1)
        tryLabel(function (l) { return l.layers.map(function (x) { return x.name }).join("") === "BAC" }, "BAC again")

        // Delete selects the layer that takes the place.
        mouseClick(item(form, "deleteLayerButton"))
        compare(form.selectedLayer, 1)
        tryLabel(function (l) { return l.layers.map(function (x) { return x.name }).join("") === "BC" }, "BC")
        mouseClick(item(form, "deleteLayerButton"))
        compare(form.selectedLayer, 0)
        tryLabel(function (l) { return l.layers.map(function (x) { return x.name }).join("") === "B" }, "B")

        // A click beside the layers clears the selection; nothing is then moved or deleted.
        mouseClick(form, form.width - 5, form.height - 2)
        compare(form.selectedLayer, -1)
        verify(!item(form, "deleteLayerButton").enabled)
        verify(!form.deleteLayer())
        compare(form.layerCount, 1)
    }

    function test_layerTypeChange() {
        var form = createForm()
        mouseClick(item(form, "addLayerButton"))
        var row = layerRow(form, 0)
        var typeBox = item(row, "layerTypeBox")
        verify(item(row, "layerValueField").visible)
        verify(item(row, "layerAppearanceButton").visible)
        verify(!item(row, "layerFormatBox").visible)
        verify(!item(row, "layerImageSelector").visible)

        // Barcode: the value is the text of the Value field.
        typeInto(item(row, "layerValueField"), "CODE1")
        tryLabel(function (l) { return l.layers[0].value === "CODE1" }, "the text typed")
        choose(typeBox, 4)
        tryLabel(function (l) { return l.layers[0].type === "barcode" && l.layers[0].value === "CODE1" },
                 "a barcode of the text")
        verify(item(row, "layerValueField").visible)
        verify(!item(row, "layerAppearanceButton").visible)
        verify(item(row, "layerHeightField").visible)

        // Date/time: the first format, the width of a date.
        choose(typeBox, 1)
        verify(item(row, "layerFormatBox").visible)
        verify(!item(row, "layerValueField").visible)
        verify(item(row, "layerAppearanceButton").visible)
        tryLabel(function (l) { return l.layers[0].type === "dateTime" && l.layers[0].value === "{{TIME}}"
                                       && l.layers[0].width === 320 }, "a date/time layer")
        choose(item(row, "layerFormatBox"), 2)
        tryLabel(function (l) { return l.layers[0].value === "{{TIMEDATE}}" }, "the time and date format")

        // Text: starts empty.
        choose(typeBox, 0)
        tryLabel(function (l) { return l.layers[0].type === "text" && l.layers[0].value === "" }, "an empty text")

        // Image: starts empty.
        choose(typeBox, 2)
        tryLabel(function (l) { return l.layers[0].type === "image" && l.layers[0].value === "" }, "an image layer")
        verify(item(row, "layerImageSelector").visible)
        verify(!item(row, "layerValueField").visible)
    }

    function test_qrCodeIsSquare() {
        var form = createForm()
        mouseClick(item(form, "addLayerButton"))
        var row = layerRow(form, 0)
        typeInto(item(row, "layerValueField"), "SN-{{sn}}")
        tryLabel(function (l) { return l.layers[0].value === "SN-{{sn}}" }, "the text typed")
        choose(item(row, "layerTypeBox"), 3)
        verify(!item(row, "layerHeightField").visible)
        tryLabel(function (l) { return l.layers[0].type === "qrcode" && l.layers[0].value === "SN-{{sn}}"
                                       && l.layers[0].height === 200 }, "the code keeps the text")
        typeInto(item(row, "layerWidthField"), "150")
        tryLabel(function (l) { return l.layers[0].width === 150 && l.layers[0].height === 150 }, "150 × 150")
    }

    function test_imageKeepsThePictureAspect() {
        var form = createForm()
        mouseClick(item(form, "addLayerButton"))
        var row = layerRow(form, 0)
        choose(item(row, "layerTypeBox"), 2)
        var picture = testFiles.writeImage("logo.png", 400, 130)
        var selector = item(row, "layerImageSelector")
        verify(selector.processBrowserSelection({ "fFPth": picture, "name": "logo.png", "fPath": testFiles.folder }))
        // Copied into the sequence's media, and 200 wide gives 65 high.
        var stored = label().layers[0]
        tryLabel(function (l) { return l.layers[0].value !== "" && l.layers[0].height === 65 }, "200 × 65")
        stored = label().layers[0]
        compare(stored.width, 200)
        // Stored scaled, with the picture's aspect.
        var size = sequence.getImageSize(stored.value)
        verify(size.width > 0 && Math.abs(size.width / size.height - 400 / 130) < 0.01, size)
        compare(selector.displayedValue, stored.value)

        typeInto(item(row, "layerWidthField"), "80")
        tryLabel(function (l) { return l.layers[0].width === 80 && l.layers[0].height === 26 }, "80 × 26")
        typeInto(item(row, "layerHeightField"), "13")
        tryLabel(function (l) { return l.layers[0].height === 13 && l.layers[0].width === 40 }, "40 × 13")
        typeInto(item(row, "layerHeightField"), "0")
        tryLabel(function (l) { return l.layers[0].height === 0 && l.layers[0].width === 1 }, "never below 1")
    }

    function test_fontWindow() {
        var form = createForm()
        mouseClick(item(form, "addLayerButton"))
        var row = layerRow(form, 0)
        var popup = form.fontWindow
        verify(popup.families.length > 0)
        // The layer's own appearance: its family when installed, else the first.
        var family = popup.families[popup.families.length - 1]
        form.setLayerField(0, "param1", family + ", 12, 40, 1, 0, 1, 2")
        mouseClick(item(row, "layerAppearanceButton"))
        tryCompare(popup, "opened", true)
        compare(popup.title, "LabelLayer_Font")
        compare(popup.family, family)
        compare(popup.sizeBox.value, 12)
        verify(popup.italicCheck.checked)
        verify(popup.strikeCheck.checked)
        compare(popup.alignmentBox.currentIndex, 2)

        popup.sizeBox.value = 24
        mouseClick(popup.italicCheck)
        verify(!popup.italicCheck.checked)
        mouseClick(item(popup.contentItem, "okButton"))
        tryCompare(popup, "opened", false)
        tryLabel(function (l) { return l.layers[0].param1 === family + ", 24, 40, 0, 0, 1, 2" }, "the new appearance")

        // Fewer than seven fields: the previous choices, then a whole value.
        form.setLayerField(0, "param1", "Nonsense, 3")
        mouseClick(item(row, "layerAppearanceButton"))
        tryCompare(popup, "opened", true)
        compare(popup.family, family)
        compare(popup.sizeBox.value, 24)
        choose(popup.alignmentBox, 1)
        mouseClick(item(popup.contentItem, "okButton"))
        tryCompare(popup, "opened", false)
        tryLabel(function (l) { return l.layers[0].param1 === family + ", 24, 40, 0, 0, 1, 1" }, "a whole value")

        // A family that is not installed shows the first of the list; Cancel writes nothing.
        form.setLayerField(0, "param1", "No Such Family Here, 30, 40, 0, 0, 0, 0")
        tryLabel(function (l) { return l.layers[0].param1.indexOf("No Such") === 0 }, "the unknown family")
        mouseClick(item(row, "layerAppearanceButton"))
        tryCompare(popup, "opened", true)
        compare(popup.family, popup.families[0])
        mouseClick(item(popup.contentItem, "cancelButton"))
        tryCompare(popup, "opened", false)
        compare(label().layers[0].param1, "No Such Family Here, 30, 40, 0, 0, 0, 0")
    }

    function test_editsCloseTogetherGiveOneSave() {
        var form = createForm({ "saveDelay": 3000 })
        mouseClick(item(form, "addLayerButton"))
        mouseClick(item(form, "addLayerButton"))
        var saves = editor.countOf("checkProjectModified")
        var builds = generatedSpy.count
        mouseClick(item(form, "moveLayerUpButton"))
        verify(form.changeTimer.running)
        mouseClick(item(form, "moveLayerDownButton"))
        form.setLayerField(0, "x", "7")
        form.setLayerField(1, "y", "8")
        compare(editor.countOf("checkProjectModified"), saves)
        tryCompare(form.changeTimer, "running", false, 10000)
        compare(editor.countOf("checkProjectModified"), saves + 1)
        compare(generatedSpy.count, builds + 1)
        compare(label().layers[0].x, 7)
        compare(label().layers[1].y, 8)
    }

    function test_printButtonPrintsTheLabel() {
        var pdf = testFiles.folder + "/label.pdf"
        testFiles.remove(pdf)
        testFiles.printLabelsInto(pdf)
        var form = createForm()
        // Loading and Add only preview: nothing is printed.
        mouseClick(item(form, "addLayerButton"))
        verify(!testFiles.exists(pdf))
        var print = item(form, "labelPrintButton")
        compare(print.toolTip, "LabelPrinterStepParameters_Print_preview")
        form.setLayerField(0, "value", "PRINTED")
        mouseClick(print)
        // Saved, then printed at once.
        compare(label().layers[0].value, "PRINTED")
        verify(testFiles.exists(pdf))
        var page = testFiles.renderPdf(pdf, 300)
        verify(page.ok, page.error)
        // A 1181 × 590 label at 300 dpi, up to two pixels off (whole points).
        verify(Math.abs(page.width - 1181) <= 2, page.width)
        verify(Math.abs(page.height - 590) <= 2, page.height)
        verify(page.darkPixels > 0)
    }
}
