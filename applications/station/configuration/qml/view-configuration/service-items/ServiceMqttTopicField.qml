import QtQuick 2.15
import Station.Controls 1.0

// One topic row of the MQTT page: a label, a one-line input whose menu
// inserts the station's system variables, and under it the topic as the
// station will publish it ("→ FACTORY/HC-0042") while the text names a
// variable. `topic` is the value to show; an edit the operator commits
// comes back through edited(topic), never the value it was given.
Column {
    id: root

    property string label: ""
    property string placeholderText: ""
    property string topic: ""
    // An object with resolve(text) and staticVariables (the application's system variables).
    property var variables: null
    property real labelWidth: 30 * Style.baseWidth

    readonly property alias input: input

    signal edited(string topic)

    spacing: Style.baseHeight / 2

    Row {
        spacing: Style.defSpacing

        UiLabel {
            width: root.labelWidth
            height: input.height
            text: root.label
        }

        UiTextInput {
            id: input
            objectName: root.objectName + "_input"
            width: root.width - root.labelWidth - parent.spacing
            placeholderText: root.placeholderText
            text: root.topic
            externalValue: root.topic
            insertVariableMenu: true
            variablesModel: root.variables ? root.variables.staticVariables : null
            variablesResolver: root.variables
            onSigTextChanged: root.edited(contentText)
        }
    }

    UiLabel {
        id: preview
        objectName: root.objectName + "_preview"
        x: root.labelWidth + Style.defSpacing
        width: root.width - x
        visible: input.hasResolvableVariables
        text: "\u2192 " + input.resolvedText
        color: Style.disabledColor
        font: Qt.font({ "family": Style.fontFamily, "pointSize": Style.fontPointSizeH5, "italic": true })
        wrapMode: Text.NoWrap
        elide: Text.ElideMiddle
    }
}
