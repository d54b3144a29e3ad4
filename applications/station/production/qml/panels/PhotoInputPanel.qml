import QtQuick 2.15
import Station.Controls 1.0
import Station.Production 1.0

// The panel of a photo-input step: the camera view of the sequence editor,
// driven by the step's returns (which camera, title, message, capture,
// validate, return). The path of the finished picture goes to the step
// through setInput(); closing the camera view ends the run.
UiTile {
    id: root
    objectName: "PhotoInputPanel"

    // Set by the page while the panel is the one the operator works in.
    property bool isActive: false
    // The running step (DGuiStep) the panel answers.
    property var model: null
    // Where the camera view comes from.
    property url cameraViewSource: "../view-sequence-editor/CameraView.qml"
    // The camera view, null until it is loaded.
    readonly property Item cameraView: cameraLoader.item

    signal panelOkClicked()
    signal sigDataLoaded()

    anchors.fill: parent

    onIsActiveChanged: {
        if (isActive && model)
            d.applyStepReturn(model.lastStepReturn)
    }

    QtObject {
        id: d

        function warn(text) {
            if (typeof application !== "undefined" && application)
                application.warn(text)
        }

        function applyStepReturn(stepReturn) {
            if (!stepReturn || Object.keys(stepReturn).length === 0)
                return
            var camera = root.cameraView
            if (!camera) {
                warn("ERROR: No camera view to apply the step return to (" + root.cameraViewSource + ")")
                return
            }
            if ("cameraId" in stepReturn && String(stepReturn.cameraId) !== "")
                camera.load(String(stepReturn.cameraId))
            if ("title" in stepReturn) {
                camera.title = String(stepReturn.title)
                root.sigDataLoaded()
            }
            if ("message" in stepReturn)
                camera.message = String(stepReturn.message)
            if ("activationButton" in stepReturn) {
                if (camera.isCameraReady())
                    camera.captureAction()
                else
                    camera.validateAction()
            }
            if ("returnButton" in stepReturn)
                camera.returnAction()
        }
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onSigStepReturn(stepReturn) { d.applyStepReturn(stepReturn) }
    }

    Connections {
        target: root.cameraView
        ignoreUnknownSignals: true
        function onSigActionDone(imagePath) {
            if (root.model)
                root.model.setInput(imagePath)
            root.panelOkClicked()
        }
        function onSigClosePopup() {
            root.panelOkClicked()
            if (typeof application !== "undefined" && application)
                LaunchController.abortSequence()
        }
    }

    Loader {
        id: cameraLoader
        objectName: "cameraViewLoader"
        anchors.fill: parent
        focus: true
        source: root.cameraViewSource
        // The production page runs the view, it does not set it up: no
        // camera choice, only capture, validate and return.
        onLoaded: {
            if ("executionMode" in item)
                item.executionMode = true
        }
        onStatusChanged: {
            if (status === Loader.Error)
                d.warn("ERROR: Failure to load the camera view " + root.cameraViewSource)
        }
    }
}
