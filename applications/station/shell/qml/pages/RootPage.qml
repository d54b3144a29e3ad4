import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Shapes 1.15
import App 1.0
import Station.Controls 1.0
import Station.Production 1.0
import "../widgets/text_args.js" as TextArgs
import "../header"
import "../panels"
import Station.Workplace 1.0

// The one page of the main window: the stack of full-screen pages under
// the header and its bars, the rework frame, the notices, and the login,
// restart and device-reconnection popups. Which page shows follows the
// application's function mode: loadPage() pushes a mode and a page,
// quitPage() pops both.
Item {
    id: root
    objectName: "RootPage"

    readonly property bool isEditorOnly: application.isEditorOnly
    // True while the production page is active; the rework frame reads it.
    property bool onProd: false
    property int fadeOutDuration: 2000
    property int finalizeShutdownDelay: 800
    property int loginPopupAnimationDuration: 200
    property int restartAutoValidation: 60
    property url loginPanelSource: "../login/SelectUser.qml"
    property url hardwareMismatchPopupSource: "../panels/HardwareMismatchPopup.qml"
    property url profileBarSource: "../profiles/WorkspaceProfileBar.qml"
    property url configurationPageSource: "../view-configuration/ConfigurationPage.qml"
    property url sequenceEditorSource: "../view-sequence-editor/SequenceEditor.qml"

    readonly property alias pageStack: stackView
    readonly property alias header: topHeader
    readonly property alias loginPopup: loginPopup
    readonly property alias restartPopup: restartPopup
    readonly property alias reconnectPanel: reconnectPanel
    readonly property alias notifier: globalNotifier
    readonly property alias messageBar: messageBar
    readonly property alias notificationBar: notificationBar
    readonly property string currentPageName: stackView.currentItem ? stackView.currentItem.objectName : ""
    readonly property bool loggedIn: accessControlManager.userName !== ""
    // The sequencer comes once the plug-ins are loaded.
    readonly property var runner: typeof sequencer !== "undefined" && sequencer ? sequencer : null

    function modeOfPage(pageName) {
        switch (pageName) {
        case AppData.C_mainScreenNameProduction: return AppData.CeAfmProduction
        case AppData.C_mainScreenNameMaintenance: return AppData.CeAfmMaintenance
        case AppData.C_mainScreenNameViewReport: return AppData.CeAfmConsultation
        case AppData.C_mainScreenNameConfiguration: return AppData.CeAfmConfiguration
        case AppData.C_mainScreenNameEditor: return AppData.CeAfmEdition
        }
        return AppData.CeAfmNone
    }

    function loadPage(newPage, opts) {
        onProd = false
        application.log("[-- GUI --] : Load page " + newPage)
        var mode = modeOfPage(newPage)
        if (mode === AppData.CeAfmNone || !application.setFunctionMode(mode))
            return
        var options = opts ? opts : {}
        switch (newPage) {
        case AppData.C_mainScreenNameProduction:
            stackView.push(productionPage)
            break
        case AppData.C_mainScreenNameMaintenance:
            stackView.push(maintenancePage)
            break
        case AppData.C_mainScreenNameViewReport:
            stackView.push(viewResultPage)
            break
        case AppData.C_mainScreenNameConfiguration:
            stackView.push(loaderPage, { "objectName": "ConfigurationPage", "pageMode": mode,
                                         "pageSource": configurationPageSource,
                                         "pageProperties": options.initialTabName
                                                           ? { "initialTabName": options.initialTabName } : {} })
            if (!options.skipHardwareRecheck)
                WorkplaceController.recheckHardwareIdentities()
            break
        case AppData.C_mainScreenNameEditor:
            stackView.push(loaderPage, { "objectName": "SequenceEditor", "pageMode": mode,
                                         "pageSource": sequenceEditorSource })
            break
        }
        application.log("[-- GUI --] : Current page = " + currentPageName)
    }

    function quitPage(functionMode) {
        application.log("[-- GUI --] : Quit page " + currentPageName)
        application.quitFunctionMode(functionMode)
        if (stackView.depth <= 1)
            return
        // The production page leaves at once, the next page in its place
        // in the same frame: its run is over and let go, a page sliding out
        // would show it reset ("Not started", "0 / 0") on its way, and one
        // hidden before it slid out left the window black meanwhile. The
        // run's verdict is on the page that comes.
        if (functionMode === AppData.CeAfmProduction) {
            stackView.pop(null, StackView.Immediate)
            // An immediate pop leaves the page where the push slid it out.
            if (stackView.currentItem)
                stackView.currentItem.x = 0
            return
        }
        stackView.pop()
    }

    function showNewConfigNeedRestart() {
        if (d.restartAsked)
            return
        // A restart never ends a run: the question waits for the main menu,
        // which asks it again as it shows.
        if (application.isCurrentFunctionMode(AppData.CeAfmProduction))
            return
        d.restartAsked = true
        // While it counts down, no launch is taken: the restart would end it.
        LaunchController.setRestartPending(true)
        //% "Restart now"
        restartPopup.show([qsTrId("RootPage_Restart_now"), qsTrId("_Cancel")],
                          //% "The configuration has changed: the station must restart to apply it."
                          qsTrId("RootPage_Configuration_changed_Restart_needed"),
                          "", ["icon-off", "icon-cancel"], 0, 1)
    }

    function openLoginPopup(animated) {
        loginPopup.animated = animated === true
        loginPopup.open()
    }

    QtObject {
        id: d
        property bool restartAsked: false
        property bool firstPageShown: false
        // The run the login panel paused as it opened, to resume as it closes.
        property bool runPausedForLogin: false
    }

    Component.onCompleted: {
        if (!isEditorOnly && application.setFunctionMode(AppData.CeAfmWelcome))
            openLoginPopup(false)
    }

    // -- The pages ------------------------------------------------------

    StackView {
        id: stackView
        objectName: "pageStack"
        anchors.fill: parent
        anchors.topMargin: topHeader.fullHeight
        initialItem: TilesPage {
            id: tilesPage
            onSigLoadPage: root.loadPage(pageName, opts)
            onSigNewConfigNeedRestart: root.showNewConfigNeedRestart()
            StackView.onActivated: tilesPage.onPageOpened()
            StackView.onDeactivating: tilesPage.onQuitPage()
        }

        onCurrentItemChanged: {
            if (!currentItem)
                return
            var name = currentItem.objectName
            if (name === "MainPage" || name === "ProductionPage") {
                accessControlManager.resumeLogoutTimer()
                accessControlManager.updateLogoutTimer()
            } else {
                accessControlManager.pauseLogoutTimer()
            }
            currentItem.forceActiveFocus()
        }
    }

    Component {
        id: productionPage
        ProductionPage {
            onIsActiveChanged: root.onProd = isActive
            onSigQuitPage: root.quitPage(AppData.CeAfmProduction)
            onSigLoginAsked: root.openLoginPopup(true)
        }
    }
    Component {
        id: maintenancePage
        MaintenancePage { onSigQuitPage: root.quitPage(AppData.CeAfmMaintenance) }
    }
    Component {
        id: viewResultPage
        ViewResultPage { onSigQuitPage: root.quitPage(AppData.CeAfmConsultation) }
    }
    Component {
        id: loaderPage
        LoaderPage {
            property int pageMode: AppData.CeAfmNone
            isActive: application.functionMode >= 0 && application.isCurrentFunctionMode(pageMode)
            onSigQuitPage: root.quitPage(pageMode)
        }
    }

    Connections {
        target: LaunchController
        // The launch has already pushed the production mode.
        function onSigSequenceLaunchValid(source, validation) {
            if (root.currentPageName === "ProductionPage")
                return
            root.onProd = false
            stackView.push(productionPage)
        }
    }

    Connections {
        target: application
        ignoreUnknownSignals: true
        function onStorageLimitErrorChanged() {
            if (application.storageLimitError)
                //% "Warning: the local storage is almost full"
                globalNotifier.showError(qsTrId("RootPage_Warning_Local_storage_space_is_almost_full"))
        }
        function onServiceErrorMessageChanged() {
            if (application.servicesError)
                //% "Service error:"
                globalNotifier.showError(qsTrId("RootPage_Service_error") + " " + application.serviceErrorName
                                         + " " + application.serviceErrorMessage)
        }
        function onServiceStoppedUnexpectedly(serviceName) {
            //% "Warning: the service %1 stopped unexpectedly"
            globalNotifier.showError(TextArgs.withArgs(qsTrId("RootPage_Warning_Service_1_stopped_unexpectedly"), [serviceName]))
        }
        function onNotificationRequested(kind, message) {
            if (kind === "success")
                globalNotifier.showSuccess(message)
            else if (kind === "info")
                globalNotifier.showInfo(message)
            else
                globalNotifier.showError(message)
        }
        function onApplyFadeOut() { fadeOut.start() }
        function onSigCmdCbOpenMainScreen() {
            if (reconnectPanel.opened)
                reconnectPanel.close()
        }
    }

    // -- The amend and rework frame ----------------------------------------

    // A red rim around the pages with a rounded opening: the page under it
    // stays visible and takes every touch.
    Shape {
        id: reworkFrame
        objectName: "reworkFrame"
        anchors.fill: parent
        visible: false
        // Only the rim counts as the frame's own.
        containsMode: Shape.FillContains
        // The opening, in the frame's coordinates.
        readonly property real openingX: Style.defMargin / 2
        readonly property real openingY: topHeader.fullHeight + Style.defMargin / 2
        readonly property real openingWidth: Math.max(0, width - 2 * openingX)
        readonly property real openingHeight: Math.max(0, height - openingY - openingX)
        readonly property real openingRadius: Math.min(Style.baseHeight, openingWidth / 2, openingHeight / 2)
        ShapePath {
            fillColor: Style.velmarRouge
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            PathSvg {
                path: {
                    var f = reworkFrame
                    var x = f.openingX, y = f.openingY, w = f.openingWidth, h = f.openingHeight, r = f.openingRadius
                    return "M 0 0 H " + f.width + " V " + f.height + " H 0 Z"
                         + " M " + (x + r) + " " + y + " H " + (x + w - r)
                         + " A " + r + " " + r + " 0 0 1 " + (x + w) + " " + (y + r)
                         + " V " + (y + h - r)
                         + " A " + r + " " + r + " 0 0 1 " + (x + w - r) + " " + (y + h)
                         + " H " + (x + r)
                         + " A " + r + " " + r + " 0 0 1 " + x + " " + (y + h - r)
                         + " V " + (y + r)
                         + " A " + r + " " + r + " 0 0 1 " + (x + r) + " " + y + " Z"
                }
            }
        }
    }

    state: !runner ? "normal"
         : runner.functionMode === runner.C_functionModeStepAmend ? "StepAmend"
         : runner.functionMode === runner.C_functionModeSequenceRework && root.onProd ? "SequenceRework"
         : "normal"
    states: [
        State { name: "normal"; PropertyChanges { target: reworkFrame; visible: false } },
        State { name: "StepAmend"; PropertyChanges { target: reworkFrame; visible: true } },
        State { name: "SequenceRework"; PropertyChanges { target: reworkFrame; visible: true } }
    ]

    // -- The header and its bars -------------------------------------------

    TopHeader {
        id: topHeader
        objectName: "topHeader"
        width: parent.width
        z: 95
        // The default administrator's name is the identifier it logs in with:
        // the header names it by its role instead.
        //% "Default administrator"
        userName: accessControlManager.defaultAdminLogged ? qsTrId("RootPage_Default_administrator")
                                                          : accessControlManager.userName
        enableEditConfig: application.enableEditConfig
        enableQuitApp: application.enableQuitApp
        enableUserLogin: root.isEditorOnly ? false : application.enableUserLogin
        onSigShowConfiguration: root.loadPage(AppData.C_mainScreenNameConfiguration, {})
        onSigUserSelect: root.openLoginPopup(true)
        onSigNewConfigNeedRestart: root.showNewConfigNeedRestart()
    }

    Loader {
        id: profileBar
        objectName: "profileBar"
        anchors.right: parent.right
        y: topHeader.heightLine1
        z: 90
        visible: root.isEditorOnly
        active: root.isEditorOnly
        source: root.profileBarSource
        // No size of its own: a Loader given one forces it on the bar, which
        // was then squeezed to nothing and its name ran off the screen.
    }

    NotificationBar {
        id: notificationBar
        objectName: "notificationBar"
        anchors.right: parent.right
        y: topHeader.heightLine1
        z: 90
        visible: !root.isEditorOnly
        closedHeight: topHeader.heightLine2
    }

    MessageBar {
        id: messageBar
        objectName: "messageBar"
        x: topHeader.tabWidth + topHeader.curveWidth / 4
        y: topHeader.heightLine1
        z: 90
        closedHeight: topHeader.heightLine2
        closedWidth: (root.isEditorOnly ? profileBar.x : notificationBar.x) - x + Style.baseWidth
        openedWidth: root.width - x
        maxHeight: root.height - y
    }

    UiGlobalNotifier {
        id: globalNotifier
        objectName: "globalNotifier"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Style.defMargin
        z: 100
    }

    // -- The brand corner --------------------------------------------------

    // Shown on the bare menu only: over any other page it stood on help
    // texts, scroll bars and list rows.
    Rectangle {
        objectName: "brandCorner"
        visible: opacity > 0
        opacity: brandLogoWhite.opacity
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Style.brandCorner.margin
        width: Style.brandCorner.width
        height: Style.brandCorner.height
        radius: Style.brandCorner.radius
        color: Style.brandCorner.backgroundColor
        Image {
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: "qrc:/logos/brand_logo_black"
        }
        Image {
            id: brandLogoWhite
            objectName: "brandLogoWhite"
            property int fadeDuration: 2 * Style.animationDuration
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: "qrc:/logos/brand_logo_white"
            // Opaque only while the bare menu is shown.
            opacity: stackView.depth === 1 ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: brandLogoWhite.fadeDuration } }
        }
    }

    // -- The popups --------------------------------------------------------

    Popup {
        id: loginPopup
        objectName: "loginPopup"
        focus: true
        property bool animated: false
        parent: root
        modal: true
        dim: true
        width: 600
        height: 400
        x: Math.round((root.width - width) / 2)
        y: Math.round((root.height - height) / 2)
        // Without a logged user the popup is left only by logging in.
        closePolicy: root.loggedIn ? Popup.CloseOnEscape : Popup.NoAutoClose
        background: Item {}
        enter: Transition {
            enabled: loginPopup.animated
            NumberAnimation { property: "scale"; from: 0; to: 1; duration: root.loginPopupAnimationDuration
                              easing.type: Easing.InOutQuad }
        }
        // The panel's own keys come first; an Escape it leaves closes the
        // popup while a user is logged in.
        contentItem: FocusScope {
            focus: true
            Keys.onEscapePressed: if (root.loggedIn) loginPopup.close()
            Loader {
                id: loginLoader
                objectName: "loginPanelLoader"
                width: 600
                height: 200
                anchors.centerIn: parent
                focus: true
                source: root.loginPanelSource
                onLoaded: if ("cancelAllowed" in item)
                              item.cancelAllowed = Qt.binding(function() { return root.loggedIn })
                // The panel is done: logged in, or left by cancel.
                Connections {
                    target: loginLoader.item
                    ignoreUnknownSignals: true
                    function onPanelOkClicked() { loginPopup.close() }
                }
            }
        }
        // Opened during a run, the panel holds the run until it closes. The
        // panel that shows because nobody is logged in opened before any
        // run: a plant system's run of a station nobody attends goes on
        // under it. Only a run paused here resumes here: a login never
        // resumes a run that an error stopped. The run is the one found as
        // the panel begins to show: "opened" comes only after its first
        // frames (at start, a plant's run may begin in between), and a run
        // held by a panel nobody is there to close would never end.
        onAboutToShow: {
            d.runPausedForLogin = application.isCurrentFunctionMode(AppData.CeAfmProduction)
            if (d.runPausedForLogin)
                LaunchController.pauseSequence()
        }
        onOpened: WorkplaceController.updateMainMenuStatus(false)
        onClosed: {
            WorkplaceController.updateMainMenuStatus(true)
            if (d.runPausedForLogin && application.isCurrentFunctionMode(AppData.CeAfmProduction))
                LaunchController.resumeSequence()
            d.runPausedForLogin = false
        }
    }

    Connections {
        target: accessControlManager
        ignoreUnknownSignals: true
        function onSigCurrentLoggedUserChanged(userName) {
            if (userName === "")
                root.openLoginPopup(false)
            else
                loginPopup.close()
        }
    }

    UiPopupChoices {
        id: restartPopup
        objectName: "restartPopup"
        minWidth: root.width / 2
        autoValidationTimeout: root.restartAutoValidation
        onValidationClicked: {
            d.restartAsked = false
            if (choiceIndex === 0)
                application.doReboot()
            else
                LaunchController.setRestartPending(false)
        }
    }

    ReconnectDevicePannel {
        id: reconnectPanel
        objectName: "reconnectPanel"
        onOpened: WorkplaceController.updateMainMenuStatus(false)
        onClosed: WorkplaceController.updateMainMenuStatus(true)
        onSigStopClicked: {
            LaunchController.abortSequence()
            if (root.runner)
                root.runner.setLastSequenceId("")
            close()
        }
        onSigContinueClicked: close()
        onSigUserLoginRequested: root.openLoginPopup(true)
    }

    Connections {
        target: root.runner
        ignoreUnknownSignals: true
        function onSigStepToolsConnectionChanged() {
            if (reconnectPanel.opened)
                reconnectPanel.updateModel()
            else if (reconnectPanel.updateModel())
                reconnectPanel.open()
        }
        function onSigShowStbExpiredTools() {
            var list = sequencer.getDeviceSTBExpiredList()
            if (list && list.length > 0) {
                reconnectPanel.showStbExpiredTools(list)
                reconnectPanel.open()
            }
        }
        function onSigStepToolsAllConnected() { if (reconnectPanel.opened) reconnectPanel.close() }
        function onSigActionFinished() { if (reconnectPanel.opened) reconnectPanel.close() }
        function onSigSequenceToolsUnavailable(unavailableTools) {
            reconnectPanel.showUnavailableTools(unavailableTools)
            reconnectPanel.open()
        }
    }

    Loader {
        id: hardwareMismatchLoader
        objectName: "hardwareMismatchLoader"
        source: root.hardwareMismatchPopupSource
    }
    Connections {
        target: hardwareMismatchLoader.item
        ignoreUnknownSignals: true
        function onOpenConfigRequested(objectId) {
            root.loadPage(AppData.C_mainScreenNameConfiguration,
                          { "initialTabName": AppData.C_configurationScreenNameWorkplace,
                            "skipHardwareRecheck": true })
        }
    }

    // -- The shutdown fade-out ---------------------------------------------

    SequentialAnimation {
        id: fadeOut
        NumberAnimation { target: root; property: "opacity"; from: 1; to: 0
                          duration: root.fadeOutDuration; easing.type: Easing.InOutQuad }
        PauseAnimation { duration: root.finalizeShutdownDelay }
        ScriptAction { script: application.sltFinalizeShutdown() }
    }
}
