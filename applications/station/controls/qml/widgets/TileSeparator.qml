import QtQuick 2.15

// The ornament between two groups of tiles.
Item {
    id: tileSeparator

    // Names the place in lists of tiles; not shown.
    property string title: "Empty"

    implicitWidth: 12
    implicitHeight: 64

    Image {
        objectName: "tileSeparatorImage"
        anchors.centerIn: parent
        height: Math.max(0, tileSeparator.height - 4)
        fillMode: Image.PreserveAspectFit
        source: "qrc:/icons/tileSeparator.png"
    }
}
