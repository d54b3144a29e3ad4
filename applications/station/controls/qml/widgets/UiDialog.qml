import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0

// A light popup: it does not hold the window, and Escape or a press
// outside closes it. It pauses the automatic logout only when an owner
// makes it modal and not closable by the operator.
Popup {
    id: root

    property real defMargin: Style.baseHeight
    readonly property real contentX: leftMargin + leftPadding
    readonly property real contentY: topMargin + topPadding
    readonly property real contentW: availableWidth

    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: defMargin
    spacing: 2 * defMargin

    background: Rectangle {
        color: Style.popup.backgroundColor
        border.color: Style.popup.borderColor
        border.width: Style.popup.borderWidth
        radius: Style.popup.radius
    }

    readonly property bool blocksLogout: modal && closePolicy === Popup.NoAutoClose
    readonly property QtObject popupBackEnd: BePopup {}

    onAboutToShow: popupBackEnd.openPopup(blocksLogout)
    onClosed: popupBackEnd.closePopup()
}
