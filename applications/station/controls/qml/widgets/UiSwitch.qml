import QtQuick 2.15

// A switch between two labelled states: unchecked on the left, checked on
// the right. The label of the active side is drawn in the normal colour,
// the other one greyed. The track, either label, Space or Enter change it;
// each change the operator makes is reported by toggled().
FocusScope {
    id: root

    property bool checked: false
    property string leftText: "False"
    property string rightText: "True"
    // How long the knob takes to slide over.
    property int knobAnimationDuration: 200

    signal toggled()

    function setChecked(value) {
        if (!enabled || checked === value)
            return
        checked = value
        toggled()
    }

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(track.height, leftLabel.implicitHeight)
    activeFocusOnTab: true

    Keys.onPressed: {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
            event.accepted = true
            root.setChecked(!root.checked)
        }
    }

    ObjStylesField {
        id: styles
        enabled: root.enabled
        focused: root.activeFocus
    }

    QtObject {
        id: d
        // The side not chosen is greyed, yet readable on a tile: it is a
        // choice, not a disabled field.
        readonly property color otherSideColor: root.enabled ? Style.paletteColorNotificationGray
                                                             : Style.field.textColorDisabled
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.baseWidth

        Text {
            id: leftLabel
            objectName: "switchLeftLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.leftText
            font: styles.fontText
            color: root.checked ? d.otherSideColor : styles.foregroundColor

            MouseArea {
                anchors.fill: parent
                cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: {
                    root.forceActiveFocus()
                    root.setChecked(false)
                }
            }
        }

        Rectangle {
            id: track
            objectName: "switchTrack"
            anchors.verticalCenter: parent.verticalCenter
            width: 12 * Style.baseWidth
            height: 6 * Style.baseHeight
            radius: height / 2
            color: root.checked ? Style.widgetBackgroundColor : styles.backgroundColor
            border.color: styles.borderColor
            border.width: root.activeFocus ? Style.field.borderSizeSelected : Style.field.borderSizeNormal

            Rectangle {
                id: knob
                objectName: "switchKnob"
                readonly property real margin: track.height / 8
                x: root.checked ? track.width - width - margin : margin
                anchors.verticalCenter: parent.verticalCenter
                width: track.height - 2 * margin
                height: width
                radius: width / 2
                color: root.enabled ? Style.widgetForegroundColor : Style.disabledColor
                border.color: styles.borderColor
                border.width: Style.field.borderSizeNormal
                Behavior on x { NumberAnimation { duration: root.knobAnimationDuration } }
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: {
                    root.forceActiveFocus()
                    root.setChecked(!root.checked)
                }
            }
        }

        Text {
            id: rightLabel
            objectName: "switchRightLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.rightText
            font: styles.fontText
            color: root.checked ? styles.foregroundColor : d.otherSideColor

            MouseArea {
                anchors.fill: parent
                cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: {
                    root.forceActiveFocus()
                    root.setChecked(true)
                }
            }
        }
    }
}
