import QtQuick 2.15
import QtMultimedia 5.15
import App 1.0
import Station.Controls 1.0

// A camera's live picture and the photograph taken with it. In edit mode
// (the photo input step's settings) the user picks the camera; in
// execution mode (the running step) the operator takes the picture,
// retakes it and validates it, also through the station's command buttons.
//
// States: "stopPreview" (camera stopped, nothing shown), "startPreview"
// (live picture) and "PhotoPreview" (the captured picture shown).
FocusScope {
    id: root

    property bool executionMode: false
    property string title: ""
    // Read-only text shown under the picture.
    property string message: ""
    property string capturedImagePath: ""
    // The identifier of the camera in use.
    readonly property string deviceId: camera.deviceId
    // The cameras the multimedia layer offers: [{text: display name, value: identifier}].
    readonly property var cameraSources: QtMultimedia.availableCameras.map(function (info) {
        return { "text": info.displayName, "value": info.deviceId }
    })
    readonly property string viewState: d.viewState

    signal sigSaveParameters(string deviceId)
    signal sigActionDone(string imagePath)
    signal sigClosePopup()

    // Uses the camera `deviceId`, selects it in the source list and starts the preview.
    function load(deviceId) {
        var id = deviceId === undefined || deviceId === null ? "" : String(deviceId)
        if (id !== "")
            camera.deviceId = id
        sourceCombo.setValue(camera.deviceId)
        startPreview()
    }

    // Stops the preview, forgets the picture and selects the default camera.
    function reset() {
        camera.stop()
        capturedImagePath = ""
        d.viewState = "stopPreview"
        var defaultCamera = QtMultimedia.defaultCamera
        sourceCombo.setValue(defaultCamera ? defaultCamera.deviceId : "")
    }

    // The one place a picture is taken; the multimedia layer places the file.
    function captureImage() {
        camera.imageCapture.captureToLocation("step_imageInput_captured_frame.jpg")
    }

    function isCameraReady() {
        return d.viewState === "startPreview"
    }

    function isPhotoTaken() {
        return d.viewState === "PhotoPreview"
    }

    function validateAction() {
        if (isPhotoTaken())
            sigActionDone(capturedImagePath)
    }

    function returnAction() {
        if (isPhotoTaken())
            startPreview()
    }

    function captureAction() {
        if (isCameraReady())
            captureImage()
    }

    function saveParameters() {
        sigSaveParameters(camera.deviceId)
    }

    // Without a camera there is no preview to show, nor a picture to take.
    function startPreview() {
        if (QtMultimedia.availableCameras.length === 0)
            return
        camera.captureMode = Camera.CaptureStillImage
        camera.viewfinder.minimumFrameRate = 20
        camera.start()
        d.viewState = "startPreview"
    }

    QtObject {
        id: d

        property string viewState: "stopPreview"
        // Zoom drag: the zoom and position at the press.
        property real pressZoom: 1
        property real pressY: 0
        readonly property real maximumZoom: Math.min(4, camera.maximumDigitalZoom)
    }

    Camera {
        id: camera
        objectName: "camera"
        cameraState: Camera.UnloadedState
        captureMode: Camera.CaptureStillImage
        deviceId: QtMultimedia.defaultCamera ? QtMultimedia.defaultCamera.deviceId : ""
        imageCapture.onImageSaved: {
            root.capturedImagePath = path
        }
        imageCapture.onImageCaptured: {
            photo.source = preview
            d.viewState = "PhotoPreview"
        }
        // A small zoom step once active wakes up cameras that start blurred.
        onCameraStatusChanged: {
            if (cameraStatus === Camera.ActiveStatus) {
                digitalZoom = 1.01
                zoomResetTimer.restart()
            }
        }
    }

    Timer {
        id: zoomResetTimer
        interval: 1000
        onTriggered: camera.digitalZoom = 1.0
    }

    Connections {
        target: root.executionMode && typeof application !== "undefined" ? application : null
        ignoreUnknownSignals: true
        function onSigCmdCbValidate() { root.validateAction() }
        function onSigCmdCbReturn() { root.returnAction() }
        function onSigCmdCbStart() { root.captureAction() }
    }

    UiLabelPanelTitle {
        id: titleLabel
        objectName: "cameraTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        visible: root.title !== ""
        text: root.title
    }

    Item {
        id: pictureArea
        anchors.top: titleLabel.visible ? titleLabel.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: messageLabel.top
        anchors.margins: Style.defMargin

        VideoOutput {
            id: preview
            objectName: "cameraPreview"
            anchors.fill: parent
            source: camera
            visible: d.viewState === "startPreview"
            fillMode: VideoOutput.PreserveAspectFit
        }
        Image {
            id: photo
            objectName: "capturedPhoto"
            anchors.fill: parent
            visible: d.viewState === "PhotoPreview"
            fillMode: Image.PreserveAspectFit
        }

        // Execution mode: dragging up or down zooms in or out.
        Rectangle {
            id: zoomControl
            objectName: "zoomControl"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 12 * Style.baseWidth
            color: "transparent"
            visible: root.executionMode && d.viewState === "startPreview" && camera.maximumDigitalZoom > 1

            UiLabel {
                anchors.centerIn: parent
                text: "x" + camera.digitalZoom.toFixed(2)
            }
            MouseArea {
                anchors.fill: parent
                onPressed: {
                    d.pressZoom = camera.digitalZoom
                    d.pressY = mouse.y
                }
                onPositionChanged: {
                    var zoom = d.pressZoom * Math.pow(5, (d.pressY - mouse.y) / Math.max(1, zoomControl.height))
                    camera.digitalZoom = Math.max(1, Math.min(d.maximumZoom, zoom))
                }
            }
        }
    }

    UiLabel {
        id: messageLabel
        objectName: "cameraMessage"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        visible: root.message !== ""
        height: visible ? implicitHeight : 0
        text: root.message
        wrapMode: Text.Wrap
    }

    Row {
        id: controls
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: Style.defMargin
        spacing: Style.defSpacing

        UiComboBox {
            id: sourceCombo
            objectName: "cameraSourceCombo"
            visible: !root.executionMode
            width: 60 * Style.baseWidth
            //% "Camera source"
            title: qsTrId("CameraView_Camera_source")
            model: root.cameraSources
            onActivated: {
                if (index < 0 || index >= root.cameraSources.length)
                    return
                root.load(root.cameraSources[index].value)
                root.sigSaveParameters(root.cameraSources[index].value)
            }
        }
        UiButton {
            objectName: "cameraEditOkButton"
            visible: !root.executionMode
            width: 25 * Style.baseWidth
            title: qsTrId("_OK")
            onClicked: {
                root.saveParameters()
                root.reset()
                root.sigClosePopup()
            }
        }
        UiIconButton {
            objectName: "cameraShotButton"
            visible: root.executionMode
            iconName: "icon-camera"
            toolTip: d.viewState === "PhotoPreview"
                     //% "Take another picture"
                     ? qsTrId("CameraView_Refresh")
                     //% "Take the picture"
                     : qsTrId("CameraView_Take_the_picture")
            onClicked: {
                if (root.isCameraReady())
                    root.captureAction()
                else
                    root.returnAction()
            }
        }
        UiButton {
            objectName: "cameraValidateButton"
            visible: root.executionMode && d.viewState === "PhotoPreview"
            width: 25 * Style.baseWidth
            title: qsTrId("_OK")
            onClicked: root.validateAction()
        }
    }
}
