import QtQuick 2.15

// The look of an input field, chosen by the first of its states that holds,
// from Disabled down to Normal: a disabled field looks disabled whatever
// else it is, an invalid one shows its fault before it shows its focus.
ObjStylesBase {
    id: styles

    // The widest border any state draws, so that a field can keep room for
    // it and not move when its state changes.
    readonly property real maxBorderWidth: Math.max(Style.field.borderSizeDisabled, Style.field.borderSizeSelected,
                                                    Style.field.borderSizeInvalid, Style.field.borderSizeNormal)

    state: !enabled ? "Disabled"
         : hidden ? "Hidden"
         : isInvalid && focused ? "InvalidFocused"
         : isInvalid ? "Invalid"
         : readOnly ? "ReadOnly"
         : isSuccess && focused ? "SucceededFocused"
         : isSuccess ? "Succeeded"
         : pressed ? "Pressed"
         : focused ? "Focused"
         : "Normal"

    states: [
        State {
            name: "Disabled"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorDisabled
                borderColor: Style.field.borderColorDisabled
                borderWidth: Style.field.borderSizeDisabled
                foregroundColor: Style.field.textColorDisabled
                foregroundOpacity: Style.field.opacityDisabled
            }
        },
        State {
            name: "Hidden"
            PropertyChanges {
                target: styles
                backgroundColor: Style.noColor
                borderColor: Style.noColor
                borderWidth: 0
                foregroundColor: Style.noColor
                foregroundOpacity: 0
            }
        },
        State {
            name: "InvalidFocused"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorNormal
                borderColor: Style.field.borderColorInvalid
                borderWidth: Style.field.borderSizeSelected
                foregroundColor: Style.field.textColorInvalid
                foregroundOpacity: Style.field.opacityNormal
            }
        },
        State {
            name: "Invalid"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorNormal
                borderColor: Style.field.borderColorInvalid
                borderWidth: Style.field.borderSizeInvalid
                foregroundColor: Style.field.textColorInvalid
                foregroundOpacity: Style.field.opacityNormal
            }
        },
        State {
            name: "ReadOnly"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorReadOnly
                borderColor: Style.field.borderColorDisabled
                borderWidth: Style.field.borderSizeSelected
                foregroundColor: Style.field.textColorNormal
                foregroundOpacity: Style.field.opacityNormal
            }
        },
        State {
            name: "SucceededFocused"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorNormal
                borderColor: Style.field.borderColorSuccess
                borderWidth: Style.field.borderSizeSelected
                foregroundColor: Style.field.textColorSuccess
                foregroundOpacity: Style.field.opacityNormal
            }
        },
        State {
            name: "Succeeded"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorNormal
                borderColor: Style.field.borderColorSuccess
                borderWidth: Style.field.borderSizeInvalid
                foregroundColor: Style.field.textColorSuccess
                foregroundOpacity: Style.field.opacityNormal
            }
        },
        State {
            name: "Pressed"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorNormal
                borderColor: Style.field.borderColorNormal
                borderWidth: Style.field.borderSizeNormal
                foregroundColor: Style.field.textColorNormal
                foregroundOpacity: Style.field.opacityNormal
            }
        },
        State {
            name: "Focused"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorNormal
                borderColor: Style.field.borderColorSelected
                borderWidth: Style.field.borderSizeSelected
                foregroundColor: Style.field.textColorNormal
                foregroundOpacity: Style.field.opacityNormal
            }
        },
        State {
            name: "Normal"
            PropertyChanges {
                target: styles
                backgroundColor: Style.field.backgroundColorNormal
                borderColor: Style.field.borderColorNormal
                borderWidth: Style.field.borderSizeNormal
                foregroundColor: Style.field.textColorNormal
                foregroundOpacity: Style.field.opacityNormal
            }
        }
    ]
}
