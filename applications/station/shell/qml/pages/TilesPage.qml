import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import Station.Workplace 1.0
import Station.Production 1.0
import "../items"

// The main menu: one tile per entry of the application's main-tile model,
// shown and enabled as the model says. A tile opens its panel in the tile
// popup, or a screen at once; a barcode request opens only a tile the user
// could press. The production selection that the station opens itself (a
// plant system's remote start, a start input, the relaunch after a run)
// asks for no right of the user at the screen: the requester is not that
// user, and nobody need be logged in.
UiBasePage {
    id: page
    objectName: "MainPage"

    // The panel file of each tile that opens one.
    property var panelSources: ({
        "profile": "../profiles/ProfilesPanel.qml",
        "editor": "../panels/EditSequencePanel.qml",
        "import": "../profiles/ImportSequencesPanel.qml",
        "export": "../profiles/ExportSequencesPanel.qml",
        "production": "../panels/SelectSequencePanel.qml",
        "sequenceRework": "../panels/SelectSequenceReworkPanel.qml",
        "viewReport": "../results/SelectReportPanel.qml",
        "clone": "../profiles/ClonePanel.qml"
    })
    property int menuStatusDelay: 400
    property int popupOpenDuration: 300
    property int popupCloseDuration: 100

    readonly property alias tilePopup: tilePopup
    readonly property alias panel: panelLoader.item
    readonly property string openedTile: d.tileName
    readonly property bool fullyShown: d.fullyShown
    readonly property bool wantedMenuStatus: d.wantedMenuStatus
    readonly property int visibleTileCount: d.visibleCount()

    // Asks the root page for a main screen.
    signal sigLoadPage(string pageName, var opts)
    signal sigNewConfigNeedRestart()

    function onPageOpened() {
        d.fullyShown = true
        if (application.isNewConfigLoaded)
            sigNewConfigNeedRestart()
        else if (d.pendingProduction) {
            d.pendingProduction = false
            openPage(AppData.C_tileScreenNameProduction, true)
        }
    }

    function onQuitPage() {
        d.fullyShown = false
    }

    function openPage(tileName, forTheStation) {
        var index = application.getIndexOfPage(tileName)
        var tiles = application.mainTilePagesModel
        var entry = index >= 0 && index < tiles.length ? tiles[index] : null
        if (!entry || !entry.visibility || (!entry.allowed && forTheStation !== true)) {
            tilePopup.close()
            console.log("Access Denied. user do not have the necessary permissions to access this menu.")
            return
        }
        if (tileName === AppData.C_tileScreenNameMaintenance) {
            sigLoadPage(AppData.C_mainScreenNameMaintenance, {})
            return
        }
        var source = panelSources[tileName]
        d.tileName = tileName
        // A panel that failed to load (the process was out of descriptors,
        // say) is loaded afresh, not taken again from the engine's cache.
        if (d.panelFailed) {
            d.panelFailed = false
            application.forgetFailedScreens()
        }
        panelLoader.source = source ? source : ""
        var item = panelLoader.item
        if (!item) {
            d.tileName = ""
            d.panelFailed = true
            panelLoader.source = ""
            tilePopup.close()
            application.log("ERROR: panel not loaded for the tile " + tileName)
            return
        }
        if ("title" in item) item.title = entry.text
        if ("icon" in item) item.icon = entry.icon
        if ("parentPopup" in item) item.parentPopup = tilePopup
        if ("isActive" in item) item.isActive = Qt.binding(function() { return tilePopup.opened })
        setMenuStatus(tileName === AppData.C_tileScreenNameProduction)
        var tile = tilesRepeater.itemAt(index)
        if (tile) {
            var origin = tile.mapToItem(page, 0, 0)
            d.originX = origin.x - tile.width / 2
            d.originY = origin.y
        }
        tilePopup.open()
    }

    function setMenuStatus(status) {
        d.wantedMenuStatus = status
        menuStatusTimer.restart()
    }

    onVisibleChanged: {
        menuStatusTimer.stop()
        WorkplaceController.updateMainMenuStatus(visible)
        tilePopup.close()
    }

    QtObject {
        id: d
        property string tileName: ""
        // The last panel asked for did not load.
        property bool panelFailed: false
        property bool fullyShown: false
        property bool pendingProduction: false
        property bool wantedMenuStatus: true
        property string destination: ""
        property real originX: page.width / 2
        property real originY: page.height / 2

        function visibleCount() {
            var tiles = application.mainTilePagesModel
            var count = 0
            for (var i = 0; i < tiles.length; ++i)
                if (tiles[i].visibility)
                    ++count
            return count
        }
    }

    Timer {
        id: menuStatusTimer
        interval: page.menuStatusDelay
        onTriggered: WorkplaceController.updateMainMenuStatus(page.visible && d.wantedMenuStatus)
    }

    Image {
        anchors.fill: parent
        anchors.margins: -parent.height / 20
        source: "qrc:/logos/halvo_logo_red"
        fillMode: Image.PreserveAspectFit
        opacity: 0.3
    }

    Row {
        id: tilesRow
        objectName: "tilesRow"
        anchors.centerIn: parent
        spacing: page.width * (page.visibleTileCount >= 5 ? 0.05 : 0.08)
        Repeater {
            id: tilesRepeater
            model: application.mainTilePagesModel
            FunctionTile {
                objectName: "tile_" + modelData.name
                text: modelData.text
                iconName: modelData.icon
                visible: modelData.visibility
                enabled: modelData.allowed
                onClicked: page.openPage(modelData.name)
            }
        }
    }

    // The last run's verdict: the run page leaves as soon as the run ends,
    // and this is where the operator comes back to.
    RunVerdictBanner {
        objectName: "tilesRunVerdict"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 2 * Style.defMargin
        width: Math.min(parent.width - 2 * Style.defMargin, 150 * Style.baseWidth)
    }

    UiGlobalNotifier {
        id: pageNotifier
        objectName: "tilesPageNotifier"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Style.defMargin
    }

    Connections {
        target: application
        enabled: page.visible
        ignoreUnknownSignals: true
        function onSigCmdCbOpenPage(pageName) { page.openPage(pageName) }
        function onSigCmdCbOpenMainScreen() { tilePopup.close() }
        function onSigNewConfigLoaded() { page.sigNewConfigNeedRestart() }
    }
    Connections {
        target: LaunchController
        ignoreUnknownSignals: true
        // A remote launch takes precedence over the operator's selection.
        function onSigRequestPopupCancel() { tilePopup.close() }
    }
    Connections {
        target: accessControlManager
        enabled: tilePopup.opened
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged() { tilePopup.close() }
    }
    Connections {
        target: typeof sequencer !== "undefined" ? sequencer : null
        ignoreUnknownSignals: true
        function onSigOpenOperationOnLastSequence() {
            if (panelLoader.item)
                return
            d.pendingProduction = true
            if (d.fullyShown) {
                d.pendingProduction = false
                page.openPage(AppData.C_tileScreenNameProduction, true)
            }
        }
    }

    // The station profiles of the editor-only program.
    Connections {
        target: typeof profiles !== "undefined" ? profiles : null
        enabled: application.isEditorOnly
        ignoreUnknownSignals: true
        function onSigShowInfoMessage(message) { profileMessage.show(message) }
        function onSigShowErrorMessage(message) { application.notifyError(message) }
    }

    UiPopupMessage {
        id: profileMessage
        objectName: "profileMessagePopup"
        btIconName: "icon-ok"
        onValidationClicked: close()
    }

    // The answers of the loaded panel.
    Connections {
        target: panelLoader.item
        ignoreUnknownSignals: true
        function onSigError(message) { pageNotifier.showError(message) }
        function onSigPanelOkClicked() {
            if (d.tileName === AppData.C_tileScreenNameEditor)
                tilePopup.hide(AppData.C_mainScreenNameEditor)
            else {
                tilePopup.modal = true
                tilePopup.hide("")
            }
        }
        function onSigSetModalMode(mode) { tilePopup.modal = mode }
        function onPanelOkClicked() {
            tilePopup.hide(d.tileName === AppData.C_tileScreenNameSequenceRework
                           ? AppData.C_mainScreenNameProduction : "")
        }
        function onPanelCloseClicked() { tilePopup.hide("") }
        function onSigPrintReport() {
            tilePopup.hide("")
            //% "The report has been printed"
            pageNotifier.showSuccess(qsTrId("TilesPage_Report_printing_done"))
        }
        function onSigViewReport() { tilePopup.hide(AppData.C_mainScreenNameViewReport) }
        function onSigClose() { tilePopup.hide("") }
        function onSigGeneration(generating) {
            tilePopup.closePolicy = generating ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
        }
    }

    Popup {
        id: tilePopup
        objectName: "tilePopup"
        parent: page
        modal: true
        dim: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: page.width * 0.8
        height: page.height * 0.8
        x: Math.round((page.width - width) / 2)
        y: Math.round((page.height - height) / 2)
        padding: 0
        background: Item {}
        contentItem: Loader {
            id: panelLoader
            objectName: "tilePanelLoader"
            focus: true
        }

        function hide(destinationPage) {
            if (panelLoader.item && "isValidClosing" in panelLoader.item)
                panelLoader.item.isValidClosing = true
            d.destination = destinationPage ? destinationPage : ""
            page.setMenuStatus(true)
            close()
        }

        enter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "scale"; from: 0; to: 1; duration: page.popupOpenDuration
                                  easing.type: Easing.InOutQuad }
                NumberAnimation { property: "x"; from: d.originX; to: Math.round((page.width - tilePopup.width) / 2)
                                  duration: page.popupOpenDuration; easing.type: Easing.InOutQuad }
                NumberAnimation { property: "y"; from: d.originY; to: Math.round((page.height - tilePopup.height) / 2)
                                  duration: page.popupOpenDuration; easing.type: Easing.InOutQuad }
            }
        }
        exit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "scale"; from: 1; to: 0; duration: page.popupCloseDuration
                                  easing.type: Easing.InOutQuad }
                NumberAnimation { property: "x"; to: d.originX; duration: page.popupCloseDuration
                                  easing.type: Easing.InOutQuad }
                NumberAnimation { property: "y"; to: d.originY; duration: page.popupCloseDuration
                                  easing.type: Easing.InOutQuad }
            }
        }

        onClosed: {
            panelLoader.source = ""
            d.tileName = ""
            modal = true
            closePolicy = Popup.CloseOnEscape | Popup.CloseOnPressOutside
            page.setMenuStatus(true)
            var destination = d.destination
            d.destination = ""
            if (destination !== "")
                page.sigLoadPage(destination, {})
        }
    }
}
