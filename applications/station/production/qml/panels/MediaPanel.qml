import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// One panel of a step's media layout: the media's view placed from its
// panel's frame, in percent of the media area (boundaryItem).
//
// In production a target panel shows the target points of the step's
// actions and an indicator on the running target, or on the unavailable
// point while none runs. In the editor (the back-end editable) a click
// focuses the panel, and the focused floating panel carries the handles
// that move, resize and fade it through the back-end.
//
// The six handles hand their drags to BeMediaDataPanel::modifyMediaPanel in
// whole percent; the opacity handle takes the whole drag since the press.
// The panel's opacity is applied once, here; the editor dims the panels it
// is not working on (0.7, or 0.5 for an invalid media).
Item {
    id: root
    objectName: "MediaPanel"

    property int panelIndex: -1
    property BeMediaDataPanel backend: null
    property real margins: Style.baseWidth / 2
    property DGuiMedia media: null
    property Item boundaryItem: null
    // A panel without a row is never the focused one, even while none is.
    readonly property bool isSelected: backend !== null && panelIndex >= 0 && backend.focusedPanelIndex === panelIndex
    property bool editMediaSegment: false

    readonly property DMediaPanel panel: media ? media.panel : null
    // Pixels per percent of the media area.
    readonly property real hFx: (boundaryItem ? boundaryItem.width : 1) / MediaConstants.C_propFactor
    readonly property real vFx: (boundaryItem ? boundaryItem.height : 1) / MediaConstants.C_propFactor
    readonly property alias mediaView: view
    readonly property alias targetsLayer: targetsLayer
    readonly property alias runningIndicator: runningIndicator

    signal loaded(bool doneOk)
    signal clicked(int panelIndex, Item item)
    signal doubleClicked(int panelIndex)
    signal refreshPdfItem(Item pdfItem, int panelIndex)

    x: panel ? panel.x * hFx : 0
    y: panel ? panel.y * vFx : 0
    width: panel ? panel.width * hFx : 0
    height: panel ? panel.height * vFx : 0
    opacity: d.panelOpacity

    states: State {
        name: "Moving"
        when: d.movingSeparator
        PropertyChanges {
            target: view
            visible: d.editable
        }
    }

    QtObject {
        id: d

        readonly property bool editable: root.backend !== null && root.backend.editable
        readonly property bool editingPanel: root.backend !== null && root.backend.editingPanel
        readonly property bool editingContent: root.backend !== null && root.backend.editingContent
        readonly property bool movingSeparator: root.backend !== null && root.backend.movingSeparator
        readonly property bool floating: root.panel !== null && root.panel.floating
        readonly property real panelOpacity: root.panel && root.panel.opacity >= 0 ? root.panel.opacity / 100 : 1

        readonly property var targetActions: root.backend ? root.backend.targetActions : null
        readonly property bool showTargets: root.panel !== null && root.panel.isTargetPanel && targetActions !== null
        readonly property int unavailablePointIndex: root.backend ? root.backend.unavailablePointIndex : -1

        // The six handles: their modification mode and their place on the panel.
        readonly property var handles: [
            { name: "moveHandle", mode: BeMediaDataPanel.CePmmMoving, icon: "icon-move", ax: 0, ay: 0 },
            { name: "resizeLeftHandle", mode: BeMediaDataPanel.CePmmResizeL,
              icon: "icon-resize-horizontal-line", ax: 0, ay: 0.5 },
            { name: "resizeRightHandle", mode: BeMediaDataPanel.CePmmResizeR,
              icon: "icon-resize-horizontal-line", ax: 1, ay: 0.5 },
            { name: "resizeTopHandle", mode: BeMediaDataPanel.CePmmResizeT,
              icon: "icon-resize-vertical-line", ax: 0.5, ay: 0 },
            { name: "resizeBottomHandle", mode: BeMediaDataPanel.CePmmResizeB,
              icon: "icon-resize-vertical-line", ax: 0.5, ay: 1 },
            { name: "opacityHandle", mode: BeMediaDataPanel.CePmmOpacity, icon: "icon-eye", ax: 1, ay: 1 }
        ]

        // The action whose target point reports itself running.
        property QtObject runningAction: null

        function pointRunningChanged(action, running) {
            if (running)
                runningAction = action
            else if (runningAction === action)
                runningAction = null
        }
    }

    UiMediaView {
        id: view
        anchors.fill: parent
        anchors.margins: root.margins
        media: root.media
        editable: d.editable
        editMediaSegment: root.editMediaSegment
        panelIndex: root.panelIndex
        clip: !d.editingPanel
        // The panel's own opacity is the item's; the editor dims the panels
        // it is not working on, the invalid ones more.
        opacity: !d.editable || root.isSelected ? 1 : isValid ? 0.7 : 0.5

        onLoaded: root.loaded(doneOk)
        onRefreshPdfItem: root.refreshPdfItem(pdfItem, panelIndex)
    }

    // The target points, over the painted picture.
    Item {
        id: targetsLayer
        objectName: "targetsLayer"
        anchors.fill: view
        visible: d.showTargets && view.visible

        Repeater {
            id: pointsRepeater
            model: d.showTargets ? d.targetActions : null
            onModelChanged: d.runningAction = null

            TargetPointItemDelegate {
                anchors.fill: parent
                frameItem: view.targetsFrame
                action: modelData
                onRunningChanged: d.pointRunningChanged(action, isRunning)
            }
        }

        UiTargetIndicator {
            id: runningIndicator

            // The unavailable point's delegate, followed while no action runs.
            readonly property Item unavailableDelegate: d.runningAction === null && d.unavailablePointIndex >= 0
                                                        && d.unavailablePointIndex < pointsRepeater.count
                                                        ? pointsRepeater.itemAt(d.unavailablePointIndex) : null

            visible: d.runningAction !== null || unavailableDelegate !== null
            action: d.runningAction
            frameItem: view.targetsFrame
            targetX: unavailableDelegate ? unavailableDelegate.targetX : 0
            targetY: unavailableDelegate ? unavailableDelegate.targetY : 0
            targetSize: 3 * (d.runningAction ? d.runningAction.size / 100 * view.targetsFrame.width
                                             : unavailableDelegate ? unavailableDelegate.targetSize : 0)
            targetType: d.runningAction ? targetsType.ceLarge : targetsType.ceCompleted
        }
    }

    // The panel's outline in the editor, and around floating panels.
    Rectangle {
        objectName: "panelFrame"
        anchors.fill: view
        color: "transparent"
        visible: (d.editable || d.floating) && !d.movingSeparator && border.width > 0
        border.width: root.isSelected ? Style.baseHeight
                    : !view.isValid && d.editable ? Style.baseHeight / 2
                    : d.floating ? Style.baseHeight / 4
                    : 0
        border.color: view.isValid ? (root.isSelected ? Style.velmarBleuTresClair : Style.foregroundColor)
                                   : (d.floating && !d.editable ? Style.foregroundColor : Style.widgetInvalidBorderColor)
    }

    MouseArea {
        objectName: "panelMouseArea"
        anchors.fill: parent
        enabled: d.editable
        visible: enabled
        onClicked: root.clicked(root.panelIndex, root)
        onDoubleClicked: if (d.floating) root.doubleClicked(root.panelIndex)
    }

    // The panel's number while the editor works on the layout.
    Rectangle {
        objectName: "panelNumber"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: root.margins + Style.baseHeight
        width: Math.max(height, numberText.implicitWidth + Style.baseWidth)
        height: numberText.implicitHeight
        radius: Style.baseHeight / 2
        color: Style.widgetBackgroundColor
        visible: d.editable && (d.editingPanel || d.editingContent)

        Text {
            id: numberText
            objectName: "panelNumberText"
            anchors.centerIn: parent
            text: root.panelIndex + 1
            font: Style.fontH4
            color: Style.widgetForegroundColor
        }
    }

    // The handles of the focused floating panel. A drag is handed to the
    // back-end in whole percent of the media area; what is left of a
    // percent is kept for the next move, so a slow drag is not lost.
    Repeater {
        model: d.editable && d.editingPanel && root.isSelected ? d.handles : []

        Rectangle {
            id: handle
            objectName: modelData.name
            readonly property int mode: modelData.mode
            readonly property bool horizontal: mode !== BeMediaDataPanel.CePmmResizeT
                                               && mode !== BeMediaDataPanel.CePmmResizeB
            readonly property bool vertical: mode !== BeMediaDataPanel.CePmmResizeL
                                             && mode !== BeMediaDataPanel.CePmmResizeR
            readonly property real size: root.backend ? root.backend.editionBtSize : Style.btSmallSize
            x: modelData.ax * (root.width - width)
            y: modelData.ay * (root.height - height)
            z: 2
            width: size
            height: size
            radius: size / 4
            color: handleArea.pressed ? Style.widgetBackgroundColorDarker : Style.widgetBackgroundColor

            UiGlyph {
                objectName: modelData.name + "Glyph"
                anchors.centerIn: parent
                height: parent.height * 0.7
                name: modelData.icon
                color: Style.widgetForegroundColor
            }

            MouseArea {
                id: handleArea
                objectName: modelData.name + "Area"
                anchors.fill: parent
                preventStealing: true

                // Scene positions: the handle moves with the panel it drags.
                property point pressPoint
                property point sentPoint

                onPressed: {
                    pressPoint = mapToItem(null, mouse.x, mouse.y)
                    sentPoint = pressPoint
                }
                onPositionChanged: {
                    var scenePoint = mapToItem(null, mouse.x, mouse.y)
                    if (handle.mode === BeMediaDataPanel.CePmmOpacity) {
                        // The opacity follows the whole drag from the press.
                        var totalX = Math.trunc((scenePoint.x - pressPoint.x) / root.hFx)
                        var totalY = Math.trunc((scenePoint.y - pressPoint.y) / root.vFx)
                        if (totalX !== 0 || totalY !== 0)
                            root.backend.modifyMediaPanel(handle.mode, totalX, totalY)
                        return
                    }
                    var dx = handle.horizontal ? Math.trunc((scenePoint.x - sentPoint.x) / root.hFx) : 0
                    var dy = handle.vertical ? Math.trunc((scenePoint.y - sentPoint.y) / root.vFx) : 0
                    if (dx === 0 && dy === 0)
                        return
                    root.backend.modifyMediaPanel(handle.mode, dx, dy)
                    sentPoint = Qt.point(sentPoint.x + dx * root.hFx, sentPoint.y + dy * root.vFx)
                }
            }
        }
    }
}
