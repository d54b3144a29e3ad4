import QtQuick 2.15
import QtQuick.Controls 2.15

// A time field with hour and minute tumblers (and an AM/PM tumbler in the
// 12-hour mode, where hour 0 reads 12). OK keeps the day of selectedTime
// with the chosen hour and minute, and emits activated().
UiPickerField {
    id: root

    property var selectedTime: undefined
    property bool is24: true
    readonly property bool tumblersOpen: popup.opened
    readonly property bool tumblersMoving: hoursTumbler.moving || minutesTumbler.moving || periodTumbler.moving
    // The hour and minute the tumblers show, read again each time they stop.
    readonly property int chosenHour: d.hour
    readonly property int chosenMinute: d.minute

    signal activated()

    // A date sets the selected time; anything else sets now.
    function set(date) {
        selectedTime = (date instanceof Date && !isNaN(date.getTime())) ? date : new Date()
    }

    // Takes the chosen hour and minute on the day of the selected time.
    function accept() {
        var day = (selectedTime instanceof Date && !isNaN(selectedTime.getTime())) ? selectedTime : new Date()
        selectedTime = new Date(day.getFullYear(), day.getMonth(), day.getDate(), d.hour, d.minute)
        popup.close()
        activated()
    }

    buttonIconName: "icon-clock"
    //% "Set the time"
    buttonToolTip: qsTrId("UiTimePicker_Configure")
    onTriggered: popup.open()

    QtObject {
        id: d
        property int hour: 0
        property int minute: 0

        function twoDigits(value) {
            return value < 10 ? "0" + value : String(value)
        }
        // The text of an hour entry: in the 12-hour mode entry 0 is 12.
        function hourText(index) {
            return twoDigits(!root.is24 && index === 0 ? 12 : index)
        }
        function preset() {
            var time = (root.selectedTime instanceof Date && !isNaN(root.selectedTime.getTime()))
                    ? root.selectedTime : new Date()
            var h = time.getHours()
            if (root.is24) {
                hoursTumbler.currentIndex = h
            } else {
                hoursTumbler.currentIndex = h >= 12 ? h - 12 : h
                periodTumbler.currentIndex = h >= 12 ? 1 : 0
            }
            minutesTumbler.currentIndex = time.getMinutes()
            read()
        }
        function read() {
            var h = hoursTumbler.currentIndex
            if (!root.is24 && periodTumbler.currentIndex === 1)
                h += 12
            hour = h
            minute = minutesTumbler.currentIndex
        }
    }

    Popup {
        id: popup
        objectName: "tumblersPopup"
        y: root.height
        padding: Style.baseHeight
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAboutToShow: d.preset()

        background: Rectangle {
            color: Style.popup.backgroundColor
            border.color: Style.popup.borderColor
            border.width: Style.popup.borderWidth
            radius: Style.popup.radius
        }

        contentItem: Row {
            spacing: Style.baseWidth

            Tumbler {
                id: hoursTumbler
                objectName: "hoursTumbler"
                model: root.is24 ? 24 : 12
                onMovingChanged: if (!moving) d.read()
                onCurrentIndexChanged: if (!moving) d.read()
                delegate: tumblerEntry
                readonly property var textOf: d.hourText
            }
            Tumbler {
                id: minutesTumbler
                objectName: "minutesTumbler"
                model: 60
                onMovingChanged: if (!moving) d.read()
                onCurrentIndexChanged: if (!moving) d.read()
                delegate: tumblerEntry
                readonly property var textOf: d.twoDigits
            }
            Tumbler {
                id: periodTumbler
                objectName: "periodTumbler"
                visible: !root.is24
                model: ["AM", "PM"]
                onMovingChanged: if (!moving) d.read()
                onCurrentIndexChanged: if (!moving) d.read()
                delegate: tumblerEntry
                readonly property var textOf: function(index) { return index === 0 ? "AM" : "PM" }
            }
            UiIconButton {
                objectName: "okButton"
                anchors.verticalCenter: parent.verticalCenter
                width: Style.btSmallSize
                height: Style.btSmallSize
                iconName: "icon-ok"
                toolTip: qsTrId("FileBrowserPanel_OK")
                enabled: !root.tumblersMoving
                onClicked: root.accept()
            }
        }
    }

    Component {
        id: tumblerEntry
        Text {
            objectName: "entry" + index
            text: Tumbler.tumbler ? Tumbler.tumbler.textOf(index) : ""
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler ? Tumbler.tumbler.visibleItemCount / 2 : 1)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: Style.fontH3
            color: Style.popup.textColor
        }
    }
}
