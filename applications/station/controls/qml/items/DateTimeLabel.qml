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
                font: root.font
                color: root.textColor
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: Style.minimumTextSize
                verticalAlignment: Text.AlignVCenter
            }
            Text {
                id: colon
                objectName: "colonText"
                height: parent.height
                text: ":"
                font: root.font
                color: root.textColor
                opacity: dateTime.pairSecond ? 1 : 0
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: Style.minimumTextSize
                verticalAlignment: Text.AlignVCenter
            }
            Text {
                objectName: "minutesText"
                height: parent.height
                text: dateTime.minutes
                font: root.font
                color: root.textColor
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: Style.minimumTextSize
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
