import QtQuick 2.15

// Stands for the tightening-actions editor in the step edition view's
// test: records on which step and at which action it was opened.
Item {
    property var openings: []

    function openBrowser(node, actionIndex) {
        openings = openings.concat([{ "node": node, "index": actionIndex }])
    }
}
