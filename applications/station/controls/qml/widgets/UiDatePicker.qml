import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls 1.4 as Classic

// A date field with a calendar below it. Choosing a day sets selectedDate;
// the popup closing, with or without a choice, emits activated() and the
// owner formats displayedValue with dateFormat.
UiPickerField {
    id: root

    property string dateFormat: "yyyy-MM-dd"
    property var selectedDate: undefined
    readonly property bool calendarOpen: popup.opened
    readonly property alias calendar: calendar

    signal activated()

    // A date sets the selected date; anything else sets now.
    function set(date) {
        selectedDate = (date instanceof Date && !isNaN(date.getTime())) ? date : new Date()
    }

    buttonIconName: "icon-calendar"
    //% "Calendar"
    buttonToolTip: qsTrId("UiDatePicker_Calendar")
    onTriggered: popup.open()

    function choose(date) {
        selectedDate = date
        popup.close()
    }

    Popup {
        id: popup
        objectName: "calendarPopup"
        y: root.height
        width: 400
        height: 400
        padding: Style.baseHeight
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        onAboutToShow: {
            var preset = root.selectedDate instanceof Date && !isNaN(root.selectedDate.getTime())
                    ? root.selectedDate : new Date()
            calendar.selectedDate = preset
            // The language may have changed since the last time.
            calendar.locale = Qt.locale(typeof application !== "undefined" && application
                                        ? application.getCurrentISO639LngCode() : "en")
        }
        onClosed: root.activated()

        background: Rectangle {
            color: Style.popup.backgroundColor
            border.color: Style.popup.borderColor
            border.width: Style.popup.borderWidth
            radius: Style.popup.radius
        }

        contentItem: Classic.Calendar {
            id: calendar
            objectName: "calendar"
            focus: true
            onClicked: root.choose(date)
        }
    }
}
