import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "../maintenance"
import "../view-sequence-editor/step-edition-parameters"

// The full-screen editor of the tightening actions of one step: a top bar
// to walk through, add, duplicate, delete, import and export the actions,
// the parameter column of the current action, and the step's picture with
// one marker per action. Everything is bound to the popup's own
// BeTighteningActionsEditor; the step's "actions" are written only by OK.
UiPopup {
    id: root
    objectName: "EditAllTighteningActionsPanel"

    readonly property alias be: editorBackEnd
    readonly property real topBarHeight: 100

    // Opens the editor on currentNode, at the action index when one is given.
    function openBrowser(currentNode, index) {
        if (!currentNode)
            return
        var actionIndex = index === undefined ? -1 : index
        d.sliderFollowedIndex = -1
        open()
        editorBackEnd.currentNode = currentNode
        // The editor always shows a current action.
        if (editorBackEnd.actionsNumber === 0) {
            editorBackEnd.addAction()
            actionIndex = 0
        }
        if (actionIndex >= 0)
            editorBackEnd.currentActionIndex = actionIndex
        parameters.focusOnName()
    }

    // Leaves the step (the editor keeps the current action in its object)
    // and closes without writing the step's "actions".
    function closeBrowser() {
        d.sliderFollowedIndex = -1
        editorBackEnd.currentActionIndex = -1
        editorBackEnd.currentNode = null
        editorBackEnd.stopTriggerListening()
        close()
    }

    // The popup's parent is the root page (or, shown on its own, the
    // window's overlay). It covers the window below the station's header:
    // the user, the clock and the header's bars stay in sight.
    readonly property real headerHeight: parent && parent.pageStack ? parent.pageStack.y : 0
    anchors.centerIn: undefined
    x: 0
    y: headerHeight
    width: parent ? parent.width : 1900
    height: parent ? parent.height - headerHeight : 800
    padding: 0
    margins: 0
    modal: true
    closePolicy: Popup.NoAutoClose

    onClosed: d.saveFailed = false

    BeTighteningActionsEditor {
        id: editorBackEnd
        objectName: "tighteningActionsEditor"
        applicationObject: typeof application !== "undefined" ? application : null
    }

    QtObject {
        id: d

        property bool saveFailed: false
        // The current action the slider was last brought to; -1 while none is shown.
        property int sliderFollowedIndex: -1
        readonly property int targetsCount: editorBackEnd.targetsModel ? editorBackEnd.targetsModel.length : 0
        readonly property int currentIndex: editorBackEnd.currentActionIndex
        readonly property var currentAction: editorBackEnd.currentAction

        function save() {
            if (!editorBackEnd.saveAllActions()) {
                saveFailed = true
                return
            }
            if (typeof editor !== "undefined" && editor)
                editor.checkProjectModified()
            root.closeBrowser()
        }
    }

    // The slider follows the editor when another action becomes current. A
    // change of the current action's own fields (a program read from the
    // tool, a typed name) moves nothing: the operator's slide, still
    // waiting to be reported, stays as it is.
    Connections {
        target: editorBackEnd
        function onCurrentActionChanged() {
            var index = editorBackEnd.currentActionIndex
            if (index < 0 || index === d.sliderFollowedIndex)
                return
            d.sliderFollowedIndex = index
            navigationSlider.value = index
        }
    }

    contentItem: Item {
        id: content
        objectName: "EditAllTighteningActionsContent"

        Rectangle {
            anchors.fill: parent
            color: Style.backgroundColor
        }

        // The top bar ------------------------------------------------------
        Item {
            id: topBar
            objectName: "actionsTopBar"
            width: parent.width
            height: root.topBarHeight
            z: 1

            Row {
                id: navigation
                anchors.left: parent.left
                anchors.leftMargin: Style.defMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: "firstActionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-to-start"
                    //% "First action"
                    toolTip: qsTrId("ActionCreationPopup_First_action")
                    enabled: d.currentIndex > 0
                    onClicked: editorBackEnd.loadFirstAction()
                }
                UiIconButton {
                    objectName: "previousActionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-angle-left"
                    //% "Previous action"
                    toolTip: qsTrId("ActionCreationPopup_Previous_action")
                    enabled: d.currentIndex > 0
                    enableRepeatClicked: true
                    onClicked: editorBackEnd.loadPreviousAction()
                    onRepeatClicked: editorBackEnd.loadPreviousAction()
                }

                Item {
                    id: labelArea
                    objectName: "currentActionLabelArea"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Style.baseWidth * 42
                    height: root.topBarHeight
                    readonly property bool sliderShown: d.targetsCount > 1
                                                        && (labelHover.hovered || navigationSlider.slider.pressed)

                    HoverHandler {
                        id: labelHover
                        objectName: "currentActionLabelHover"
                    }

                    UiLabel {
                        objectName: "currentActionLabel"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: navigationSlider.visible ? navigationSlider.top : parent.bottom
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WrapAnywhere
                        elide: Text.ElideRight
                        font: Style.fontTitle
                        text: d.currentAction ? d.currentAction.label : ""
                    }

                    UiSlider {
                        id: navigationSlider
                        objectName: "actionsNavigationSlider"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        visible: labelArea.sliderShown
                        showValue: false
                        from: 0
                        to: Math.max(0, d.targetsCount - 1)
                        stepSize: 1
                        onValueUpdated: {
                            var index = Math.round(value)
                            if (index !== editorBackEnd.currentActionIndex)
                                editorBackEnd.loadAction(index)
                        }
                    }
                }

                UiIconButton {
                    objectName: "nextActionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-angle-right"
                    //% "Next action"
                    toolTip: qsTrId("ActionCreationPopup_Next_action")
                    enabled: d.currentIndex < d.targetsCount - 1
                    enableRepeatClicked: true
                    onClicked: editorBackEnd.loadNextAction()
                    onRepeatClicked: editorBackEnd.loadNextAction()
                }
                UiIconButton {
                    objectName: "lastActionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-to-end"
                    //% "Last action"
                    toolTip: qsTrId("ActionCreationPopup_Last_action")
                    enabled: d.currentIndex < d.targetsCount - 1
                    onClicked: editorBackEnd.loadLastAction()
                }

                Item { width: Style.defMargin; height: 1 }

                UiIconButton {
                    objectName: "duplicateActionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-docs"
                    //% "Duplicate"
                    toolTip: qsTrId("_Duplicate")
                    onClicked: editorBackEnd.addAction()
                    onLongClicked: duplicatePopup.openInDuplicareMode(editorBackEnd.currentActionIndex)
                    onRightClicked: duplicatePopup.openInDuplicareMode(editorBackEnd.currentActionIndex)
                }
                UiIconButton {
                    objectName: "deleteActionButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-trash"
                    //% "Delete"
                    toolTip: qsTrId("_Delete")
                    enabled: d.targetsCount > 1
                    onClicked: editorBackEnd.deleteCurrentAction()
                }
                UiFileSelector {
                    id: importSelector
                    objectName: "importActionsSelector"
                    anchors.verticalCenter: parent.verticalCenter
                    fileTypeFilter: ["*.csv"]
                    hidePreview: true
                    targetUsage: "actionsFile"
                    buttonIconName: "icon-download"
                    //% "Import actions"
                    buttonToolTip: qsTrId("EditActions_Import_actions")
                    onFilePathSelected: {
                        if (filePath !== "")
                            editorBackEnd.importActions(filePath)
                    }
                }
                UiIconButton {
                    objectName: "exportActionsButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "icon-upload"
                    //% "Export actions"
                    toolTip: qsTrId("EditActions_Export_actions")
                    onClicked: exportPopup.open()
                }
            }

            UiLabelPanelTitle {
                objectName: "editActionsTitle"
                anchors.left: navigation.right
                anchors.right: closingButtons.left
                anchors.margins: Style.defMargin
                anchors.verticalCenter: parent.verticalCenter
                //% "Edit actions"
                text: qsTrId("ActionCreationPopup_Edit_actions")
            }

            Row {
                id: closingButtons
                anchors.right: parent.right
                anchors.rightMargin: Style.defMargin
                anchors.verticalCenter: parent.verticalCenter
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: "okButton"
                    iconName: "icon-ok"
                    //% "OK"
                    toolTip: qsTrId("_OK")
                    onClicked: d.save()
                }
                UiIconButton {
                    objectName: "cancelButton"
                    iconName: "icon-cancel"
                    //% "Cancel"
                    toolTip: qsTrId("_Cancel")
                    visible: d.saveFailed
                    onClicked: root.closeBrowser()
                }
            }
        }

        // The parameter column and the picture ---------------------------
        Item {
            id: body
            anchors.top: topBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            EditTighteningActionParameters {
                id: parameters
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                be: editorBackEnd
                currentAction: editorBackEnd.currentAction
            }

            UiMediaView {
                id: mediaView
                objectName: "actionsMediaView"
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parameters.right
                anchors.right: parent.right
                anchors.margins: Style.defMargin
                media: editorBackEnd.targetMedia

                // The painting area over the painted picture: positions
                // are in its pixels, and its size gives the editor's
                // display factors.
                Item {
                    id: paintArea
                    objectName: "targetsPaintArea"
                    x: mediaView.targetsFrame.x
                    y: mediaView.targetsFrame.y
                    width: mediaView.targetsFrame.width
                    height: mediaView.targetsFrame.height

                    onWidthChanged: editorBackEnd.setDisplayFactors(width, height)
                    onHeightChanged: editorBackEnd.setDisplayFactors(width, height)
                    Component.onCompleted: editorBackEnd.setDisplayFactors(width, height)

                    MouseArea {
                        id: pictureArea
                        objectName: "targetsMouseArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        clip: true

                        onClicked: {
                            if (editorBackEnd.addTargetsAllowed)
                                editorBackEnd.addDispTarget(mouse.x, mouse.y)
                            editorBackEnd.unselectTarget()
                        }
                        onPressAndHold: {
                            if (editorBackEnd.addTargetsAllowed) {
                                editorBackEnd.addDispTarget(mouse.x, mouse.y)
                                editorBackEnd.unselectTarget()
                            } else {
                                editorBackEnd.createNewAction(mouse.x, mouse.y)
                                parameters.focusOnName()
                            }
                        }

                        Repeater {
                            id: markers
                            objectName: "targetMarkers"
                            model: editorBackEnd.targetsModel

                            UiTargetPoint {
                                objectName: "targetPoint_" + index
                                readonly property var target: modelData
                                targetX: target ? target.dispTargetPosition.x : 0
                                targetY: target ? target.dispTargetPosition.y : 0
                                targetSize: target ? target.dispTargetSize : 0
                                targetColor: target ? target.targetColor : "gray"
                                isSelected: index === editorBackEnd.selectedTargetIndex
                                isCurrent: index === editorBackEnd.currentActionIndex
                                opacity: isCurrent ? 1 : 0.4
                                enableMouse: true

                                onClicked: {
                                    if (isCurrent)
                                        editorBackEnd.selectTarget(index)
                                    else
                                        editorBackEnd.selectTarget(editorBackEnd.getClickedndex(
                                            Qt.point(pictureArea.mouseX, pictureArea.mouseY), index))
                                    editorBackEnd.updateDispTarget(targetX, targetY)
                                }
                                onDoubleClicked: openThisAction()
                                onLongClicked: openThisAction()

                                function openThisAction() {
                                    if (isCurrent)
                                        return
                                    var x = targetX
                                    var y = targetY
                                    editorBackEnd.loadAction(index)
                                    editorBackEnd.updateDispTarget(x, y)
                                }
                            }
                        }

                        UiTargetIndicator {
                            id: placementIndicator
                            objectName: "placementIndicator"
                            readonly property bool targetSelected: editorBackEnd.selectedTargetIndex >= 0
                            visible: (pictureArea.containsMouse && editorBackEnd.addTargetsAllowed) || targetSelected
                            targetX: targetSelected ? editorBackEnd.currentDispTarget.x : pictureArea.mouseX
                            targetY: targetSelected ? editorBackEnd.currentDispTarget.y : pictureArea.mouseY
                            targetSize: Math.max(32, d.currentAction ? 2 * d.currentAction.dispTargetSize : 32)
                            targetColor: d.currentAction ? d.currentAction.targetColor : "red"
                            enableMouse: targetSelected
                            isSelected: targetSelected
                                        && editorBackEnd.selectedTargetIndex === editorBackEnd.currentActionIndex
                            onDrag: editorBackEnd.updateDispTarget(posX, posY)
                        }
                    }
                }
            }
        }
    }

    AddMultipleActionsPopup {
        id: duplicatePopup
        objectName: "duplicateActionsPopup"
        onDuplicateN: editorBackEnd.duplicateAction(index, number)
    }

    SetFileDestinationPopup {
        id: exportPopup
        objectName: "exportActionsPopup"
        width: root.width / 3
        extention: "csv"
        targetUsage: "actionsFile"
        onSetDestination: editorBackEnd.exportActions(path, filename)
    }
}
