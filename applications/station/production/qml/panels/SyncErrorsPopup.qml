import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/text_args.js" as TextArgs

// The files the synchronisation left in error, with what resolves them:
// resynchronise, acknowledge a file missing on both sides, or move the
// local copy of a file gone from the distant side to the trash. Only a
// user holding the results right may act; anyone may look.
UiPopup {
    id: root
    objectName: "SyncErrorsPopup"

    // The synchronisation manager; the station's own unless a caller binds another.
    property var syncManager: typeof directories !== "undefined" && directories ? directories.syncManager : null

    readonly property var errorList: syncManager && syncManager.errorFiles ? syncManager.errorFiles : []
    readonly property int errorCount: errorList.length
    readonly property int ackCount: d.countCodes(function(code) { return syncManager.isAcknowledgeOnly(code) })
    readonly property int distantMissingCount: d.countCodes(function(code) { return syncManager.isRestoreOrDelete(code) })
    readonly property int retryableCount: errorCount - ackCount
    // Read through userName so that it follows every login and logout.
    readonly property bool actionsAllowed: typeof accessControlManager !== "undefined" && accessControlManager
                                           && accessControlManager.userName !== undefined
                                           && accessControlManager.isLoggedUserAllowed(AppRights.C_usAccessResults)
    readonly property alias confirmPopup: confirmPopup

    width: (Overlay.overlay ? Overlay.overlay.width : Style.implicitWidth) * 0.8
    height: (Overlay.overlay ? Overlay.overlay.height : Style.implicitHeight) * 0.8

    QtObject {
        id: d
        // What the confirmation is about, stored when it is shown.
        property string pendingAlias: ""
        property string pendingFile: ""
        property bool pendingAll: false

        function countCodes(test) {
            if (!root.syncManager)
                return 0
            var count = 0
            for (var i = 0; i < root.errorList.length; ++i) {
                if (test(root.errorList[i].errorCode))
                    ++count
            }
            return count
        }

        function askDeleteOne(aliasName, fileName) {
            pendingAlias = aliasName
            pendingFile = fileName
            pendingAll = false
            //% "Delete"
            confirmPopup.show([qsTrId("SyncErrorsPopup_confirm_delete_ok"),
                               //% "Cancel"
                               qsTrId("SyncErrorsPopup_confirm_cancel")],
                              //% "Delete the local copy of the file '%1'?"
                              TextArgs.withArgs(qsTrId("SyncErrorsPopup_confirm_delete_one___1_"), [fileName]),
                              "", ["icon-trash", "icon-cancel"], 0, 1)
        }

        function askDeleteAll() {
            pendingAlias = ""
            pendingFile = ""
            pendingAll = true
            //% "Delete all"
            confirmPopup.show([qsTrId("SyncErrorsPopup_confirm_delete_all_ok"), qsTrId("SyncErrorsPopup_confirm_cancel")],
                              //% "Delete the local copies of the %1 file(s) missing on the remote side?"
                              TextArgs.withArgs(qsTrId("SyncErrorsPopup_confirm_delete_all___1_"), [root.distantMissingCount]),
                              "", ["icon-trash", "icon-cancel"], 0, 1)
        }

        function confirmed() {
            if (!root.syncManager || !root.actionsAllowed)
                return
            if (pendingAll)
                root.syncManager.deleteAllDistantMissing()
            else
                root.syncManager.moveToTrashFile(pendingAlias, pendingFile)
        }
    }

    contentItem: Item {
        Item {
            id: header
            width: parent.width
            height: closeButton.height

            UiLabelPanelTitle {
                objectName: "syncErrorsTitle"
                anchors.centerIn: parent
                width: parent.width - 2 * closeButton.width
                //% "Files in synchronisation error (%1)"
                text: TextArgs.withArgs(qsTrId("SyncErrorsPopup_title___1_"), [root.errorCount])
            }
            UiIconButton {
                id: closeButton
                objectName: "syncErrorsCloseButton"
                anchors.right: parent.right
                width: Style.btSmallSize
                height: Style.btSmallSize
                iconName: "icon-cancel"
                //% "Close"
                toolTip: qsTrId("SyncErrorsPopup_close")
                onClicked: root.close()
            }
        }

        UiLabel {
            objectName: "syncErrorsNone"
            anchors.centerIn: parent
            visible: root.errorCount === 0
            //% "No file in error."
            text: qsTrId("SyncErrorsPopup_no_error")
        }

        ListView {
            id: list
            objectName: "syncErrorsList"
            anchors.top: header.bottom
            anchors.topMargin: root.spacing
            anchors.bottom: footer.top
            anchors.bottomMargin: root.spacing
            width: parent.width
            visible: root.errorCount > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.errorList
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Rectangle {
                id: row
                objectName: "syncErrorRow_" + index
                readonly property bool acknowledgeOnly: root.syncManager.isAcknowledgeOnly(modelData.errorCode)
                readonly property bool restoreOrDelete: root.syncManager.isRestoreOrDelete(modelData.errorCode)
                width: list.width
                height: Math.max(texts.implicitHeight, buttons.height) + 2 * Style.baseHeight
                color: index % 2 === 0 ? Style.popup.backgroundColor : Qt.darker(Style.popup.backgroundColor, 1.1)
                border.width: 1
                border.color: Style.popup.borderColor

                Column {
                    id: texts
                    anchors.left: parent.left
                    anchors.leftMargin: Style.baseWidth
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    UiLabel {
                        objectName: "syncErrorFile"
                        width: parent.width
                        text: modelData.aliasName + " / " + modelData.fileName
                    }
                    UiLabel {
                        objectName: "syncErrorMessage"
                        width: parent.width
                        isSmall: true
                        text: root.syncManager.errorCodeMessage(modelData.errorCode)
                    }
                }

                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: Style.baseWidth
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Style.baseWidth

                    UiIconButton {
                        objectName: "syncErrorResync"
                        visible: !row.acknowledgeOnly
                        enabled: root.actionsAllowed
                        width: Style.btSmallSize
                        height: Style.btSmallSize
                        iconName: "icon-arrows-cw"
                        //% "Synchronise the file again"
                        toolTip: qsTrId("SyncErrorsPopup_resync_tooltip")
                        onClicked: root.syncManager.retrySync(modelData.aliasName, modelData.fileName)
                    }
                    UiIconButton {
                        objectName: "syncErrorAcknowledge"
                        visible: row.acknowledgeOnly
                        enabled: root.actionsAllowed
                        width: Style.btSmallSize
                        height: Style.btSmallSize
                        iconName: "icon-check"
                        //% "Acknowledge that the file is missing"
                        toolTip: qsTrId("SyncErrorsPopup_acknowledge_tooltip")
                        // The manager tells an acknowledgement from a retry by the error code.
                        onClicked: root.syncManager.retrySync(modelData.aliasName, modelData.fileName)
                    }
                    UiIconButton {
                        objectName: "syncErrorDelete"
                        visible: row.restoreOrDelete
                        enabled: root.actionsAllowed
                        width: Style.btSmallSize
                        height: Style.btSmallSize
                        iconName: "icon-trash"
                        //% "Delete the local copy (to the recycle bin)"
                        toolTip: qsTrId("SyncErrorsPopup_delete_tooltip")
                        onClicked: d.askDeleteOne(modelData.aliasName, modelData.fileName)
                    }
                }
            }
        }

        Row {
            id: footer
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Style.defSpacing

            UiButton {
                objectName: "syncErrorsResyncAll"
                iconName: "icon-arrows-cw"
                //% "Synchronise all again"
                title: qsTrId("SyncErrorsPopup_resync_all")
                enabled: root.actionsAllowed && root.retryableCount > 0
                onClicked: root.syncManager.retryAllErrors()
            }
            UiButton {
                objectName: "syncErrorsAcknowledgeAll"
                iconName: "icon-check"
                //% "Acknowledge all"
                title: qsTrId("SyncErrorsPopup_acknowledge_all")
                enabled: root.actionsAllowed && root.ackCount > 0
                onClicked: root.syncManager.acknowledgeAllMissing()
            }
            UiButton {
                objectName: "syncErrorsDeleteAll"
                iconName: "icon-trash"
                //% "Delete all"
                title: qsTrId("SyncErrorsPopup_delete_all")
                enabled: root.actionsAllowed && root.distantMissingCount > 0
                onClicked: d.askDeleteAll()
            }
        }
    }

    // One confirmation serves both deletions; only its first choice acts.
    UiPopupChoices {
        id: confirmPopup
        objectName: "syncErrorsConfirmPopup"
        onValidationClicked: if (choiceIndex === 0) d.confirmed()
    }
}
