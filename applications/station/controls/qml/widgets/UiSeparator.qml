import QtQuick 2.15

// A bar that parts two groups: horizontal unless the item is taller than
// wide, as thick as half its thin side (at most half the base size of that
// direction), centred along its long side.
Item {
    id: separator

    property color color: Style.velmarRouge

    readonly property bool vertical: height > width
    readonly property real thickness: vertical ? Math.min(width, Style.baseWidth) / 2
                                               : Math.min(height, Style.baseHeight) / 2
    readonly property real length: Math.max(0, (vertical ? height : width) - thickness)

    implicitWidth: Style.btBigSize
    implicitHeight: Style.baseHeight

    Rectangle {
        objectName: "separatorBar"
        anchors.centerIn: parent
        width: separator.vertical ? separator.thickness : separator.length
        height: separator.vertical ? separator.length : separator.thickness
        radius: separator.thickness / 2
        color: separator.color
    }
}
