import QtQuick 2.15

// The text of one header cell.
Text {
    id: root

    leftPadding: Style.baseWidth
    rightPadding: Style.baseWidth
    font: Style.list.fontHeader
    color: enabled ? Style.list.headerTextColor : Style.list.headerTextColorDisabled
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
