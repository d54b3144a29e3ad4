import QtQuick 2.15
import QtQuick.Controls 2.15

// Stands for any main-menu panel in the tiles page's tests: every answer
// the menu reacts to, sent by the test through answer().
Item {
    property string title
    property string icon
    property bool isActive: false
    property bool isValidClosing: false
    property Popup parentPopup: null

    signal sigPanelOkClicked()
    signal sigSetModalMode(bool mode)
    signal panelOkClicked()
    signal panelCloseClicked()
    signal sigPrintReport()
    signal sigViewReport()
    signal sigClose()
    signal sigGeneration(bool generating)
    signal sigError(string message)

    function answer(name, argument) {
        if (argument === undefined)
            this[name]()
        else
            this[name](argument)
    }

    implicitWidth: 400
    implicitHeight: 300
}
