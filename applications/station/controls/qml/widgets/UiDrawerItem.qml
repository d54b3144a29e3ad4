import QtQuick 2.15

// A collapsible section of an accordion. The owner says which section is
// open (`currentIndex`); a section is expanded exactly when its own index is
// that one, and a click on its header only asks the owner to change it.
Item {
    id: drawer

    property string title: "Settings Section"
    property int myIndex: 0
    property int currentIndex: -1
    property real headerHeight: 40
    // What the section shows closed, and open.
    property Component collapsedContent
    property Component expandedContent
    property color headerColor: Style.widgetBackgroundColor
    property color headerTextColor: Style.widgetForegroundColor
    property real contentSpacing: Style.baseHeight / 2
    property int animationDuration: 200

    readonly property bool expanded: myIndex === currentIndex
    // The room an open section without content keeps.
    readonly property real emptyExpandedHeight: 100

    // The header was clicked; currentlyExpanded tells how it was before.
    signal clicked(int index, bool currentlyExpanded)

    readonly property real contentHeight: {
        var content = expanded ? expandedContent : collapsedContent
        if (content)
            return contentSpacing + contentLoader.height
        return expanded ? emptyExpandedHeight : 0
    }

    implicitWidth: 48 * Style.baseWidth
    implicitHeight: headerHeight + contentHeight
    clip: true

    Behavior on implicitHeight {
        NumberAnimation { duration: drawer.animationDuration; easing.type: Easing.InOutQuad }
    }

    Rectangle {
        id: header
        objectName: "drawerHeader"
        width: parent.width
        height: drawer.headerHeight
        color: drawer.headerColor
        activeFocusOnTab: true

        Keys.onSpacePressed: drawer.clicked(drawer.myIndex, drawer.expanded)
        Keys.onReturnPressed: drawer.clicked(drawer.myIndex, drawer.expanded)
        Keys.onEnterPressed: drawer.clicked(drawer.myIndex, drawer.expanded)

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: drawer.clicked(drawer.myIndex, drawer.expanded)
        }

        Text {
            objectName: "drawerTitle"
            anchors.left: parent.left
            anchors.leftMargin: Style.baseWidth
            anchors.right: toggle.left
            anchors.verticalCenter: parent.verticalCenter
            text: drawer.title
            color: drawer.headerTextColor
            font: Style.fontH3B
            elide: Text.ElideRight
        }

        Text {
            id: toggle
            objectName: "drawerToggle"
            anchors.right: parent.right
            anchors.rightMargin: Style.baseWidth
            anchors.verticalCenter: parent.verticalCenter
            width: height
            height: parent.height
            text: drawer.expanded ? "\u25B2" : "\u25BC"
            color: drawer.headerTextColor
            font: Style.fontH3
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: drawer.clicked(drawer.myIndex, drawer.expanded)
            }
        }
    }

    Loader {
        id: contentLoader
        objectName: "drawerContent"
        y: drawer.headerHeight + drawer.contentSpacing
        width: parent.width
        sourceComponent: drawer.expanded ? drawer.expandedContent : drawer.collapsedContent
        opacity: 0

        // A new content fades in while the section opens or closes.
        onLoaded: fadeIn.restart()

        NumberAnimation {
            id: fadeIn
            target: contentLoader
            property: "opacity"
            from: 0
            to: 1
            duration: drawer.animationDuration / 2
        }
    }
}
