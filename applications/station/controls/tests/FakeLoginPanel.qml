import QtQuick 2.15

// Stands for the login panel in the root page's tests.
FocusScope {
    property bool cancelAllowed: true

    signal panelOkClicked()
}
