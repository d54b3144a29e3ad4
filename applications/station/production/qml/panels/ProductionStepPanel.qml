import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The panel of a step whose work is shown on its media (tightening,
// picking, I/O, measurement…): the media in the middle and, on the right,
// the step's tools with its optional details and counters.
Item {
    id: root
    objectName: "ProductionStepPanel"

    // The running step (DGuiStep).
    property var model: null
    property real rootWidth: width
    property real rootHeight: height
    property real leftColumnWidth: 0
    readonly property real rightColumnWidth: rootWidth * Style.productionRightColumnFactor
    property real margins: Style.baseWidth / 2

    readonly property alias mediaBackend: backend
    readonly property alias mediaArea: mediaArea
    readonly property bool detailsVisible: model !== null && model.showDetailsTile
                                           && model.detailImageSource !== "" && model.detailText !== ""
    readonly property bool countersVisible: model !== null && model.showCounterTile

    onModelChanged: d.loadMedia()
    Component.onCompleted: d.loadMedia()

    QtObject {
        id: d
        function loadMedia() {
            if (root.model)
                backend.loadData(mediaArea, root.model)
            else
                backend.clearData()
        }
        // Every media panel is made again, even when the number of media
        // stays the same: a panel never carries the previous step's state.
        function rebuildPanels() {
            mediaRepeater.model = []
            mediaRepeater.model = backend.mediaModel
        }
    }

    BeMediaDataPanel {
        id: backend
        panelsMargin: root.margins
        displayTargets: true
        parentItem: mediaArea
        onSigMediaDataChanged: d.rebuildPanels()
    }

    // Drawn over the panel's own margins, so that the media reach its edges.
    Row {
        anchors.fill: parent
        anchors.margins: -root.margins

        Item {
            id: mediaArea
            objectName: "mediaArea"
            width: parent.width - rightColumn.width
            height: parent.height

            Repeater {
                id: mediaRepeater
                objectName: "mediaRepeater"
                model: backend.mediaModel
                MediaPanel {
                    backend: backend
                    panelIndex: index
                    boundaryItem: mediaArea
                    media: modelData
                }
            }
        }

        Item {
            id: rightColumn
            objectName: "rightColumn"
            width: root.rightColumnWidth
            height: parent.height

            Column {
                id: tiles
                anchors.fill: parent
                anchors.margins: root.margins
                spacing: 2 * root.margins

                ProdTileTools {
                    id: toolsTile
                    width: parent.width
                    height: tiles.height
                            - (detailsTile.visible ? detailsTile.height + tiles.spacing : 0)
                            - (countersTile.visible ? countersTile.height + tiles.spacing : 0)
                }

                ProdTileDetails {
                    id: detailsTile
                    width: parent.width
                    visible: root.detailsVisible
                    detailImageSource: root.model ? root.model.detailImageSource : ""
                    detailText: root.model ? root.model.detailText : ""
                }

                ProdTileCounters {
                    id: countersTile
                    width: parent.width
                    visible: root.countersVisible
                    value: root.model ? root.model.actionsDone : -1
                    total: root.model ? root.model.totalActions : -1
                    detailModel: root.model ? root.model.counterDetails : []
                }
            }
        }
    }
}
