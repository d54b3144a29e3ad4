import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// One step tile of the steps toolbar: the step's glyph, in its category's
// colour, with the step's name as tooltip. It is also the face of the
// floating copy that is dragged into the graph; the copy's title is the
// step kind, which the edges read when the copy is dropped on them.
Rectangle {
    id: root

    // The step kind tag ("tightening" …).
    property string title: ""
    property string iconName: ""
    property string category: ""
    property string toolTip: ""

    implicitWidth: 64
    implicitHeight: 64
    radius: Style.baseHeight
    color: Style.backgroundColor
    border.width: 1
    border.color: Style.getStepCaterogyColor(category)

    UiGlyph {
        anchors.centerIn: parent
        height: parent.height * 0.6
        name: root.iconName
        // The lightest step colours are shaded a little on the white tile, so
        // that every icon stands out from it (3:1 at least).
        color: Qt.darker(Style.getStepCaterogyColor(root.category), 1.2)
    }
}
