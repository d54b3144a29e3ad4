import QtQuick 2.15

// A rounded tile holding a group of items; what is declared inside it sits
// within its margins.
Rectangle {
    id: tile

    property real margins: Style.defMargin
    property real spacing: Style.defSpacing
    default property alias content: contentArea.data
    readonly property alias contentItem: contentArea

    color: Style.backgroundColor
    radius: Style.baseHeight

    Item {
        id: contentArea
        objectName: "tileContent"
        anchors.fill: parent
        anchors.margins: tile.margins
    }
}
