import QtQuick 2.15
import QtQuick.Controls 2.15

// The station's check box, checked by default. A click toggles it, unless
// detachChangingOnClick: then the click is only reported and the owner
// decides the state (a setting that must be confirmed first).
CheckBox {
    id: root

    property string toolTip: ""
    property bool detachChangingOnClick: false
    // The side of the box; a list row, lower than a field, asks a smaller one.
    property real markSize: Style.field.markSize

    checked: true
    hoverEnabled: true
    font: styles.fontText
    spacing: Style.baseWidth
    padding: 0
    nextCheckState: function() {
        if (detachChangingOnClick)
            return checkState
        return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked
    }

    ObjStylesField {
        id: styles
        enabled: root.enabled
        focused: root.activeFocus
        pressed: root.pressed
    }

    indicator: Rectangle {
        objectName: "checkBoxIndicator"
        x: root.leftPadding
        y: (root.height - height) / 2
        width: root.markSize
        height: width
        radius: Style.field.backgroundRadius
        color: styles.backgroundColor
        border.color: styles.borderColor
        border.width: styles.borderWidth

        Rectangle {
            objectName: "checkBoxMark"
            anchors.centerIn: parent
            width: parent.width * 2 / 3
            height: width
            radius: parent.radius / 2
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

    UiToolTip {
        objectName: "checkBoxToolTip"
        text: root.toolTip
        visible: root.hovered && root.toolTip !== ""
    }
}
