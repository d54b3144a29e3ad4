import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/text_args.js" as TextArgs
import Station.Workplace 1.0

// The station's state at a glance: storage, network, services, devices,
// network and removable folders, file synchronisation and the USB key.
// Closed, one row of icons; opened, one column of entries with their texts.
TopBar {
    id: bar

    // The storage folders; the bar shows none until they exist.
    readonly property var folders: typeof directories !== "undefined" && directories ? directories : null
    readonly property int networkConfigured: folders ? folders.configuredNetworkStorageNbr : 0
    readonly property int networkConnected: folders ? folders.connectedNetworkStorageNbr : 0
    readonly property int removableConfigured: folders ? folders.configuredRemovableStorageNbr : 0
    readonly property int removableConnected: folders ? folders.connectedRemovableStorageNbr : 0
    readonly property bool removableAvailable: folders ? folders.removableStorageAvailable : false
    readonly property bool hasSynchronizedFolder: folders ? folders.hasSynchronizedDistantFolder : false

    // The synchronisation manager's counts (none without a manager).
    readonly property var syncManager: folders ? folders.syncManager : null
    readonly property int syncInProgress: syncManager ? syncManager.inProgressCount : 0
    readonly property int syncPending: syncManager ? syncManager.pendingCount : 0
    readonly property int syncErrors: syncManager ? syncManager.errorCount : 0
    readonly property int syncDone: syncManager ? syncManager.doneCount : 0
    readonly property int syncKnown: syncInProgress + syncPending + syncErrors + syncDone
    readonly property bool syncBusy: syncInProgress + syncPending > 0
    // Blinks while files are in flight, even when some already failed; red
    // only once nothing more happens without a manual retry.
    readonly property bool syncLoading: syncBusy
    readonly property bool syncError: syncErrors > 0 && !syncBusy
    readonly property bool syncConnected: !syncBusy && syncErrors === 0

    readonly property real entryHeight: 6 * Style.baseHeight
    readonly property real verticalMargin: d.columnLayout ? Style.baseHeight / 2 : 0

    // The synchronisation errors popup (a later screen's file) opens here.
    property url syncErrorsPopupSource: "../panels/SyncErrorsPopup.qml"

    signal syncErrorsRequested()

    backgroundColor: Style.notificationBarBackgroundColor
    animationPrepareDelay: 10
    closedHeight: entryHeight
    closedWidth: grid.width + 2 * 2 * Style.baseWidth
    openedHeight: grid.height + 2 * verticalMargin
    openedWidth: Math.max(grid.width + 4 * 2 * Style.baseWidth, 40 * Style.baseWidth)

    onAboutToOpen: d.columnLayout = true
    onAboutToClose: d.columnLayout = false
    onOpenCompleted: d.columnLayout = true
    onCloseCompleted: d.columnLayout = false

    function openSyncErrors() {
        syncErrorsRequested()
        syncErrorsLoader.source = syncErrorsPopupSource
        if (syncErrorsLoader.item && syncErrorsLoader.item.open)
            syncErrorsLoader.item.open()
    }

    QtObject {
        id: d
        property bool columnLayout: false
    }

    // Every entry follows the bar: icons side by side while closed, the
    // texts in one column while opened.
    component Entry: NotificationItem {
        reduced: !d.columnLayout
        expanded: d.columnLayout
        transitioning: bar.transitioning
        itemHeight: bar.entryHeight
        spacing: Style.baseWidth
        locked: bar.locked
    }

    Loader { id: syncErrorsLoader }

    Grid {
        id: grid
        objectName: "notificationGrid"
        x: (bar.width - width) / 2
        y: bar.verticalMargin
        flow: d.columnLayout ? Grid.TopToBottom : Grid.LeftToRight
        columns: d.columnLayout ? 1 : 1000
        columnSpacing: Style.baseWidth
        rowSpacing: d.columnLayout ? Style.baseHeight : 0
        opacity: bar.transitioning ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 100 } }

        Entry {
            objectName: "storageEntry"
            visible: application.storageLimitError
            notifIcon: "icon-warning"; buttonIcon: "icon-link-ext"
            //% "Storage"
            reducedText: qsTrId("NotificationBar_Storage")
            //% "Storage limit reached"
            expandedText: qsTrId("NotificationBar_Storage_limit_reached")
            hasError: true; isConnected: false
        }
        Entry {
            objectName: "networkEntry"
            visible: application.networkConnectionError
            notifIcon: "icon-warning"
            //% "Network"
            reducedText: qsTrId("NotificationBar_Network")
            //% "Network connection lost"
            expandedText: qsTrId("NotificationBar_Network_connection_lost")
            hasError: true; isConnected: false
        }
        Entry {
            objectName: "servicesEntry"
            visible: application.servicesError
            notifIcon: "icon-warning"
            //% "Services"
            reducedText: qsTrId("NotificationBar_Services")
            expandedText: application.serviceErrorName
            hasError: true; isConnected: false
        }
        Repeater {
            objectName: "deviceEntries"
            // The value passed only makes the binding read the list again.
            model: WorkplaceController.getDevicesNotifications(WorkplaceController.modelUpdated)
            Entry {
                objectName: "deviceEntry_" + modelData.objectId
                notifIcon: modelData.itemGlyph
                buttonIcon: "icon-link"
                // What the station is doing about the device: it tries to connect it.
                expandedText: modelData.itemInfo ? DefaultTexts.shown(modelData.itemName) + " - " + modelData.itemInfo
                                                 : DefaultTexts.shown(modelData.itemName)
                toolTipText: expandedText
                isConnected: modelData.isConnected
                isLoading: modelData.isLoading || !!modelData.itemInfo
                hasError: modelData.hasError
                isNeeded: modelData.isNeeded
                onClicked: WorkplaceController.connectDevice(modelData.objectId)
                onDoubleClicked: bar.switchDisplay()
            }
        }
        Entry {
            objectName: "networkStoragesEntry"
            visible: bar.networkConfigured > 0
            notifIcon: "icon-database"
            //% "Network storages:"
            expandedText: qsTrId("NotificationBar_Network_storages_") + " "
                          + bar.networkConnected + "/" + bar.networkConfigured
            isConnected: bar.networkConnected === bar.networkConfigured
        }
        Repeater {
            objectName: "networkFolderEntries"
            model: application.networkFoldersNotifications
            Entry {
                objectName: "networkFolderEntry_" + modelData.aliasName
                hideWhenReduced: true; indented: true
                notifIcon: "icon-folder-empty"
                buttonIcon: modelData.isPermanentError ? "icon-link" : ""
                expandedText: modelData.aliasName
                isConnected: modelData.isConnected
                isLoading: modelData.isDetecting || modelData.isRetrying
                hasError: modelData.hasError
                onClicked: if (bar.folders) bar.folders.retryFolderConnection(modelData.aliasName)
            }
        }
        Entry {
            id: syncEntry
            objectName: "syncEntry"
            visible: bar.hasSynchronizedFolder
            notifIcon: "icon-arrows-cw"
            buttonIcon: bar.syncErrors > 0 ? "icon-warning" : "icon-link-ext"
            forceShowButton: true
            clickableOnItem: true
            //% "Sync"
            reducedText: qsTrId("NotificationBar_Sync")
            expandedText: bar.syncErrors > 0
                          //% "Synchronisation: %1 error(s), %2 pending, %3 done / %4 files"
                          ? TextArgs.withArgs(qsTrId("NotificationBar_Synchronization___1_error_s____2_pending___3_done___4_files"),
                                              [bar.syncErrors, bar.syncPending + bar.syncInProgress,
                                               bar.syncDone, bar.syncKnown])
                          : bar.syncBusy
                            //% "Synchronisation: %1/%2 files"
                            ? TextArgs.withArgs(qsTrId("NotificationBar_Synchronization___1__2_files"),
                                                [bar.syncDone, bar.syncKnown])
                            //% "Synchronisation up to date (%1 files)"
                            : TextArgs.withArgs(qsTrId("NotificationBar_Synchronization_up_to_date___1_files_"),
                                                [bar.syncDone])
            //% "Synchronisation: %1 done, %2 pending, %3 error(s)"
            toolTipText: TextArgs.withArgs(qsTrId("NotificationBar_Sync___1_done___2_pending___3_error_s_"),
                                           [bar.syncDone, bar.syncPending + bar.syncInProgress, bar.syncErrors])
            isLoading: bar.syncLoading
            hasError: bar.syncError
            isConnected: bar.syncConnected
            onClicked: bar.openSyncErrors()
        }
        Entry {
            objectName: "removableStoragesEntry"
            visible: bar.removableConfigured > 0
            notifIcon: "icon-layers"
            //% "Removable storages:"
            expandedText: qsTrId("NotificationBar_Removable_storages_") + " "
                          + bar.removableConnected + "/" + bar.removableConfigured
            isConnected: bar.removableConnected === bar.removableConfigured
        }
        Repeater {
            objectName: "removableFolderEntries"
            model: application.removableFoldersNotifications
            Entry {
                objectName: "removableFolderEntry_" + modelData.aliasName
                hideWhenReduced: true; indented: true
                notifIcon: "icon-folder-empty"
                buttonIcon: modelData.isPermanentError ? "icon-link" : ""
                expandedText: modelData.aliasName
                              + (modelData.statusMessage ? " - " + modelData.statusMessage : "")
                isConnected: modelData.isConnected
                isLoading: modelData.isDetecting || modelData.isRetrying
                hasError: modelData.hasError
                onClicked: if (bar.folders) bar.folders.retryFolderConnection(modelData.aliasName)
            }
        }
        Entry {
            objectName: "usbEntry"
            notifIcon: "icon-usb"
            buttonIcon: "icon-unlink"
            expandedText: "USB key"
            enabled: bar.removableAvailable
            isActive: bar.removableAvailable
            isConnected: bar.removableAvailable
        }
    }
}
