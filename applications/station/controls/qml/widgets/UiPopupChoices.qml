import QtQuick 2.15
import QtQuick.Controls 2.15
import "media_source.js" as MediaSource

// A question with its answer buttons. Enter answers with the OK button,
// Escape with the cancel button; with an auto-validation time set, the OK
// answer is given when the countdown ends. A handler of validationClicked
// may switch the popup into waiting mode: it then stays open, with only
// its cancel button usable, until the owner calls hide().
UiPopup {
    id: root

    // Seconds before the OK answer is given by itself; 0 waits for the
    // operator.
    property int autoValidationTimeout: 0
    // One countdown step; a second unless a test makes it shorter.
    property int countdownInterval: 1000
    property bool isErrorMessage: false
    property color foregroundColor: isErrorMessage ? Style.alarmTextColor : Style.popup.textColor
    property real minWidth: 0.3 * Style.implicitWidth
    property real maxHeight: 0.8 * Style.implicitHeight
    property real popupMargins: 12
    property bool waiting: false
    // A choice that cannot be taken back (turning the station off, a
    // deletion), known by its icon, is drawn in red beside the safe ones.
    property var dangerousIcons: ["icon-off", "icon-trash"]
    // How the message is read: rich text by default; plain text keeps line
    // feeds as line breaks and shows outside texts (a device's answer) as
    // they are.
    property int messageFormat: Text.RichText

    readonly property int okButtonIndex: d.validIndex(d.namedOkIndex) ? d.namedOkIndex : 0
    readonly property int cancelButtonIndex: d.validIndex(d.namedCancelIndex) ? d.namedCancelIndex
                                                                              : d.buttonsCount - 1
    readonly property bool isActive: opened
    readonly property int remainingSeconds: d.remaining
    readonly property int buttonsCount: d.buttonsCount
    readonly property string messageText: d.message

    signal validationClicked(int choiceIndex)

    // Shows the question. Only choicesText and messageText are needed:
    // without choices there is one OK button; the default indexes are
    // kept for later questions that do not name theirs.
    function show(choicesText, messageText, image, choicesIcon, defaultOkChoiceIndex, defaultCancelChoiceIndex) {
        clear()
        waiting = false
        var texts = choicesText && choicesText.length > 0 ? choicesText : []
        var icons = texts.length > 0 && choicesIcon && choicesIcon.length > 0 ? choicesIcon : []
        if (texts.length === 0) {
            texts = [qsTrId("ValidationButton_OK")]
            icons = ["icon-ok"]
        }
        var buttons = []
        var count = Math.max(texts.length, icons.length)
        for (var i = 0; i < count; ++i)
            buttons.push({ "text": i < texts.length ? String(texts[i]) : "",
                           "icon": i < icons.length ? String(icons[i]) : "" })
        d.buttons = buttons
        if (defaultOkChoiceIndex !== undefined && d.validIndex(defaultOkChoiceIndex))
            d.namedOkIndex = defaultOkChoiceIndex
        if (defaultCancelChoiceIndex !== undefined && d.validIndex(defaultCancelChoiceIndex))
            d.namedCancelIndex = defaultCancelChoiceIndex
        d.message = messageText ? String(messageText) : ""
        d.image = image ? String(image) : ""
        open()
        d.startCountdown()
    }

    // Answers with the button at index; an index out of the buttons means
    // the OK button.
    function validate(index) {
        if (!d.validIndex(index))
            index = okButtonIndex
        d.stopCountdown()
        validationClicked(index)
        if (!waiting) {
            clear()
            close()
        }
    }

    // Ends the waiting of the owner's pending action.
    function hide() {
        waiting = false
        d.stopCountdown()
        close()
    }

    function clear() {
        d.stopCountdown()
        d.message = ""
        d.image = ""
    }

    onWaitingChanged: {
        if (waiting)
            d.stopCountdown()
        else if (opened)
            d.startCountdown()
    }

    padding: 3 * popupMargins
    width: Math.max(minWidth, buttonsRow.implicitWidth + 4 * buttonsRow.spacing, picture.shownWidth,
                    200, messageArea.naturalWidth) + 6 * popupMargins
    height: Math.min(maxHeight, Math.max(80, content.implicitHeight + 6 * popupMargins))

    QtObject {
        id: d

        property var buttons: []
        readonly property int buttonsCount: buttons.length
        property int namedOkIndex: -1
        property int namedCancelIndex: -1
        property string message: ""
        property string image: ""
        property int remaining: 0

        function validIndex(index) {
            return typeof index === "number" && index >= 0 && index < buttonsCount
        }
        function startCountdown() {
            remaining = root.autoValidationTimeout
            if (root.autoValidationTimeout > 0 && !root.waiting)
                countdown.restart()
        }
        function stopCountdown() {
            countdown.stop()
        }
    }

    Timer {
        id: countdown
        objectName: "countdownTimer"
        interval: root.countdownInterval
        repeat: true
        onTriggered: {
            d.remaining = Math.max(0, d.remaining - 1)
            if (d.remaining === 0)
                root.validate(root.okButtonIndex)
        }
    }

    contentItem: FocusScope {
        // Found by the popup's own name: "powerPopup" holds "powerPopupContent".
        objectName: root.objectName !== "" ? root.objectName + "Content" : ""
        focus: true

        Keys.onPressed: {
            switch (event.key) {
            case Qt.Key_Enter:
            case Qt.Key_Return:
                event.accepted = true
                if (!root.waiting)
                    root.validate(root.okButtonIndex)
                break
            case Qt.Key_Escape:
            case Qt.Key_Cancel:
                event.accepted = true
                root.validate(root.cancelButtonIndex)
                break
            }
        }

        Column {
            id: content
            width: parent.width
            spacing: root.popupMargins

            Image {
                id: picture
                objectName: "choicesImage"
                // The picture's own width at the height it is shown, so that
                // the popup's width follows the picture and not the other way
                // round; at most the width a message may take.
                readonly property real shownWidth: visible && sourceSize.height > 0
                                                   ? Math.min(sourceSize.width * height / sourceSize.height,
                                                              0.9 * Style.implicitWidth)
                                                   : 0
                anchors.horizontalCenter: parent.horizontalCenter
                source: MediaSource.imageUrl(d.image)
                visible: d.image !== "" && status === Image.Ready
                fillMode: Image.PreserveAspectFit
                height: visible ? Math.min(300, sourceSize.height, 0.4 * root.maxHeight) : 0
                width: Math.min(shownWidth, parent.width)
            }

            Flickable {
                id: messageArea
                objectName: "messageArea"
                readonly property real naturalWidth: Math.min(messageText.implicitWidth, 0.9 * Style.implicitWidth)
                visible: d.message !== ""
                width: parent.width
                height: visible ? Math.min(messageText.implicitHeight, root.maxHeight / 2) : 0
                contentHeight: messageText.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                Text {
                    id: messageText
                    objectName: "messageText"
                    width: messageArea.width
                    text: d.message
                    textFormat: root.messageFormat
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: root.foregroundColor
                    font: Style.popup.textFont
                }
            }

            Item {
                id: countdownArea
                objectName: "countdownArea"
                visible: countdown.running
                width: parent.width
                height: visible ? countdownLabel.implicitHeight + progress.height + root.popupMargins : 0

                UiProgressBar {
                    id: progress
                    objectName: "countdownProgress"
                    anchors.top: parent.top
                    width: parent.width
                    from: 0
                    to: 1
                    value: root.autoValidationTimeout > 0
                           ? (root.autoValidationTimeout - d.remaining) / root.autoValidationTimeout : 0
                }
                Text {
                    id: countdownLabel
                    objectName: "countdownLabel"
                    anchors.top: progress.bottom
                    anchors.topMargin: root.popupMargins
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: d.remaining + " s"
                    color: root.foregroundColor
                    font: Style.fontH0
                }
            }

            UiBusyIndicator {
                id: busy
                objectName: "waitingIndicator"
                anchors.horizontalCenter: parent.horizontalCenter
                running: root.waiting
                visible: running
                width: Math.min(120, 0.4 * parent.width)
                height: visible ? width : 0
            }

            Row {
                id: buttonsRow
                objectName: "buttonsRow"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: root.popupMargins

                Repeater {
                    model: d.buttons
                    UiButton {
                        objectName: "choiceButton" + index
                        title: modelData.text
                        iconName: modelData.icon
                        backgroundColor: root.dangerousIcons.indexOf(modelData.icon) >= 0 ? Style.paletteColorDarkRed
                                                                                          : Style.widgetBackgroundColor
                        enabled: !root.waiting || index === root.cancelButtonIndex
                        onClicked: root.validate(index)
                    }
                }
            }
        }
    }

    Connections {
        target: typeof application !== "undefined" ? application : null
        ignoreUnknownSignals: true
        function onSigCmdCbValidate() {
            if (root.opened && !root.waiting)
                root.validate(root.okButtonIndex)
        }
    }
}
