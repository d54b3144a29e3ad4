import QtQuick 2.15

// The action of an input polling step: an input of the step's tool and
// its working state.
IoActionCreationPopupContent {
    channelType: "digitalOutput"
    //% "Input Name"
    channelTitle: qsTrId("InputPollingActionCreationPopup_Input_Name")
    //% "Invalid channel"
    invalidChannelText: qsTrId("InputPollingActionCreationPopup_Invalid_channel")
    stateKey: "condition"
    //% "Working state:"
    stateTitle: qsTrId("InputPollingActionCreationPopup_Working_state_")
    stateOptions: [
        //% "ON"
        { "value": "HL", "text": qsTrId("InputPollingActionCreationPopup_ON") },
        //% "OFF"
        { "value": "LL", "text": qsTrId("InputPollingActionCreationPopup_OFF") },
    ]
}
