import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The field style: which state wins for each mix of inputs, and what each
// state draws; the field background drawn from it.
TestCase {
    id: testCase
    name: "ObjStylesField"
    when: windowShown
    // A test case is hidden unless told otherwise, and so would be its
    // children, which then get no pointer events.
    visible: true
    width: 400
    height: 300

    ObjStylesField {
        id: styles
    }

    UiFieldBackground {
        id: background
        objectName: "fieldBackground"
    }

    function init() {
        styles.enabled = true
        styles.focused = false
        styles.hidden = false
        styles.isInvalid = false
        styles.isSuccess = false
        styles.pressed = false
        styles.readOnly = false
    }

    function colour(value) {
        return Qt.lighter(value, 1.0).toString()
    }

    function apply(inputs) {
        for (var key in inputs)
            styles[key] = inputs[key]
    }

    function test_states_data() {
        var f = Style.field
        var disabled = { background: f.backgroundColorDisabled, border: f.borderColorDisabled,
                         size: f.borderSizeDisabled, text: f.textColorDisabled, opacity: 0.3 }
        return [
            { tag: "normal", inputs: {}, state: "Normal", background: f.backgroundColorNormal,
              border: f.borderColorNormal, size: f.borderSizeNormal, text: f.textColorNormal, opacity: 1 },
            { tag: "disabled", inputs: { enabled: false }, state: "Disabled", background: disabled.background,
              border: disabled.border, size: disabled.size, text: disabled.text, opacity: disabled.opacity },
            { tag: "disabled and invalid", inputs: { enabled: false, isInvalid: true }, state: "Disabled",
              background: disabled.background, border: disabled.border, size: disabled.size,
              text: disabled.text, opacity: disabled.opacity },
            { tag: "disabled, focused, hidden", inputs: { enabled: false, focused: true, hidden: true },
              state: "Disabled", background: disabled.background, border: disabled.border,
              size: disabled.size, text: disabled.text, opacity: disabled.opacity },
            { tag: "hidden", inputs: { hidden: true, isInvalid: true }, state: "Hidden",
              background: Style.noColor, border: Style.noColor, size: 0, text: Style.noColor, opacity: 0 },
            { tag: "invalid and focused", inputs: { isInvalid: true, focused: true }, state: "InvalidFocused",
              background: f.backgroundColorNormal, border: f.borderColorInvalid, size: f.borderSizeSelected,
              text: f.textColorInvalid, opacity: 1 },
            { tag: "invalid", inputs: { isInvalid: true }, state: "Invalid", background: f.backgroundColorNormal,
              border: f.borderColorInvalid, size: f.borderSizeInvalid, text: f.textColorInvalid, opacity: 1 },
            { tag: "invalid over read-only and success", inputs: { isInvalid: true, readOnly: true, isSuccess: true },
              state: "Invalid", background: f.backgroundColorNormal, border: f.borderColorInvalid,
              size: f.borderSizeInvalid, text: f.textColorInvalid, opacity: 1 },
            { tag: "read-only", inputs: { readOnly: true, focused: true, isSuccess: true }, state: "ReadOnly",
              background: f.backgroundColorReadOnly, border: f.borderColorDisabled, size: f.borderSizeSelected,
              text: f.textColorNormal, opacity: 1 },
            { tag: "succeeded and focused", inputs: { isSuccess: true, focused: true }, state: "SucceededFocused",
              background: f.backgroundColorNormal, border: f.borderColorSuccess, size: f.borderSizeSelected,
              text: f.textColorSuccess, opacity: 1 },
            { tag: "succeeded", inputs: { isSuccess: true, pressed: true }, state: "Succeeded",
              background: f.backgroundColorNormal, border: f.borderColorSuccess, size: f.borderSizeInvalid,
              text: f.textColorSuccess, opacity: 1 },
            { tag: "pressed", inputs: { pressed: true, focused: true }, state: "Pressed",
              background: f.backgroundColorNormal, border: f.borderColorNormal, size: f.borderSizeNormal,
              text: f.textColorNormal, opacity: 1 },
            { tag: "focused", inputs: { focused: true }, state: "Focused", background: f.backgroundColorNormal,
              border: f.borderColorSelected, size: f.borderSizeSelected, text: f.textColorNormal, opacity: 1 }
        ]
    }

    function test_states(data) {
        apply(data.inputs)
        compare(styles.state, data.state)
        compare(colour(styles.backgroundColor), colour(data.background))
        compare(colour(styles.borderColor), colour(data.border))
        compare(styles.borderWidth, data.size)
        compare(colour(styles.foregroundColor), colour(data.text))
        compare(styles.foregroundOpacity, data.opacity)
    }

    function test_invalidFocusedOnTheReferenceScreen() {
        apply({ isInvalid: true, focused: true })
        compare(colour(styles.borderColor), "#ff0000")
        compare(colour(styles.foregroundColor), "#b01c22")
        compare(styles.borderWidth, 3)
        // Losing the focus keeps the fault but thins the border.
        styles.focused = false
        compare(styles.borderWidth, 2)
        compare(styles.state, "Invalid")
    }

    function test_returnsToNormal() {
        apply({ enabled: false, isInvalid: true })
        compare(styles.state, "Disabled")
        apply({ enabled: true, isInvalid: false })
        compare(styles.state, "Normal")
        compare(styles.borderWidth, Style.field.borderSizeNormal)
    }

    function test_followsTheTheme() {
        Style.current = Style.theme2
        apply({ readOnly: true })
        compare(colour(styles.backgroundColor), "#673ab7")
        Style.current = Style.themeDefault
        compare(colour(styles.backgroundColor), "#ffffff")
    }

    function test_baseOutputs() {
        compare(styles.maxBorderWidth, Style.field.borderSizeSelected)
        compare(colour(styles.placeholderColor), colour(Style.field.textColorDisabled))
        compare(styles.placeholderOpacity, 0.3)
        compare(styles.fontTitle.pointSize, Style.fontH5.pointSize)
        compare(styles.fontLabel.pointSize, Style.fontH4.pointSize)
        compare(styles.fontText.pointSize, Style.fontH3.pointSize)
        compare(styles.visible, false)
    }

    function test_fieldBackground() {
        compare(background.implicitWidth, Style.field.implicitWidth)
        compare(background.implicitHeight, Style.field.implicitHeight)
        compare(background.radius, Style.field.backgroundRadius)
        compare(background.borderMargin, Style.field.borderSizeSelected + 1)
        compare(background.border.width, Style.field.borderSizeNormal)
        background.isInvalid = true
        background.focused = true
        compare(colour(background.border.color), "#ff0000")
        compare(background.border.width, Style.field.borderSizeSelected)
        background.enabled = false
        compare(colour(background.color), colour(Style.field.backgroundColorDisabled))
        compare(background.border.width, Style.field.borderSizeDisabled)
        background.enabled = true
        background.isInvalid = false
        background.focused = false
        background.readOnly = true
        compare(colour(background.color), colour(Style.field.backgroundColorReadOnly))
        background.readOnly = false
        background.hidden = true
        compare(background.border.width, 0)
        compare(background.color, Style.noColor)
        background.hidden = false
    }
}
