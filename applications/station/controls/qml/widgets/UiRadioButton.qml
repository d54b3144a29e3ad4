import QtQuick 2.15
import QtQuick.Controls 2.15

// The station's radio button, checked by default; the buttons of one
// parent exclude each other.
RadioButton {
    id: root

    checked: true
    font: styles.fontText
    spacing: Style.baseWidth
    padding: 0

    ObjStylesField {
        id: styles
        enabled: root.enabled
        focused: root.activeFocus
        pressed: root.pressed
    }

    indicator: Rectangle {
        objectName: "radioButtonIndicator"
        x: root.leftPadding
        y: (root.height - height) / 2
        width: Style.field.markSize
        height: width
        radius: width / 2
        color: styles.backgroundColor
        border.color: styles.borderColor
        border.width: styles.borderWidth

        Rectangle {
            objectName: "radioButtonMark"
            anchors.centerIn: parent
            width: parent.width * 2 / 3
            height: width
            radius: width / 2
            color: styles.borderColor
            visible: root.checked
        }
    }

    contentItem: Text {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        font: root.font
        color: styles.foregroundColor
        opacity: styles.foregroundOpacity
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
