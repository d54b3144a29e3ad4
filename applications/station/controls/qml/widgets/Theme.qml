import QtQuick 2.15
import App 1.0

// The station's style constants: the palette, the colours of each role, the
// metrics derived from one base size, the fonts and the sub-styles that
// groups of widgets read (Style.field.borderSizeNormal, Style.list.itemHeight).
//
// Components never read a Theme directly: they read the Style singleton,
// which is a Theme whose switchable colours follow the active theme. A
// theme variant is a Theme that sets some of the switchable colours; the
// ones it leaves alone keep their defaults.
QtObject {
    id: theme

    // -- Palette -------------------------------------------------------

    readonly property color paletteColorBlack: "#030000"

    readonly property color paletteColorNavyBlue: "#080b3a"
    readonly property color paletteColorSubSequenceBlue: "#3f406e"
    readonly property color paletteColorDeepBlue: "#103d6b"
    readonly property color paletteColorMediumBlue: "#134980"
    readonly property color paletteColorToolBlue: "#084987"
    readonly property color paletteColorPureBlue: "#0000ff"
    readonly property color paletteColorStrongBlue: "#2980b9"
    readonly property color paletteColorBlue: "#3498db"
    readonly property color paletteColorSystemBlue: "#5798c6"
    readonly property color paletteColorSkyBlue: "#5ca0cd"
    readonly property color paletteColorPaleBlue: "#c9dbec"

    readonly property color paletteColorDarkRed: "#c0392b"
    readonly property color paletteColorVelmarRed: "#ee1c25"
    readonly property color paletteColorPureRed: "#ff0000"
    readonly property color paletteColorRed: "#e74c3c"
    readonly property color paletteColorLightRed: "#ff6b6b"

    readonly property color paletteColorForestGreen: "#2a7a38"
    readonly property color paletteColorDarkGreen: "#27ae60"
    readonly property color paletteColorSuccessGreen: "#229954"
    readonly property color paletteColorSequenceGreen: "#26a269"
    readonly property color paletteColorBrightGreen: "#3aa94c"
    readonly property color paletteColorScrutationGreen: "#4aaa2b"
    readonly property color paletteColorGreen: "#2ecc71"

    readonly property color paletteColorPumpkin: "#d35400"
    readonly property color paletteColorDarkOrange: "#e67e22"
    readonly property color paletteColorOrange: "#f39c12"
    readonly property color paletteColorYellow: "#f1c40f"

    readonly property color paletteColorDarkPurple: "#8e44ad"
    readonly property color paletteColorPurple: "#9b59b6"
    readonly property color paletteColorOperatorPurple: "#a655b3"
    readonly property color paletteColorVelmarViolet: "#a364bf"
    readonly property color paletteColorLightPurple: "#9c88ff"

    readonly property color paletteColorDarkTurquoise: "#16a085"
    readonly property color paletteColorTurquoise: "#1abc9c"
    readonly property color paletteColorMint: "#4ecdc4"

    readonly property color paletteColorDarkCharcoal: "#303030"
    readonly property color paletteColorMessageGray: "#373737"
    readonly property color paletteColorCharcoal: "#404040"
    readonly property color paletteColorNotificationGray: "#4d4d4d"
    readonly property color paletteColorDarkBlueGray: "#34495e"
    readonly property color paletteColorMediumGray: "#7a7b7a"
    readonly property color paletteColorGray: "#7f8c8d"
    readonly property color paletteColorDisabledGray: "#808080"
    readonly property color paletteColorShadowGray: "#888888"
    readonly property color paletteColorInactiveGray: "#95a5a6"
    readonly property color paletteColorSilver: "#b1b2b3"
    readonly property color paletteColorBorderGray: "#bdbebf"
    readonly property color paletteColorStandardLightGray: "#d3d3d3"
    readonly property color paletteColorLightGray: "#dadcdd"
    readonly property color paletteColorBrightGray: "#eeeeee"
    readonly property color paletteColorVeryLightGray: "#f5f5f5"
    readonly property color paletteColorWhite: "#ffffff"

    readonly property color noColor: "transparent"

    // The palette in the order the diagnostic panel shows it, families
    // apart: greys, blues, greens, reds, oranges, purples, turquoises;
    // noColor entries are the gaps between them.
    readonly property var fullColorPalette: [
        paletteColorBlack, paletteColorDarkCharcoal, paletteColorMessageGray, paletteColorCharcoal,
        paletteColorNotificationGray, paletteColorDarkBlueGray, paletteColorMediumGray, paletteColorGray,
        paletteColorDisabledGray, paletteColorShadowGray, paletteColorInactiveGray, paletteColorSilver,
        paletteColorBorderGray, paletteColorStandardLightGray, paletteColorLightGray, paletteColorBrightGray,
        paletteColorVeryLightGray, paletteColorWhite,
        noColor, noColor,
        paletteColorNavyBlue, paletteColorSubSequenceBlue, paletteColorDeepBlue, paletteColorMediumBlue,
        paletteColorToolBlue, paletteColorPureBlue, paletteColorStrongBlue, paletteColorBlue,
        paletteColorSystemBlue, paletteColorSkyBlue, paletteColorPaleBlue,
        noColor,
        paletteColorForestGreen, paletteColorDarkGreen, paletteColorSuccessGreen, paletteColorSequenceGreen,
        paletteColorBrightGreen, paletteColorScrutationGreen, paletteColorGreen,
        noColor,
        paletteColorDarkRed, paletteColorVelmarRed, paletteColorPureRed, paletteColorRed, paletteColorLightRed,
        noColor,
        paletteColorPumpkin, paletteColorDarkOrange, paletteColorOrange, paletteColorYellow,
        noColor,
        paletteColorDarkPurple, paletteColorPurple, paletteColorOperatorPurple, paletteColorVelmarViolet,
        paletteColorLightPurple,
        noColor,
        paletteColorDarkTurquoise, paletteColorTurquoise, paletteColorMint
    ]

    // A diagnostic panel showing fullColorPalette as a grid of swatches;
    // a screen shows it through a Loader.
    readonly property Component fullColorPalettePanel: Component {
        Rectangle {
            objectName: "fullColorPalettePanel"
            color: "#fcc4f4"
            implicitWidth: swatches.implicitWidth + 2 * theme.defMargin
            implicitHeight: swatches.implicitHeight + 2 * theme.defMargin

            Grid {
                id: swatches
                objectName: "fullColorPaletteGrid"
                anchors.centerIn: parent
                columns: 20
                spacing: theme.baseWidth

                Repeater {
                    model: theme.fullColorPalette

                    Rectangle {
                        width: 4 * theme.baseHeight
                        height: width
                        radius: theme.baseHeight
                        color: modelData
                    }
                }
            }
        }
    }

    // The colours of the series of bar graphs, in order.
    readonly property var barGraphMultiColors: [
        paletteColorMediumGray, paletteColorMediumBlue, paletteColorDarkPurple, paletteColorForestGreen,
        paletteColorDarkOrange, paletteColorStrongBlue, paletteColorVelmarViolet, paletteColorBrightGreen,
        paletteColorOrange, paletteColorSkyBlue, paletteColorLightPurple, paletteColorGreen,
        paletteColorYellow, paletteColorLightGray
    ]

    // -- Role colours --------------------------------------------------

    readonly property color headerBarBackgroundColor: paletteColorDarkCharcoal
    readonly property color headerBarLightBackgroundColor: paletteColorMediumBlue
    readonly property color messageBarBackgroundColor: paletteColorMessageGray
    readonly property color notificationBarBackgroundColor: paletteColorNotificationGray
    readonly property color tilesPageBackgroundColor: paletteColorCharcoal
    readonly property color shadowColor: paletteColorShadowGray
    readonly property color disabledColor: paletteColorDisabledGray

    // The switchable colours: a theme variant sets these, the Style
    // singleton follows the active theme for them.
    property color backgroundColor: paletteColorWhite
    property color foregroundColor: paletteColorMediumBlue
    property color widgetBackgroundColor: paletteColorMediumBlue
    property color widgetBackgroundColorLighter: paletteColorPaleBlue
    property color widgetBackgroundColorDarker: paletteColorDeepBlue
    property color widgetForegroundColor: paletteColorWhite

    // Red words: an error, an alarm. Darker than the palette's reds, so
    // that they read on white, on the fields' pale blue and on the tiles'
    // grey (4.5:1 at least); a red frame or lamp keeps the palette's.
    readonly property color alarmTextColor: "#b01c22"
    // Orange words: a warning. The palette's orange reads on nothing light;
    // this deep one reads on white, pale blue and grey as the red does.
    readonly property color warningTextColor: "#8f3900"

    readonly property color widgetInvalidBorderColor: paletteColorPureRed
    readonly property color widgetSuccessBorderColor: paletteColorForestGreen
    readonly property color widgetFocusedBackgroundColor: paletteColorPureBlue
    readonly property color widgetDisabledBorderColor: paletteColorBorderGray

    readonly property color toolStatusOut: paletteColorOrange
    readonly property color toolStatusNear: paletteColorYellow
    readonly property color toolStatusIn: paletteColorSuccessGreen
    readonly property color toolStatusInactive: paletteColorInactiveGray

    readonly property color notifStatusError: paletteColorPureRed
    readonly property color notifStatusInactive: paletteColorInactiveGray
    readonly property color notifStatusConnected: paletteColorSuccessGreen
    readonly property color notifStatusNotConnected: paletteColorOrange
    readonly property color notifStatusNeededConnected: paletteColorOrange
    readonly property color notifStatusNeededNotConnected: paletteColorPureRed

    readonly property color tileBackgroundColor: paletteColorStandardLightGray
    readonly property color tileDisabledBackgroundColor: paletteColorDisabledGray
    readonly property color previewAreaBackgroundColor: paletteColorVeryLightGray

    readonly property color foregroundStepToolAction: paletteColorToolBlue
    readonly property color foregroundStepScrutation: paletteColorScrutationGreen
    readonly property color foregroundStepOperatorAction: paletteColorOperatorPurple
    readonly property color foregroundStepSystemAction: paletteColorSystemBlue
    readonly property color foregroundStepStartSequence: paletteColorSequenceGreen
    readonly property color foregroundStepEndSequence: paletteColorNavyBlue
    readonly property color foregroundStepSubSequence: paletteColorSubSequenceBlue

    // The older colour names, kept for the screens that still use them.
    readonly property color velmarNoir: paletteColorBlack
    readonly property color velmarBleuFonce: paletteColorNavyBlue
    readonly property color velmarBleu: paletteColorDeepBlue
    readonly property color velmarBleuClair: paletteColorMediumBlue
    readonly property color velmarBleuTresClair: paletteColorSkyBlue
    readonly property color velmarBleuPale: paletteColorPaleBlue
    readonly property color velmarRouge: paletteColorVelmarRed
    readonly property color velmarGrisClair: paletteColorSilver
    readonly property color velmarGrisFonce: paletteColorMediumGray
    readonly property color velmarGrisTresClair: paletteColorVeryLightGray
    readonly property color velmarGrisTresFonce: paletteColorCharcoal
    readonly property color velmarVertFonce: paletteColorForestGreen
    readonly property color velmarVert: paletteColorBrightGreen
    readonly property color velmarViolet: paletteColorVelmarViolet

    // The colour a step of the given category is drawn in; a name that is
    // no step category gives the page's foreground colour.
    function getStepCaterogyColor(categoryName) {
        switch (categoryName) {
        case AppData.C_stepCategoryToolAction: return foregroundStepToolAction
        case AppData.C_stepCategoryPollingAction: return foregroundStepScrutation
        case AppData.C_stepCategoryGuiAction: return foregroundStepOperatorAction
        case AppData.C_stepCategoryProccessing: return foregroundStepSystemAction
        case AppData.C_stepCategorySubSequence: return foregroundStepSubSequence
        case AppData.C_stepCategoryStartSequence: return foregroundStepStartSequence
        case AppData.C_stepCategoryEndSequence: return foregroundStepEndSequence
        }
        return foregroundColor
    }

    // -- Metrics -------------------------------------------------------

    // The screen the sizes are drawn for; every size below follows it.
    property real implicitHeight: 1080
    property real implicitWidth: 1920
    readonly property real baseHeight: implicitHeight / 135
    readonly property real baseWidth: implicitWidth / 240

    readonly property real btSmallSize: 6 * baseHeight
    readonly property real btBigSize: 8 * baseHeight
    readonly property real defMargin: 2 * baseHeight
    readonly property real defSpacing: 2 * baseHeight
    readonly property real headerBarHeight: 128

    readonly property real productionLeftColumnFactor: 0.18
    readonly property real productionRightColumnFactor: 0.15
    readonly property real maintenanceLeftColumnFactor: 0.17
    readonly property real maintenanceRightColumnFactor: 0.2
    readonly property real workspaceGraphRightColumnWidth: 460
    readonly property real workspaceGraphZoomFactor: 0.78
    readonly property real actionParametersWidthFactor: productionLeftColumnFactor + productionRightColumnFactor

    readonly property real buttonShadowXOffset: baseWidth / 8
    readonly property real buttonShadowYOffset: baseHeight / 4
    readonly property real minimumTextSize: 1.5 * baseHeight
    readonly property int animationDuration: 250

    // -- Fonts ---------------------------------------------------------

    readonly property string fontFamily: "Titillium Web"

    readonly property real fontPointSizeT0: 8 * baseHeight
    readonly property real fontPointSizeH0: 4 * baseHeight
    readonly property real fontPointSizeH1: 3.5 * baseHeight
    readonly property real fontPointSizeH2: 3 * baseHeight
    readonly property real fontPointSizeH3: 2.5 * baseHeight
    readonly property real fontPointSizeH4: 2 * baseHeight
    readonly property real fontPointSizeH5: 1.5 * baseHeight

    // The colour words take on a fill of \a background: white or black,
    // whichever stands out more (by the relative luminance readers see).
    function readableTextOn(background) {
        function channel(value) {
            return value <= 0.03928 ? value / 12.92 : Math.pow((value + 0.055) / 1.055, 2.4)
        }
        var luminance = 0.2126 * channel(background.r) + 0.7152 * channel(background.g)
                + 0.0722 * channel(background.b)
        return (luminance + 0.05) * (luminance + 0.05) > 1.05 * 0.05 ? paletteColorBlack : paletteColorWhite
    }

    function makeFont(pointSize, weight) {
        return Qt.font({ family: fontFamily, pointSize: Math.max(1, pointSize), weight: weight, italic: false })
    }

    readonly property font fontT0: makeFont(fontPointSizeT0, Font.Normal)
    readonly property font fontH0: makeFont(fontPointSizeH0, Font.Normal)
    readonly property font fontH1: makeFont(fontPointSizeH1, Font.Normal)
    readonly property font fontH2: makeFont(fontPointSizeH2, Font.Normal)
    readonly property font fontH3: makeFont(fontPointSizeH3, Font.Normal)
    readonly property font fontH4: makeFont(fontPointSizeH4, Font.Normal)
    readonly property font fontH5: makeFont(fontPointSizeH5, Font.Normal)
    readonly property font fontH2M: makeFont(fontPointSizeH2, Font.Medium)
    readonly property font fontH3M: makeFont(fontPointSizeH3, Font.Medium)
    readonly property font fontH2B: makeFont(fontPointSizeH2, Font.Bold)
    readonly property font fontH3B: makeFont(fontPointSizeH3, Font.Bold)

    readonly property font fontMain: fontH0
    readonly property font fontMainSmall: fontH4
    readonly property font fontTileBig: fontT0
    readonly property font fontTitle: fontH2B
    readonly property font fontSmallLabel: fontH5
    readonly property font fontLabel: fontH3M
    readonly property font fontInformation: fontH4
    readonly property font fontButton: fontH2B

    // -- Sub-styles ----------------------------------------------------

    readonly property QtObject brandCorner: QtObject {
        readonly property real margin: 2 * theme.baseHeight
        readonly property real radius: 0
        readonly property real width: 28 * theme.baseWidth
        readonly property real height: 4 * theme.baseHeight
        readonly property color backgroundColor: theme.noColor
    }

    readonly property QtObject brandTab: QtObject {
        readonly property real margin: theme.baseHeight
        readonly property real radius: 2 * theme.baseHeight
        readonly property real width: 96 * theme.baseWidth + margin / 2
        readonly property real height: 10 * theme.baseHeight
        readonly property color backgroundColor: theme.tilesPageBackgroundColor
    }

    // The input fields; the state that picks among these values is
    // ObjStylesField's.
    readonly property QtObject field: QtObject {
        readonly property real implicitWidth: 24 * theme.baseWidth
        // The header line over the value, as in the spin boxes.
        readonly property real implicitHeight: 8 * theme.baseHeight
        // The square of a check box or radio button beside its text.
        readonly property real markSize: 6 * theme.baseHeight

        readonly property real textPaddingLeft: 2 * theme.baseWidth
        readonly property real textPaddingTop: 3 * theme.baseHeight
        readonly property real textPaddingBottom: 0
        readonly property real titlePaddingLeft: 2 * theme.baseWidth
        readonly property real titlePaddingTop: 0.25 * theme.baseHeight

        readonly property real backgroundRadius: 0.5 * theme.baseHeight

        readonly property real borderSizeDisabled: 0.08 * theme.baseHeight
        readonly property real borderSizeInvalid: 0.25 * theme.baseHeight
        readonly property real borderSizeReadOnly: 0.05 * theme.baseHeight
        readonly property real borderSizeNormal: 0.125 * theme.baseHeight
        readonly property real borderSizeSelected: 0.375 * theme.baseHeight

        readonly property color backgroundColorDisabled: theme.velmarGrisTresClair
        readonly property color backgroundColorNormal: theme.widgetBackgroundColorLighter
        readonly property color backgroundColorReadOnly: theme.backgroundColor

        readonly property color borderColorDisabled: theme.disabledColor
        readonly property color borderColorInvalid: theme.widgetInvalidBorderColor
        readonly property color borderColorSuccess: theme.widgetSuccessBorderColor
        readonly property color borderColorNormal: theme.widgetBackgroundColorDarker
        readonly property color borderColorSelected: theme.widgetBackgroundColorDarker

        readonly property color textColorDisabled: theme.velmarGrisFonce
        readonly property color textColorInvalid: theme.alarmTextColor
        readonly property color textColorSuccess: "green"
        readonly property color textColorNormal: theme.foregroundColor

        readonly property real opacityDisabled: 0.3
        readonly property real opacityNormal: 1.0

        readonly property font fontText: theme.fontH3
        readonly property font fontTitle: theme.fontH5
    }

    readonly property QtObject sectionLabel: QtObject {
        readonly property real paddingLeft: 0
        readonly property real paddingTop: 2 * theme.baseHeight
        readonly property real paddingBottom: -theme.baseHeight
        readonly property color color: theme.widgetBackgroundColor
        readonly property color colorDisabled: theme.velmarGrisFonce
        readonly property font fontText: theme.fontH2M
    }

    readonly property QtObject panelTitleLabel: QtObject {
        readonly property color color: theme.widgetBackgroundColorDarker
        readonly property font font: theme.fontH2B
    }

    readonly property QtObject menuTabLabel: QtObject {
        readonly property real implicitWidth: 24 * theme.baseWidth
        readonly property real implicitHeight: 8 * theme.baseHeight
        readonly property real iconHeightFactor: 0.6
        readonly property real padding: theme.baseWidth
        readonly property real margin: 2 * theme.baseWidth
        readonly property color backgroundColor: theme.noColor
        readonly property color foregroundColor: theme.widgetForegroundColor
        readonly property color highlightedBackgroundColor: theme.widgetForegroundColor
        readonly property color highlightedForegroundColor: theme.widgetBackgroundColorDarker
        readonly property font font: theme.fontH3
    }

    readonly property QtObject textArea: QtObject {
        readonly property real implicitWidth: 24 * theme.baseWidth
        readonly property real implicitHeight: 6 * theme.baseHeight
        readonly property real textPaddingBottom: 0.5 * theme.baseHeight
        readonly property real textPaddingLeft: theme.baseWidth
        readonly property real textPaddingTop: 0.5 * theme.baseHeight
    }

    readonly property QtObject list: QtObject {
        readonly property real implicitWidth: 24 * theme.baseWidth
        readonly property real implicitHeight: 6 * theme.baseHeight
        readonly property color headerBackground: theme.widgetBackgroundColorDarker
        readonly property color headerBackgroundDisabled: theme.velmarGrisFonce
        readonly property color headerTextColor: theme.widgetForegroundColor
        readonly property color headerTextColorDisabled: theme.velmarGrisClair
        readonly property color itemBackgroundColorOdd: theme.paletteColorWhite
        readonly property color itemBackgroundColorEven: theme.paletteColorBrightGray
        readonly property color itemBackgroundColorCurrent: theme.velmarBleuPale
        // The current row is framed as well: its pale fill is the colour of
        // the list's own field, so on a short list the fill alone would not
        // show which row is picked.
        readonly property color itemFrameColorCurrent: theme.widgetBackgroundColor
        readonly property real itemFrameWidthCurrent: 0.375 * theme.baseHeight
        readonly property color itemTextColor: theme.foregroundColor
        readonly property color itemTextColorDisabled: theme.velmarGrisFonce
        // The text of a row that tells a failure (a NOK run), dark enough to
        // read on every row background, the current one's too.
        readonly property color itemTextColorFailed: "#a93226"
        readonly property real contentMargins: theme.baseWidth
        readonly property real headerHeight: 6 * theme.baseHeight
        readonly property real itemHeight: 5 * theme.baseHeight
        readonly property int headerAlignment: Text.AlignLeft
        readonly property int itemAlignment: Text.AlignLeft
        readonly property font fontItem: theme.fontH3
        readonly property font fontHeader: theme.fontH2B

        // The background of row index: the current row stands out, the
        // others alternate.
        function itemBackground(index, currentIndex) {
            if (index === currentIndex)
                return itemBackgroundColorCurrent
            return index % 2 === 1 ? itemBackgroundColorOdd : itemBackgroundColorEven
        }
    }

    readonly property QtObject popup: QtObject {
        readonly property real implicitWidth: 128 * theme.baseWidth
        readonly property real implicitHeight: 96 * theme.baseHeight
        readonly property color backgroundColor: theme.velmarGrisTresClair
        readonly property color borderColor: theme.velmarBleu
        readonly property real borderWidth: 0.25 * theme.baseHeight
        readonly property real radius: theme.baseHeight
        readonly property color textColor: theme.velmarBleuFonce
        readonly property font titleFont: theme.fontH2B
        readonly property font textFont: theme.fontH3
    }

    readonly property QtObject prodTiles: QtObject {
        readonly property color backgroundColor: theme.backgroundColor
        readonly property color foregroundColor: "black"
        readonly property real rowSpacing: theme.baseHeight / 2
        readonly property real columnSpacing: theme.baseWidth
        readonly property real buttonSize: theme.btBigSize
        readonly property real iconSize: 4 * theme.baseHeight
        readonly property real rowHeight: 5 * theme.baseHeight
        readonly property real progressBarHeight: 6 * theme.baseHeight
        readonly property QtObject status: QtObject {
            readonly property real margins: theme.baseHeight / 2
            readonly property real radius: theme.baseHeight
            readonly property real width: 12 * theme.baseWidth
            readonly property font font: theme.fontH4
        }
        readonly property font titleFont: theme.fontH2
        readonly property font labelFont: theme.fontH4
        readonly property font clockFont: theme.fontH1
    }

    readonly property QtObject mainPage: QtObject {
        readonly property real smallTileWidth: 30 * theme.baseWidth
        readonly property real smallTileHeight: 40 * theme.baseHeight
        readonly property real smallTileRadius: 4 * theme.baseHeight
        readonly property color pageBackgroundColor: theme.tilesPageBackgroundColor
        readonly property color tileBackgroundColor: theme.backgroundColor
        // Deep enough to read on a tile shaded under the finger.
        readonly property color tileForegroundColor: theme.widgetBackgroundColorDarker
        readonly property font fontTile: theme.fontH1
    }

    readonly property QtObject media: QtObject {
        readonly property color lightBackgroundColor: theme.velmarGrisTresClair
        readonly property color darkBackgroundColor: theme.velmarGrisTresFonce
        readonly property color lightForegroundColor: "black"
        readonly property color darkForegroundColor: "white"
    }

    readonly property QtObject configurationForm: QtObject {
        readonly property real labelWidth: 24 * theme.baseWidth
        // Room for the longest tab title in every language on two lines.
        readonly property real menuWidth: 33 * theme.baseWidth
        readonly property real spinBoxWidth: 32 * theme.baseWidth
        readonly property real spacing: theme.baseWidth
    }
}
