import QtQuick 2.15
import QtQuick.Controls 2.15

// A labelled slider with an optional field showing its value. The field
// can be typed into: the typed value is taken fieldEditDelay after the last
// keystroke (an emptied field is left alone). However the value changes,
// valueUpdated(value) reports it once, valueUpdateDelay after the last
// change, so that a drag does not flood the owner.
FocusScope {
    id: root

    property string title: ""
    property real from: 0
    property real to: 100
    property real stepSize: 1
    property real value: 0
    property font font: Style.field.fontText
    property real labelWidth: title !== "" ? 24 * Style.baseWidth : 0
    property bool showValue: true
    // Decimals shown and accepted; 0 means whole numbers.
    property int precision: 0

    property int fieldEditDelay: 500
    property int valueUpdateDelay: 200

    readonly property alias slider: slider
    readonly property alias valueField: valueField
    readonly property bool isUpdatePending: updateTimer.running

    signal pressed()
    signal released()
    signal valueUpdated(var value)

    implicitWidth: 64 * Style.baseWidth
    implicitHeight: Math.max(Style.field.implicitHeight, slider.implicitHeight)

    onValueChanged: updateTimer.restart()

    Timer {
        id: updateTimer
        interval: root.valueUpdateDelay
        onTriggered: root.valueUpdated(root.value)
    }

    Text {
        id: label
        objectName: "sliderLabel"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: root.labelWidth
        visible: root.title !== ""
        text: root.title
        font: root.font
        color: root.enabled ? Style.foregroundColor : Style.field.textColorDisabled
        elide: Text.ElideRight
    }

    Slider {
        id: slider
        objectName: "sliderControl"
        anchors.left: label.visible ? label.right : parent.left
        anchors.leftMargin: label.visible ? Style.baseWidth : 0
        anchors.right: valueField.visible ? valueField.left : parent.right
        anchors.rightMargin: valueField.visible ? Style.baseWidth : 0
        anchors.verticalCenter: parent.verticalCenter
        from: root.from
        to: root.to
        stepSize: root.stepSize
        snapMode: Slider.SnapAlways
        value: root.value
        focus: true
        onMoved: root.value = value
        onPressedChanged: {
            if (pressed)
                root.pressed()
            else
                root.released()
        }
    }

    UiTextField {
        id: valueField
        objectName: "sliderValueField"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 12 * Style.baseWidth
        visible: root.showValue
        enabled: root.enabled
        horizontalAlignment: TextInput.AlignHCenter
        commitDelay: root.fieldEditDelay
        disableBarecodeListen: true
        externalValue: root.value.toFixed(root.precision)
        validator: root.precision > 0 ? decimalValidator : integerValidator
        onSigTextChanged: {
            // An emptied field, or a number beyond the range, is left for
            // the operator to correct.
            if (contentText === "" || !acceptableInput)
                return
            var typed = Number(contentText)
            if (!isNaN(typed))
                root.value = Math.max(root.from, Math.min(root.to, typed))
        }

        DoubleValidator {
            id: decimalValidator
            bottom: root.from
            top: root.to
            decimals: root.precision
            notation: DoubleValidator.StandardNotation
            locale: "C"
        }

        IntValidator {
            id: integerValidator
            bottom: Math.ceil(root.from)
            top: Math.floor(root.to)
        }
    }
}
