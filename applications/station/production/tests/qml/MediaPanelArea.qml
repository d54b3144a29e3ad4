import QtQuick 2.15
import App 1.0
import "qrc:/panels"

// The media area of a production step as the step panel lays it out: the
// media back-end over the running step, one MediaPanel per media row.
Item {
    id: root

    property DGuiStep step: null
    readonly property alias backend: mediaBackend
    readonly property alias repeater: panels
    readonly property alias area: mediaArea

    width: 1000
    height: 600

    // The panel at \a row of the back-end's media list.
    function panelAt(row) {
        return panels.itemAt(row)
    }

    BeMediaDataPanel {
        id: mediaBackend
        displayTargets: true
        panelsMargin: 0
    }

    Item {
        id: mediaArea
        objectName: "mediaArea"
        anchors.fill: parent

        Repeater {
            id: panels
            model: mediaBackend.mediaModel
            MediaPanel {
                backend: mediaBackend
                media: modelData
                panelIndex: index
                boundaryItem: mediaArea
                margins: 0
            }
        }
    }

    // The back-end replaces its rows in place: the panels are made again.
    Connections {
        target: mediaBackend
        function onSigMediaDataChanged() {
            panels.model = null
            panels.model = mediaBackend.mediaModel
        }
    }

    Component.onCompleted: mediaBackend.loadData(mediaArea, step)
}
