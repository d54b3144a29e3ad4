import QtQuick 2.15

// Stands for the tightening-actions editor in the step edition view's
// test: records the step and the action index it is opened on.
Item {
    property var openedNode: null
    property int openedIndex: -2
    property int openCount: 0

    function openBrowser(node, index) {
        openedNode = node
        openedIndex = index
        ++openCount
    }
}
