import QtQuick 2.15
import QtQuick.Dialogs 1.3
import App 1.0

// Chooses a file or a folder of one of the station's storage folders and
// takes it into what the owner edits (a sequence's script, media or tool
// backup, the application's launch script and its data, a report
// template, the company logo), or just gives its name. The editor-only
// program asks through the system's file dialog, the station through its
// own file browser; in the external mode the file stays where it is and
// a link to it is registered instead.
FocusScope {
    id: root

    property string path: ""
    property string filename: ""
    property string folderRole: FolderAlias.C_folderRoleMedia
    property var fileTypeFilter: ["*.*"]
    property string targetUsage: ""
    property bool selectFolder: false
    property bool saveScript: false
    property bool saveAppScript: false
    property bool saveAppScriptData: false
    property bool saveToolBackup: false
    property bool saveMedia: false
    property bool saveTemplate: false
    property bool saveCompanyLogo: false
    property bool hidePreview: folderRole !== FolderAlias.C_folderRoleMedia
    property bool showClearButton: false
    property string title: ""
    property string buttonIconName: "icon-folder-open-empty"
    property string buttonToolTip: qsTrId("UiFileSelector_Select_from_file_system")
    property string displayedValue: ""
    property string fullFilePath: ""
    property string selectedFileName: ""
    property bool allowExternalFilesOnly: false
    property bool externalFilesOnlyMode: false
    property bool allowFolderCreation: false
    // The banner the errors go to; the root page's notifier by default.
    property var notifier: null
    // The station's file browser, loaded when the operator browses.
    property url fileBrowserSource: Qt.resolvedUrl("../maintenance/FileBrowserPanel.qml")
    readonly property bool hasTitle: title !== ""
    readonly property bool browsing: browserLoader.active
    readonly property alias fileBrowser: browserLoader.item
    readonly property alias systemDialog: dialogLoader.item

    signal filenameSelected(string filename, bool isExternalMedia)
    signal filePathSelected(string filePath)

    // Opens the chooser for a file of the folder role; external says
    // whether the file is to be linked where it lies.
    function choose(external) {
        externalFilesOnlyMode = external === true
        if (typeof application !== "undefined" && application && application.isEditorOnly)
            d.openSystemDialog()
        else
            d.openBrowser()
    }

    // What the system's file dialog gave.
    function processDialogSelection(fileUrl) {
        var fullPath = d.hasDirectories() ? directories.uriToPath(String(fileUrl)) : String(fileUrl)
        if (!d.hasDirectories() || !directories.isFileMatchingMode(fullPath, externalFilesOnlyMode)) {
            d.showError(qsTrId(externalFilesOnlyMode ? "UiFileSelector_Err_local_file_slected_in_external_only"
                                                     : "UiFileSelector_Err_external_file_slected_in_local_only"))
            return false
        }
        if (externalFilesOnlyMode) {
            // "path" is empty for a file at the root of its share: only a
            // missing key refuses the location.
            var location = directories.getWindowsNetworkPath(fullPath)
            if (!location || location.adress === undefined || location.path === undefined
                    || location.name === undefined) {
                d.showError(qsTrId("UiFileSelector_Err_cannot select external media file"))
                return false
            }
            var link = { "adress": location.adress, "path": location.path, "name": location.name,
                         "type": d.mediaType() }
            if (!d.call("editor", "addExternalLink", link))
                return false
        }
        return d.processSelection(fullPath, d.lastSegment(fullPath), path)
    }

    // What the file browser gave: a file record with its full path
    // ("fFPth"), its folder ("fPath") and its name.
    function processBrowserSelection(item) {
        browserLoader.active = false
        if (!item)
            return false
        var fullPath = item.fFPth !== undefined ? String(item.fFPth) : ""
        var name = item.name !== undefined ? String(item.name) : d.lastSegment(fullPath)
        var folder = item.fPath !== undefined ? String(item.fPath) : ""
        if (externalFilesOnlyMode) {
            var link = { "adress": d.hasDirectories() ? directories.getAddressFromPath(fullPath) : fullPath,
                         "path": folder, "name": name, "type": d.mediaType() }
            if (!d.call("editor", "addExternalLink", link))
                return false
        } else if (!selectFolder) {
            d.call("editor", "deleteExternalLink", name)
        }
        return d.processSelection(fullPath, name, folder)
    }

    function clearFields() {
        path = ""
        filename = ""
        displayedValue = ""
        fullFilePath = ""
        selectedFileName = ""
        externalFilesOnlyMode = false
        filenameSelected("", false)
        filePathSelected("")
    }

    implicitWidth: hasTitle ? Style.field.implicitWidth : buttons.implicitWidth
    implicitHeight: hasTitle ? field.implicitHeight : Style.btBigSize

    QtObject {
        id: d

        function log(line) {
            if (typeof application !== "undefined" && application)
                application.log(line)
        }
        function hasDirectories() {
            return typeof directories !== "undefined" && directories !== null
        }
        function showError(text) {
            var target = root.notifier
            if (!target && typeof rootPage !== "undefined" && rootPage && rootPage.globalNotifier)
                target = rootPage.globalNotifier
            if (target)
                target.showError(text)
            else
                log("ERROR: " + text)
        }
        function lastSegment(fullPath) {
            var parts = String(fullPath).split(/[\/\\]/)
            return parts[parts.length - 1]
        }
        function mediaType() {
            if (root.saveTemplate)
                return "templates"
            if (root.saveScript)
                return "scripts"
            if (root.saveToolBackup)
                return "toolBackups"
            return "media"
        }
        function contextObject(name) {
            switch (name) {
            case "editor": return typeof editor !== "undefined" ? editor : null
            case "sequence": return typeof sequence !== "undefined" ? sequence : null
            case "beConfig": return typeof beConfig !== "undefined" ? beConfig : null
            case "application": return typeof application !== "undefined" ? application : null
            }
            return null
        }
        // Calls a function of a back-end; true when it was there to call.
        // The answer is kept in lastAnswer.
        property var lastAnswer
        function call(objectName, functionName, argument) {
            var target = contextObject(objectName)
            if (!target || typeof target[functionName] !== "function") {
                log("ERROR: file selector " + root.objectName + ": " + objectName + "." + functionName
                    + " is not available")
                return false
            }
            lastAnswer = target[functionName](argument)
            return true
        }
        // Takes the chosen file into its target and tells the owner. An
        // import that gives back no name has failed: the selector keeps
        // what it showed and tells the owner nothing, so that the owner
        // does not store an empty name over its file.
        function processSelection(fullPath, name, folder) {
            var shown = name
            var keepAsFilename = false
            var target = null
            if (root.selectFolder) {
                shown = hasDirectories() ? directories.getPathRelativeToItsAlias(fullPath) : fullPath
            } else if (root.saveScript) {
                target = ["sequence", "addScriptFile"]
            } else if (root.saveAppScript) {
                target = ["application", "addScriptFile"]; keepAsFilename = true
            } else if (root.saveAppScriptData) {
                target = ["application", "addScriptDataFile"]; keepAsFilename = true
            } else if (root.saveToolBackup) {
                target = ["sequence", "addBackupFile"]; keepAsFilename = true
            } else if (root.saveMedia) {
                target = ["sequence", "addMediaFile"]
            } else if (root.saveTemplate) {
                target = ["beConfig", "addTemplateFile"]
            } else if (root.saveCompanyLogo) {
                target = ["beConfig", "addCompanyLogo"]; keepAsFilename = true
            }
            if (target) {
                if (!call(target[0], target[1], fullPath))
                    return false
                shown = lastAnswer === undefined || lastAnswer === null ? "" : String(lastAnswer)
                if (shown === "") {
                    log("ERROR: file selector " + root.objectName + ": " + target[0] + "." + target[1]
                        + " did not take " + fullPath)
                    return false
                }
                if (keepAsFilename)
                    root.filename = shown
            }
            root.fullFilePath = fullPath
            root.selectedFileName = name
            root.path = folder
            root.displayedValue = shown
            root.filenameSelected(shown, root.externalFilesOnlyMode)
            root.filePathSelected(root.fullFilePath)
            return true
        }

        function openSystemDialog() {
            dialogLoader.active = true
            var dialog = dialogLoader.item
            var folder = hasDirectories() ? directories.getFolderPathFromAlias(root.folderRole) : ""
            if (folder !== "")
                dialog.folder = "file://" + folder
            dialog.open()
        }
        function openBrowser() {
            browserLoader.active = true
            var browser = browserLoader.item
            if (!browser) {
                browserLoader.active = false
                log("ERROR: file selector " + root.objectName + ": the file browser cannot be loaded from "
                    + root.fileBrowserSource)
                return
            }
            browser.hidePreview = root.hidePreview
            browser.allowFolderCreation = root.allowFolderCreation
            browser.targetUsage = root.targetUsage
            if (root.selectFolder)
                browser.browseFolder(root.folderRole, root.path)
            else
                browser.browseFile(root.folderRole, root.path, root.filename, root.fileTypeFilter,
                                   root.externalFilesOnlyMode)
        }
    }

    Loader {
        id: browserLoader
        objectName: "fileBrowserLoader"
        active: false
        source: active ? root.fileBrowserSource : ""
    }
    Connections {
        target: browserLoader.item
        ignoreUnknownSignals: true
        function onSelectionDone(item) { root.processBrowserSelection(item) }
        function onRejected() { browserLoader.active = false }
    }

    Loader {
        id: dialogLoader
        active: false
        sourceComponent: FileDialog {
            selectFolder: root.selectFolder
            nameFilters: root.fileTypeFilter
            onAccepted: root.processDialogSelection(fileUrl)
        }
    }

    UiTextField {
        id: field
        objectName: "fileField"
        visible: root.hasTitle
        anchors.fill: parent
        readOnly: true
        title: root.title
        placeholderText: qsTrId("UiFileSelector_Filename")
        text: root.displayedValue
        disableBarecodeListen: true
        rightPadding: buttons.width + Style.baseWidth
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: root.hasTitle ? Style.baseWidth : 0
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.baseWidth
        readonly property real size: root.hasTitle ? Style.btSmallSize : Style.btBigSize

        UiIconButton {
            objectName: "chooseButton"
            width: buttons.size
            height: buttons.size
            iconName: root.buttonIconName
            toolTip: root.buttonToolTip
            onClicked: root.choose(false)
        }
        UiIconButton {
            objectName: "externalButton"
            visible: root.allowExternalFilesOnly
            width: buttons.size
            height: buttons.size
            iconName: "icon-link-ext"
            toolTip: qsTrId("UiMediaSelector_Select_external_file")
            onClicked: root.choose(true)
        }
        UiIconButton {
            objectName: "clearButton"
            visible: root.hasTitle && root.showClearButton
            enabled: root.displayedValue !== ""
            width: buttons.size
            height: buttons.size
            iconName: "icon-cancel-circled"
            toolTip: qsTrId("UiFileSelector_Clear")
            onClicked: root.clearFields()
        }
    }
}
