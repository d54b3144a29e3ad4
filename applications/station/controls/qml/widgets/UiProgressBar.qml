import QtQuick 2.15
import QtQuick.Controls 2.15

// A progress bar on a rounded track. The bar stays hidden until the value
// first changes, so that a bar waiting for its first news shows an empty
// track rather than a made-up start.
ProgressBar {
    id: bar

    property color barColor: Style.foregroundColor
    // Fills from right to left.
    property bool inverted: false
    property real margins: Style.baseHeight / 6

    // True once the value has changed.
    readonly property bool started: d.started

    QtObject {
        id: d
        property bool started: false
    }

    onValueChanged: d.started = true

    implicitWidth: 48 * Style.baseWidth
    implicitHeight: Style.baseHeight
    padding: margins

    background: Rectangle {
        color: Style.backgroundColor
        radius: Style.baseHeight / 2
    }

    contentItem: Item {
        implicitHeight: Style.baseHeight - 2 * bar.margins

        Rectangle {
            objectName: "progressBarFill"
            visible: bar.started
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            x: bar.inverted ? parent.width - width : 0
            width: parent.width * bar.visualPosition
            radius: height / 2
            color: bar.barColor
        }
    }
}
