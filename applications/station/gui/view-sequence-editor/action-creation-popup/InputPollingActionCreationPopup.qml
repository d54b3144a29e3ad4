import QtQuick 2.15

// The action of an input polling step: an input of the step's tool and
// its working state.
IoActionCreationPopupContent {
    channelType: "digitalOutput"
    channelTitle: qsTrId("InputPollingActionCreationPopup_Input_Name")
    invalidChannelText: qsTrId("InputPollingActionCreationPopup_Invalid_channel")
    stateKey: "condition"
    stateTitle: qsTrId("InputPollingActionCreationPopup_Working_state_")
    stateOptions: [
        { "value": "HL", "text": qsTrId("InputPollingActionCreationPopup_ON") },
        { "value": "LL", "text": qsTrId("InputPollingActionCreationPopup_OFF") },
    ]
}
