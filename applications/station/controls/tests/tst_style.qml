import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"

// The style singleton: theme switching, the metrics of the reference
// screen and how they follow another one, the fonts, the step colours and
// the sub-styles that read the switchable colours.
TestCase {
    id: testCase
    name: "Style"

    Theme {
        id: onlyBackground
        backgroundColor: "#123456"
    }

    function cleanup() {
        Style.current = Style.themeDefault
        Style.implicitHeight = 1080
        Style.implicitWidth = 1920
    }

    function colour(value) {
        return Qt.lighter(value, 1.0).toString()
    }

    function switchableNames() {
        return ["backgroundColor", "foregroundColor", "widgetBackgroundColor",
                "widgetBackgroundColorLighter", "widgetBackgroundColorDarker", "widgetForegroundColor"]
    }

    function test_defaultThemeColours() {
        compare(Style.current, Style.themeDefault)
        compare(colour(Style.backgroundColor), "#ffffff")
        compare(colour(Style.foregroundColor), "#134980")
        compare(colour(Style.widgetBackgroundColor), "#134980")
        compare(colour(Style.widgetBackgroundColorLighter), "#c9dbec")
        compare(colour(Style.widgetBackgroundColorDarker), "#103d6b")
        compare(colour(Style.widgetForegroundColor), "#ffffff")
    }

    function test_switchToTheVariantAndBack() {
        Style.current = Style.theme2
        compare(colour(Style.backgroundColor), "#673ab7")
        compare(colour(Style.foregroundColor), "#ffffff")
        compare(colour(Style.widgetBackgroundColor), "#673ab7")
        compare(colour(Style.widgetForegroundColor), "#ffffff")
        // The variant leaves the lighter and darker widget colours alone.
        compare(colour(Style.widgetBackgroundColorLighter), "#c9dbec")
        compare(colour(Style.widgetBackgroundColorDarker), "#103d6b")
        // What reads a switchable colour follows the switch.
        compare(colour(Style.field.backgroundColorReadOnly), "#673ab7")
        compare(colour(Style.field.textColorNormal), "#ffffff")
        Style.current = Style.themeDefault
        compare(colour(Style.backgroundColor), "#ffffff")
        compare(colour(Style.field.backgroundColorReadOnly), "#ffffff")
    }

    function test_partialThemeKeepsTheOtherDefaults() {
        Style.current = onlyBackground
        compare(colour(Style.backgroundColor), "#123456")
        var names = switchableNames()
        for (var i = 1; i < names.length; ++i)
            compare(colour(Style[names[i]]), colour(Style.themeDefault[names[i]]), names[i])
    }

    function test_noThemeMeansTheDefault() {
        Style.current = Style.theme2
        Style.current = null
        compare(colour(Style.backgroundColor), "#ffffff")
        compare(colour(Style.foregroundColor), "#134980")
    }

    function test_paletteIsFixed() {
        Style.current = Style.theme2
        compare(colour(Style.paletteColorVelmarRed), "#ee1c25")
        compare(colour(Style.tilesPageBackgroundColor), "#404040")
        compare(colour(Style.velmarBleu), "#103d6b")
        compare(Style.noColor, Qt.rgba(0, 0, 0, 0))
    }

    function test_metricsOnTheReferenceScreen() {
        compare(Style.implicitHeight, 1080)
        compare(Style.implicitWidth, 1920)
        compare(Style.baseHeight, 8)
        compare(Style.baseWidth, 8)
        compare(Style.btSmallSize, 48)
        compare(Style.btBigSize, 64)
        compare(Style.defMargin, 16)
        compare(Style.defSpacing, 16)
        compare(Style.headerBarHeight, 128)
        compare(Style.buttonShadowXOffset, 1)
        compare(Style.buttonShadowYOffset, 2)
        compare(Style.minimumTextSize, 12)
        compare(Style.animationDuration, 250)
        fuzzyCompare(Style.actionParametersWidthFactor, 0.33, 1e-9)
        compare(Style.field.implicitWidth, 192)
        compare(Style.field.implicitHeight, 64)
        compare(Style.field.borderSizeNormal, 1)
        compare(Style.field.borderSizeSelected, 3)
        compare(Style.list.itemHeight, 40)
        compare(Style.popup.implicitWidth, 1024)
        compare(Style.popup.implicitHeight, 768)
        compare(Style.brandTab.width, 96 * 8 + 4)
    }

    function test_metricsFollowTheScreen() {
        Style.implicitHeight = 540
        Style.implicitWidth = 960
        compare(Style.baseHeight, 4)
        compare(Style.baseWidth, 4)
        compare(Style.btBigSize, 32)
        compare(Style.fontPointSizeH3, 10)
        compare(Style.fontH3.pointSize, 10)
        compare(Style.field.implicitHeight, 32)
    }

    function test_fonts_data() {
        return [
            { tag: "T0", font: Style.fontT0, size: 64, weight: Font.Normal },
            { tag: "H0", font: Style.fontH0, size: 32, weight: Font.Normal },
            { tag: "H1", font: Style.fontH1, size: 28, weight: Font.Normal },
            { tag: "H2", font: Style.fontH2, size: 24, weight: Font.Normal },
            { tag: "H3", font: Style.fontH3, size: 20, weight: Font.Normal },
            { tag: "H4", font: Style.fontH4, size: 16, weight: Font.Normal },
            { tag: "H5", font: Style.fontH5, size: 12, weight: Font.Normal },
            { tag: "H2M", font: Style.fontH2M, size: 24, weight: Font.Medium },
            { tag: "H3M", font: Style.fontH3M, size: 20, weight: Font.Medium },
            { tag: "H2B", font: Style.fontH2B, size: 24, weight: Font.Bold },
            { tag: "H3B", font: Style.fontH3B, size: 20, weight: Font.Bold },
            { tag: "title", font: Style.fontTitle, size: 24, weight: Font.Bold },
            { tag: "label", font: Style.fontLabel, size: 20, weight: Font.Medium },
            { tag: "button", font: Style.fontButton, size: 24, weight: Font.Bold },
            { tag: "tileBig", font: Style.fontTileBig, size: 64, weight: Font.Normal },
            { tag: "fieldText", font: Style.field.fontText, size: 20, weight: Font.Normal },
            { tag: "fieldTitle", font: Style.field.fontTitle, size: 12, weight: Font.Normal }
        ]
    }

    function test_fonts(data) {
        compare(data.font.family, "Titillium Web")
        compare(data.font.pointSize, data.size)
        compare(data.font.weight, data.weight)
        compare(data.font.italic, false)
    }

    function test_stepCategoryColour_data() {
        return [
            { tag: "tool action", category: AppData.C_stepCategoryToolAction, expected: "#084987" },
            { tag: "polling", category: AppData.C_stepCategoryPollingAction, expected: "#4aaa2b" },
            { tag: "operator", category: AppData.C_stepCategoryGuiAction, expected: "#a655b3" },
            { tag: "processing", category: AppData.C_stepCategoryProccessing, expected: "#5798c6" },
            { tag: "sub-sequence", category: AppData.C_stepCategorySubSequence, expected: "#3f406e" },
            { tag: "start", category: AppData.C_stepCategoryStartSequence, expected: "#26a269" },
            { tag: "end", category: AppData.C_stepCategoryEndSequence, expected: "#080b3a" },
            { tag: "unknown", category: "stepCategoryNothing", expected: "#134980" },
            { tag: "empty", category: "", expected: "#134980" },
            { tag: "undefined", category: undefined, expected: "#134980" }
        ]
    }

    function test_stepCategoryColour(data) {
        compare(colour(Style.getStepCaterogyColor(data.category)), data.expected)
    }

    function test_unknownCategoryFollowsTheTheme() {
        Style.current = Style.theme2
        compare(colour(Style.getStepCaterogyColor("stepCategoryNothing")), "#ffffff")
    }

    function test_listRowBackgrounds_data() {
        return [
            { tag: "current row", index: 3, current: 3, expected: "#c9dbec" },
            { tag: "odd row", index: 1, current: 0, expected: "#ffffff" },
            { tag: "even row", index: 2, current: 0, expected: "#eeeeee" },
            { tag: "no current row", index: 0, current: -1, expected: "#eeeeee" }
        ]
    }

    function test_listRowBackgrounds(data) {
        compare(colour(Style.list.itemBackground(data.index, data.current)), data.expected)
    }

    // The relative luminance and contrast ratio of the web's accessibility
    // guidelines: 3 is the least for a shape beside another.
    function luminance(value) {
        var c = Qt.lighter(value, 1.0)
        function channel(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
    function contrast(first, second) {
        var a = luminance(first), b = luminance(second)
        return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
    }

    function test_theCurrentRowsFrameShows_data() {
        return [
            { tag: "default theme", theme: "themeDefault" },
            { tag: "variant theme", theme: "theme2" }
        ]
    }

    // The frame shows against the current row's fill, which is the list
    // field's colour, and against the rows beside it.
    function test_theCurrentRowsFrameShows(data) {
        Style.current = Style[data.theme]
        var frame = Style.list.itemFrameColorCurrent
        for (var beside of [Style.list.itemBackground(2, 2), Style.list.itemBackground(1, 2),
                            Style.list.itemBackground(3, 2)])
            verify(contrast(frame, beside) >= 3, "frame against " + colour(beside) + ": "
                   + contrast(frame, beside).toFixed(2))
    }

    function test_paletteLists() {
        compare(Style.barGraphMultiColors.length, 14)
        compare(colour(Style.barGraphMultiColors[0]), "#7a7b7a")
        compare(colour(Style.barGraphMultiColors[13]), "#dadcdd")
        var palette = Style.fullColorPalette
        compare(colour(palette[0]), "#030000")
        compare(colour(palette[17]), "#ffffff")
        compare(palette[18], Style.noColor)
        compare(palette[19], Style.noColor)
        compare(colour(palette[20]), "#080b3a")
        compare(colour(palette[palette.length - 1]), "#4ecdc4")
    }

    // Reads "group.sub.name" from the style.
    function styleValue(path) {
        var value = Style
        var parts = path.split(".")
        for (var i = 0; i < parts.length; ++i)
            value = value[parts[i]]
        return value
    }

    function checkStyleValue(data) {
        var value = styleValue(data.tag)
        verify(value !== undefined, data.tag + " is missing")
        if (data.font !== undefined) {
            var expected = Style["font" + data.font]
            compare(value.family, "Titillium Web")
            compare(value.pointSize, expected.pointSize)
            compare(value.weight, expected.weight)
        } else if (data.colour !== undefined) {
            compare(colour(value), colour(data.colour))
        } else {
            fuzzyCompare(value, data.value, 1e-9)
        }
    }

    // The colour of each role, under its name, on the default theme.
    function test_roleColours_data() {
        return [
            { tag: "headerBarBackgroundColor", colour: "#303030" },
            { tag: "headerBarLightBackgroundColor", colour: "#134980" },
            { tag: "messageBarBackgroundColor", colour: "#373737" },
            { tag: "notificationBarBackgroundColor", colour: "#4d4d4d" },
            { tag: "tilesPageBackgroundColor", colour: "#404040" },
            { tag: "shadowColor", colour: "#888888" },
            { tag: "disabledColor", colour: "#808080" },
            { tag: "widgetInvalidBorderColor", colour: "#ff0000" },
            { tag: "widgetSuccessBorderColor", colour: "#2a7a38" },
            { tag: "widgetFocusedBackgroundColor", colour: "#0000ff" },
            { tag: "widgetDisabledBorderColor", colour: "#bdbebf" },
            { tag: "toolStatusOut", colour: "#f39c12" },
            { tag: "toolStatusNear", colour: "#f1c40f" },
            { tag: "toolStatusIn", colour: "#229954" },
            { tag: "toolStatusInactive", colour: "#95a5a6" },
            { tag: "notifStatusError", colour: "#ff0000" },
            { tag: "notifStatusInactive", colour: "#95a5a6" },
            { tag: "notifStatusConnected", colour: "#229954" },
            { tag: "notifStatusNotConnected", colour: "#f39c12" },
            { tag: "notifStatusNeededConnected", colour: "#f39c12" },
            { tag: "notifStatusNeededNotConnected", colour: "#ff0000" },
            { tag: "tileBackgroundColor", colour: "#d3d3d3" },
            { tag: "tileDisabledBackgroundColor", colour: "#808080" },
            { tag: "previewAreaBackgroundColor", colour: "#f5f5f5" },
            { tag: "velmarNoir", colour: "#030000" },
            { tag: "velmarBleuFonce", colour: "#080b3a" },
            { tag: "velmarBleu", colour: "#103d6b" },
            { tag: "velmarBleuClair", colour: "#134980" },
            { tag: "velmarBleuTresClair", colour: "#5ca0cd" },
            { tag: "velmarBleuPale", colour: "#c9dbec" },
            { tag: "velmarRouge", colour: "#ee1c25" },
            { tag: "velmarGrisClair", colour: "#b1b2b3" },
            { tag: "velmarGrisFonce", colour: "#7a7b7a" },
            { tag: "velmarGrisTresClair", colour: "#f5f5f5" },
            { tag: "velmarGrisTresFonce", colour: "#404040" },
            { tag: "velmarVertFonce", colour: "#2a7a38" },
            { tag: "velmarVert", colour: "#3aa94c" },
            { tag: "velmarViolet", colour: "#a364bf" }
        ]
    }

    function test_roleColours(data) {
        checkStyleValue(data)
    }

    // Every entry of the sub-styles, by the name the screens read it by,
    // on the reference screen (base size 8 both ways) and the default theme.
    function test_subStyles_data() {
        return [
            { tag: "brandCorner.margin", value: 16 },
            { tag: "brandCorner.radius", value: 0 },
            { tag: "brandCorner.width", value: 224 },
            { tag: "brandCorner.height", value: 32 },
            { tag: "brandCorner.backgroundColor", colour: "transparent" },
            { tag: "brandTab.margin", value: 8 },
            { tag: "brandTab.radius", value: 16 },
            { tag: "brandTab.width", value: 772 },
            { tag: "brandTab.height", value: 80 },
            { tag: "brandTab.backgroundColor", colour: "#404040" },

            { tag: "field.implicitWidth", value: 192 },
            { tag: "field.implicitHeight", value: 64 },
            { tag: "field.markSize", value: 48 },
            { tag: "field.textPaddingLeft", value: 16 },
            { tag: "field.textPaddingTop", value: 24 },
            { tag: "field.textPaddingBottom", value: 0 },
            { tag: "field.titlePaddingLeft", value: 16 },
            { tag: "field.titlePaddingTop", value: 2 },
            { tag: "field.backgroundRadius", value: 4 },
            { tag: "field.borderSizeDisabled", value: 0.64 },
            { tag: "field.borderSizeInvalid", value: 2 },
            { tag: "field.borderSizeReadOnly", value: 0.4 },
            { tag: "field.borderSizeNormal", value: 1 },
            { tag: "field.borderSizeSelected", value: 3 },
            { tag: "field.backgroundColorDisabled", colour: "#f5f5f5" },
            { tag: "field.backgroundColorNormal", colour: "#c9dbec" },
            { tag: "field.backgroundColorReadOnly", colour: "#ffffff" },
            { tag: "field.borderColorDisabled", colour: "#808080" },
            { tag: "field.borderColorInvalid", colour: "#ff0000" },
            { tag: "field.borderColorSuccess", colour: "#2a7a38" },
            { tag: "field.borderColorNormal", colour: "#103d6b" },
            { tag: "field.borderColorSelected", colour: "#103d6b" },
            { tag: "field.textColorDisabled", colour: "#7a7b7a" },
            { tag: "field.textColorInvalid", colour: "#b01c22" },
            { tag: "field.textColorSuccess", colour: "green" },
            { tag: "field.textColorNormal", colour: "#134980" },
            { tag: "field.opacityDisabled", value: 0.3 },
            { tag: "field.opacityNormal", value: 1 },
            { tag: "field.fontText", font: "H3" },
            { tag: "field.fontTitle", font: "H5" },

            { tag: "sectionLabel.paddingLeft", value: 0 },
            { tag: "sectionLabel.paddingTop", value: 16 },
            { tag: "sectionLabel.paddingBottom", value: -8 },
            { tag: "sectionLabel.color", colour: "#134980" },
            { tag: "sectionLabel.colorDisabled", colour: "#7a7b7a" },
            { tag: "sectionLabel.fontText", font: "H2M" },
            { tag: "panelTitleLabel.color", colour: "#103d6b" },
            { tag: "panelTitleLabel.font", font: "H2B" },

            { tag: "menuTabLabel.implicitWidth", value: 192 },
            { tag: "menuTabLabel.implicitHeight", value: 64 },
            { tag: "menuTabLabel.iconHeightFactor", value: 0.6 },
            { tag: "menuTabLabel.padding", value: 8 },
            { tag: "menuTabLabel.margin", value: 16 },
            { tag: "menuTabLabel.backgroundColor", colour: "transparent" },
            { tag: "menuTabLabel.foregroundColor", colour: "#ffffff" },
            { tag: "menuTabLabel.highlightedBackgroundColor", colour: "#ffffff" },
            { tag: "menuTabLabel.highlightedForegroundColor", colour: "#103d6b" },
            { tag: "menuTabLabel.font", font: "H3" },

            { tag: "textArea.implicitWidth", value: 192 },
            { tag: "textArea.implicitHeight", value: 48 },
            { tag: "textArea.textPaddingBottom", value: 4 },
            { tag: "textArea.textPaddingLeft", value: 8 },
            { tag: "textArea.textPaddingTop", value: 4 },

            { tag: "list.implicitWidth", value: 192 },
            { tag: "list.implicitHeight", value: 48 },
            { tag: "list.headerBackground", colour: "#103d6b" },
            { tag: "list.headerBackgroundDisabled", colour: "#7a7b7a" },
            { tag: "list.headerTextColor", colour: "#ffffff" },
            { tag: "list.headerTextColorDisabled", colour: "#b1b2b3" },
            { tag: "list.itemTextColor", colour: "#134980" },
            { tag: "list.itemTextColorDisabled", colour: "#7a7b7a" },
            { tag: "list.contentMargins", value: 8 },
            { tag: "list.headerHeight", value: 48 },
            { tag: "list.itemHeight", value: 40 },
            { tag: "list.headerAlignment", value: Text.AlignLeft },
            { tag: "list.itemAlignment", value: Text.AlignLeft },
            { tag: "list.fontItem", font: "H3" },
            { tag: "list.fontHeader", font: "H2B" },

            { tag: "popup.implicitWidth", value: 1024 },
            { tag: "popup.implicitHeight", value: 768 },
            { tag: "popup.backgroundColor", colour: "#f5f5f5" },
            { tag: "popup.borderColor", colour: "#103d6b" },
            { tag: "popup.borderWidth", value: 2 },
            { tag: "popup.radius", value: 8 },
            { tag: "popup.textColor", colour: "#080b3a" },
            { tag: "popup.titleFont", font: "H2B" },
            { tag: "popup.textFont", font: "H3" },

            { tag: "prodTiles.backgroundColor", colour: "#ffffff" },
            { tag: "prodTiles.foregroundColor", colour: "black" },
            { tag: "prodTiles.rowSpacing", value: 4 },
            { tag: "prodTiles.columnSpacing", value: 8 },
            { tag: "prodTiles.buttonSize", value: 64 },
            { tag: "prodTiles.iconSize", value: 32 },
            { tag: "prodTiles.rowHeight", value: 40 },
            { tag: "prodTiles.progressBarHeight", value: 48 },
            { tag: "prodTiles.status.margins", value: 4 },
            { tag: "prodTiles.status.radius", value: 8 },
            { tag: "prodTiles.status.width", value: 96 },
            { tag: "prodTiles.status.font", font: "H4" },
            { tag: "prodTiles.titleFont", font: "H2" },
            { tag: "prodTiles.labelFont", font: "H4" },
            { tag: "prodTiles.clockFont", font: "H1" },

            { tag: "mainPage.smallTileWidth", value: 240 },
            { tag: "mainPage.smallTileHeight", value: 320 },
            { tag: "mainPage.smallTileRadius", value: 32 },
            { tag: "mainPage.pageBackgroundColor", colour: "#404040" },
            { tag: "mainPage.tileBackgroundColor", colour: "#ffffff" },
            { tag: "mainPage.tileForegroundColor", colour: "#103d6b" },
            { tag: "mainPage.fontTile", font: "H1" },

            { tag: "media.lightBackgroundColor", colour: "#f5f5f5" },
            { tag: "media.darkBackgroundColor", colour: "#404040" },
            { tag: "media.lightForegroundColor", colour: "black" },
            { tag: "media.darkForegroundColor", colour: "white" },

            { tag: "configurationForm.labelWidth", value: 192 },
            { tag: "configurationForm.menuWidth", value: 264 },
            { tag: "configurationForm.spinBoxWidth", value: 256 },
            { tag: "configurationForm.spacing", value: 8 }
        ]
    }

    function test_subStyles(data) {
        checkStyleValue(data)
    }
}
