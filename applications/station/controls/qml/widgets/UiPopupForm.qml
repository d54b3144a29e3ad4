import QtQuick 2.15
import QtQuick.Controls 2.15

// A popup holding a form under a header with its title, a cancel and an
// OK button. The owner checks the form on accepted() and reports back
// with showError, showSuccess or showInfo, which cover the header with a
// coloured band for a while.
//
// The form is either a component (formContent) or the items declared
// inside the popup, which stand in a column under the header.
UiPopup {
    id: root

    property string title: ""
    // A glyph before the title; none when empty.
    property string titleGlyph: ""
    property bool showCancelButton: true
    property bool okButtonEnabled: true
    // The OK button's look, for a popup whose confirmation is another act.
    property string okIconName: "icon-ok"
    property string okToolTip: qsTrId("_OK")
    property bool okHighlight: false
    // Escape answers as Cancel does.
    property bool escapeCancels: false
    // The header's names, for pages that hold several such popups.
    property string titleObjectName: "formTitle"
    property string cancelObjectName: "cancelButton"
    property string okObjectName: "okButton"
    property Component formContent: null
    readonly property alias formItem: formLoader.item
    default property alias formData: formColumn.data
    // How long a band covers the header.
    property int bandDuration: 5000
    readonly property bool bandShown: band.visible
    readonly property string bandMessage: band.message

    signal accepted()
    signal cancelled()

    function showError(message) { band.show(Style.paletteColorPureRed, "icon-cancel", message) }
    function showSuccess(message) { band.show(Style.paletteColorSuccessGreen, "icon-ok", message) }
    function showInfo(message) { band.show(Style.paletteColorMediumBlue, "icon-info-italic", message) }

    onClosed: band.hide()

    function cancel() {
        root.cancelled()
        root.close()
    }

    contentItem: Item {
        // Found by name, as the form's buttons beneath it.
        objectName: root.objectName !== "" ? root.objectName + "Content" : ""
        implicitHeight: header.height + root.spacing + Math.max(formLoader.implicitHeight, formColumn.implicitHeight)

        Keys.onEscapePressed: {
            if (root.escapeCancels)
                root.cancel()
            else
                event.accepted = false
        }

        Item {
            id: header
            width: parent.width
            height: Style.btBigSize

            UiGlyph {
                id: titleGlyph
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: visible ? height : 0
                height: 0.6 * parent.height
                visible: root.titleGlyph !== ""
                name: root.titleGlyph
                color: Style.popup.textColor
            }

            Text {
                objectName: root.titleObjectName
                anchors.left: titleGlyph.right
                anchors.leftMargin: titleGlyph.visible ? Style.baseWidth : 0
                anchors.right: buttons.left
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                elide: Text.ElideRight
                color: Style.popup.textColor
                font: Style.popup.titleFont
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: root.cancelObjectName
                    visible: root.showCancelButton
                    iconName: "icon-cancel"
                    toolTip: qsTrId("_Cancel")
                    onClicked: root.cancel()
                }
                UiIconButton {
                    objectName: root.okObjectName
                    iconName: root.okIconName
                    toolTip: root.okToolTip
                    highlight: root.okHighlight
                    enabled: root.okButtonEnabled
                    onClicked: root.accepted()
                }
            }

            Rectangle {
                id: band
                objectName: "formBand"
                property string message: ""
                property string glyph: ""

                function show(bandColor, glyphName, text) {
                    color = bandColor
                    glyph = glyphName
                    message = text ? String(text) : ""
                    visible = true
                    bandTimer.restart()
                }
                function hide() {
                    bandTimer.stop()
                    visible = false
                }

                anchors.fill: parent
                visible: false
                radius: Style.popup.radius
                z: 10

                MouseArea {
                    // The band covers the header's buttons while it shows.
                    anchors.fill: parent
                }
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: Style.baseWidth
                    spacing: Style.baseWidth
                    UiGlyph {
                        objectName: "formBandGlyph"
                        anchors.verticalCenter: parent.verticalCenter
                        height: parent.height * 0.6
                        name: band.glyph
                        color: "white"
                    }
                    Text {
                        objectName: "formBandText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - parent.height - parent.spacing
                        text: band.message
                        elide: Text.ElideRight
                        color: "white"
                        font: Style.popup.titleFont
                    }
                }
                Timer {
                    id: bandTimer
                    interval: root.bandDuration
                    onTriggered: band.hide()
                }
            }
        }

        Loader {
            id: formLoader
            objectName: "formLoader"
            anchors.top: header.bottom
            anchors.topMargin: root.spacing
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            sourceComponent: root.formContent
        }

        Column {
            id: formColumn
            objectName: "formColumn"
            anchors.top: header.bottom
            anchors.topMargin: root.spacing
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: root.defMargin
        }
    }
}
