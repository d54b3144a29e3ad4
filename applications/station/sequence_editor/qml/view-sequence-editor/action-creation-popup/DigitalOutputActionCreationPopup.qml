import QtQuick 2.15
import Station.Controls 1.0

// The action of a digital output step: an output of the step's tool and
// what it does. A pulse keeps the output on for the duration; a blink
// switches it with that period at half duty. A steady state has neither,
// and an edited action loses them.
IoActionCreationPopupContent {
    id: root

    readonly property bool timed: chosenState === "PULSE" || chosenState === "BLINK"

    function load() {
        loadChannelAndState()
        var stored = currentAction ? currentAction.optionalData : null
        durationField.text = stored && stored.duration !== undefined && stored.duration !== null
                             ? String(stored.duration) : ""
    }

    function saveAll() {
        saveChannelAndState()
        if (!valid)
            return
        if (timed)
            updateProp("duration", durationField.text)
        if (chosenState === "BLINK")
            updateProp("dutyCycle", "50")
        else
            removeProp("dutyCycle")
        if (!timed)
            removeProp("duration")
    }

    channelType: "digitalInput"
    channelTitle: qsTrId("DigitalOutputActionCreationPopup_Output_Name")
    //% "Invalid channel"
    invalidChannelText: qsTrId("DigitalOutputActionCreationPopup_Invalid_channel")
    stateKey: "state"
    stateOptions: [
        //% "ON"
        { "value": "ON", "text": qsTrId("DigitalOutputActionCreationPopup_ON") },
        //% "OFF"
        { "value": "OFF", "text": qsTrId("DigitalOutputActionCreationPopup_OFF") },
        //% "Pulse"
        { "value": "PULSE", "text": qsTrId("DigitalOutputActionCreationPopup_Pulse") },
        //% "Blink"
        { "value": "BLINK", "text": qsTrId("DigitalOutputActionCreationPopup_Blink") },
    ]

    UiTextField {
        id: durationField
        objectName: "durationField"
        width: parent.width
        visible: root.timed
        //% "Period Duration (ms)"
        title: root.chosenState === "BLINK" ? qsTrId("DigitalOutputActionCreationPopup_Period_Duration__ms_")
                                      //% "ON Duration (ms)"
                                      : qsTrId("DigitalOutputActionCreationPopup_ON_Duration__ms_")
        inputMethodHints: Qt.ImhDigitsOnly
        validator: IntValidator { bottom: 0 }
    }
}
