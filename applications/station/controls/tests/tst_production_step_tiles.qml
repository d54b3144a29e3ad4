import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/panels"
import "qrc:/widgets"

// The tiles of the production step panel's right column and the step boxes
// of the left column, on their own: what they show for the values a
// running step gives them.
TestCase {
    id: testCase
    name: "ProductionStepTiles"
    when: windowShown
    visible: true
    width: 600
    height: 900

    Component {
        id: countersComponent
        ProdTileCounters { width: 300 }
    }
    Component {
        id: detailsComponent
        ProdTileDetails { width: 300 }
    }
    Component {
        id: counterRowComponent
        UiCounterItemDelegate { width: 300 }
    }
    Component {
        id: boxComponent
        UiStepNavigationBox {}
    }

    // Positioners lay their children out before the next frame: the tile's
    // size is read once it has been drawn.
    function make(component, properties) {
        var item = createTemporaryObject(component, testCase, properties)
        verify(item !== null)
        waitForRendering(item)
        return item
    }

    function stepInfo(iconName, stepName, info, category) {
        return { isValid: true, iconName: iconName, stepName: stepName, stepInfo: info,
                 category: category, stepType: "testStep" }
    }

    function test_counterLine_data() {
        return [
            { tag: "value alone", value: 3, total: -1, visible: true, text: "3" },
            { tag: "value and total", value: 3, total: 5, visible: true, text: "3/5" },
            { tag: "none done of none", value: 0, total: 0, visible: true, text: "0/0" },
            { tag: "no value", value: -1, total: 5, visible: false, text: "" },
        ]
    }

    function test_counterLine(data) {
        var rows = [{ legendary: "To do", status: "ToDo", value: 2 }]
        var tile = make(countersComponent,
                                         { value: data.value, total: data.total, detailModel: rows })
        verify(tile !== null)
        var line = findChild(tile, "counterText")
        compare(line.visible, data.visible)
        if (data.visible)
            compare(line.text, data.text)
        verify(line.font.pointSize === Style.fontH0.pointSize)
        // The rows show whatever the line does.
        var row = findChild(tile, "UiCounterItemDelegate")
        verify(row !== null)
        verify(row.visible)
        compare(row.valueText, "2")
        // The tile follows its content, rows and brand-corner spacer included.
        verify(tile.height >= row.height + Style.brandCorner.height + Style.defMargin)
    }

    // Without its line the tile is lower by the line and one spacing.
    function test_hiddenLineTakesNoRoom() {
        var withLine = make(countersComponent, { value: 1, total: 2 })
        var without = make(countersComponent, { value: -1, total: 2 })
        var line = findChild(withLine, "counterText")
        compare(withLine.height - without.height, line.height + withLine.spacing)
    }

    function test_counterRowColour_data() {
        return [
            { tag: "ToDo", color: "orange" },
            { tag: "Done", color: "green" },
            { tag: "Fail", color: "red" },
            { tag: "Other", color: Style.velmarGrisClair },
            { tag: "", color: Style.velmarGrisClair },
        ]
    }

    function test_counterRowColour(data) {
        var row = make(counterRowComponent,
                                        { entry: { legendary: "L", status: data.tag, value: 4.6 } })
        verify(row !== null)
        var led = findChild(row, "counterLed")
        verify(led !== null)
        verify(Qt.colorEqual(led.targetColor, data.color))
        // As high as the legend, which is right-aligned in the disabled colour.
        var legend = findChild(row, "counterLegend")
        compare(legend.text, "L")
        compare(legend.horizontalAlignment, Text.AlignRight)
        verify(Qt.colorEqual(legend.color, Style.disabledColor))
        compare(led.targetSize, legend.implicitHeight)
        // The value without decimals, one to two row heights wide.
        var value = findChild(row, "counterValue")
        compare(value.text, "5")
        verify(value.width >= row.rowHeight && value.width <= 2 * row.rowHeight)
    }

    function test_detailsPicture() {
        var tile = make(detailsComponent,
                                         { detailText: "Torque 12 Nm", detailImageSource: ":/icons/tileSeparator.png" })
        var picture = findChild(tile, "detailPicture")
        tryCompare(picture, "status", Image.Ready)
        compare(picture.source, "qrc:/icons/tileSeparator.png")
        compare(picture.fillMode, Image.PreserveAspectFit)
        var area = findChild(tile, "detailPictureArea")
        verify(area.visible)
        compare(area.height, area.width)
        verify(!findChild(tile, "detailImageError").visible)
        var text = findChild(tile, "detailText")
        verify(text.visible)
        compare(text.text, "Torque 12 Nm")
    }

    function test_detailsMissingPicture() {
        var source = pdfFixture.missingFile("screw.png")
        var tile = make(detailsComponent, { detailText: "T", detailImageSource: source })
        var error = findChild(tile, "detailImageError")
        tryCompare(error, "visible", true)
        compare(error.text, "Unavailable image: " + source)
        verify(error.isError)
        verify(!findChild(tile, "detailPicture").visible)
    }

    function test_detailsParts_data() {
        return [
            { tag: "text only", text: "T", source: "", textShown: true, pictureShown: false },
            { tag: "picture only", text: "", source: ":/icons/tileSeparator.png", textShown: false, pictureShown: true },
        ]
    }

    // Each part shows only with its value; the tile's height follows.
    function test_detailsParts(data) {
        var tile = make(detailsComponent, { detailText: data.text, detailImageSource: data.source })
        compare(findChild(tile, "detailText").visible, data.textShown)
        var area = findChild(tile, "detailPictureArea")
        compare(area.visible, data.pictureShown)
        var content = (data.textShown ? findChild(tile, "detailText").height : 0) + (data.pictureShown ? area.height : 0)
        compare(tile.height, content + 2 * tile.margins)
    }

    function test_stepBox_data() {
        return [
            { tag: "no step", info: null, current: false, content: false },
            { tag: "invalid step", info: { isValid: false, iconName: "icon-ok", stepName: "x", stepInfo: "", category: "" },
              current: false, content: false },
            { tag: "other step with icon", info: stepInfo("icon-ok", "Screw", "left", AppData.C_stepCategoryToolAction),
              current: false, content: true, glyph: true, tip: "Screw - left" },
            { tag: "step without icon", info: stepInfo("", "Screw", "", ""), current: false, content: true,
              glyph: false, tip: "Screw" },
            { tag: "current step", info: stepInfo("icon-ok", "Screw", "left", ""), current: true, content: true,
              glyph: true, tip: "" },
        ]
    }

    function test_stepBox(data) {
        var box = make(boxComponent, { stepInfo: data.info, isCurrent: data.current })
        verify(box !== null)
        compare(box.showContent, data.content)
        compare(box.width, data.current ? Style.btBigSize : 0.7 * Style.btBigSize)
        compare(box.height, box.width)
        var background = findChild(box, "boxBackground")
        compare(background.visible, data.content)
        compare(findChild(box, "boxShadow").visible, data.content)
        if (!data.content)
            return
        compare(background.border.width, data.current ? 2 : 1)
        verify(Qt.colorEqual(background.border.color, data.current ? Style.velmarBleu : Style.foregroundColor))
        var glyph = findChild(box, "boxGlyph")
        compare(glyph.visible, data.glyph)
        compare(glyph.height, 0.6 * box.height)
        // The glyph takes the colour of the step's category.
        verify(Qt.colorEqual(glyph.color, Style.getStepCaterogyColor(data.info.category)))
        var name = findChild(box, "boxName")
        compare(name.visible, !data.glyph)
        compare(name.text, "SCREW")
        fuzzyCompare(name.font.pixelSize, box.height / 4, 1)
        compare(findChild(box, "boxToolTip").text, data.tip)
    }

    // The tool tip of a neighbouring step shows while the pointer rests on it.
    function test_stepBoxGlyphColourOfItsCategory() {
        var box = make(boxComponent, { stepInfo: stepInfo("icon-ok", "Screw", "", AppData.C_stepCategoryToolAction) })
        var glyph = findChild(box, "boxGlyph")
        verify(!Qt.colorEqual(Style.getStepCaterogyColor(AppData.C_stepCategoryToolAction), Style.foregroundColor))
        verify(Qt.colorEqual(glyph.color, Style.getStepCaterogyColor(AppData.C_stepCategoryToolAction)))
    }

    function test_stepBoxToolTipOnHover() {
        var box = make(boxComponent, { stepInfo: stepInfo("icon-ok", "Screw", "left", "") })
        var tip = findChild(box, "boxToolTip")
        tip.delay = 0
        mouseMove(box, box.width / 2, box.height / 2)
        tryCompare(tip, "visible", true)
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryCompare(tip, "visible", false)
    }
}
