import QtQuick 2.15
import App 1.0

// The media area of a running step as the step panel holds it: the back-end
// created with target display on, loaded with the area and the step.
Item {
    id: root
    objectName: "mediaBackendProbe"

    property var step: null
    readonly property alias backend: backend
    readonly property int mediaCount: backend.mediaModel ? backend.mediaModel.length : 0

    Item {
        id: area
        objectName: "mediaArea"
        anchors.fill: parent
    }

    BeMediaDataPanel {
        id: backend
        displayTargets: true
        panelsMargin: 2
    }

    Component.onCompleted: backend.loadData(area, root.step)
    Component.onDestruction: backend.clearData()
}
