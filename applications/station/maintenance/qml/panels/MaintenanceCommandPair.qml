import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// One command row of a controller's maintenance panel: a glyph, the
// command's name and two buttons side by side.
Row {
    id: row

    property string text: ""
    property string firstName: ""
    property string firstTitle: ""
    property string secondName: ""
    property string secondTitle: ""
    readonly property real buttonWidth: Math.max(0, (width - height - 0.3 * width - 3 * spacing) / 2)

    signal firstClicked()
    signal secondClicked()

    height: 5 * Style.baseHeight
    spacing: 5

    Item {
        width: row.height
        height: row.height
        UiGlyph {
            anchors.centerIn: parent
            height: row.height / 2
            name: "icon-uploadsettings"
        }
    }
    UiLabel {
        width: 0.3 * row.width
        height: row.height
        font.bold: true
        text: row.text
    }
    UiButton {
        objectName: row.firstName
        width: row.buttonWidth
        height: row.height
        title: row.firstTitle
        onClicked: row.firstClicked()
    }
    UiButton {
        objectName: row.secondName
        width: row.buttonWidth
        height: row.height
        title: row.secondTitle
        onClicked: row.secondClicked()
    }
}
