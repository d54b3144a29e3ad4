import QtQuick 2.15

// The title of a panel, centred above its content.
Text {
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WordWrap
    font: Style.panelTitleLabel.font
    color: Style.panelTitleLabel.color
}
