import QtQuick 2.15
import App 1.0

// A fixed-point spin box: `value` is an integer in hundredths (with the
// default two decimals), shown as value / factor in the locale's form, so
// that a setting stored as 1234 reads "12.34" ("12,34" on a French
// station). The minus and plus buttons
// repeat while held and speed up the longer they are held (repeatFactors
// beyond repeatThresholds iterations). Every change reaches the owner once,
// through sigValueChanged(value), signalDelay after the last one.
FocusScope {
    id: root

    // Which sources of change are rounded to the step (roundToStep flags).
    enum RoundingFrom {
        Nothing = 0,
        Buttons = 1,
        InputField = 2,
        InternalChanges = 3,
        ExternalChanges = 4,
        AllChanges = 15
    }
    readonly property var roundingFrom: ({ "Nothing": 0, "Buttons": 1, "InputField": 2, "InternalChanges": 3,
                                           "ExternalChanges": 4, "AllChanges": 15 })

    property int value: 0
    property int decimals: 2
    readonly property int factor: Math.pow(10, decimals)
    readonly property real realValue: value / factor
    property int from: 0
    property int to: 100 * factor
    // In scaled values.
    property int stepSize: 1
    property string title: ""
    property string suffix: ""
    property bool redIfEmpty: false
    // Whether the value can be typed; the buttons and arrow keys work either way.
    property bool editable: true
    property int validMinRange: from
    property int validMaxRange: to
    readonly property bool acceptableInput: validMinRange <= value && value <= validMaxRange
    property int roundToStep: 0
    property var repeatFactors: [1, 5, 10]
    property var repeatThresholds: [10, 25]

    // The pause after the last change before it is signalled.
    property int signalDelay: 300
    // Sets closer together than this are taken one at a time: one operator
    // action often arrives twice (button and editor, press and repeat). The
    // last of a burst is applied once the interval has passed, so that the
    // last keystroke of fast typing is never lost.
    property int setGuardInterval: 10
    property int delayToStartRepeat: 500
    property int repeatInterval: 250
    // The station's language writes the number: "12,34" on a French station.
    property var locale: Qt.locale(Numbers.localeName)
    // Whether the locale's group separator shows in the number: a count or a
    // torque reads better with it, an identifier such as a port never does.
    property bool groupDigits: true

    readonly property alias textEditor: editor
    readonly property bool titleAbove: title !== "" && titleMetrics.advanceWidth > d.titleRoom
    readonly property bool isSignalPending: signalTimer.running

    signal sigValueChanged(real contentValue)
    // At once after each change the operator makes (buttons, arrow keys,
    // typing), never for a value set from outside.
    signal valueModified()

    // The step factor of repeat iteration n: 1, then 5 from 10, 10 from 25.
    function stepFactor(iteration) {
        var factorIndex = 0
        for (var i = 0; i < repeatThresholds.length; ++i) {
            if (iteration >= repeatThresholds[i])
                factorIndex = i + 1
        }
        return repeatFactors[Math.min(factorIndex, repeatFactors.length - 1)]
    }

    // Sets the value from a source (a roundingFrom flag), rounded and
    // clamped; true when it changed now.
    function setValue(newValue, source, stepFactorOfSource) {
        var now = Date.now()
        var sinceLast = now - d.lastSet
        if (sinceLast < setGuardInterval) {
            d.pending = { "value": newValue, "source": source, "stepFactor": stepFactorOfSource }
            guardTimer.interval = Math.max(1, setGuardInterval - sinceLast)
            guardTimer.restart()
            return false
        }
        guardTimer.stop()
        d.pending = null
        d.lastSet = now
        var step = stepSize * (stepFactorOfSource || 1)
        var result = newValue
        if ((roundToStep & source) !== 0 && step > 0)
            result = Math.round(result / step) * step
        result = Math.max(from, Math.min(to, Math.round(result)))
        if (result === value)
            return false
        d.storing = true
        value = result
        d.storing = false
        signalTimer.restart()
        if (source !== root.roundingFrom.InputField)
            d.showValue()
        valueModified()
        return true
    }

    function increase(iteration) {
        var stepFactorOfIteration = stepFactor(iteration || 0)
        setValue(value + stepSize * stepFactorOfIteration, root.roundingFrom.Buttons, stepFactorOfIteration)
        editor.forceActiveFocus()
    }

    function decrease(iteration) {
        var stepFactorOfIteration = stepFactor(iteration || 0)
        setValue(value - stepSize * stepFactorOfIteration, root.roundingFrom.Buttons, stepFactorOfIteration)
        editor.forceActiveFocus()
    }

    // The text of a scaled value: in the locale with `decimals` decimals,
    // followed by the suffix unless editing.
    function textFromValue(aValue, editing) {
        var text = Number(aValue / factor).toLocaleString(locale, "f", decimals)
        if (editing || !groupDigits)
            text = text.split(locale.groupSeparator).join("")
        if (editing)
            return text
        return suffix !== "" ? text + " " + suffix : text
    }

    // The scaled value of a text, or NaN.
    function valueFromText(text) {
        var plain = String(text)
        if (suffix !== "")
            plain = plain.split(suffix).join("")
        plain = plain.trim()
        if (plain === "")
            return NaN
        try {
            return Math.round(Number.fromLocaleString(locale, plain) * factor)
        } catch (error) {
            return NaN
        }
    }

    implicitWidth: 32 * Style.baseWidth
    implicitHeight: 8 * Style.baseHeight + (titleAbove ? titleText.height : 0)
    activeFocusOnTab: true
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    onValueChanged: {
        if (d.storing)
            return
        // Set from outside: current already, re-set only when the rules
        // alter it.
        var ruled = value
        var step = stepSize
        if ((roundToStep & root.roundingFrom.ExternalChanges) !== 0 && step > 0)
            ruled = Math.round(ruled / step) * step
        ruled = Math.max(from, Math.min(to, ruled))
        if (ruled !== value) {
            d.storing = true
            value = ruled
            d.storing = false
            signalTimer.restart()
        }
        d.showValue()
    }
    onDecimalsChanged: d.showValue()
    onSuffixChanged: d.showValue()
    onEditableChanged: d.showValue()
    Component.onCompleted: d.showValue()

    QtObject {
        id: d

        property double lastSet: 0
        property var pending: null
        property bool storing: false
        readonly property real titleRoom: Math.max(0, root.width - 2 * (Style.btSmallSize + 2 * Style.baseWidth))

        function showValue() {
            // Only a value that can be typed drops its suffix for the typing.
            editor.text = root.textFromValue(root.value, editor.activeFocus && root.editable)
        }
    }

    Timer {
        id: guardTimer
        onTriggered: {
            var pending = d.pending
            if (pending)
                root.setValue(pending.value, pending.source, pending.stepFactor)
        }
    }

    Timer {
        id: signalTimer
        interval: root.signalDelay
        onTriggered: root.sigValueChanged(root.value)
    }

    TextMetrics {
        id: titleMetrics
        text: root.title
        font: background.styles.fontTitle
    }

    Text {
        id: titleText
        objectName: "spinBoxTitle"
        visible: root.title !== ""
        // Beside the minus button, on its inner side.
        x: root.titleAbove ? 0 : (root.LayoutMirroring.enabled ? minus.x - Style.baseWidth - width
                                                                : minus.x + minus.width + Style.baseWidth)
        y: root.titleAbove ? 0 : background.y + Style.field.titlePaddingTop
        width: root.titleAbove ? root.width : d.titleRoom
        text: root.title
        font: background.styles.fontTitle
        color: background.styles.foregroundColor
        elide: Text.ElideRight
        z: 1
    }

    UiFieldBackground {
        id: background
        objectName: "spinBoxBackground"
        y: root.titleAbove ? titleText.height : 0
        width: root.width
        height: 8 * Style.baseHeight
        enabled: root.enabled
        focused: editor.activeFocus
        isInvalid: root.redIfEmpty && !root.acceptableInput
    }

    UiIconButton {
        id: minus
        objectName: "spinBoxDecrease"
        anchors.left: background.left
        anchors.leftMargin: Style.baseWidth
        anchors.verticalCenter: background.verticalCenter
        width: Style.btSmallSize
        height: Style.btSmallSize
        iconName: "icon-minus"
        //% "Decrease"
        toolTip: qsTrId("UiSpinBox_Decrease")
        enabled: root.enabled && root.value > root.from
        activeFocusOnTab: false
        enableRepeatClicked: true
        delayToStartRepeat: root.delayToStartRepeat
        repeatInterval: root.repeatInterval
        onClicked: root.decrease(0)
        onRepeatClicked: root.decrease(iteration)
    }

    UiIconButton {
        id: plus
        objectName: "spinBoxIncrease"
        anchors.right: background.right
        anchors.rightMargin: Style.baseWidth
        anchors.verticalCenter: background.verticalCenter
        width: Style.btSmallSize
        height: Style.btSmallSize
        iconName: "icon-plus"
        //% "Increase"
        toolTip: qsTrId("UiSpinBox_Increase")
        enabled: root.enabled && root.value < root.to
        activeFocusOnTab: false
        enableRepeatClicked: true
        delayToStartRepeat: root.delayToStartRepeat
        repeatInterval: root.repeatInterval
        onClicked: root.increase(0)
        onRepeatClicked: root.increase(iteration)
    }

    TextInput {
        id: editor
        objectName: "spinBoxEditor"
        focus: true
        anchors.left: minus.right
        anchors.right: plus.left
        anchors.margins: Style.baseWidth
        anchors.verticalCenter: background.verticalCenter
        anchors.verticalCenterOffset: root.title !== "" && !root.titleAbove ? Style.baseHeight : 0
        horizontalAlignment: TextInput.AlignHCenter
        clip: true
        selectByMouse: true
        font: background.styles.fontText
        color: background.styles.foregroundColor
        selectionColor: Style.widgetBackgroundColor
        selectedTextColor: Style.widgetForegroundColor
        readOnly: !root.enabled || !root.editable
        validator: DoubleValidator {
            bottom: root.from / root.factor
            top: root.to / root.factor
            decimals: root.decimals
            notation: DoubleValidator.StandardNotation
            locale: root.locale.name
        }

        onTextEdited: {
            var typed = root.valueFromText(text)
            // A value below the range is left until the operator corrects
            // it: it may be the first digits of a valid one. One above the
            // range is clamped like any other.
            if (!isNaN(typed) && typed >= root.from)
                root.setValue(typed, root.roundingFrom.InputField, 1)
        }
        onActiveFocusChanged: d.showValue()
        onAccepted: d.showValue()
        Keys.onUpPressed: root.increase(0)
        Keys.onDownPressed: root.decrease(0)
    }
}
