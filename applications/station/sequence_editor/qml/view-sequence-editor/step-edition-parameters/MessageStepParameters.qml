import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of a message step: how long the acknowledge button stays locked
// and after how long the message closes by itself, both in seconds.
ItemStepParametersBase {
    id: root

    // The message itself is the step's direct media.
    stepRequiresMedia: true
    implicitHeight: fields.implicitHeight

    QtObject {
        id: d

        function stored(key) {
            var value = root.nodeValue(key, "")
            return value === undefined || value === null ? "" : String(value)
        }
    }

    Component.onCompleted: root.finishLoading()

    Column {
        id: fields
        width: parent.width * 0.4
        spacing: Style.defSpacing

        UiTextField {
            objectName: "delayMinField"
            width: parent.width
            //% "Button unlock delay (s)"
            title: qsTrId("MessageStepParameters_Button_unlock_delay__s_")
            validator: RegularExpressionValidator { regularExpression: /\d*/ }
            externalValue: root.currentNode && root.currentNode.nodeData ? d.stored("delayMin") : ""
            onSigTextChanged: root.writeNodeData("delayMin", contentText)
        }
        UiTextField {
            objectName: "timeoutField"
            width: parent.width
            //% "Timeout (s)"
            title: qsTrId("MessageStepParameters_Timeout__s_")
            validator: RegularExpressionValidator { regularExpression: /\d*/ }
            externalValue: root.currentNode && root.currentNode.nodeData ? d.stored("timeout") : ""
            onSigTextChanged: root.writeNodeData("timeout", contentText)
        }
    }
}
