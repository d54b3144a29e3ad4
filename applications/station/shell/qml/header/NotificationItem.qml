import QtQuick 2.15
import Station.Controls 1.0

// One entry of the notification bar: a glyph with its status light and,
// when expanded, a side button and a text.
Item {
    id: item

    property bool reduced: false
    property bool expanded: false
    property bool transitioning: false
    property bool hideWhenReduced: false
    property bool indented: false
    property bool locked: false

    property string notifIcon: "icon-info-circled"
    property string buttonIcon: ""
    property string expandedText
    property string reducedText
    property string toolTipText: expandedText

    property bool hasError: false
    property bool isConnected: true
    property bool isActive: true
    property bool isNeeded: false
    property bool isLoading: false

    property real spacing: 0
    property real itemHeight: 5 * Style.baseHeight
    property real expandedWidth: 40 * Style.baseWidth
    property real indentWidth: 2 * Style.baseWidth
    readonly property real iconSize: 5 * Style.baseHeight
    readonly property real ledSize: 3 * Style.baseHeight

    property color backgroundColor: Style.widgetBackgroundColor
    property color foregroundColor: Style.widgetForegroundColor

    property bool clickableOnItem: false
    property bool forceShowButton: false

    readonly property bool buttonShown: expanded && enabled && buttonIcon !== ""
                                        && (forceShowButton || (!isConnected && !isLoading))
    readonly property bool textShown: expanded && !transitioning && shownText !== ""
    readonly property string shownText: expanded ? expandedText : reducedText
    readonly property bool ledShown: ledIndicator.visible
    readonly property bool smallLed: reduced || buttonShown
    readonly property color ledColor: ledIndicator.statusColor

    signal clicked()
    signal doubleClicked()

    readonly property real indent: indented ? indentWidth : 0

    visible: !hideWhenReduced || expanded
    height: itemHeight
    width: expanded ? Math.max(expandedWidth, indent + iconSize + spacing + iconSize + spacing
                                                 + label.paintedWidth + spacing)
                    : iconSize + indent

    MouseArea {
        anchors.fill: parent
        enabled: item.clickableOnItem && !item.locked
        onClicked: item.clicked()
        onDoubleClicked: item.doubleClicked()
    }

    UiGlyph {
        id: glyph
        objectName: "notificationGlyph"
        x: item.indent
        anchors.verticalCenter: parent.verticalCenter
        height: item.iconSize
        width: item.iconSize
        name: item.notifIcon
        color: item.hasError ? Style.notifStatusError : item.foregroundColor
        opacity: item.enabled ? 1.0 : 0.3
        toolTip: item.reduced ? item.toolTipText : ""
    }

    UiLedIndicator {
        id: ledIndicator
        objectName: "notificationLed"
        visible: item.enabled && !item.hasError
        width: item.smallLed ? item.ledSize : item.iconSize
        height: width
        x: item.smallLed ? glyph.x + glyph.width - width / 2 : glyph.x + glyph.width + item.spacing
        y: item.smallLed ? glyph.y + glyph.height - height / 2 : (item.height - height) / 2
        isLoading: item.isLoading
        statusColor: !item.isActive ? Style.notifStatusInactive
                   : item.isConnected ? Style.notifStatusConnected : Style.notifStatusNotConnected
        border.color: item.isActive && item.isNeeded
                      ? (item.isConnected ? Style.notifStatusNeededConnected : Style.notifStatusNeededNotConnected)
                      : Style.notifStatusInactive
    }

    UiGlyph {
        id: sideButton
        objectName: "notificationButton"
        visible: item.buttonShown
        enabled: !item.locked
        isButton: true
        x: glyph.x + glyph.width + item.spacing
        anchors.verticalCenter: parent.verticalCenter
        height: item.iconSize
        width: item.iconSize
        name: item.buttonIcon
        color: item.foregroundColor
        onClicked: item.clicked()
    }

    UiLabel {
        id: label
        objectName: "notificationText"
        visible: item.textShown
        x: glyph.x + glyph.width + item.spacing + item.iconSize + item.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: item.shownText
        font: Style.fontLabel
        color: item.foregroundColor
    }
}
