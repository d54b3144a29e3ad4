import QtQuick 2.15

// A stand-in of a step panel, for the tests of the page that hosts the
// panels: it holds what the page gives a panel and nothing else.
FocusScope {
    id: root
    objectName: "standInStepPanel"

    // The file name of the panel it stands in for.
    property string panelName: ""
    property var model: null
    property bool isActive: false
    property real leftColumnWidth: 0
}
