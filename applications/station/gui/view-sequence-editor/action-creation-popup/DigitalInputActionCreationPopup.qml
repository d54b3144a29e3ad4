import QtQuick 2.15

// The action of a digital input step: an input of the step's tool and the
// state that validates it. A step that only saves its input states has no
// state to wait for: the choice is hidden, and still stored.
IoActionCreationPopupContent {
    channelType: "digitalOutput"
    channelTitle: qsTrId("DigitalInputActionCreationPopup_Input_Name")
    invalidChannelText: qsTrId("DigitalInputActionCreationPopup_Invalid_channel")
    stateKey: "condition"
    stateTitle: qsTrId("DigitalInputActionCreationPopup_Active_state_")
    stateShown: !(currentNode && currentNode.getNodeValue("nonBlocking", false) === true)
    stateOptions: [
        { "value": "HL", "text": qsTrId("DigitalInputActionCreationPopup_ON") },
        { "value": "LL", "text": qsTrId("DigitalInputActionCreationPopup_OFF") },
        { "value": "RE", "text": qsTrId("DigitalInputActionCreationPopup_Rising_Edge") },
        { "value": "FE", "text": qsTrId("DigitalInputActionCreationPopup_Falling_Edge") },
    ]
}
