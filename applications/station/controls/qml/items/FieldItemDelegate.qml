import QtQuick 2.15
import App 1.0
import "../widgets"

// One field of a tool (`field` is a DGuiField): its label, its target in a
// block coloured by how close the current value stands, and the current
// value. A field that is not visible takes no room.
Item {
    id: root

    property var field: typeof modelData !== "undefined" ? modelData : null

    // A value of the field as the station's language writes it.
    function shownValue(value) {
        return value === undefined || value === null ? "" : Numbers.text(String(value))
    }
    property real fieldsSpacing: 4

    readonly property bool shown: field !== null && field !== undefined && field.visible
    readonly property bool grouped: shown && field.grouped
    readonly property real columnWidth: Math.max(0, (width - 3 * fieldsSpacing) / 4)
    readonly property color targetColor: {
        if (!shown || field.proximity === undefined)
            return "red"
        switch (field.proximity) {
        case DGuiField.CePvIn: return Style.toolStatusIn
        case DGuiField.CePvNear: return Style.toolStatusNear
        case DGuiField.CePvNA: return Style.toolStatusInactive
        case DGuiField.CePvOut: return Style.toolStatusOut
        default: return "red"
        }
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 40 * Style.baseWidth
    height: shown ? 40 : 0
    visible: shown

    Text {
        objectName: "labelText"
        x: 0
        width: 2 * root.columnWidth + root.fieldsSpacing
        height: parent.height
        text: root.shown ? root.field.name : ""
        font: Style.fontH4
        color: Style.foregroundColor
        // A long label takes two lines, smaller if need be, rather than
        // losing its end.
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        fontSizeMode: Text.Fit
        minimumPixelSize: Style.minimumTextSize
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    Rectangle {
        id: targetBlock
        objectName: "targetBlock"
        x: 2 * (root.columnWidth + root.fieldsSpacing)
        width: root.grouped ? 2 * root.columnWidth + root.fieldsSpacing : root.columnWidth
        height: parent.height
        radius: 8
        color: root.targetColor

        Text {
            objectName: "targetText"
            anchors.fill: parent
            // The tool's values come with a decimal point: shown in the station's language.
            text: root.shown ? root.shownValue(root.field.target) : ""
            font: Style.fontH4
            color: Style.readableTextOn(targetBlock.color)
            fontSizeMode: Text.Fit
            minimumPixelSize: Style.minimumTextSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Text {
        objectName: "currentText"
        x: 3 * (root.columnWidth + root.fieldsSpacing)
        width: root.columnWidth
        height: parent.height
        visible: !root.grouped
        text: root.shown ? root.shownValue(root.field.current) : ""
        font: Style.fontH4
        color: "grey"
        fontSizeMode: Text.Fit
        minimumPixelSize: Style.minimumTextSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
