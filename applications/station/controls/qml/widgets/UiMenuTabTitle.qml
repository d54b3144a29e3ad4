import QtQuick 2.15

// One tab of a side menu: an icon and a title that may wrap to a second
// line. A tab that is not available takes no room at all.
Rectangle {
    id: tab

    property string text
    property string iconName
    property bool isAvailable: true
    property bool highlighted: false

    signal clicked()

    readonly property color foregroundColor: highlighted ? Style.menuTabLabel.highlightedForegroundColor
                                                         : Style.menuTabLabel.foregroundColor

    visible: isAvailable
    implicitWidth: Style.menuTabLabel.implicitWidth
    implicitHeight: isAvailable ? Math.max(Style.menuTabLabel.implicitHeight,
                                           title.implicitHeight + Style.menuTabLabel.margin)
                                : 0
    height: implicitHeight
    color: highlighted ? Style.menuTabLabel.highlightedBackgroundColor : Style.menuTabLabel.backgroundColor
    // A tab that is not available is hidden, and so out of the tab chain.
    activeFocusOnTab: true

    Keys.onSpacePressed: if (isAvailable) clicked()
    Keys.onReturnPressed: if (isAvailable) clicked()
    Keys.onEnterPressed: if (isAvailable) clicked()

    UiGlyph {
        id: icon
        objectName: "menuTabIcon"
        anchors.left: parent.left
        anchors.leftMargin: Style.menuTabLabel.padding
        anchors.verticalCenter: parent.verticalCenter
        height: Style.menuTabLabel.implicitHeight * Style.menuTabLabel.iconHeightFactor
        visible: tab.iconName.length > 0
        width: visible ? height : 0
        name: tab.iconName
        color: tab.foregroundColor
    }

    Text {
        id: title
        objectName: "menuTabText"
        anchors.left: icon.right
        anchors.leftMargin: Style.menuTabLabel.padding
        anchors.right: parent.right
        anchors.rightMargin: Style.menuTabLabel.padding
        anchors.verticalCenter: parent.verticalCenter
        text: tab.text
        font: Style.menuTabLabel.font
        color: tab.foregroundColor
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    MouseArea {
        objectName: "menuTabMouseArea"
        anchors.fill: parent
        enabled: tab.isAvailable && tab.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.clicked()
    }
}
