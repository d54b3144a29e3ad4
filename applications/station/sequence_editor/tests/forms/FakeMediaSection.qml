import QtQuick 2.15

// Stands for the media section in the generic part's test: records what
// the part asks of it and reports the changes the test makes.
Item {
    property bool enableMedia: false
    property bool noTemplateMode: false
    property bool showTypeSelector: true
    property var loadedNode: null
    property var loadedAction: undefined
    property int loadCount: 0
    property int clearCount: 0

    signal nodeValueChanged(string field, var value)

    function loadData(node, action) {
        loadedNode = node
        loadedAction = action
        ++loadCount
    }

    function clear() {
        ++clearCount
    }

    implicitHeight: 100
}
