import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The toolbar inside the graph view: zoom and fit, and the operations on
// the selected step (edit, duplicate, move, delete) and on the drawing (a
// new sub-sequence). In mini mode only the zoom and fit remain, the slider
// as wide as the narrow bar leaves it.
Rectangle {
    id: root

    // The graph view the toolbar acts on.
    property Item view: null
    property string selectedNodeUid: ""
    readonly property bool graphMinified: editor.graphMinified
    readonly property bool hasSelection: selectedNodeUid !== ""

    // The view's step-edition request.
    signal editClicked()

    height: 80
    color: Style.tileBackgroundColor
    border.width: 1
    border.color: "black"
    radius: Style.baseHeight

    // A click on the bar between its buttons is no click on the graph.
    MouseArea {
        anchors.fill: parent
    }

    Row {
        id: tools
        anchors.centerIn: parent
        spacing: Style.defSpacing

        Slider {
            id: zoomSlider
            objectName: "zoomSlider"
            readonly property real fullWidth: 10 * Style.btBigSize / 3
            anchors.verticalCenter: parent.verticalCenter
            width: root.graphMinified
                   ? Math.max(0, Math.min(fullWidth, root.width - fitButton.width - tools.spacing - 2 * root.radius))
                   : fullWidth
            from: root.view ? root.view.zoomMin : 0.1
            to: root.view && root.view.zoomMax > 0 ? root.view.zoomMax : 3
            stepSize: 0
            value: root.view ? root.view.zoom : 1
            onMoved: {
                if (root.view)
                    root.view.zoom = value
            }
        }
        UiIconButton {
            id: fitButton
            objectName: "fitButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "icon-location"
            //% "Fit content in view"
            toolTip: qsTrId("EditorToolBar_Fit_content_in_view")
            onClicked: {
                if (root.view)
                    root.view.fitContentInView()
            }
        }
        UiSeparator {
            objectName: "fitSeparator"
            anchors.verticalCenter: parent.verticalCenter
            width: Style.baseWidth
            height: Style.btBigSize
            // It parts the zoom from the step operations, which mini mode hides.
            visible: !root.graphMinified
        }
        UiIconButton {
            objectName: "addSubSequenceButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.graphMinified
            iconName: "icon-plus"
            //% "Add sub sequence"
            toolTip: qsTrId("EditorToolBar_Add_sub_sequence")
            onClicked: editor.addSubSequence()
        }
        UiSeparator {
            objectName: "subSequenceSeparator"
            anchors.verticalCenter: parent.verticalCenter
            width: Style.baseWidth
            height: Style.btBigSize
            visible: !root.graphMinified
        }
        UiIconButton {
            objectName: "editStepButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.graphMinified
            enabled: root.hasSelection
            iconName: "icon-edit"
            //% "Edit"
            toolTip: qsTrId("_Edit")
            onClicked: root.editClicked()
        }
        UiIconButton {
            objectName: "duplicateStepButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.graphMinified
            enabled: root.hasSelection && editor.isClonable(root.selectedNodeUid)
            iconName: "icon-paste"
            //% "Duplicate"
            toolTip: qsTrId("EditorToolBar_Duplicate")
            onClicked: editor.cloneStep()
        }
        UiIconButton {
            objectName: "moveUpButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.graphMinified
            enabled: root.hasSelection && editor.isMovable(root.selectedNodeUid)
            iconName: "icon-up-big"
            //% "Move up"
            toolTip: qsTrId("_Move_up")
            onClicked: editor.upStep()
        }
        UiIconButton {
            objectName: "moveDownButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.graphMinified
            enabled: root.hasSelection && editor.isMovable(root.selectedNodeUid)
            iconName: "icon-down-big"
            //% "Move down"
            toolTip: qsTrId("_Move_down")
            onClicked: editor.downStep()
        }
        UiIconButton {
            objectName: "deleteStepButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.graphMinified
            enabled: root.hasSelection
            iconName: "icon-trash"
            //% "Delete"
            toolTip: qsTrId("_Delete")
            onClicked: editor.deleteStep()
        }
    }
}
