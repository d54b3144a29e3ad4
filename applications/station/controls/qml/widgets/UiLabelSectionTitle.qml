import QtQuick 2.15

// The title above a group of fields, sitting on the group's top edge.
Text {
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignBottom
    wrapMode: Text.WordWrap
    font: Style.sectionLabel.fontText
    color: enabled ? Style.sectionLabel.color : Style.sectionLabel.colorDisabled
    leftPadding: Style.sectionLabel.paddingLeft
    topPadding: Style.sectionLabel.paddingTop
    bottomPadding: Style.sectionLabel.paddingBottom
}
