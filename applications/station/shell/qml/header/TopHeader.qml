import QtQuick 2.15
import QtQuick.Shapes 1.15
import Station.Controls 1.0

// The header across the top of every screen: the logged user, the product
// logo, the clock, the configuration and power buttons, and under its left
// tab the processor temperature and the version.
Item {
    id: header

    property real heightLine1: 80
    property real heightLine2: 48
    property real heightIcons: 40
    readonly property real fullHeight: heightLine1 + heightLine2
    readonly property real tabWidth: Math.max(80, width / 24)
    property real curveWidth: 64
    property color backgroundColor: Style.widgetBackgroundColor
    property color foregroundColor: Style.widgetForegroundColor
    property color disabledButtonColor: Qt.lighter(backgroundColor, 1.2)
    property string userName
    property bool enableUserLogin
    property bool enableEditConfig
    property bool enableQuitApp

    // How long the power popup waits at most for the station to be idle.
    property int busyShutdownWaitTime: 15000
    property int cpuTempInterval: 5000
    property int gitHashDuration: 5000
    // How long the power button is held for a shutdown without the popup.
    property alias powerPressAndHoldInterval: powerButton.pressAndHoldInterval

    readonly property bool isEditorOnly: application.isEditorOnly
    readonly property alias powerPopup: powerPopup
    readonly property alias busyWaitRunning: busyTimer.running
    readonly property bool gitHashShown: gitHashTimer.running
    readonly property string cpuTempText: d.cpuTempText

    signal sigShowConfiguration()
    signal sigUserSelect()
    signal sigNewConfigNeedRestart()

    implicitHeight: heightLine1

    function confirmShutdown() {
        busyTimer.stop()
        powerPopup.hide()
        if (isEditorOnly)
            application.quitProgram()
        else
            application.doShutdown()
    }

    // Quits the program alone and leaves the machine running, as a Ctrl+C
    // does: a station started from a desktop or a shell is left that way,
    // not by turning the machine off (closing its window starts the
    // program again). The station says so as it does for every way out:
    // its security event and its status to the plant.
    function quitProgram() {
        busyTimer.stop()
        powerPopup.hide()
        application.quitProgram()
    }

    function openPowerPopup() {
        //% "Turn off now"
        var choices = [qsTrId("TopHeader_Turn_off_now")]
        var glyphs = ["icon-off"]
        if (!isEditorOnly) {
            //% "Quit the program"
            choices.push(qsTrId("TopHeader_Quit_the_program"))
            glyphs.push("icon-logout")
        }
        choices.push(qsTrId("FileBrowserPanel_Cancel"))
        glyphs.push("icon-cancel")
        powerPopup.show(choices,
                        //% "The station turns off when the countdown ends."
                        qsTrId("TopHeader_The_application_will_turn_off_in_few_seconds"),
                        "", glyphs, 0, choices.length - 1)
        if (application.busyBeforeShutdown) {
            powerPopup.waiting = true
            busyTimer.restart()
        }
    }

    Component.onCompleted: if (!isEditorOnly) d.readCpuTemp()

    QtObject {
        id: d
        property string cpuTempText: ""
        property int cpuTemp: 0
        function readCpuTemp() {
            cpuTemp = application.getCpuTemp()
            // A PC without a temperature sensor reads 0: no line rather than a
            // temperature nobody measured.
            cpuTempText = cpuTemp > 0 ? "CPU Temp: " + cpuTemp : ""
        }
    }

    // The header band and its left tab, whose right edge curves down.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: header.width; y2: 0
                GradientStop { position: 0.25; color: Style.headerBarLightBackgroundColor }
                GradientStop { position: 0.4; color: Style.headerBarBackgroundColor }
                GradientStop { position: 0.6; color: Style.headerBarBackgroundColor }
                GradientStop { position: 0.75; color: Style.headerBarLightBackgroundColor }
            }
            startX: 0; startY: 0
            PathLine { x: header.width; y: 0 }
            PathLine { x: header.width; y: header.heightLine1 }
            PathLine { x: header.tabWidth + header.curveWidth; y: header.heightLine1 }
            PathCubic {
                x: header.tabWidth; y: header.fullHeight
                control1X: header.tabWidth + header.curveWidth / 2; control1Y: header.heightLine1
                control2X: header.tabWidth + header.curveWidth / 2; control2Y: header.fullHeight
            }
            PathLine { x: 0; y: header.fullHeight }
            PathLine { x: 0; y: 0 }
        }
    }

    Row {
        x: 16
        height: header.heightLine1
        spacing: 16
        UiGlyph {
            objectName: "userButton"
            anchors.verticalCenter: parent.verticalCenter
            height: header.heightIcons
            width: header.heightIcons
            name: "icon-user"
            isButton: true
            enabled: header.enableUserLogin
            color: header.foregroundColor
            onClicked: header.sigUserSelect()
        }
        Text {
            objectName: "userNameText"
            anchors.verticalCenter: parent.verticalCenter
            width: header.width / 10
            height: 0.8 * header.heightLine1
            text: header.userName
            color: header.foregroundColor
            font.family: Style.fontMain.family
            font.pixelSize: 0.6 * header.heightLine1
            minimumPixelSize: 0.2 * header.heightLine1
            fontSizeMode: Text.Fit
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
        }
    }

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        y: (header.heightLine1 - height) / 2
        height: 2 * header.heightIcons
        fillMode: Image.PreserveAspectFit
        source: "qrc:/logos/product_logo_white"
        sourceSize.height: height
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        height: header.heightLine1
        spacing: 16
        DateTimeLabel {
            objectName: "headerClock"
            anchors.verticalCenter: parent.verticalCenter
            visible: !header.isEditorOnly
            height: 56
            font: Style.fontMain
            textColor: header.foregroundColor
            backgroudColor: "transparent"
            displayDate: typeof beConfig !== "undefined" && beConfig ? beConfig.displayDate : false
            displaySeconds: typeof beConfig !== "undefined" && beConfig ? beConfig.displaySeconds : false
        }
        UiGlyph {
            objectName: "configButton"
            anchors.verticalCenter: parent.verticalCenter
            height: 56
            width: 56
            name: "icon-cog"
            isButton: true
            enabled: header.enableEditConfig
            color: application.isNewConfigLoaded ? Style.paletteColorOrange : header.foregroundColor
            disabledColor: application.isNewConfigLoaded ? Style.paletteColorPumpkin : header.disabledButtonColor
            onClicked: application.isNewConfigLoaded ? header.sigNewConfigNeedRestart() : header.sigShowConfiguration()
        }
        Rectangle {
            visible: !header.isEditorOnly
            anchors.verticalCenter: parent.verticalCenter
            width: 2
            height: 56
            color: header.foregroundColor
        }
        UiGlyph {
            id: powerButton
            objectName: "powerButton"
            visible: !header.isEditorOnly
            anchors.verticalCenter: parent.verticalCenter
            height: 56
            width: 56
            name: "icon-off"
            isButton: true
            enabled: header.enableQuitApp
            color: header.foregroundColor
            disabledColor: header.disabledButtonColor
            onClicked: header.openPowerPopup()
            onPressAndHold: header.confirmShutdown()
        }
    }

    Column {
        x: 8
        y: header.heightLine1
        Text {
            objectName: "cpuTempText"
            visible: !header.isEditorOnly && text !== ""
            text: d.cpuTempText
            color: d.cpuTemp >= 85 ? "red" : header.foregroundColor
            font.bold: d.cpuTemp >= 85
            opacity: d.cpuTemp >= 85 ? 1.0 : 0.2
            font.pixelSize: 14
        }
        Text {
            objectName: "versionText"
            text: gitHashTimer.running ? application.gitHash : application.version
            color: header.foregroundColor
            opacity: gitHashTimer.running ? 0.6 : 0.2
            font.pixelSize: 14
            MouseArea {
                anchors.fill: parent
                onClicked: gitHashTimer.restart()
            }
        }
    }

    Timer {
        id: cpuTimer
        interval: header.cpuTempInterval
        repeat: true
        running: !header.isEditorOnly
        onTriggered: d.readCpuTemp()
    }

    Timer {
        id: gitHashTimer
        interval: header.gitHashDuration
    }

    // Confirmation is possible once the station is idle, or after the wait
    // at the latest.
    Timer {
        id: busyTimer
        interval: header.busyShutdownWaitTime
        onTriggered: powerPopup.waiting = false
    }

    Connections {
        target: application
        ignoreUnknownSignals: true
        function onBusyBeforeShutdownChanged() {
            // Waiting only while the popup is shown, its opening included.
            if (!application.busyBeforeShutdown && powerPopup.waiting) {
                busyTimer.stop()
                powerPopup.waiting = false
            }
        }
    }

    UiPopupChoices {
        id: powerPopup
        objectName: "powerPopup"
        minWidth: header.width / 2
        autoValidationTimeout: 60
        onValidationClicked: {
            if (choiceIndex === 0) {
                header.confirmShutdown()
            } else if (choiceIndex === 1 && powerPopup.buttonsCount === 3) {
                header.quitProgram()
            } else {
                busyTimer.stop()
                powerPopup.hide()
            }
        }
    }
}
