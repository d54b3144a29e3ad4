import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The dialog in which one action of a step is created or edited, for the
// step kinds whose actions are objects and that are not edited in the
// tightening-actions editor. Its content page is chosen by the step's kind
// and loaded by path. The content checks its own fields (saveAll()) and
// prepares them; the popup writes them into the action, then the step's
// action list back into the step's data.
UiPopup {
    id: root

    property var currentNode: null
    // The edited action; null while creating one.
    property var currentAction: null
    property bool allowActionsNavigation: false
    // The action of the node shown while navigating.
    property int currentIndex: 0

    readonly property bool isEditing: currentAction !== null && currentAction !== undefined
    readonly property int stepKind: currentNode ? AppData.getStepTypeIdFromTag(currentNode.type) : -1
    readonly property bool isTightening: stepKind === AppData.CeSstTightening
                                         || stepKind === AppData.CeSstExternalTightening
                                         || stepKind === AppData.CeSstVision
    readonly property alias content: contentLoader.item
    readonly property string errorText: d.errorText

    // Opens the popup on action (null to create one).
    function openFor(action) {
        currentAction = action ? action : null
        open()
    }

    // Saves the action, then writes the step's actions and closes when the content is valid.
    function validate() {
        var valid = saveCurrentAction()
        if (!contentLoader.item || !valid)
            return
        currentAction = null
        currentNode.setNodeData("actions", currentNode.actions)
        editor.checkProjectModified()
        close()
    }

    // Writes the content's fields into the action(s); false when the content is not valid.
    function saveCurrentAction() {
        var page = contentLoader.item
        if (!page || !currentNode)
            return false
        page.saveAll()
        if (!page.valid)
            return false
        var fields = page.actionProperties
        var targets = fields.hasOwnProperty("targetsPos") ? fields["targetsPos"] : null
        var count = targets && targets.length !== undefined ? targets.length : 1
        var actionsCount = currentNode.actions ? currentNode.actions.length : 0
        for (var i = 0; i < count; ++i) {
            var action
            if (!isEditing)
                action = currentNode.createAction()
            else if (count > 1)
                action = i < actionsCount ? currentNode.getActionAtIndex(i) : null
            else
                action = currentAction
            if (!action)
                continue
            for (var key in fields) {
                if (key === "label") {
                    action.label = fields[key]
                } else if (key === "targetsPos") {
                    var target = targets[i]
                    if (target) {
                        action.setData("x", target.x)
                        action.setData("y", target.y)
                    }
                } else {
                    action.setData(key, fields[key])
                }
            }
        }
        page.propertiesSaved()
        editor.checkProjectModified()
        return true
    }

    // Saves the shown action and moves by step within the node's actions.
    function navigate(step) {
        saveCurrentAction()
        var count = currentNode && currentNode.actions ? currentNode.actions.length : 0
        if (count === 0)
            return
        currentIndex = Math.max(0, Math.min(count - 1, currentIndex + step))
        currentAction = currentNode.getActionAtIndex(currentIndex)
        d.loadContent()
    }

    width: isTightening ? 1200 : 800
    height: isTightening ? 900 : 500
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    closePolicy: Popup.CloseOnEscape

    onOpened: {
        if (allowActionsNavigation && currentNode && currentNode.actions
                && currentIndex < currentNode.actions.length)
            currentAction = currentNode.getActionAtIndex(currentIndex)
        d.loadContent()
    }
    onClosed: {
        contentLoader.source = ""
        d.errorText = ""
    }

    QtObject {
        id: d

        property string errorText: ""

        function contentSource() {
            switch (root.stepKind) {
            case AppData.CeSstDigitalInput:
                return "action-creation-popup/DigitalInputActionCreationPopup.qml"
            case AppData.CeSstInputPolling:
                return "action-creation-popup/InputPollingActionCreationPopup.qml"
            case AppData.CeSstDigitalOutput:
                return "action-creation-popup/DigitalOutputActionCreationPopup.qml"
            case AppData.CeSstSwitch:
                return "action-creation-popup/SwitchActionCreationPopup.qml"
            case AppData.CeSstTightening:
                console.log("WARNING: Open Action Creation Popup for step Tightening")
                return ""
            case AppData.CeSstVision:
                console.log("WARNING: Open Action Creation Popup for step Vision")
                return ""
            case AppData.CeSstExternalTightening:
                console.log("WARNING: Open Action Creation Popup for step External Tightening")
                return ""
            }
            return ""
        }

        function loadContent() {
            errorText = ""
            var source = contentSource()
            contentLoader.source = ""
            if (source === "")
                return
            contentLoader.setSource(Qt.resolvedUrl(source), {
                "currentNode": root.currentNode, "currentAction": root.currentAction,
                "isEditing": root.isEditing })
            var page = contentLoader.item
            if (page) {
                if (typeof page.load === "function")
                    page.load()
                page.forceActiveFocus()
            }
        }
    }

    contentItem: Item {
        UiLabel {
            id: titleLabel
            objectName: "actionPopupTitle"
            width: parent.width
            height: Style.btBigSize
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            isBigger: true
            text: root.isEditing
                  //% "Edit action"
                  ? qsTrId("ActionCreationPopup_Edit_action")
                  //% "Add action"
                  : qsTrId("ActionCreationPopup_Add_action")
        }

        Loader {
            id: contentLoader
            objectName: "actionContentLoader"
            anchors.top: titleLabel.bottom
            anchors.bottom: buttonsRow.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: Style.defMargin
            focus: true
        }

        Connections {
            target: contentLoader.item
            ignoreUnknownSignals: true
            function onKeyEnterPressed() { root.validate() }
            function onKeyEscapePressed() { root.close() }
            function onSigErrorMsg(message) { d.errorText = message }
        }

        UiLabel {
            objectName: "actionPopupError"
            anchors.left: parent.left
            anchors.right: buttonsRow.left
            anchors.verticalCenter: buttonsRow.verticalCenter
            isError: true
            text: d.errorText
            visible: text !== ""
            wrapMode: Text.WordWrap
        }

        Row {
            id: buttonsRow
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Style.btBigSize
            spacing: Style.defSpacing

            UiButton {
                objectName: "previousActionButton"
                height: parent.height
                visible: root.allowActionsNavigation
                iconName: "icon-angle-left"
                //% "Previous action"
                title: qsTrId("ActionCreationPopup_Previous_action")
                onClicked: root.navigate(-1)
            }
            UiLabel {
                objectName: "currentActionLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.allowActionsNavigation
                text: root.currentAction ? root.currentAction.label : "-"
            }
            UiButton {
                objectName: "nextActionButton"
                height: parent.height
                visible: root.allowActionsNavigation
                iconName: "icon-angle-right"
                //% "Next action"
                title: qsTrId("ActionCreationPopup_Next_action")
                onClicked: root.navigate(1)
            }
            UiButton {
                objectName: "actionCancelButton"
                height: parent.height
                visible: !root.allowActionsNavigation
                iconName: "icon-cancel"
                //% "Cancel"
                title: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiButton {
                objectName: "actionOkButton"
                readonly property bool available: root.allowActionsNavigation
                                                  || (contentLoader.item !== null && contentLoader.item.isLastPage === true)
                height: parent.height
                visible: available
                enabled: available
                iconName: "icon-ok"
                //% "OK"
                title: qsTrId("_OK")
                onClicked: root.validate()
            }
        }
    }
}
