import QtQuick 2.15
import "../widgets"

// The station's clock from the `dateTime` context property: hours and
// minutes with a colon that blinks once a second, or the time with
// seconds, optionally under the date.
Rectangle {
    id: root

    property font font: Style.fontLabel
    property color textColor: "black"
    property alias backgroudColor: root.color
    property bool displayDate: false
    property bool displaySeconds: false

    readonly property bool colonShown: !root.displaySeconds && colon.opacity > 0

    // Hours, colon and minutes share one font: the label's own when its
    // line fits the height, else the largest size that fits, as a fitted
    // text picks it. It is their font rather than fitted by each text: a
    // fitted text keeps the width of its unfitted size, which would open a
    // gap after the hours.
    readonly property font timeFont: {
        if (ownMetrics.height <= timeArea.height)
            return root.font
        var heightPerPixel = unitMetrics.height / d.unitPixelSize
        var fitting = heightPerPixel > 0 ? Math.floor(timeArea.height / heightPerPixel) : 0
        return Qt.font({ family: root.font.family, weight: root.font.weight, italic: root.font.italic,
                         pixelSize: Math.max(Style.minimumTextSize, fitting) })
    }

    implicitHeight: 64
    implicitWidth: timeRow.implicitWidth
    color: "transparent"

    Text {
        id: dateText
        objectName: "dateText"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.displayDate ? parent.height * 0.3 : 0
        visible: root.displayDate
        text: dateTime.currentDate
        font: root.font
        color: root.textColor
        fontSizeMode: Text.Fit
        minimumPixelSize: Style.minimumTextSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    FontMetrics {
        id: ownMetrics
        font: root.font
    }
    QtObject {
        id: d
        // The size the line height is measured at, for the ratio of the two.
        readonly property int unitPixelSize: 100
    }
    FontMetrics {
        id: unitMetrics
        font: Qt.font({ family: root.font.family, weight: root.font.weight, italic: root.font.italic,
                        pixelSize: d.unitPixelSize })
    }

    Item {
        id: timeArea
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: root.displayDate ? parent.height * 0.7 : parent.height

        Text {
            id: secondsText
            objectName: "secondsText"
            anchors.fill: parent
            visible: root.displaySeconds
            text: dateTime.currentTime
            font: root.font
            color: root.textColor
            fontSizeMode: Text.Fit
            minimumPixelSize: Style.minimumTextSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        // Hours and minutes keep their place while the colon blinks.
        Row {
            id: timeRow
            anchors.centerIn: parent
            height: parent.height
            visible: !root.displaySeconds

            Text {
                objectName: "hoursText"
                height: parent.height
                text: dateTime.hours
                font: root.timeFont
                color: root.textColor
                verticalAlignment: Text.AlignVCenter
            }
            Text {
                id: colon
                objectName: "colonText"
                height: parent.height
                text: ":"
                font: root.timeFont
                color: root.textColor
                opacity: dateTime.pairSecond ? 1 : 0
                verticalAlignment: Text.AlignVCenter
            }
            Text {
                objectName: "minutesText"
                height: parent.height
                text: dateTime.minutes
                font: root.timeFont
                color: root.textColor
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
