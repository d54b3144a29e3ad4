import QtQuick 2.15

// A selection frame that shows and hides itself, as an animated one does.
Rectangle {
    property var graph: null
    property var nodeItem: null
    property bool selected: false
    property int selectedChanges: 0

    objectName: "selfShowingFrame"
    visible: false
    onSelectedChanged: selectedChanges += 1
}
