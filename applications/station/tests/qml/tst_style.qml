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
        compare(Style.field.implicitHeight, 48)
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
        compare(Style.field.implicitHeight, 24)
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
}
