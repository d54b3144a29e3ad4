import QtQuick 2.15

// A spinner of twelve dots around the product logo: while running, the dots
// fill in clockwise, then empty clockwise, one step every `stepInterval`.
Item {
    id: indicator

    property bool running: false
    property color foregroundColor: Style.foregroundColor
    property color backgroundColor: "transparent"
    property color borderColor: "transparent"
    property real borderWidth: 2
    // The time between two steps of the dots.
    property int stepInterval: 200

    // The step the dots are at, 0 to 23; dot i is drawn while
    // i < cursor <= 12 + i.
    readonly property alias cursor: d.cursor
    readonly property bool framed: backgroundColor.a > 0 || (borderWidth > 0 && borderColor.a > 0)
    readonly property real diameter: Math.min(width, height) * (framed ? 0.7 : 1)
    readonly property real dotSize: 0.1 * diameter
    readonly property real radius: (diameter - dotSize) / 2

    function isDotDrawn(index) {
        return index < d.cursor && d.cursor <= 12 + index
    }

    // Moves the dots one step on; the timer calls it while running.
    function advance() {
        d.cursor = (d.cursor + 1) % 24
    }

    implicitWidth: 100
    implicitHeight: 100
    visible: running

    onRunningChanged: {
        if (running)
            d.cursor = 0
    }

    QtObject {
        id: d
        property int cursor: 0
        readonly property var offsets: [
            [0, -1], [0.44, -0.75], [0.87, -0.5], [0.88, 0], [0.87, 0.5], [0.44, 0.75],
            [0, 1], [-0.44, 0.75], [-0.87, 0.5], [-0.88, 0], [-0.87, -0.5], [-0.44, -0.75]
        ]
    }

    Timer {
        interval: indicator.stepInterval
        repeat: true
        running: indicator.running
        onTriggered: indicator.advance()
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(indicator.width, indicator.height)
        height: width
        radius: width / 2
        color: indicator.backgroundColor
        border.color: indicator.borderColor
        border.width: indicator.borderWidth
        visible: indicator.framed
    }

    Image {
        objectName: "busyLogo"
        anchors.centerIn: parent
        width: 2.5 * indicator.radius
        height: width
        fillMode: Image.PreserveAspectFit
        source: "qrc:/logos/halvo_logo_red"
        opacity: 0.3
    }

    Repeater {
        objectName: "busyDots"
        model: 12

        Rectangle {
            width: indicator.dotSize
            height: width
            radius: width / 2
            x: indicator.width / 2 + d.offsets[index][0] * indicator.radius - width / 2
            y: indicator.height / 2 + d.offsets[index][1] * indicator.radius - height / 2
            color: indicator.foregroundColor
            visible: indicator.isDotDrawn(index)
        }
    }
}
