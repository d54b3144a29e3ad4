import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import Station.Workplace 1.0

// The configuration screen: the tabs of the application's configuration
// page model on the left, the settings page of the chosen tab on the
// right. The pages edit the configuration directly and mark it changed;
// leaving through "home" with changes saves them and asks for the restart
// that applies them (on an editor-only station, for a workspace reload).
// Folder synchronisation is paused while the screen is open, and resumed
// on closing unless the configuration changed (an editor-only station,
// which does not restart, always resumes it).
//
// A production station is not left while the workstation name is blank.
// The barcode's main-screen command and lost rights save and leave without
// asking. An edit still waiting for its pause is committed before any leave
// and before another tab replaces its page (the page's commitPending()). A
// tab whose page file is missing is logged with "ERROR:" and leaves the
// area empty.
UiBasePage {
    id: page
    objectName: "ObjectConfigurationPage"

    // The name of the tab to open first; the default tab when empty or hidden.
    property string initialTabName: ""
    // The page files by tab position; position 0 ("home") leaves the screen.
    property var pageFiles: ["",
                             "ConfigurationGeneral.qml",
                             "ConfigurationNetwork.qml",
                             "ConfigurationWorkplace.qml",
                             "ConfigurationDirectories.qml",
                             "ConfigurationUsers.qml",
                             "ConfigurationGroups.qml",
                             "ConfigurationRegion.qml",
                             "ConfigurationTemplates.qml",
                             "ConfigurationPrinter.qml",
                             "ConfigurationBarcode.qml",
                             "ConfigurationComments.qml",
                             "ConfigurationSequence.qml",
                             "ConfigurationServices.qml",
                             "ConfigurationCommunication.qml"]
    // The tab shown; -1 before the first one is chosen.
    property int currentIndex: -1
    // The last page asked for did not load.
    property bool pageFailed: false

    readonly property bool isEditorOnly: application.isEditorOnly
    readonly property bool configurationChanged: application.configChanged
    readonly property Item currentPage: pageLoader.item
    readonly property alias choicePopup: choicePopup

    isActive: application.functionMode >= 0 && application.isCurrentFunctionMode(AppData.CeAfmConfiguration)
    pageAccessRights: AppRights.C_usAccessConfig

    // The position of the visible tab named name, or -1.
    function visibleTabIndex(name) {
        var entries = application.configurationPagesModel
        if (!entries || name === "")
            return -1
        for (var i = 0; i < entries.length; ++i) {
            var entry = entries[i]
            if (entry && entry[AppData.C_ModelKeyName] === name && entry[AppData.C_ModelKeyVisible] === true)
                return i
        }
        return -1
    }

    function tabIndex(name) {
        var entries = application.configurationPagesModel
        for (var i = 0; entries && i < entries.length; ++i) {
            if (entries[i] && entries[i][AppData.C_ModelKeyName] === name)
                return i
        }
        return -1
    }

    function selectTab(index) {
        if (index === 0) {
            goHome()
            return
        }
        if (index < 1 || index >= pageFiles.length)
            return
        // The page shown goes: what it has not committed yet goes with it.
        if (index !== currentIndex)
            commitPendingEdits()
        currentIndex = index
        // A page that failed to load (the process was out of descriptors,
        // say) is loaded afresh, not taken again from the engine's cache.
        if (pageFailed) {
            pageFailed = false
            application.forgetFailedScreens()
        }
        // The pages are local files: they load at once.
        pageLoader.source = pageFiles[index]
        if (pageLoader.status === Loader.Error) {
            application.log("ERROR: [-- GUI --] : configuration page not loaded: " + pageFiles[index])
            pageFailed = true
            pageLoader.source = ""
        }
    }

    // An edit still waiting for its pause belongs to what is saved.
    function commitPendingEdits() {
        if (currentPage && typeof currentPage.commitPending === "function")
            currentPage.commitPending()
    }

    // Whether the screen may be left now. A production station needs its
    // workstation name; a leave asked from the menu then shows the general
    // page, where the empty field stands out.
    function leavingAllowed(fromMenu) {
        commitPendingEdits()
        if (isEditorOnly || String(beConfig.workplaceName).trim() !== "")
            return true
        //% "Workstation name is required before leaving the configuration."
        application.notifyError(qsTrId("ConfigurationPage_Workstation_Name_Required"))
        if (fromMenu) {
            var general = tabIndex(AppData.C_configurationScreenNameGeneral)
            selectTab(general > 0 ? general : 1)
        }
        return false
    }

    function goHome() {
        if (!leavingAllowed(true))
            return
        if (!application.configChanged) {
            sigQuitPage()
            return
        }
        application.runSaveConfigPages()
        application.saveConfigurationToFile()
        if (isEditorOnly)
            //% "Apply"
            choicePopup.show([qsTrId("Configuration_Apply"),
                              //% "Cancel"
                              qsTrId("FileBrowserPanel_Cancel")],
                             //% "Would you like to apply your changes?"
                             qsTrId("ConfigurationPage_would_you_like_to_apply_the_changes"),
                             "", ["icon-ok", "icon-cancel"], 0, 1)
        else
            //% "Restart"
            choicePopup.show([qsTrId("Configuration_Restart"),
                              //% "Cancel"
                              qsTrId("FileBrowserPanel_Cancel")],
                             //% "The application will now restart to apply the changes."
                             qsTrId("ConfigurationPage_The_application_will_now_restart_to_apply_the_changes_"),
                             "", ["icon-off", "icon-cancel"], 0, 1)
    }

    // Leaves without asking: the settings are saved as they stand.
    function saveAndLeave() {
        commitPendingEdits()
        application.saveConfigurationToFile()
        sigQuitPage()
    }

    onPageHasToQuit: saveAndLeave()

    Component.onCompleted: {
        directories.pauseAllSync()
        application.catchNfcForMaintenance(true)
        application.resetConfigChanged()
        var first = visibleTabIndex(initialTabName)
        selectTab(first > 0 ? first : application.getConfigurationPagesDefaultIndex())
    }

    Component.onDestruction: {
        // A changed configuration is applied by the restart, which resumes
        // the synchronisation itself. An editor-only station does not
        // restart for it: it resumes here whatever changed.
        if (!application.configChanged || isEditorOnly)
            directories.resumeAllSync()
        application.catchNfcForMaintenance(false)
    }

    Connections {
        target: application
        enabled: page.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbOpenMainScreen() {
            if (page.leavingAllowed(false))
                page.saveAndLeave()
        }
    }

    Rectangle {
        id: menuColumn
        objectName: "configurationMenu"
        // The scroll bar, when the tabs need it, takes no room from their texts.
        width: Style.configurationForm.menuWidth + 2 * Style.baseWidth
               + (menuScrollBar.policy === ScrollBar.AlwaysOn ? menuScrollBar.width : 0)
        height: page.height
        // The tabs are written white: on the widgets' blue they read as choices.
        color: Style.widgetBackgroundColor

        Flickable {
            id: menuFlickable
            anchors.fill: parent
            anchors.margins: Style.baseWidth
            contentHeight: tabs.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // Brings \a tab wholly into sight.
            function show(tab) {
                if (tab.y < contentY)
                    contentY = tab.y
                else if (tab.y + tab.height > contentY + height)
                    contentY = Math.min(tab.y + tab.height - height, Math.max(0, contentHeight - height))
            }

            // The last tabs need not fit on a small screen: the bar says so
            // and takes them into sight.
            ScrollBar.vertical: ScrollBar {
                id: menuScrollBar
                objectName: "configurationMenuScrollBar"
                policy: menuFlickable.contentHeight > menuFlickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Column {
                id: tabs
                width: parent.width - menuScrollBar.width
                spacing: Style.baseHeight

                Repeater {
                    objectName: "configurationTabs"
                    model: application.configurationPagesModel
                    UiMenuTabTitle {
                        objectName: "configurationTab_" + modelData[AppData.C_ModelKeyName]
                        width: tabs.width
                        text: modelData[AppData.C_ModelKeyText]
                        iconName: modelData[AppData.C_ModelKeyIcon]
                        isAvailable: modelData[AppData.C_ModelKeyVisible] === true
                        highlighted: index === page.currentIndex
                        onClicked: page.selectTab(index)
                        onActiveFocusChanged: if (activeFocus) menuFlickable.show(this)
                    }
                }
            }
        }

        UiGlyph {
            objectName: "configurationChangedGlyph"
            visible: page.configurationChanged
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Style.baseWidth
            height: 4 * Style.baseHeight
            width: height
            name: page.isEditorOnly ? "icon-arrows-cw" : "icon-off"
            color: Style.velmarGrisClair
        }
    }

    Item {
        id: pageArea
        objectName: "configurationPageArea"
        anchors.left: menuColumn.right
        anchors.leftMargin: Style.baseWidth
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        // A page that is not there leaves the area empty; the screen goes on.
        Loader {
            id: pageLoader
            objectName: "configurationPageLoader"
            anchors.fill: parent
            focus: true
            onLoaded: {
                item.width = Qt.binding(function() { return pageLoader.width })
                item.height = Qt.binding(function() { return pageLoader.height })
                item.forceActiveFocus()
            }
        }
    }

    UiPopupChoices {
        id: choicePopup
        objectName: "configurationChoicePopup"
        onValidationClicked: {
            if (choiceIndex !== 0)
                return
            if (page.isEditorOnly) {
                WorkplaceController.reloadWorkspace()
                page.sigQuitPage()
            } else {
                application.doReboot()
            }
        }
    }
}
