import QtQuick 2.15
import QtQml 2.15
import App 1.0

// The layout commands of the step media editor: the display template, its
// separators in percent, and the floating panels, all applied through the
// media back-end.
Item {
    id: root
    objectName: "UiMediaTemplateSelector"

    property BeMediaDataPanel backend: null
    property real btSize: Style.btBigSize
    property bool hideFloatingCommands: true
    // The editor, whose pending texts are written before the layout changes.
    property var parentPanel: null

    readonly property alias templateButtons: templates
    readonly property alias horizontalBox: horizontal
    readonly property alias verticalBox: vertical

    implicitWidth: 4 * (btSize + Style.baseWidth)
    implicitHeight: column.height

    QtObject {
        id: d

        readonly property var templatesModel: MediaConstants.getMediaTemplatesModel()
        readonly property int horizPos: root.backend ? root.backend.horizSepPos : MediaConstants.C_sepUnavailable
        readonly property int vertiPos: root.backend ? root.backend.vertiSepPos : MediaConstants.C_sepUnavailable
        readonly property bool editingTemplate: root.backend !== null && root.backend.editingTemplate
        readonly property bool showHoriz: editingTemplate && horizPos !== MediaConstants.C_sepUnavailable
        readonly property bool showVerti: editingTemplate && vertiPos !== MediaConstants.C_sepUnavailable
        readonly property bool hasTemplate: root.backend !== null
                                            && root.backend.mediaTemplate !== MediaConstants.CeMdtNone

        function commitTexts() {
            if (root.parentPanel && typeof root.parentPanel.commitAllPendingText === "function")
                root.parentPanel.commitAllPendingText()
        }
        function chooseTemplate(index) {
            if (!root.backend || index < 0 || index >= templatesModel.length)
                return
            commitTexts()
            root.backend.selectMediaTemplate(MediaConstants.getTemplateOfModelIndex(index))
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Style.baseHeight

        UiLabelSectionTitle {
            objectName: "templateTitle"
            //% "frame template"
            text: qsTrId("UiMediaTemplateSelector_frame_template")
        }
        UiComboButtons {
            id: templates
            objectName: "templateButtons"
            maxWidth: root.width
            buttonSize: root.btSize
            model: d.templatesModel
            onSelectedIndex: d.chooseTemplate(selectedIndex)
        }
        // The back-end's template stays the checked one, whatever was clicked.
        Binding {
            target: templates
            property: "currentIndex"
            restoreMode: Binding.RestoreBindingOrValue
            value: root.backend ? MediaConstants.getIndexOfModelTemplate(root.backend.mediaTemplate) : -1
        }

        UiLabel {
            objectName: "separatorsLabel"
            visible: d.showHoriz || d.showVerti
            text: d.showHoriz && d.showVerti
                  //% "Separators"
                  ? qsTrId("UiMediaTemplateSelector_Separators")
                  //% "Separator"
                  : qsTrId("UiMediaTemplateSelector_Separator")
        }
        UiSpinBox {
            id: horizontal
            objectName: "horizontalSeparatorBox"
            width: parent.width
            visible: d.showHoriz
            decimals: 0
            from: MediaConstants.C_sepMinValue
            to: MediaConstants.C_sepMaxValue
            stepSize: MediaConstants.C_sepStepValue
            suffix: "%"
            //% "Horizontal"
            title: qsTrId("UiMediaTemplateSelector_Horizontal")
            onSigValueChanged: {
                if (visible && root.backend && Math.round(contentValue) !== d.horizPos)
                    root.backend.setHorizSepPos(Math.round(contentValue))
            }
        }
        Binding {
            target: horizontal
            property: "value"
            restoreMode: Binding.RestoreBindingOrValue
            when: d.horizPos !== MediaConstants.C_sepUnavailable
            value: d.horizPos
        }
        UiSpinBox {
            id: vertical
            objectName: "verticalSeparatorBox"
            width: parent.width
            visible: d.showVerti
            decimals: 0
            from: MediaConstants.C_sepMinValue
            to: MediaConstants.C_sepMaxValue
            stepSize: MediaConstants.C_sepStepValue
            suffix: "%"
            //% "Vertical"
            title: qsTrId("UiMediaTemplateSelector_Vertical")
            onSigValueChanged: {
                if (visible && root.backend && Math.round(contentValue) !== d.vertiPos)
                    root.backend.setVertiSepPos(Math.round(contentValue))
            }
        }
        Binding {
            target: vertical
            property: "value"
            restoreMode: Binding.RestoreBindingOrValue
            when: d.vertiPos !== MediaConstants.C_sepUnavailable
            value: d.vertiPos
        }

        Column {
            objectName: "floatingCommands"
            visible: !root.hideFloatingCommands
            enabled: d.hasTemplate
            spacing: Style.baseHeight

            UiLabel {
                //% "floating panels"
                text: qsTrId("UiMediaTemplateSelector_floating_panels")
            }
            Row {
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: "addActionPanelButton"
                    width: root.btSize
                    height: root.btSize
                    iconName: "icon-plus"
                    //% "Add the action media panel"
                    toolTip: qsTrId("UiMediaTemplateSelector_Add_the_action_media_panel")
                    enabled: root.backend !== null && !root.backend.hasActionPanel
                    onClicked: root.backend.addFloatingPanel(false)
                }
                UiIconButton {
                    objectName: "addInstructionsPanelButton"
                    width: root.btSize
                    height: root.btSize
                    iconName: "icon-comment"
                    //% "Add the floating instructions panel"
                    toolTip: qsTrId("UiMediaTemplateSelector_Add_the_floating_instructions_panel")
                    enabled: root.backend !== null && !root.backend.hasInstructionPanel
                    onClicked: root.backend.addFloatingPanel(true)
                }
                UiIconButton {
                    objectName: "deleteFloatingPanelButton"
                    width: root.btSize
                    height: root.btSize
                    iconName: "icon-trash"
                    //% "Delete the selected floating panel"
                    toolTip: qsTrId("UiMediaTemplateSelector_Delete_the_selected_floating_panel")
                    enabled: root.backend !== null && root.backend.editingPanel
                    onClicked: root.backend.delFloatingPanel()
                }
            }
        }
    }
}
