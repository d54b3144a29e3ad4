import QtQuick 2.15

// The base of every button of the interface: a face over a shadow that
// moves with the pointer states, and the input rules the whole station
// shares. Besides plain, middle, right, double and long clicks it offers
// auto-repeat while held (enableRepeatClicked) and hold-to-confirm
// (validationTime > 0): a button that must be held until its progress bar
// is full before it emits validation(), so that a slip of the finger does
// not start anything. In that mode clicked() and longClicked() are never
// emitted, by the pointer or the keyboard.
//
// The subclasses (UiButton, UiIconButton) put their glyph and title into
// the face through `content`.
Item {
    id: root

    property string toolTip: ""
    property string iconName: ""
    property string checkedIcon: ""
    property bool highlight: false

    property color backgroundColor: Style.widgetBackgroundColor
    property color foregroundColor: Style.widgetForegroundColor
    property color highlightColor: Style.widgetInvalidBorderColor
    property color focusBorderColor: Style.paletteColorNavyBlue

    // Loaded inside the face.
    property Component content: null
    property real contentRadius: Math.min(face.width, face.height) / 2
    property int animationDuration: Style.animationDuration / 5

    property bool checkable: false
    property bool checked: false
    property bool disableLongClicked: false
    property bool disableDoubleClicked: false

    property bool enableRepeatClicked: false
    property int delayToStartRepeat: 500
    property int repeatInterval: 250

    // The hold time confirmation buttons use, for owners to assign.
    readonly property int activeValidationTime: 1500
    property int validationTime: 0
    // How often the confirmation progress is updated.
    property int validationTickInterval: 50
    // How long the green tick stays after a confirmation.
    property int validatedSignDuration: 2000
    // The red cross of a cancelled confirmation blinks every
    // cancelledSignInterval, cancelledSignCycles times, then disappears.
    property int cancelledSignInterval: 500
    property int cancelledSignCycles: 6

    // The progress of the running confirmation, 0 to 1.
    readonly property real validationProgress: d.progress
    readonly property bool isPressed: d.pressActive
    readonly property bool isHovered: mouseArea.containsMouse
    readonly property bool isRepeating: repeatDelay.running || repeatTimer.running
    // Delay before a held press counts as a long click.
    property alias pressAndHoldInterval: mouseArea.pressAndHoldInterval

    signal clicked()
    signal middleClicked()
    signal rightClicked()
    signal doubleClicked()
    signal longClicked()
    signal repeatClicked(int iteration)
    signal pressed()
    signal released()
    signal moving(real deltaX, real deltaY)
    signal validation()

    implicitWidth: Style.btBigSize
    implicitHeight: Style.btBigSize
    activeFocusOnTab: true

    QtObject {
        id: d

        property bool pressActive: false
        property point pressPoint: Qt.point(0, 0)
        property bool toolTipAllowed: true
        // Set once the auto-repeat has fired for the current press: the
        // release then ends the repeat and is no click of its own.
        property bool repeated: false
        property real progress: 0
        property double validationStart: 0

        // The first state that holds gives the face colour, how far the
        // face moves onto its shadow (0, half or all of the offset) and
        // whether the shadow shows.
        readonly property var face: {
            var bg = root.backgroundColor
            if (!root.enabled && root.checked)
                return { "color": Qt.darker(bg, 2), "shift": 0.5, "shadow": false }
            if (!root.enabled)
                return { "color": Style.disabledColor, "shift": 0.5, "shadow": false }
            if (d.pressActive && mouseArea.containsMouse)
                return { "color": Qt.darker(bg, 3), "shift": 1, "shadow": true }
            if (d.pressActive)
                return { "color": Qt.darker(bg, 1.5), "shift": 1, "shadow": true }
            if (root.checked && mouseArea.containsMouse)
                return { "color": Qt.darker(bg, 1.2), "shift": 1, "shadow": true }
            if (root.checked)
                return { "color": Qt.darker(bg, 2), "shift": 1, "shadow": true }
            if (mouseArea.containsMouse)
                return { "color": Qt.darker(bg, 1.2), "shift": 0, "shadow": true }
            return { "color": bg, "shift": 0, "shadow": true }
        }

        function press(x, y) {
            pressActive = true
            pressPoint = Qt.point(x, y)
            toolTipAllowed = true
            repeated = false
            root.pressed()
            if (root.validationTime > 0)
                startValidation()
            else if (root.enableRepeatClicked)
                repeatDelay.start()
        }

        function release() {
            if (!pressActive)
                return
            pressActive = false
            pressPoint = Qt.point(0, 0)
            root.released()
            if (validationTimer.running)
                cancelValidation()
            stopRepeat()
        }

        function activate() {
            if (root.checkable)
                root.checked = !root.checked
            if (root.validationTime === 0)
                root.clicked()
        }

        function stopRepeat() {
            repeatDelay.stop()
            repeatTimer.stop()
        }

        function startValidation() {
            validatedSign.visible = false
            cancelledSignTimer.stop()
            cancelledSign.visible = false
            progress = 0
            validationStart = Date.now()
            validationTimer.start()
        }

        function updateValidation() {
            progress = Math.min(1, (Date.now() - validationStart) / root.validationTime)
            if (progress < 1)
                return
            validationTimer.stop()
            progress = 0
            root.validation()
            validatedSign.visible = true
            validatedSignTimer.restart()
        }

        function cancelValidation() {
            validationTimer.stop()
            progress = 0
            cancelledSign.visible = true
            cancelledSignTimer.remaining = root.cancelledSignCycles
            cancelledSignTimer.restart()
        }

        function hideToolTip() {
            toolTipAllowed = false
            toolTipItem.hideNow()
        }
    }

    onEnabledChanged: {
        if (!enabled) {
            d.release()
            d.stopRepeat()
        }
    }
    onValidationTimeChanged: {
        if (validationTime > 0)
            d.stopRepeat()
    }
    onEnableRepeatClickedChanged: {
        if (!enableRepeatClicked)
            d.stopRepeat()
    }

    Rectangle {
        id: shadow
        objectName: "buttonShadow"
        x: Style.buttonShadowXOffset
        y: Style.buttonShadowYOffset
        width: face.width
        height: face.height
        radius: root.contentRadius
        color: Style.shadowColor
        opacity: 0.3
        visible: d.face.shadow
    }

    Rectangle {
        id: face
        objectName: "buttonFace"
        x: Style.buttonShadowXOffset * d.face.shift
        y: Style.buttonShadowYOffset * d.face.shift
        width: Math.max(0, root.width - Style.buttonShadowXOffset)
        height: Math.max(0, root.height - Style.buttonShadowYOffset)
        radius: root.contentRadius
        color: d.face.color
        border.color: root.highlight ? root.highlightColor : root.focusBorderColor
        border.width: root.highlight ? height / 12 : (root.activeFocus ? height / 20 : 0)

        Behavior on x { NumberAnimation { duration: root.animationDuration } }
        Behavior on y { NumberAnimation { duration: root.animationDuration } }

        Loader {
            id: contentLoader
            objectName: "buttonContent"
            anchors.fill: parent
            sourceComponent: root.content
        }
    }

    MouseArea {
        id: mouseArea
        objectName: "buttonMouseArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.MiddleButton | Qt.RightButton
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor

        onEntered: {
            if (d.toolTipAllowed)
                toolTipItem.canShow()
        }
        onExited: toolTipItem.hideNow()
        onPressed: {
            if (mouse.button === Qt.LeftButton)
                d.press(mouse.x, mouse.y)
        }
        onReleased: {
            if (mouse.button === Qt.LeftButton)
                d.release()
        }
        onCanceled: d.release()
        onPositionChanged: {
            if (d.pressActive)
                root.moving(mouse.x - d.pressPoint.x, mouse.y - d.pressPoint.y)
        }
        onClicked: {
            d.hideToolTip()
            if (mouse.button === Qt.MiddleButton) {
                root.middleClicked()
            } else if (mouse.button === Qt.RightButton) {
                root.rightClicked()
            } else if (!d.repeated && root.validationTime === 0) {
                d.activate()
            }
        }
        onDoubleClicked: {
            if (mouse.button !== Qt.LeftButton)
                return
            if (!root.disableDoubleClicked)
                root.doubleClicked()
            else if (root.validationTime === 0)
                d.activate()
        }
        onPressAndHold: {
            if (mouse.button !== Qt.LeftButton || root.validationTime > 0 || d.repeated)
                return
            if (root.disableLongClicked)
                d.activate()
            else
                root.longClicked()
        }
    }

    Keys.onPressed: {
        if (!root.enabled)
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            event.accepted = true
            if (!event.isAutoRepeat)
                d.activate()
        }
    }

    Timer {
        id: repeatDelay
        interval: root.delayToStartRepeat
        onTriggered: {
            d.repeated = true
            repeatTimer.iteration = 0
            root.repeatClicked(repeatTimer.iteration)
            repeatTimer.start()
        }
    }

    Timer {
        id: repeatTimer
        property int iteration: 0
        interval: root.repeatInterval
        repeat: true
        onTriggered: root.repeatClicked(++iteration)
    }

    Timer {
        id: validationTimer
        interval: root.validationTickInterval
        repeat: true
        onTriggered: d.updateValidation()
    }

    Timer {
        id: validatedSignTimer
        interval: root.validatedSignDuration
        onTriggered: validatedSign.visible = false
    }

    Timer {
        id: cancelledSignTimer
        property int remaining: 0
        interval: root.cancelledSignInterval
        repeat: true
        onTriggered: {
            --remaining
            if (remaining > 0) {
                cancelledSign.visible = !cancelledSign.visible
            } else {
                stop()
                cancelledSign.visible = false
            }
        }
    }

    // The confirmation's progress, above the button while it runs.
    Rectangle {
        id: progressBar
        objectName: "validationProgressBar"
        visible: validationTimer.running
        anchors.bottom: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: face.width
        height: 18
        radius: 9
        color: Qt.lighter(face.color, 1.8)

        Rectangle {
            objectName: "validationProgressFill"
            height: parent.height
            radius: parent.radius
            width: parent.width * d.progress
            color: Qt.lighter(face.color, 1.2)
            Behavior on width { NumberAnimation { duration: root.validationTickInterval } }
        }
    }

    UiGlyph {
        id: validatedSign
        objectName: "validatedSign"
        visible: false
        anchors.centerIn: parent
        height: 7 * Style.baseHeight
        name: "icon-ok"
        color: "lightgreen"
        z: 10
    }

    UiGlyph {
        id: cancelledSign
        objectName: "cancelledSign"
        visible: false
        anchors.centerIn: parent
        height: 7 * Style.baseHeight
        name: "icon-cancel"
        color: "red"
        z: 10
    }

    UiToolTip {
        id: toolTipItem
        objectName: "buttonToolTip"
        text: root.toolTip
    }
}
