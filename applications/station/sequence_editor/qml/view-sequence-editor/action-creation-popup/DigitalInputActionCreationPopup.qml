import QtQuick 2.15

// The action of a digital input step: an input of the step's tool and the
// state that validates it. A step that only saves its input states has no
// state to wait for: the choice is hidden, and still stored.
IoActionCreationPopupContent {
    channelType: "digitalOutput"
    //% "Input Name"
    channelTitle: qsTrId("DigitalInputActionCreationPopup_Input_Name")
    //% "Invalid channel"
    invalidChannelText: qsTrId("DigitalInputActionCreationPopup_Invalid_channel")
    stateKey: "condition"
    //% "Active state:"
    stateTitle: qsTrId("DigitalInputActionCreationPopup_Active_state_")
    stateShown: !(currentNode && currentNode.getNodeValue("nonBlocking", false) === true)
    stateOptions: [
        //% "ON"
        { "value": "HL", "text": qsTrId("DigitalInputActionCreationPopup_ON") },
        //% "OFF"
        { "value": "LL", "text": qsTrId("DigitalInputActionCreationPopup_OFF") },
        //% "Rising Edge"
        { "value": "RE", "text": qsTrId("DigitalInputActionCreationPopup_Rising_Edge") },
        //% "Falling Edge"
        { "value": "FE", "text": qsTrId("DigitalInputActionCreationPopup_Falling_Edge") },
    ]
}
