import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Controls 1.4 as Classic
import App 1.0

// A validity date that may also be "permanent". With a title, a read-only
// field shows the date (or "permanent") with the calendar button at its
// right end; without one only the button shows. The button opens a popup
// with a "permanent" box and a calendar from today on; choosing either
// closes it with selectionDone(). Escape or a press outside closes it
// without a word.
UiPickerField {
    id: root

    property string buttonIconNameDefault: "icon-calendar"
    property string date: ""
    property alias isPermanent: backend.isPermanent
    property alias selectedDate: backend.validityDate
    readonly property alias selectedDateString: backend.date
    readonly property alias backend: backend
    readonly property bool popupOpen: popupLoader.item !== null && popupLoader.item.opened

    signal selectionDone(date selectedDate, bool isPermanent)
    signal initDone(date selectedDate, bool isPermanent)

    function clear() {
        backend.isPermanent = true
    }

    // Anything but a valid date (none, an invalid one) leaves the selector permanent.
    function init(validityDate) {
        clear()
        if (validityDate instanceof Date && !isNaN(validityDate.getTime()))
            backend.validityDate = validityDate
        initDone(backend.validityDate, backend.isPermanent)
    }

    buttonIconName: buttonIconNameDefault
    //% "Configure"
    buttonToolTip: qsTrId("UiValidityDateSelector_Configure")
    displayedValue: backend.displayedDate
    onTriggered: popupLoader.active = true
    onDateChanged: backend.date = date

    BeValidityDateSelector {
        id: backend
        Component.onCompleted: date = root.date
    }

    Loader {
        id: popupLoader
        active: false
        sourceComponent: popupComponent
        onLoaded: item.open()
    }

    Component {
        id: popupComponent

        Popup {
            id: popup
            objectName: "validityPopup"
            property bool withSelection: false

            function choose() {
                withSelection = true
                close()
            }

            parent: root
            y: root.height
            width: 400
            padding: Style.baseHeight
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

            onClosed: {
                if (withSelection)
                    root.selectionDone(backend.validityDate, backend.isPermanent)
                // Unloaded at every closing, once the closing is over.
                Qt.callLater(function() { popupLoader.active = false })
            }

            background: Rectangle {
                color: Style.popup.backgroundColor
                border.color: Style.popup.borderColor
                border.width: Style.popup.borderWidth
                radius: Style.popup.radius
            }

            contentItem: Column {
                spacing: Style.baseHeight

                UiCheckBox {
                    id: permanentBox
                    objectName: "permanentCheckBox"
                    //% "Permanent validity"
                    text: qsTrId("UiValidityDateSelector_Permanent_validity")
                    checked: backend.isPermanent
                    // The station's check box sets its state through its
                    // own nextCheckState, which emits no toggled(): the
                    // click is where the new state is known.
                    onClicked: {
                        if (checked) {
                            backend.isPermanent = true
                            popup.choose()
                        }
                    }
                }
                Classic.Calendar {
                    id: calendar
                    objectName: "validityCalendar"
                    width: parent.width
                    height: 300
                    enabled: !permanentBox.checked
                    minimumDate: new Date()
                    selectedDate: backend.isPermanent ? new Date() : backend.validityDate
                    locale: Qt.locale(typeof application !== "undefined" && application
                                      ? application.getCurrentISO639LngCode() : "en")
                    onClicked: {
                        backend.validityDate = date
                        popup.choose()
                    }
                }
            }
        }
    }
}
