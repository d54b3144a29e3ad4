import QtQuick 2.15

// A grid of icon buttons to choose among, from a model of entries
// { "icon", "text", "readonly" } (the text is the button's tool tip). In
// exclusive mode the button of currentIndex is the checked one; otherwise
// each click toggles its index in checkedIndexes. The grid is as wide as
// maxWidth allows.
Item {
    id: root

    property var model: []
    property real maxWidth: 64 * Style.baseWidth
    property real spacing: Style.baseWidth
    property real buttonSize: Style.btBigSize
    property int currentIndex: -1
    property var disabledIndexes: []
    property var hiddenIndexes: []
    property bool exclusiveCheck: true
    property var checkedIndexes: []

    readonly property int visibleCount: {
        var visibleEntries = 0
        for (var i = 0; i < d.count; ++i) {
            if (root.hiddenIndexes.indexOf(i) < 0)
                ++visibleEntries
        }
        return visibleEntries
    }
    readonly property int columns: Math.max(1, Math.min(Math.floor(maxWidth / (buttonSize + spacing)), visibleCount))
    readonly property int rows: visibleCount > 0 ? Math.ceil(visibleCount / columns) : 0

    signal selectedIndex(var selectedIndex)
    signal checkedUpdated(var checkedIndexes)

    function setIndex(index) {
        currentIndex = index
    }

    // Whether the entry's button is checked, enabled.
    function isChecked(index) {
        return exclusiveCheck ? index === currentIndex : checkedIndexes.indexOf(index) >= 0
    }

    function isEnabled(index) {
        var entry = d.entry(index)
        if (entry && entry.readonly === true)
            return false
        if (disabledIndexes.indexOf(index) < 0)
            return true
        return exclusiveCheck && checkedIndexes.indexOf(index) >= 0
    }

    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight

    QtObject {
        id: d

        readonly property int count: root.model ? (root.model.length !== undefined ? root.model.length
                                                                                   : (root.model.count || 0)) : 0

        function entry(index) {
            if (!root.model)
                return undefined
            return typeof root.model.get === "function" ? root.model.get(index) : root.model[index]
        }

        function choose(index) {
            root.currentIndex = index
            root.selectedIndex(index)
            if (root.exclusiveCheck)
                return
            var checked = root.checkedIndexes.slice()
            var at = checked.indexOf(index)
            if (at >= 0)
                checked.splice(at, 1)
            else
                checked.push(index)
            root.checkedIndexes = checked
            root.checkedUpdated(checked)
        }
    }

    Grid {
        id: grid
        objectName: "comboButtonsGrid"
        columns: root.columns
        spacing: root.spacing

        Repeater {
            model: d.count

            UiIconButton {
                readonly property var entry: d.entry(index)
                objectName: "comboButton_" + index
                width: root.buttonSize
                height: root.buttonSize
                visible: root.hiddenIndexes.indexOf(index) < 0
                iconName: entry && entry.icon ? entry.icon : ""
                toolTip: entry && entry.text ? entry.text : ""
                checked: root.isChecked(index)
                enabled: root.isEnabled(index)
                onClicked: d.choose(index)
            }
        }
    }
}
