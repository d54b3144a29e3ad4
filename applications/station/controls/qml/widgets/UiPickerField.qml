import QtQuick 2.15

// The field and button of the pickers. With a title, a read-only field
// shows the value and the button sits at its right end; without one, only
// the button shows, at the big size. Clicking the field, Space or Enter
// act like the button.
FocusScope {
    id: root

    property string title: ""
    property string buttonIconName: ""
    property string buttonToolTip: ""
    property string displayedValue: ""
    property bool isInvalidInput: false
    property bool readOnly: false
    property real spacing: Style.baseWidth
    readonly property bool hasTitle: title !== ""
    readonly property alias field: field
    readonly property alias button: button

    signal triggered()

    implicitWidth: hasTitle ? Style.field.implicitWidth : Style.btBigSize
    implicitHeight: hasTitle ? field.implicitHeight : Style.btBigSize

    function trigger() {
        if (enabled && !readOnly)
            triggered()
    }

    onActiveFocusChanged: {
        if (activeFocus)
            (hasTitle ? field : button).forceActiveFocus()
    }

    UiTextField {
        id: field
        objectName: "pickerField"
        visible: root.hasTitle
        anchors.fill: parent
        readOnly: true
        title: root.title
        text: root.displayedValue
        isInvalidInput: root.isInvalidInput
        disableBarecodeListen: true
        rightPadding: button.width + root.spacing

        Keys.onPressed: {
            if (event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return) {
                event.accepted = true
                root.trigger()
            }
        }
        MouseArea {
            anchors.fill: parent
            anchors.rightMargin: button.width + root.spacing
            onClicked: {
                field.forceActiveFocus()
                root.trigger()
            }
        }
    }

    UiIconButton {
        id: button
        objectName: "pickerButton"
        anchors.right: parent.right
        anchors.rightMargin: root.hasTitle ? root.spacing : 0
        anchors.verticalCenter: parent.verticalCenter
        width: root.hasTitle ? Style.btSmallSize : Style.btBigSize
        height: width
        iconName: root.buttonIconName
        toolTip: root.buttonToolTip
        enabled: !root.readOnly
        onClicked: root.trigger()
    }
}
