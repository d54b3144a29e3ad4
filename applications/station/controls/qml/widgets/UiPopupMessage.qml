import QtQuick 2.15
import QtQuick.Controls 2.15
import "media_source.js" as MediaSource

// One message, an optional picture above it and one button. The button,
// Enter on it, or the validate command scanned while the popup is open
// call validate(): validationClicked is emitted and the content cleared;
// the owner closes the popup.
UiPopup {
    id: root

    property bool isErrorMessage: false
    property color foregroundColor: isErrorMessage ? Style.alarmTextColor : Style.popup.textColor
    property string btIconName: "icon-ok"
    property string btTitle: qsTrId("ValidationButton_OK")
    property bool btEnabled: true
    readonly property bool isActive: opened
    readonly property string messageText: d.message
    readonly property string imageSource: d.image

    signal validationClicked()

    function show(text, image) {
        d.message = text ? String(text) : ""
        d.image = image ? String(image) : ""
        open()
    }

    // Fills the popup from a map with the keys "message" and "image"; the
    // picture is looked up among the sequence's media.
    function init(data, isError) {
        isErrorMessage = isError === true
        var message = data && data.message !== undefined && data.message !== null ? String(data.message) : ""
        var image = data && data.image ? String(data.image) : ""
        d.message = message
        d.image = image !== "" && typeof sequencer !== "undefined" && sequencer
                ? sequencer.getValidMediaFile(image, "") : ""
    }

    function clear() {
        d.message = ""
        d.image = ""
    }

    function validate() {
        validationClicked()
        clear()
    }

    width: 1000
    height: Math.min(800, content.implicitHeight + topPadding + bottomPadding)

    onOpened: validateButton.forceActiveFocus()

    QtObject {
        id: d
        property string message: ""
        property string image: ""
    }

    contentItem: Column {
        id: content
        spacing: root.spacing

        Image {
            id: picture
            objectName: "messageImage"
            width: parent.width
            source: MediaSource.imageUrl(d.image)
            visible: d.image !== "" && status === Image.Ready
            height: visible ? Math.min(300, sourceSize.height) : 0
            fillMode: Image.PreserveAspectFit
        }

        Flickable {
            id: messageArea
            objectName: "messageArea"
            width: parent.width
            // What the popup's 800 pixels leave to the text.
            height: Math.min(messageText.implicitHeight,
                             800 - root.topPadding - root.bottomPadding
                             - (picture.visible ? picture.height + content.spacing : 0)
                             - validateButton.height - content.spacing)
            contentHeight: messageText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Text {
                id: messageText
                objectName: "messageText"
                width: messageArea.width
                text: d.message
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: root.foregroundColor
                font: Style.popup.textFont
            }
        }

        UiButton {
            id: validateButton
            objectName: "validateButton"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: root.btIconName
            title: root.btTitle
            enabled: root.btEnabled
            onClicked: root.validate()
        }
    }

    Connections {
        target: typeof application !== "undefined" ? application : null
        ignoreUnknownSignals: true
        function onSigCmdCbValidate() {
            if (root.opened)
                root.validate()
        }
    }
}
