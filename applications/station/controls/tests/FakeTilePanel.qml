import QtQuick 2.15
import QtQuick.Controls 2.15

// Stands for a main-menu panel in the tiles page's tests: the properties
// the tile popup gives it and the answers a test makes it send.
Item {
    property string title
    property string icon
    property bool isActive: false
    property bool isValidClosing: false
    property Popup parentPopup: null

    signal panelOkClicked()
    signal sigError(string message)

    implicitWidth: 400
    implicitHeight: 300
}
