import QtQuick 2.15

// An invisible item carrying the computed look of one widget: the widget
// binds its inputs (focused, isInvalid, enabled, …) and draws itself with the
// outputs. This base gives the outputs their plain values; ObjStylesField
// picks them by the state of the field.
Item {
    visible: false

    // Inputs, besides the item's own `enabled`.
    property bool focused: false
    property bool hidden: false
    property bool isInvalid: false
    property bool isSuccess: false
    property bool pressed: false
    property bool readOnly: false

    // Outputs.
    property color backgroundColor: Style.backgroundColor
    property color borderColor: Style.foregroundColor
    property real borderWidth: Style.field.borderSizeNormal
    property color foregroundColor: Style.foregroundColor
    property real foregroundOpacity: 1
    property color placeholderColor: Style.field.textColorDisabled
    property real placeholderOpacity: Style.field.opacityDisabled
    property font fontTitle: Style.fontH5
    property font fontLabel: Style.fontH4
    property font fontText: Style.fontH3
}
