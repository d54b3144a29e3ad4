import QtQuick 2.15
import Station.Controls 1.0

// The panel of a message step: the operator acknowledges the instruction
// with one button, which sends "ok" to the step.
//
// The step may lock the button for a while ("delayMin") and acknowledge
// by itself after a time ("timeout"). The bar above the button shows the
// time: it fills while the button is locked, then empties while the
// automatic acknowledgement draws near.
ProdNoMediaTemplateStepPanel {
    id: root
    objectName: "MessagePanel"

    // Acknowledges the step, unless the button is still locked.
    function validate() {
        if (!d.button || !d.button.enabled)
            return
        d.stopTimers()
        d.progress = 0
        // A fixed reply the step plug-in reads: never translated.
        if (model)
            model.setInput("ok")
        panelOkClicked()
        d.focusButton()
    }

    onLoadedContentChanged: {
        if (!loadedContent)
            return
        isActive = false
        d.stopTimers()
        d.timeoutDuration = 0
        d.progress = 0
        d.locked = false
        d.applyLastStepReturn()
        d.focusButton()
    }
    // The page binds the step once the panel is made: a return the step
    // sent before the panel existed is applied then.
    onModelChanged: d.applyLastStepReturn()
    onIsActiveChanged: if (isActive) d.focusButton()
    onSigTakeFocus: isActive = true

    Keys.enabled: isActive
    Keys.onReturnPressed: validate()
    Keys.onEnterPressed: validate()

    QtObject {
        id: d

        readonly property Item button: root.loadedContent ? root.loadedContent.button : null
        property bool locked: false
        property string buttonToolTip: ""
        property int timeoutDuration: 0
        property real progress: 0
        // The phase the bar shows: filling while locked, emptying before the time-out.
        property bool timeoutPhase: false
        property double phaseStart: 0
        property int phaseDuration: 0
        // The step whose last return was applied already.
        property var appliedStep: null

        function focusButton() {
            if (button && button.enabled)
                button.forceActiveFocus()
        }

        function stopTimers() {
            delayTimer.stop()
            timeoutTimer.stop()
            progressTimer.stop()
        }

        function startPhase(timeout, duration) {
            timeoutPhase = timeout
            phaseStart = Date.now()
            phaseDuration = duration
            progress = timeout ? 1 : 0
            progressTimer.restart()
        }

        function tick() {
            var elapsed = phaseDuration > 0 ? Math.min(1, (Date.now() - phaseStart) / phaseDuration) : 1
            progress = timeoutPhase ? 1 - elapsed : elapsed
        }

        function applyLastStepReturn() {
            if (!root.loadedContent || !root.model || appliedStep === root.model)
                return
            var stepReturn = root.model.lastStepReturn
            if (!stepReturn || Object.keys(stepReturn).length === 0)
                return
            appliedStep = root.model
            applyStepReturn(stepReturn)
        }

        function applyStepReturn(stepReturn) {
            if (!stepReturn)
                return
            var isData = "instructionMessage" in stepReturn
            if ("buttonText" in stepReturn)
                buttonToolTip = String(stepReturn.buttonText)
            var delay = Number(stepReturn.delayMin)
            if (delay > 0) {
                locked = true
                delayTimer.interval = delay
                delayTimer.restart()
                startPhase(false, delay)
            }
            var timeout = Number(stepReturn.timeout)
            if (timeout > 0) {
                timeoutTimer.interval = timeout
                timeoutDuration = timeout
                if (!delayTimer.running) {
                    timeoutTimer.restart()
                    startPhase(true, timeout)
                }
            }
            if (isData)
                root.sigDataLoaded()
            root.updateMedia()
            root.isActive = true
        }
    }

    Timer {
        id: delayTimer
        objectName: "delayTimer"
        repeat: false
        onTriggered: {
            d.locked = false
            if (d.timeoutDuration > 0) {
                timeoutTimer.restart()
                d.startPhase(true, d.timeoutDuration)
            } else {
                progressTimer.stop()
            }
            if (root.isActive)
                d.focusButton()
        }
    }

    Timer {
        id: timeoutTimer
        objectName: "timeoutTimer"
        repeat: false
        onTriggered: root.validate()
    }

    Timer {
        id: progressTimer
        objectName: "progressTimer"
        interval: 50
        repeat: true
        onTriggered: d.tick()
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onSigStepReturn(stepReturn) {
            d.appliedStep = root.model
            d.applyStepReturn(stepReturn)
        }
    }

    Connections {
        target: typeof application !== "undefined" ? application : null
        enabled: root.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbValidate() { root.validate() }
    }

    content: Component {
        Item {
            readonly property alias button: button

            UiProgressBar {
                objectName: "messageProgressBar"
                anchors.bottom: button.top
                anchors.bottomMargin: Style.baseHeight
                anchors.horizontalCenter: button.horizontalCenter
                width: button.width
                height: Style.baseHeight
                from: 0
                to: 1
                value: d.progress
                inverted: d.timeoutPhase
                visible: progressTimer.running
                barColor: button.enabled ? Style.foregroundColor : Style.disabledColor
            }

            UiButton {
                id: button
                objectName: "messageButton"
                anchors.centerIn: parent
                iconName: "icon-ok"
                //% "OK"
                title: qsTrId("ValidationButton_OK")
                toolTip: d.buttonToolTip
                enabled: !d.locked
                onClicked: root.validate()
            }
        }
    }
}
