import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The small display elements: labels, separators, tiles, the progress
// bar, the arrow, the menu tab, the circled glyph, and the images the
// library carries.
TestCase {
    id: testCase
    name: "UiDisplayElements"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component { id: labelComponent; UiLabel { text: "Label" } }
    Component { id: separatorComponent; UiSeparator {} }
    Component { id: progressComponent; UiProgressBar { width: 400 } }
    Component { id: menuTabComponent; UiMenuTabTitle { width: 200; text: "Network"; iconName: "icon-network" } }
    Component { id: imageComponent; Image {} }
    Component { id: spyComponent; SignalSpy {} }

    function make(component, properties) {
        var item = createTemporaryObject(component, testCase, properties || {})
        verify(item)
        return item
    }

    function same(a, b) {
        return Qt.colorEqual(a, b)
    }

    function test_label_data() {
        return [
            { tag: "plain", props: {}, colour: Style.foregroundColor, size: Style.fontPointSizeH4 },
            { tag: "error", props: { isError: true }, colour: Style.alarmTextColor, size: Style.fontPointSizeH4 },
            { tag: "success", props: { isSuccess: true }, colour: "green", size: Style.fontPointSizeH4 },
            { tag: "small", props: { isSmall: true }, colour: Style.foregroundColor, size: Style.fontPointSizeH5 },
            { tag: "bigger", props: { isBigger: true }, colour: Style.foregroundColor, size: Style.fontPointSizeH3 },
            { tag: "small wins over bigger", props: { isSmall: true, isBigger: true },
              colour: Style.foregroundColor, size: Style.fontPointSizeH5 },
            { tag: "disabled error", props: { isError: true, enabled: false },
              colour: Style.field.textColorDisabled, size: Style.fontPointSizeH4 }
        ]
    }

    function test_label(data) {
        var label = make(labelComponent, data.props)
        verify(same(label.color, data.colour), label.color + " " + data.colour)
        compare(label.font.pointSize, data.size)
        compare(label.font.family, "Titillium Web")
        compare(label.horizontalAlignment, Text.AlignLeft)
        compare(label.verticalAlignment, Text.AlignVCenter)
        compare(label.wrapMode, Text.WordWrap)
    }

    function test_titles() {
        var panel = make(Qt.createComponent("qrc:/widgets/UiLabelPanelTitle.qml"), { text: "Users" })
        compare(panel.horizontalAlignment, Text.AlignHCenter)
        compare(panel.wrapMode, Text.WordWrap)
        verify(same(panel.color, Style.panelTitleLabel.color))
        compare(panel.font.bold, true)
        var section = make(Qt.createComponent("qrc:/widgets/UiLabelSectionTitle.qml"), { text: "Network" })
        compare(section.verticalAlignment, Text.AlignBottom)
        compare(section.topPadding, 2 * Style.baseHeight)
        compare(section.bottomPadding, -Style.baseHeight)
        verify(same(section.color, Style.widgetBackgroundColor))
        compare(section.font.weight, Font.Medium)
        section.enabled = false
        verify(same(section.color, Style.velmarGrisFonce))
    }

    function test_separator_data() {
        return [
            { tag: "wide and thin", w: 200, h: 6, vertical: false, thickness: 3, length: 197 },
            { tag: "wide and thick", w: 200, h: 40, vertical: false, thickness: Style.baseHeight / 2,
              length: 200 - Style.baseHeight / 2 },
            { tag: "square", w: 30, h: 30, vertical: false, thickness: Style.baseHeight / 2,
              length: 30 - Style.baseHeight / 2 },
            { tag: "tall and thin", w: 4, h: 120, vertical: true, thickness: 2, length: 118 },
            { tag: "tall and thick", w: 50, h: 120, vertical: true, thickness: Style.baseWidth / 2,
              length: 120 - Style.baseWidth / 2 }
        ]
    }

    function test_separator(data) {
        var separator = make(separatorComponent, { width: data.w, height: data.h })
        var bar = findChild(separator, "separatorBar")
        compare(separator.vertical, data.vertical)
        compare(bar.width, data.vertical ? data.thickness : data.length)
        compare(bar.height, data.vertical ? data.length : data.thickness)
        // Centred in the item, to the pixel.
        verify(Math.abs(bar.x - (data.w - bar.width) / 2) <= 0.5)
        verify(Math.abs(bar.y - (data.h - bar.height) / 2) <= 0.5)
        verify(same(bar.color, Style.velmarRouge))
    }

    // On a screen whose base sizes differ, each bar is capped by the base
    // size of the direction it is thick in.
    function test_separatorThicknessFollowsItsAxis() {
        Style.implicitWidth = 960
        try {
            compare(Style.baseWidth, 4)
            compare(Style.baseHeight, 8)
            var horizontal = make(separatorComponent, { width: 200, height: 40 })
            compare(findChild(horizontal, "separatorBar").height, 4)
            var vertical = make(separatorComponent, { width: 50, height: 120 })
            compare(findChild(vertical, "separatorBar").width, 2)
            compare(findChild(vertical, "separatorBar").height, 118)
        } finally {
            Style.implicitWidth = 1920
        }
    }

    function test_tileSeparator() {
        var separator = make(Qt.createComponent("qrc:/widgets/TileSeparator.qml"))
        compare(separator.implicitWidth, 12)
        compare(separator.implicitHeight, 64)
        compare(separator.title, "Empty")
        var image = findChild(separator, "tileSeparatorImage")
        tryCompare(image, "status", Image.Ready)
        compare(image.height, 60)
    }

    function test_tile() {
        var tile = make(Qt.createComponent("qrc:/widgets/UiTile.qml"), { width: 300, height: 200 })
        compare(tile.radius, Style.baseHeight)
        compare(tile.margins, Style.defMargin)
        compare(tile.spacing, Style.defSpacing)
        verify(same(tile.color, Style.backgroundColor))
        compare(tile.contentItem.width, 300 - 2 * Style.defMargin)
        compare(tile.contentItem.x, Style.defMargin)
    }

    function test_glyphCircled() {
        var circled = make(Qt.createComponent("qrc:/widgets/UiGlyphCircled.qml"), { height: 60 })
        var glyph = findChild(circled, "circledGlyph")
        compare(circled.width, 60)
        compare(circled.name, "icon-info-italic")
        compare(glyph.text, glyphFont.code("icon-info-italic"))
        compare(glyph.height, 60 - 3 * Style.baseHeight)
        compare(circled.border.width, Style.baseHeight / 2)
        verify(same(circled.border.color, Style.velmarBleu))
        verify(same(glyph.color, Style.velmarBleu))
        verify(same(circled.color, "transparent"))
    }

    function test_progressBarHiddenUntilTheFirstValue() {
        var bar = make(progressComponent)
        var fill = findChild(bar, "progressBarFill")
        compare(bar.implicitWidth, 48 * Style.baseWidth)
        compare(bar.implicitHeight, Style.baseHeight)
        compare(bar.margins, Style.baseHeight / 6)
        compare(fill.visible, false)
        bar.value = 0.25
        compare(fill.visible, true)
        compare(fill.width, bar.availableWidth * 0.25)
        compare(fill.x, 0)
        // Back to the start value, the bar keeps showing.
        bar.value = 0
        compare(fill.visible, true)
    }

    function test_progressBarInverted() {
        var bar = make(progressComponent, { inverted: true, barColor: "#ff8800" })
        bar.value = 0.5
        var fill = findChild(bar, "progressBarFill")
        compare(fill.width, bar.availableWidth * 0.5)
        compare(fill.x + fill.width, bar.availableWidth)
        verify(same(fill.color, "#ff8800"))
    }

    function test_navigationArrow() {
        var arrow = make(Qt.createComponent("qrc:/widgets/UiNavigationArrow.qml"))
        compare(arrow.width, Style.btBigSize)
        compare(arrow.height, 4)
        compare(arrow.headSize, 12)
        compare(findChild(arrow, "arrowContent").visible, true)
        arrow.showContent = false
        compare(findChild(arrow, "arrowContent").visible, false)
    }

    function test_menuTab() {
        var tab = make(menuTabComponent)
        var clickedSpy = make(spyComponent, { target: tab, signalName: "clicked" })
        var text = findChild(tab, "menuTabText")
        compare(tab.height, Style.menuTabLabel.implicitHeight)
        verify(same(text.color, Style.menuTabLabel.foregroundColor))
        verify(same(tab.color, "transparent"))
        mouseClick(tab)
        compare(clickedSpy.count, 1)
        tab.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(clickedSpy.count, 2)

        tab.highlighted = true
        verify(same(tab.color, Style.menuTabLabel.highlightedBackgroundColor))
        verify(same(text.color, Style.menuTabLabel.highlightedForegroundColor))
        verify(same(findChild(tab, "menuTabIcon").color, Style.menuTabLabel.highlightedForegroundColor))

        tab.isAvailable = false
        compare(tab.height, 0)
        compare(tab.visible, false)
    }

    function test_menuTabWrapsALongTitle() {
        var tab = make(menuTabComponent, { width: 140,
            text: "Directories of the sequences and of the report templates of the station" })
        var text = findChild(tab, "menuTabText")
        compare(text.lineCount, 2)
        compare(text.truncated, true)
        compare(tab.height, Math.max(Style.menuTabLabel.implicitHeight,
                                     text.implicitHeight + Style.menuTabLabel.margin))
    }

    function test_flags_data() {
        return [ { tag: "cz" }, { tag: "de" }, { tag: "es" }, { tag: "fr" }, { tag: "gb" }, { tag: "it" } ]
    }

    function test_flags(data) {
        var image = make(imageComponent, { source: "qrc:/flags/" + data.tag + ".svg" })
        tryCompare(image, "status", Image.Ready)
        compare(image.implicitWidth * 3, image.implicitHeight * 4)
    }

    function test_logo() {
        var image = make(imageComponent, { source: "qrc:/logos/halvo_logo_red" })
        tryCompare(image, "status", Image.Ready)
        verify(image.implicitWidth > 0)
    }

    function test_colourPalettePanel() {
        var panel = make(Style.fullColorPalettePanel)
        var grid = findChild(panel, "fullColorPaletteGrid")
        compare(grid.columns, 20)
        verify(same(panel.color, "#fcc4f4"))
        // One swatch per entry, gaps included.
        compare(grid.children.length - 1, Style.fullColorPalette.length)
    }
}
