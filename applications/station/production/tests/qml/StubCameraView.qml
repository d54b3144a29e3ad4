import QtQuick 2.15

// Stands for the sequence editor's camera view in the photo panel's tests:
// it records what the panel asks of it, and the test makes it report.
Item {
    objectName: "stubCameraView"

    // Set by the panel that shows it: the view runs a step, it is not set up.
    property bool executionMode: false
    property string title: ""
    property string message: ""
    // Whether a picture can be captured now (else the captured one is validated).
    property bool cameraReady: true
    // The calls received, in order: "load:<id>", "capture", "validate", "return".
    property var calls: []

    signal sigActionDone(string imagePath)
    signal sigClosePopup()

    function record(call) {
        var list = calls.slice()
        list.push(call)
        calls = list
    }

    function load(cameraId) { record("load:" + cameraId) }
    function isCameraReady() { return cameraReady }
    function captureAction() { record("capture") }
    function validateAction() { record("validate") }
    function returnAction() { record("return") }
}
