import QtQuick 2.15

// A text label: left-aligned, vertically centred, wrapped; red when it tells
// of an error, green when it tells of a success.
Text {
    id: label

    property bool isError: false
    property bool isSuccess: false
    property bool isSmall: false
    property bool isBigger: false

    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WordWrap
    color: styles.foregroundColor
    font: isSmall ? Style.fontH5 : isBigger ? Style.fontH3 : Style.fontH4

    ObjStylesField {
        id: styles
        enabled: label.enabled
        isInvalid: label.isError
        isSuccess: label.isSuccess
    }
}
