import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0

// The base of the modal popups: centred on the window, it keeps the focus
// and closes only when its owner closes it. While such a popup waits for
// the operator, the automatic logout is paused.
Popup {
    id: root

    property real defMargin: Style.baseHeight
    readonly property real contentX: leftMargin + leftPadding
    readonly property real contentY: topMargin + topPadding
    readonly property real contentW: availableWidth

    // The window's root page holds the popups; without one (a component
    // shown on its own) the window's overlay does.
    parent: (typeof rootPage !== "undefined" && rootPage) ? rootPage : Overlay.overlay
    anchors.centerIn: parent

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: defMargin
    margins: defMargin
    spacing: 2 * defMargin

    implicitWidth: Style.popup.implicitWidth
    implicitHeight: Style.popup.implicitHeight

    background: Rectangle {
        color: Style.popup.backgroundColor
        border.color: Style.popup.borderColor
        border.width: Style.popup.borderWidth
        radius: Style.popup.radius
    }

    // Only a popup the operator can neither click away nor escape holds
    // the logout back.
    readonly property bool blocksLogout: modal && closePolicy === Popup.NoAutoClose
    readonly property QtObject popupBackEnd: BePopup {}

    onAboutToShow: popupBackEnd.openPopup(blocksLogout)
    onClosed: popupBackEnd.closePopup()
}
