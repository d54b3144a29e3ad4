import QtQuick 2.15
import QtQuick.Controls 2.15

// A popup holding a form under a header with its title, a cancel and an
// OK button. The owner checks the form on accepted() and reports back
// with showError, showSuccess or showInfo, which cover the header with a
// coloured band for a while.
UiPopup {
    id: root

    property string title: ""
    property bool showCancelButton: true
    property bool okButtonEnabled: true
    property Component formContent: null
    readonly property alias formItem: formLoader.item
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

    contentItem: Item {
        implicitHeight: header.height + root.spacing + formLoader.implicitHeight

        Item {
            id: header
            width: parent.width
            height: Style.btBigSize

            Text {
                objectName: "formTitle"
                anchors.left: parent.left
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
                    objectName: "cancelButton"
                    visible: root.showCancelButton
                    iconName: "icon-cancel"
                    toolTip: qsTrId("_Cancel")
                    onClicked: {
                        root.cancelled()
                        root.close()
                    }
                }
                UiIconButton {
                    objectName: "okButton"
                    iconName: "icon-ok"
                    toolTip: qsTrId("_OK")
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
    }
}
