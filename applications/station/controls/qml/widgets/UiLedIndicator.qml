import QtQuick 2.15

// A status lamp: it shows `statusColor`, or blinks between orange and the
// header's light colour while the state it stands for is being found out.
Rectangle {
    id: led

    property bool isLoading: false
    property color statusColor: Style.notifStatusInactive
    // How long each of the two colours of the loading blink lasts.
    property int loadingStepDuration: 400

    implicitWidth: 20
    implicitHeight: 20
    radius: width / 2
    border.color: Style.paletteColorGray
    border.width: Math.max(2, width / 10)
    color: !isLoading ? statusColor : d.lightStep ? Style.headerBarLightBackgroundColor : "orange"

    onIsLoadingChanged: d.lightStep = false

    QtObject {
        id: d
        property bool lightStep: false
    }

    Timer {
        interval: led.loadingStepDuration
        repeat: true
        running: led.isLoading
        onTriggered: d.lightStep = !d.lightStep
    }
}
