import QtQuick 2.15

// The rounded background of an input field, coloured by the field's state.
Rectangle {
    id: background

    property bool focused: false
    property bool hidden: false
    property bool isInvalid: false
    property bool isSuccess: false
    property bool pressed: false
    property bool readOnly: false

    // Room a field keeps inside its background so that its content does not
    // move when the border grows.
    property real borderMargin: styles.maxBorderWidth + 1

    // The computed style, for the field's text to share.
    readonly property alias styles: styles

    implicitWidth: Style.field.implicitWidth
    implicitHeight: Style.field.implicitHeight
    radius: Style.field.backgroundRadius
    color: styles.backgroundColor
    border.color: styles.borderColor
    border.width: styles.borderWidth

    ObjStylesField {
        id: styles
        enabled: background.enabled
        focused: background.focused
        hidden: background.hidden
        isInvalid: background.isInvalid
        isSuccess: background.isSuccess
        pressed: background.pressed
        readOnly: background.readOnly
    }
}
