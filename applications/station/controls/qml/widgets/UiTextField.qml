import QtQuick 2.15
import QtQuick.Controls 2.15

// The station's one-line text field. Edits are committed through
// sigTextChanged() after a pause in the typing (commitDelay after the last
// keystroke, twice that for an emptied field, so that clearing a field to
// retype it does not commit the empty text at once), or at once on Enter.
//
// The commit timer starts locked: nothing is committed before the field
// has first had focus, so texts the owner writes into it never come back
// as edits. Leaving the field lets a pending commit fire and locks it again;
// only then does the field take the owner's externalValue.
//
// While it has focus the field also takes the codes the barcode reader
// scans (application.sigTextSetByBarcode), as if they had been typed and
// committed.
TextField {
    id: root

    property string title: ""
    property bool redIfEmpty: false
    property bool isInvalidInput: false
    property bool hideBackground: false
    property bool forceUpperCase: false
    // Whether a scanned code is written into the text (else only signalled).
    property bool updateLocally: true
    property bool passwordMode: false
    property bool selectAllOnFocus: false
    property bool disableBarecodeListen: false
    property bool scrollOnReadOnly: false
    // The source of truth, taken into the field while the user is not editing.
    property var externalValue: undefined

    // Pause after the last keystroke before an edit is committed.
    property int commitDelay: 500
    // Timing of the scrolling of an overflowing text while hovered.
    property int overflowScrollStartPause: 600
    property int overflowScrollEndPause: 800
    // The colour of the text, from the field's style.
    property color textColor: styles.foregroundColor

    readonly property bool isInvalid: !enabled ? false
                                               : (isInvalidInput || (redIfEmpty && text === "")
                                                  || !acceptableInput)
    readonly property bool commitLocked: d.locked
    readonly property bool isCommitPending: commitTimer.running
    readonly property bool passwordShown: passwordMode && echoMode === TextInput.Normal
    readonly property bool overflowShown: overflow.visible

    // The header line: the title, or the placeholder when there is no title.
    readonly property string headerText: title !== "" ? title : placeholderText

    signal sigTextChanged(string contentText)
    signal focusTaken()
    signal lostFocus()
    signal editionDone()

    function lockTimer() {
        commitTimer.stop()
        d.locked = true
    }

    function unlockTimer() {
        d.locked = false
    }

    // Commits a pending edit at once, for owners about to destroy the field.
    function commitPending() {
        if (commitTimer.running)
            d.commit()
    }

    implicitWidth: Style.field.implicitWidth
    implicitHeight: Style.field.implicitHeight
    leftPadding: Style.field.textPaddingLeft
    rightPadding: (passwordMode ? eye.width + Style.baseWidth : 0) + Style.field.textPaddingLeft
    topPadding: Style.field.textPaddingTop
    bottomPadding: Style.field.textPaddingBottom
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    hoverEnabled: true
    placeholderTextColor: "transparent"
    font: styles.fontText
    color: overflow.visible ? "transparent" : textColor
    selectionColor: Style.widgetBackgroundColor
    selectedTextColor: Style.widgetForegroundColor
    echoMode: passwordMode ? TextInput.Password : TextInput.Normal

    // The text keeps its colours when the background is hidden.
    ObjStylesField {
        id: styles
        enabled: root.enabled
        focused: root.activeFocus
        isInvalid: root.isInvalid
        readOnly: root.readOnly
    }

    background: UiFieldBackground {
        objectName: "textFieldBackground"
        enabled: root.enabled
        focused: root.activeFocus
        hidden: root.hideBackground
        isInvalid: root.isInvalid
        readOnly: root.readOnly

        Text {
            objectName: "textFieldHeader"
            x: Style.field.titlePaddingLeft
            y: Style.field.titlePaddingTop
            width: parent.width - 2 * x
            visible: root.headerText !== ""
            text: root.headerText
            font: styles.fontTitle
            color: styles.foregroundColor
            // A hint, where no title stands, reads lighter than a title and still
            // readable on the field (4.5:1).
            opacity: root.title !== "" ? 1 : 0.85
            elide: Text.ElideRight
        }
    }

    QtObject {
        id: d

        property bool locked: true
        property bool lockAfterCommit: false
        // The emptied field has already waited one delay.
        property bool emptyWaited: false

        function commit() {
            commitTimer.stop()
            emptyWaited = false
            root.sigTextChanged(root.text)
            if (lockAfterCommit) {
                lockAfterCommit = false
                locked = true
            }
            // The owner's value, held back while the edit was pending.
            takeExternalValue()
        }

        // Neither while the operator edits nor over an edit still to be
        // committed: that edit would be lost, and its commit would carry
        // the owner's old value instead.
        function takeExternalValue() {
            if (root.externalValue === undefined || root.activeFocus || commitTimer.running)
                return
            var value = root.externalValue === null ? "" : String(root.externalValue)
            if (value === root.text)
                return
            var position = root.cursorPosition
            root.text = value
            root.cursorPosition = Math.min(position, value.length)
        }
    }

    Timer {
        id: commitTimer
        interval: root.commitDelay
        onTriggered: {
            if (root.text === "" && !d.emptyWaited) {
                d.emptyWaited = true
                restart()
                return
            }
            d.commit()
        }
    }

    onTextChanged: {
        if (d.locked || !activeFocus)
            return
        d.emptyWaited = false
        commitTimer.restart()
    }

    onTextEdited: {
        if (forceUpperCase && text !== text.toUpperCase()) {
            var position = cursorPosition
            text = text.toUpperCase()
            cursorPosition = position
        }
    }

    onExternalValueChanged: d.takeExternalValue()
    Component.onCompleted: d.takeExternalValue()

    onActiveFocusChanged: {
        if (passwordMode)
            echoMode = TextInput.Password
        if (activeFocus) {
            d.lockAfterCommit = false
            d.locked = false
            if (selectAllOnFocus)
                selectAll()
            focusTaken()
        } else {
            if (commitTimer.running)
                d.lockAfterCommit = true
            else
                d.locked = true
            deselect()
            lostFocus()
            d.takeExternalValue()
        }
    }

    onPasswordModeChanged: echoMode = passwordMode ? TextInput.Password : TextInput.Normal

    Keys.onPressed: {
        if (event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            event.accepted = true
            d.commit()
            editionDone()
        }
    }

    Connections {
        target: typeof application !== "undefined" ? application : null
        ignoreUnknownSignals: true
        function onSigTextSetByBarcode(text, carriageReturn) {
            if (!root.activeFocus || root.disableBarecodeListen)
                return
            application.log("....... Text of " + root.objectName + " set by Barcode to " + text + " "
                            + (carriageReturn ? "with" : "without") + " carriageReturn")
            root.lockTimer()
            if (root.updateLocally)
                root.text = text
            root.sigTextChanged(text)
            if (carriageReturn)
                root.editionDone()
            root.unlockTimer()
        }
    }

    // The eye that shows or covers a password.
    UiGlyph {
        id: eye
        objectName: "passwordEye"
        visible: root.passwordMode
        anchors.right: parent.right
        anchors.rightMargin: Style.baseWidth
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: (root.topPadding - root.bottomPadding) / 2
        height: 0.7 * Style.btSmallSize
        isButton: true
        name: root.echoMode === TextInput.Password ? "icon-eye" : "icon-eye-off"
        color: styles.foregroundColor
        onClicked: root.echoMode = root.echoMode === TextInput.Password ? TextInput.Normal
                                                                         : TextInput.Password
    }

    // An overflowing text, while the field is not edited: elided on the
    // right, or scrolled back and forth while hovered (or for good when
    // read-only with scrollOnReadOnly).
    Item {
        id: overflow
        objectName: "overflowText"
        readonly property real overflowWidth: Math.max(0, fullText.implicitWidth - width)
        readonly property bool scrolling: visible && (root.hovered || (root.readOnly && root.scrollOnReadOnly))
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        clip: true
        visible: !root.activeFocus && !root.passwordMode && overflowWidth > 0

        Text {
            id: fullText
            visible: false
            text: root.text
            font: root.font
        }

        Text {
            id: shownText
            objectName: "overflowShownText"
            width: overflow.scrolling ? implicitWidth : overflow.width
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: root.text
            font: root.font
            color: root.textColor
            elide: overflow.scrolling ? Text.ElideNone : Text.ElideRight
        }

        SequentialAnimation {
            id: scroller
            running: overflow.scrolling
            loops: Animation.Infinite
            onRunningChanged: if (!running) shownText.x = 0
            PauseAnimation { duration: root.overflowScrollStartPause }
            NumberAnimation {
                target: shownText
                property: "x"
                from: 0
                to: -overflow.overflowWidth
                duration: Math.max(1500, overflow.overflowWidth * 30)
                easing.type: Easing.InOutQuad
            }
            PauseAnimation { duration: root.overflowScrollEndPause }
            NumberAnimation {
                target: shownText
                property: "x"
                from: -overflow.overflowWidth
                to: 0
                duration: Math.max(1500, overflow.overflowWidth * 30)
                easing.type: Easing.InOutQuad
            }
        }
    }
}
