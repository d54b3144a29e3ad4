import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The parameter column of the tightening-actions editor: the current
// action's general data, its target on the picture, and its position and
// tolerances from the positioning arm or the camera positioning tool, in
// drawers of which one at a time is open. Below them, the switches and
// the button of the position recording.
Item {
    id: root
    objectName: "EditTighteningActionParameters"

    // The editor's current action (a TighteningActionData) and the editor.
    property QtObject currentAction: null
    property QtObject be: null

    // The drawers' indexes.
    readonly property int generalDrawer: 0
    readonly property int targetDrawer: 1
    readonly property int armPositionDrawer: 2
    readonly property int armTolerancesDrawer: 3
    readonly property int cameraPositionDrawer: 4
    readonly property int cameraTolerancesDrawer: 5

    // Opens the general drawer and puts the focus on the action's name.
    function focusOnName() {
        d.expand(generalDrawer)
        if (d.nameField)
            d.nameField.forceActiveFocus()
        // A popup that is still opening takes the focus once it is shown.
        Qt.callLater(function () {
            if (d.nameField)
                d.nameField.forceActiveFocus()
        })
    }

    width: Style.actionParametersWidthFactor * (parent ? parent.width : 0)

    onCurrentActionChanged: {
        d.presetData = ({})
        d.reevaluateTriggerListening()
    }

    QtObject {
        id: d

        property int expandedIndex: 0
        property string errorText: ""
        property var presetData: ({})
        property Item nameField: null

        readonly property bool hasAction: root.currentAction !== null
        readonly property bool hasBe: root.be !== null
        readonly property bool positioning: hasBe && root.be.hasPositioning
        readonly property bool camera: hasBe && root.be.hasCameraPositionning
        readonly property bool positionSet: hasAction && root.currentAction.positionSet
        readonly property bool recording: hasBe && root.be.recordingPosition
        readonly property int targetsCount: hasBe && root.be.targetsModel ? root.be.targetsModel.length : 0
        readonly property int currentIndex: hasBe ? root.be.currentActionIndex : -1
        readonly property var coordinates: hasAction ? root.currentAction.dispCoordinates : []
        readonly property var tolerances: hasAction ? root.currentAction.dispTolerances : []
        readonly property string toleranceKind: hasAction && root.currentAction.toleranceKind !== ""
                                                ? root.currentAction.toleranceKind : "sphere"
        readonly property string pointNumber: (currentIndex + 1) + " / " + targetsCount
        readonly property string positionSetMark: positionSet
                                                  //% "Position set"
                                                  ? "; " + qsTrId("TighteningActionPopupPositionPage_Position_set") + " \u2714"
                                                  : ""

        // At most one drawer is open: clicking the open one goes back to the first.
        function toggle(index, currentlyExpanded) {
            expand(currentlyExpanded ? root.generalDrawer : index)
        }

        function expand(index) {
            var before = expandedIndex
            if (before === index)
                return
            expandedIndex = index
            if (!hasBe)
                return
            if (isPositionPanel(before) || isPositionPanel(index))
                root.be.setPositionningPanelOpened(isPositionPanel(index))
        }

        function isPositionPanel(index) {
            return index === root.armPositionDrawer || index === root.cameraPositionDrawer
        }

        function axisTitle(axis) {
            var names = hasBe ? root.be.pointAxesNames : []
            if (names && names.length > axis && names[axis] !== "")
                return names[axis]
            return "Axe " + (axis + 1)
        }

        function entry(list, index) {
            return list && list.length > index ? String(list[index]) : ""
        }

        function reevaluateTriggerListening() {
            if (!hasBe || !hasAction)
                return
            var button = camera ? cameraPositionButton : armPositionButton
            if (button.visible)
                root.be.startTriggerListening()
        }

        function generalSummary() {
            if (!hasAction)
                return ""
            var parts = [root.currentAction.label]
            if (!root.be.hasExtProgramPrm)
                //% "program number"
                parts.push(qsTrId("TighteningActionPopupDataPage_program_number") + ": " + root.currentAction.program)
            if (root.be.hasBitSocket && !root.be.hasExtBitIdPrm)
                //% "bit ID"
                parts.push(qsTrId("TighteningActionPopupDataPage_bit_ID") + ": " + root.currentAction.bitId)
            //% "point number"
            parts.push(qsTrId("EditTighteningActionParameters_point_number") + ": " + pointNumber)
            return parts.join(", ")
        }

        function cameraTolerancesSummary() {
            if (!hasAction)
                return ""
            var a = root.currentAction
            var text = toleranceKind + ", "
            if (toleranceKind === "cylinder")
                text += "R: " + a.toleranceR + " H: " + a.toleranceH + " B: " + a.toleranceB
            else if (toleranceKind === "conical_frustum")
                text += "R1: " + a.toleranceR1 + " R2: " + a.toleranceR2 + " H: " + a.toleranceH + " B: " + a.toleranceB
            else
                text += "R: " + a.toleranceR
            if (a.angleControl > 0)
                //% "Angle control"
                text += ", " + qsTrId("TighteningActionPopupCameraPositionPage_Angle_control") + ": " + a.angleControl + "°"
            // The tolerances in the station's language ("R: 1,5" in French).
            return Numbers.text(text)
        }
    }

    Connections {
        target: root.be
        ignoreUnknownSignals: true
        function onErrorMessageChanged(message) {
            d.errorText = message === undefined || message === null ? "" : String(message)
        }
        function onRcvPresetData(data) {
            d.presetData = data ? data : ({})
        }
    }

    UiLabel {
        id: errorLine
        objectName: "actionErrorLine"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Style.defMargin
        visible: d.errorText !== ""
        height: visible ? implicitHeight : 0
        isError: true
        text: d.errorText
    }

    Flickable {
        id: scrollArea
        objectName: "actionParametersScrollArea"
        anchors.top: errorLine.bottom
        anchors.topMargin: errorLine.visible ? Style.defMargin : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Style.defMargin
        anchors.rightMargin: Style.defMargin
        contentHeight: drawers.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: drawers
            width: scrollArea.width
            spacing: Style.baseHeight

            // General ------------------------------------------------------
            UiDrawerItem {
                objectName: "generalDrawer"
                width: parent.width
                myIndex: root.generalDrawer
                currentIndex: d.expandedIndex
                //% "General"
                title: qsTrId("EditTighteningActionParameters_General")
                onClicked: d.toggle(index, currentlyExpanded)
                collapsedContent: Rectangle {
                    width: parent ? parent.width : 0
                    height: generalSummaryText.implicitHeight + Style.baseHeight
                    color: "#40ff007f"
                    UiLabel {
                        id: generalSummaryText
                        objectName: "generalSummary"
                        anchors.fill: parent
                        anchors.margins: Style.baseHeight / 2
                        text: d.generalSummary()
                    }
                }
                expandedContent: Column {
                    width: parent ? parent.width : 0
                    spacing: Style.baseHeight

                    UiNameField {
                        id: nameField
                        objectName: "tighteningActionNameField"
                        width: parent.width
                        //% "Name"
                        title: qsTrId("TighteningActionPopupDataPage_Name")
                        showEmptyWarning: true
                        externalValue: d.hasAction ? root.currentAction.label : ""
                        // The action being named: an edit still pending when another
                        // action becomes current belongs to the one it was typed for.
                        property QtObject editedAction: null
                        onFocusTaken: editedAction = root.currentAction
                        onSigTextChanged: {
                            var action = editedAction ? editedAction : root.currentAction
                            if (action && action.label !== contentText)
                                action.label = contentText
                        }
                        Component.onCompleted: d.nameField = nameField
                        Component.onDestruction: if (d.nameField === nameField) d.nameField = null

                        Connections {
                            target: root
                            function onCurrentActionChanged() {
                                nameField.commitPending()
                                nameField.editedAction = root.currentAction
                                // A focused field does not take the owner's value by itself.
                                if (nameField.activeFocus) {
                                    nameField.lockTimer()
                                    nameField.text = d.hasAction ? root.currentAction.label : ""
                                    nameField.unlockTimer()
                                }
                            }
                        }
                    }
                    UiSpinBox {
                        objectName: "programSpinBox"
                        width: parent.width
                        visible: !(d.hasBe && root.be.hasExtProgramPrm)
                        //% "Program number"
                        title: qsTrId("TighteningActionPopupDataPage_Program_number")
                        decimals: 0
                        from: 1
                        to: 256
                        // An empty program shows as 1 and is marked.
                        redIfEmpty: true
                        validMinRange: d.hasAction && root.currentAction.program !== "" ? from : to + 1
                        value: d.hasAction && root.currentAction.program !== "" ? parseInt(root.currentAction.program, 10) : 1
                        onSigValueChanged: {
                            if (!d.hasAction)
                                return
                            root.currentAction.program = String(Math.round(contentValue))
                            // The former program's values go at once: they are not this one's.
                            d.presetData = ({})
                            root.be.requestPresetData()
                        }
                    }
                    UiSpinBox {
                        objectName: "bitIdSpinBox"
                        width: parent.width
                        visible: d.hasBe && root.be.hasBitSocket && !root.be.hasExtBitIdPrm
                        //% "Bit ID"
                        title: qsTrId("TighteningActionPopupDataPage_Bit_ID")
                        decimals: 0
                        from: 1
                        to: 256
                        value: d.hasAction && root.currentAction.bitId !== "" ? parseInt(root.currentAction.bitId, 10) : 1
                        onSigValueChanged: {
                            if (d.hasAction)
                                root.currentAction.bitId = String(Math.round(contentValue))
                        }
                    }
                    Rectangle {
                        objectName: "presetTable"
                        width: parent.width
                        // The rows' own height: a repeater has none, and rows
                        // in a table of no height were drawn over the fields.
                        height: presetColumn.height
                        color: "transparent"
                        opacity: presetRows.count > 0 ? 1 : 0
                        readonly property int rowCount: presetRows.count
                        Column {
                            id: presetColumn
                            width: parent.width
                            Repeater {
                                id: presetRows
                                model: Object.keys(d.presetData)
                                Row {
                                    objectName: "presetRow_" + index
                                    width: parent.width
                                    height: 4 * Style.baseHeight
                                    UiLabel {
                                        objectName: "presetKey"
                                        width: parent.width / 2
                                        height: parent.height
                                        text: modelData
                                    }
                                    UiLabel {
                                        objectName: "presetValue"
                                        width: parent.width / 2
                                        height: parent.height
                                        // The controller's values come with a decimal point.
                                        text: Numbers.text(String(d.presetData[modelData]))
                                    }
                                }
                            }
                        }
                    }
                    UiLabel {
                        objectName: "pointNumberLine"
                        width: parent.width
                        // A line of its own, written as the titles around it are.
                        //% "Point number"
                        text: qsTrId("EditTighteningActionParameters_Point_number") + ": " + d.pointNumber
                    }
                    UiSpinBox {
                        id: retriesSpinBox
                        objectName: "retriesSpinBox"
                        width: parent.width
                        visible: !(d.hasBe && root.be.hasExtRetriesPrm)
                        //% "Retries allowed"
                        title: qsTrId("TighteningActionPopupDataPage_Retries_allowed")
                        decimals: 0
                        from: 0
                        to: 256
                        value: d.hasAction ? root.currentAction.retries : 0
                        onSigValueChanged: {
                            if (d.hasAction)
                                root.currentAction.retries = Math.round(contentValue)
                        }
                    }
                    UiSpinBox {
                        objectName: "retryProgramSpinBox"
                        width: parent.width
                        visible: retriesSpinBox.visible && d.hasAction && root.currentAction.retries > 0
                        //% "Retry program"
                        title: qsTrId("TighteningActionPopupDataPage_Retry_program")
                        decimals: 0
                        from: 1
                        to: 512
                        value: d.hasAction && root.currentAction.retryProgram !== ""
                               ? parseInt(root.currentAction.retryProgram, 10) : 1
                        onSigValueChanged: {
                            if (d.hasAction)
                                root.currentAction.retryProgram = String(Math.round(contentValue))
                        }
                    }
                }
            }

            // Target on the picture --------------------------------------
            UiDrawerItem {
                objectName: "targetDrawer"
                width: parent.width
                visible: d.hasBe && root.be.hasMedia
                myIndex: root.targetDrawer
                currentIndex: d.expandedIndex
                //% "Set target point"
                title: qsTrId("TighteningActionPopupTargetPage_Set_target_point")
                onClicked: d.toggle(index, currentlyExpanded)
                collapsedContent: UiLabel {
                    objectName: "targetSummary"
                    width: parent ? parent.width : 0
                    //% "Size"
                    text: d.hasAction ? qsTrId("TighteningActionPopupTargetPage_Size") + " "
                                        + Numbers.text(String(root.currentAction.targetSize))
                                        //% "Color"
                                        + " ; " + qsTrId("TighteningActionPopupTargetPage_Color") + ": "
                                        + root.currentAction.targetColor
                                      : ""
                }
                expandedContent: Column {
                    width: parent ? parent.width : 0
                    spacing: Style.baseHeight

                    UiSlider {
                        objectName: "targetSizeSlider"
                        width: parent.width
                        title: qsTrId("TighteningActionPopupTargetPage_Size")
                        from: NodeConstants.C_actionTargetMinimumSize
                        to: NodeConstants.C_actionTargetMaximumSize
                        stepSize: 1
                        showValue: true
                        value: d.hasAction ? root.currentAction.targetSize : from
                        onValueUpdated: {
                            if (d.hasAction && root.currentAction.targetSize !== Math.round(value))
                                root.currentAction.targetSize = Math.round(value)
                        }
                    }
                    UiLabel {
                        width: parent.width
                        text: qsTrId("TighteningActionPopupTargetPage_Color")
                    }
                    UiColorGridSelector {
                        id: colorGrid
                        objectName: "targetColorGrid"
                        squareWidth: 35
                        maxWidth: parent.width
                        colors: NodeConstants.C_actionTargetColorsModel
                        onSelectedColorChanged: {
                            if (d.hasAction && selectedColor !== "" && root.currentAction.targetColor !== selectedColor)
                                root.currentAction.targetColor = selectedColor
                        }
                        Binding on selectedColor {
                            value: d.hasAction ? root.currentAction.targetColor : ""
                        }
                    }
                    Row {
                        id: previewRow
                        width: parent.width
                        spacing: Style.baseWidth
                        UiLabel {
                            objectName: "targetPreviewLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            // However long the word is in the language, the
                            // buttons after the preview stay inside the
                            // drawer, where they can be seen and pressed:
                            // the word gives way.
                            width: Math.min(implicitWidth, Math.max(0, previewRow.width - previewBox.width
                                - (removeTargetButton.visible ? removeTargetButton.width + previewRow.spacing : 0)
                                - applyTargetToAllButton.width - 2 * previewRow.spacing))
                            wrapMode: Text.NoWrap
                            elide: Text.ElideRight
                            //% "Preview"
                            text: qsTrId("TighteningActionPopupTargetPage_Preview")
                        }
                        Rectangle {
                            id: previewBox
                            objectName: "targetPreviewBox"
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property real side: Math.max(8 * Style.baseHeight,
                                                                  d.hasAction ? root.currentAction.dispTargetSize + Style.baseHeight : 0)
                            width: side
                            height: d.hasAction && root.currentAction.dispTargetMaxSize > 0
                                    ? Math.min(side, root.currentAction.dispTargetMaxSize + Style.baseHeight) : side
                            radius: Style.baseHeight
                            color: Style.previewAreaBackgroundColor
                            UiTargetPoint {
                                objectName: "targetPreview"
                                targetX: parent.width / 2
                                targetY: parent.height / 2
                                targetSize: d.hasAction ? root.currentAction.dispTargetSize : 0
                                targetColor: d.hasAction ? root.currentAction.targetColor : "gray"
                            }
                        }
                        UiIconButton {
                            id: removeTargetButton
                            objectName: "removeTargetButton"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: d.hasBe && root.be.selectedTargetIndex >= 0
                            iconName: "icon-trash"
                            validationTime: activeValidationTime
                            onValidation: root.be.removeSelectedTarget()
                        }
                        UiIconButton {
                            id: applyTargetToAllButton
                            objectName: "applyTargetToAllButton"
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "icon-docs"
                            //% "Apply size and color to all targets"
                            toolTip: qsTrId("TighteningActionPopupTargetPage_Apply_size_and_color_to_all_targets")
                            validationTime: activeValidationTime
                            onValidation: {
                                if (d.hasAction)
                                    root.be.applyThisToAllTargets(root.currentAction.targetSize,
                                                                  root.currentAction.targetColor)
                            }
                        }
                    }
                }
            }

            // Positioning arm --------------------------------------------
            UiDrawerItem {
                objectName: "armPositionDrawer"
                width: parent.width
                visible: d.positioning && !d.camera
                myIndex: root.armPositionDrawer
                currentIndex: d.expandedIndex
                //% "Position"
                title: qsTrId("TighteningActionPopupPositionPage_Position")
                onClicked: d.toggle(index, currentlyExpanded)
                collapsedContent: UiLabel {
                    objectName: "armPositionSummary"
                    width: parent ? parent.width : 0
                    text: d.hasAction ? root.currentAction.coordinates + d.positionSetMark : ""
                }
                expandedContent: Column {
                    width: parent ? parent.width : 0
                    spacing: Style.baseHeight
                    UiLabel {
                        width: parent.width
                        //% "Set position of the screw with positioning system"
                        text: qsTrId("TighteningActionPopupPositionPage_Set_position_of_the_screw_with_positioning_system")
                    }
                    Repeater {
                        model: 4
                        UiTextField {
                            objectName: "armCoordinateField_" + index
                            width: parent.width
                            visible: index < 3 || d.coordinates.length > 3
                            readOnly: true
                            disableBarecodeListen: true
                            title: d.axisTitle(index)
                            text: d.entry(d.coordinates, index)
                        }
                    }
                }
            }

            UiDrawerItem {
                objectName: "armTolerancesDrawer"
                width: parent.width
                visible: d.positioning && !d.camera
                myIndex: root.armTolerancesDrawer
                currentIndex: d.expandedIndex
                //% "Tolerances"
                title: qsTrId("TighteningActionPopupPositionPage_Tolerances")
                onClicked: d.toggle(index, currentlyExpanded)
                collapsedContent: UiLabel {
                    objectName: "armTolerancesSummary"
                    width: parent ? parent.width : 0
                    text: d.hasAction ? root.currentAction.tolerances : ""
                }
                expandedContent: Column {
                    width: parent ? parent.width : 0
                    spacing: Style.baseHeight
                    Repeater {
                        model: 4
                        UiTextField {
                            objectName: "armToleranceField_" + index
                            width: parent.width
                            readOnly: d.hasBe && root.be.toleranceAuto
                            disableBarecodeListen: true
                            title: d.axisTitle(index)
                            validator: IntValidator { bottom: 0 }
                            externalValue: d.entry(d.tolerances, index)
                            onSigTextChanged: root.be.setCurrentActionTolerance(index, contentText)
                        }
                    }
                    UiIconButton {
                        objectName: "applyTolerancesToAllButton"
                        iconName: "icon-docs"
                        //% "Apply tolerances to all actions"
                        toolTip: qsTrId("EditTighteningActionParameters_Apply_tolerances_to_all_action")
                        onClicked: {
                            if (d.hasAction)
                                root.be.applyThisTolerancesToAllActions(root.currentAction.dispTolerances)
                        }
                    }
                }
            }

            // Camera positioning -----------------------------------------
            UiDrawerItem {
                objectName: "cameraPositionDrawer"
                width: parent.width
                visible: d.positioning && d.camera
                myIndex: root.cameraPositionDrawer
                currentIndex: d.expandedIndex
                title: qsTrId("TighteningActionPopupPositionPage_Position")
                onClicked: d.toggle(index, currentlyExpanded)
                collapsedContent: UiLabel {
                    objectName: "cameraPositionSummary"
                    width: parent ? parent.width : 0
                    text: d.hasAction ? d.coordinates.slice(0, 6).join(",") + d.positionSetMark : ""
                }
                expandedContent: Column {
                    width: parent ? parent.width : 0
                    spacing: Style.baseHeight
                    UiLabel {
                        width: parent.width
                        text: qsTrId("TighteningActionPopupPositionPage_Set_position_of_the_screw_with_positioning_system")
                    }
                    Repeater {
                        //% "X"
                        model: [qsTrId("TighteningActionPopupCameraPositionPage_Axis_X"),
                            //% "Y"
                            qsTrId("TighteningActionPopupCameraPositionPage_Axis_Y"),
                            //% "Z"
                            qsTrId("TighteningActionPopupCameraPositionPage_Axis_Z")]
                        UiTextField {
                            objectName: "cameraCoordinateField_" + index
                            width: parent.width
                            readOnly: true
                            disableBarecodeListen: true
                            title: modelData
                            text: d.entry(d.coordinates, index)
                        }
                    }
                    UiLabel {
                        width: parent.width
                        //% "Direction vector"
                        text: qsTrId("TighteningActionPopupCameraPositionPage_DirectionVector")
                    }
                    Repeater {
                        //% "Vx"
                        model: [qsTrId("TighteningActionPopupCameraPositionPage_Vector_X"),
                            //% "Vy"
                            qsTrId("TighteningActionPopupCameraPositionPage_Vector_Y"),
                            //% "Vz"
                            qsTrId("TighteningActionPopupCameraPositionPage_Vector_Z")]
                        UiTextField {
                            objectName: "cameraCoordinateField_" + (index + 3)
                            width: parent.width
                            readOnly: true
                            disableBarecodeListen: true
                            title: modelData
                            text: d.entry(d.coordinates, index + 3)
                        }
                    }
                }
            }

            UiDrawerItem {
                objectName: "cameraTolerancesDrawer"
                width: parent.width
                visible: d.positioning && d.camera
                myIndex: root.cameraTolerancesDrawer
                currentIndex: d.expandedIndex
                title: qsTrId("TighteningActionPopupPositionPage_Tolerances")
                onClicked: d.toggle(index, currentlyExpanded)
                collapsedContent: UiLabel {
                    objectName: "cameraTolerancesSummary"
                    width: parent ? parent.width : 0
                    text: d.cameraTolerancesSummary()
                }
                expandedContent: Column {
                    id: cameraTolerances
                    width: parent ? parent.width : 0
                    spacing: Style.baseHeight

                    readonly property var volumePictures: ({
                        "sphere": "../pictures/tolerance_volume_sphere.png",
                        "cylinder": "../pictures/tolerance_volume_cylinder.png",
                        "conical_frustum": "../pictures/tolerance_volume_cone_frustum.png"
                    })
                    readonly property var volumeFields: ({
                        "sphere": ["R"],
                        "cylinder": ["R", "H", "B"],
                        "conical_frustum": ["R1", "R2", "H", "B"]
                    })

                    // The angle control as the action holds it (0 is off); the spin
                    // box keeps its value while the control is off.
                    function reloadAngleControl() {
                        if (!d.hasAction)
                            return
                        var angle = root.currentAction.angleControl
                        angleCheckBox.checked = angle > 0
                        if (angle > 0)
                            angleSpinBox.value = angle
                    }
                    Component.onCompleted: reloadAngleControl()

                    Connections {
                        target: root.currentAction
                        ignoreUnknownSignals: true
                        function onAngleControlChanged() { cameraTolerances.reloadAngleControl() }
                    }
                    Connections {
                        target: root
                        function onCurrentActionChanged() { cameraTolerances.reloadAngleControl() }
                    }

                    UiLabel {
                        width: parent.width
                        //% "Chose tolerance volume"
                        text: qsTrId("TighteningActionPopupCameraPositionPage_Chose_tolerance_volume")
                    }
                    Column {
                        width: parent.width
                        spacing: Style.baseHeight
                        Repeater {
                            model: [
                                //% "Sphere"
                                { "kind": "sphere", "text": qsTrId("TighteningActionPopupCameraPositionPage_Sphere") },
                                //% "Cylinder"
                                { "kind": "cylinder", "text": qsTrId("TighteningActionPopupCameraPositionPage_Cylinder") },
                                //% "Cone frustum"
                                { "kind": "conical_frustum", "text": qsTrId("TighteningActionPopupCameraPositionPage_ConeFrustum") }
                            ]
                            UiRadioButton {
                                objectName: "toleranceKind_" + modelData.kind
                                width: parent.width
                                text: modelData.text
                                checked: d.toleranceKind === modelData.kind
                                onClicked: {
                                    if (d.hasAction)
                                        root.currentAction.toleranceKind = modelData.kind
                                }
                            }
                        }
                    }
                    Image {
                        objectName: "toleranceVolumePicture"
                        width: parent.width / 2
                        height: width
                        fillMode: Image.PreserveAspectFit
                        source: cameraTolerances.volumePictures[d.toleranceKind] !== undefined
                                ? cameraTolerances.volumePictures[d.toleranceKind]
                                : cameraTolerances.volumePictures["sphere"]
                    }
                    UiLabel {
                        width: parent.width
                        //% "Tolerances (mm)"
                        text: qsTrId("TighteningActionPopupPositionPage_Tolerances_mm")
                    }
                    Repeater {
                        model: [
                            //% "R"
                            { "name": "R", "text": qsTrId("TighteningActionPopupCameraPositionPage_Tolerance_R") },
                            //% "R1"
                            { "name": "R1", "text": qsTrId("TighteningActionPopupCameraPositionPage_Tolerance_R1") },
                            //% "R2"
                            { "name": "R2", "text": qsTrId("TighteningActionPopupCameraPositionPage_Tolerance_R2") },
                            //% "H"
                            { "name": "H", "text": qsTrId("TighteningActionPopupCameraPositionPage_Tolerance_H") },
                            //% "B"
                            { "name": "B", "text": qsTrId("TighteningActionPopupCameraPositionPage_Tolerance_B") }
                        ]
                        UiTextField {
                            readonly property string actionProperty: "tolerance" + modelData.name
                            objectName: "toleranceField_" + modelData.name
                            width: parent.width
                            visible: cameraTolerances.volumeFields[d.toleranceKind].indexOf(modelData.name) >= 0
                            disableBarecodeListen: true
                            title: modelData.text
                            validator: IntValidator { bottom: 0 }
                            externalValue: d.hasAction ? root.currentAction[actionProperty] : ""
                            onSigTextChanged: {
                                if (visible && d.hasAction && root.currentAction[actionProperty] !== contentText)
                                    root.currentAction[actionProperty] = contentText
                            }
                        }
                    }
                    Column {
                        width: parent.width
                        spacing: Style.baseHeight
                        UiCheckBox {
                            id: angleCheckBox
                            objectName: "angleControlCheckBox"
                            width: parent.width
                            checked: false
                            //% "Angle control (°)"
                            text: qsTrId("TighteningActionPopupCameraPositionPage_Angle_control_degrees")
                            onClicked: {
                                if (d.hasAction)
                                    root.currentAction.angleControl = checked ? angleSpinBox.value : 0
                            }
                        }
                        UiSpinBox {
                            id: angleSpinBox
                            objectName: "angleSpinBox"
                            width: parent.width
                            enabled: angleCheckBox.checked
                            //% "Angle"
                            title: qsTrId("TighteningActionPopupCameraPositionPage_Angle")
                            decimals: 0
                            from: 0
                            to: 90
                            stepSize: 5
                            suffix: "°"
                            onSigValueChanged: {
                                if (d.hasAction && angleCheckBox.checked)
                                    root.currentAction.angleControl = Math.round(contentValue)
                            }
                        }
                    }
                    UiIconButton {
                        objectName: "applyCameraTolerancesToAllButton"
                        iconName: "icon-docs"
                        toolTip: qsTrId("EditTighteningActionParameters_Apply_tolerances_to_all_action")
                        onClicked: root.be.applyThisTolerancesToAllCameraActions()
                    }
                }
            }

            // Recording ----------------------------------------------------
            UiCheckBox {
                objectName: "toleranceAutoCheckBox"
                width: parent.width
                visible: d.positioning && !d.camera
                         && (d.expandedIndex === root.armPositionDrawer || d.expandedIndex === root.armTolerancesDrawer)
                enabled: !d.positionSet && !d.recording
                //% "Record tolerances while setting position"
                text: qsTrId("TighteningActionPopupPositionPage_Record_tolerances_while_setting_position")
                onClicked: root.be.toleranceAuto = checked
                Binding on checked { value: d.hasBe && root.be.toleranceAuto }
            }
            UiCheckBox {
                objectName: "autoSwitchCheckBox"
                width: parent.width
                visible: d.positioning && d.expandedIndex >= root.armPositionDrawer
                         && d.expandedIndex <= root.cameraTolerancesDrawer
                enabled: !d.positionSet && !d.recording
                //% "Auto switch to next point"
                text: qsTrId("EditTighteningActionParameters_Auto_switch_to_next_point")
                onClicked: root.be.autoSwitchToNextPoint = checked
                Binding on checked { value: d.hasBe && root.be.autoSwitchToNextPoint }
            }
            UiButton {
                id: armPositionButton
                objectName: "armPositionButton"
                width: parent.width
                height: Style.btBigSize
                visible: d.positioning && !d.camera
                         && (d.expandedIndex === root.armPositionDrawer || d.expandedIndex === root.armTolerancesDrawer)
                title: d.positionSet
                       //% "Delete position"
                       ? qsTrId("TighteningActionPopupPositionPage_Delete_position")
                       : d.recording
                         //% "Stop recording tolerance"
                         ? qsTrId("TighteningActionPopupPositionPage_Stop_recording_tolerance")
                         //% "Set position"
                         : qsTrId("TighteningActionPopupPositionPage_Set_position")
                backgroundColor: d.recording ? Style.paletteColorGreen : Style.widgetBackgroundColor
                onVisibleChanged: {
                    if (!d.hasBe)
                        return
                    if (visible)
                        root.be.startTriggerListening()
                    else
                        root.be.stopTriggerListening()
                }
                onClicked: {
                    if (d.positionSet) {
                        root.be.deletePointPosition()
                        return
                    }
                    d.errorText = ""
                    if (d.recording)
                        root.be.stopRecordingPointPosition()
                    else
                        root.be.setPointPosition()
                }
            }
            UiButton {
                id: cameraPositionButton
                objectName: "cameraPositionButton"
                width: parent.width
                height: Style.btBigSize
                // The editor has a status only for a current action (and logs a read without one).
                readonly property string statusText: d.hasBe && d.hasAction ? root.be.artStatusText : ""
                readonly property string statusColor: d.hasBe && d.hasAction ? root.be.artStatusColor : ""
                visible: d.positioning && d.camera
                         && (d.expandedIndex === root.cameraPositionDrawer
                             || d.expandedIndex === root.cameraTolerancesDrawer)
                enabled: d.positionSet || (statusText !== "" && statusColor !== "")
                title: d.positionSet ? qsTrId("TighteningActionPopupPositionPage_Delete_position") : statusText
                backgroundColor: d.positionSet || statusColor === "" ? Style.widgetBackgroundColor : statusColor
                onVisibleChanged: {
                    if (!d.hasBe)
                        return
                    if (visible)
                        root.be.startTriggerListening()
                    else
                        root.be.stopTriggerListening()
                }
                onClicked: {
                    d.errorText = ""
                    if (d.positionSet)
                        root.be.deletePointPosition()
                    else
                        root.be.setPointPosition()
                }
            }
        }
    }
}
