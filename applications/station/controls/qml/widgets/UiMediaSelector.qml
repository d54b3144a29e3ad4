import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0

// Chooses the picture of a media: a file of the station's storage folders,
// or a page of a PDF document imported as a picture, either taken into the
// edited sequence or linked where it lies on an external share. A click on
// the field opens the list of choices below it.
//
// A PDF page always becomes a picture, so every choice announces the image
// type first (mediaTypeAboutToChange), and clearing announces the empty one.
FocusScope {
    id: root
    objectName: "UiMediaSelector"

    property string folderRole: FolderAlias.C_folderRoleMedia
    property string path: ""
    property string filename: ""
    property string targetUsage: "media"
    property bool allowImage: true
    property bool allowPdf: true
    property bool allowExternalFilesOnly: false
    // True while an external choice is being made.
    property bool externalFilesOnlyMode: false
    property bool isExternalMedia: false
    property bool isNonAvailableExternalMedia: false
    // The banner the errors go to; the root page's notifier by default.
    property var notifier: null

    // The maintenance panels the choices open; a test may put its own.
    property url fileBrowserSource: Qt.resolvedUrl("../maintenance/FileBrowserPanel.qml")
    property url pdfImportSource: Qt.resolvedUrl("../maintenance/PdfFileImportPanel.qml")
    property url pdfImportPreviewSource: Qt.resolvedUrl("../maintenance/PdfFileImportPreviewPanel.qml")

    readonly property bool browsing: browserLoader.active
    readonly property alias fileBrowser: browserLoader.item
    readonly property alias actionsPopup: actions

    signal filenameSelected(string filename, bool isExternalMedia)
    signal filePathSelected(string filePath)
    signal mediaTypeAboutToChange(int mediaType)

    function openActions() {
        actions.open()
    }

    function clear() {
        actions.close()
        root.mediaTypeAboutToChange(MediaConstants.CeMtEmpty)
        root.filenameSelected("", false)
        root.filePathSelected("")
    }

    // Opens the browser of a picture (pdf false) or of a PDF page (pdf
    // true) on the station's folders, or on the external shares.
    function choose(pdf, external) {
        actions.close()
        root.mediaTypeAboutToChange(MediaConstants.CeMtImage)
        externalFilesOnlyMode = external === true
        d.choosingPdf = pdf === true
        var source = !d.choosingPdf ? root.fileBrowserSource
                   : d.editorOnly() ? root.pdfImportPreviewSource : root.pdfImportSource
        browserLoader.setSource(source)
        browserLoader.active = true
        var browser = browserLoader.item
        if (!browser) {
            browserLoader.active = false
            d.log("ERROR: media selector: the file browser cannot be loaded from " + source)
            return false
        }
        if (browser.hidePreview !== undefined)
            browser.hidePreview = false
        if (browser.targetUsage !== undefined)
            browser.targetUsage = root.targetUsage
        var filter = d.choosingPdf ? MediaConstants.getPdfFileFilter()
                                   : MediaConstants.getFilterOfModelType(MediaConstants.CeMtImage)
        browser.browseFile(root.folderRole, root.path, root.filename, filter, externalFilesOnlyMode)
        return true
    }

    // What the station's browsers gave: the chosen file's record (its full
    // path "fFPth", its folder "fPath", its name and its modification
    // date "fLMdD") and, for a PDF, the picture made of the page shown
    // with that page's number, counted from 1.
    function processSelection(item, extractedPage, pageNumber) {
        var pdf = d.choosingPdf
        browserLoader.active = false
        if (!item) {
            externalFilesOnlyMode = false
            return false
        }
        var fullPath = item.fFPth !== undefined ? String(item.fFPth) : ""
        var name = item.name !== undefined ? String(item.name) : d.lastSegment(fullPath)
        var folder = item.fPath !== undefined ? String(item.fPath) : d.folderOf(fullPath)
        var modified = item.fLMdD !== undefined && item.fLMdD !== null ? d.stamp(item.fLMdD) : ""
        return d.take(fullPath, name, folder, modified, pdf, extractedPage, pageNumber)
    }

    // What the editor-only program's PDF import gave: the chosen file's
    // path, the picture of its page and the page's number, counted from 1.
    function processPathSelection(filePath, extractedPage, pageNumber) {
        browserLoader.active = false
        var fullPath = d.hasDirectories() ? directories.uriToPath(String(filePath)) : String(filePath)
        return d.take(fullPath, d.lastSegment(fullPath), d.folderOf(fullPath), "", true, extractedPage, pageNumber)
    }

    implicitWidth: Style.field.implicitWidth
    implicitHeight: field.implicitHeight

    QtObject {
        id: d

        property bool choosingPdf: false
        readonly property bool externalAllowed: root.allowExternalFilesOnly
        readonly property bool hasExternalAliases: hasDirectories()
                                                   && typeof directories.externalAliasesCountForRole === "function"
                                                   && directories.externalAliasesCountForRole(root.folderRole) > 0

        function hasDirectories() {
            return typeof directories !== "undefined" && directories !== null
        }
        function editorOnly() {
            return typeof application !== "undefined" && application !== null && application.isEditorOnly === true
        }
        function log(line) {
            if (typeof application !== "undefined" && application && typeof application.log === "function")
                application.log(line)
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
        function folderOf(fullPath) {
            var text = String(fullPath)
            var cut = Math.max(text.lastIndexOf("/"), text.lastIndexOf("\\"))
            return cut >= 0 ? text.substring(0, cut + 1) : ""
        }
        function stamp(date) {
            var value = new Date(date)
            return isNaN(value.getTime()) ? String(date) : value.toISOString()
        }
        function contextObject(name) {
            switch (name) {
            case "editor": return typeof editor !== "undefined" ? editor : null
            case "sequence": return typeof sequence !== "undefined" ? sequence : null
            }
            return null
        }
        function callable(objectName, functionName) {
            var target = contextObject(objectName)
            if (target && typeof target[functionName] === "function")
                return target
            log("ERROR: media selector: " + objectName + "." + functionName + " is not available")
            return null
        }

        // Records the link of an external choice, or drops the link of a
        // station picture of the same name, then takes the picture (the
        // file, or the image of the page) into the sequence's media.
        function take(fullPath, name, folder, modified, pdf, extractedPage, pageNumber) {
            var external = root.externalFilesOnlyMode
            // The external choice ends with this selection, taken or not.
            root.externalFilesOnlyMode = false
            if (fullPath === "" || name === "" || (pdf && (!extractedPage || String(extractedPage) === ""))) {
                log("ERROR: media selector: nothing to take from the chosen file " + fullPath)
                return false
            }
            if (external) {
                var address = hasDirectories() ? directories.getAddressFromPath(folder) : ""
                if (!address || folder === "") {
                    //% "Cannot select external media file"
                    showError(qsTrId("UiFileSelector_Err_cannot select external media file"))
                    return false
                }
                var editorObject = callable("editor", "addExternalLink")
                if (!editorObject)
                    return false
                editorObject.addExternalLink({ "adress": String(address), "path": folder, "name": name,
                                               "lastModification": modified,
                                               "pageNumber": pdf ? Math.max(1, pageNumber) : 1,
                                               "type": "media" })
            } else if (!pdf) {
                var remover = callable("editor", "deleteExternalLink")
                if (remover)
                    remover.deleteExternalLink(name)
            }
            var sequenceObject = callable("sequence", "addMediaFile")
            if (!sequenceObject)
                return false
            var picturePath = pdf ? String(extractedPage) : fullPath
            var stored = sequenceObject.addMediaFile(picturePath)
            stored = stored === undefined || stored === null ? "" : String(stored)
            if (stored === "") {
                log("ERROR: media selector: the sequence did not take " + picturePath)
                return false
            }
            root.path = folder
            root.filenameSelected(stored, external)
            root.filePathSelected(picturePath)
            return true
        }
    }

    UiTextField {
        id: field
        objectName: "mediaFilenameField"
        anchors.left: parent.left
        anchors.right: parent.right
        readOnly: true
        disableBarecodeListen: true
        //% "Media: filename"
        title: qsTrId("UiMediaSelector_Media_filename")
        text: root.filename
        rightPadding: badge.visible ? badge.width + Style.baseWidth : Style.baseWidth
    }

    // An external picture's link, broken when the file could not be fetched.
    UiGlyph {
        id: badge
        objectName: "externalBadge"
        anchors.right: field.right
        anchors.top: field.top
        anchors.margins: Style.baseHeight / 2
        height: Style.btSmallSize / 2
        visible: root.isExternalMedia
        name: root.isNonAvailableExternalMedia ? "icon-unlink" : "icon-chain"
        color: root.isNonAvailableExternalMedia ? Style.paletteColorLightRed : Style.foregroundColor
    }

    MouseArea {
        objectName: "mediaFilenameArea"
        anchors.fill: field
        onClicked: root.openActions()
    }

    Popup {
        id: actions
        objectName: "mediaSelectorActions"
        y: field.height
        x: 0
        padding: Style.baseWidth
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: actionsRow.forceActiveFocus()

        contentItem: Row {
            id: actionsRow
            spacing: Style.baseWidth

            UiIconButton {
                objectName: "clearButton"
                width: Style.btBigSize
                height: Style.btBigSize
                visible: root.filename !== ""
                iconName: "icon-cancel-circled"
                //% "Clear"
                toolTip: qsTrId("UiFileSelector_Clear")
                onClicked: root.clear()
            }
            UiIconButton {
                objectName: "pictureButton"
                width: Style.btBigSize
                height: Style.btBigSize
                visible: root.allowImage
                iconName: "icon-file-image"
                //% "Select from file system"
                toolTip: qsTrId("UiFileSelector_Select_from_file_system")
                onClicked: root.choose(false, false)
            }
            UiIconButton {
                objectName: "externalPictureButton"
                width: Style.btBigSize
                height: Style.btBigSize
                visible: root.allowImage && d.externalAllowed
                enabled: d.hasExternalAliases
                iconName: "icon-file-image-ext"
                //% "Select external file"
                toolTip: qsTrId("UiMediaSelector_Select_external_file")
                onClicked: root.choose(false, true)
            }
            UiIconButton {
                objectName: "pdfButton"
                width: Style.btBigSize
                height: Style.btBigSize
                visible: root.allowPdf
                iconName: "icon-file-pdf"
                //% "Import PDF page"
                toolTip: qsTrId("UiPdfSelector_Import_PDF_page")
                onClicked: root.choose(true, false)
            }
            UiIconButton {
                objectName: "externalPdfButton"
                width: Style.btBigSize
                height: Style.btBigSize
                visible: root.allowPdf && d.externalAllowed
                enabled: d.hasExternalAliases
                iconName: "icon-file-pdf-ext"
                //% "Import external PDF page"
                toolTip: qsTrId("UiMediaSelector_Import_external_PDF_page")
                onClicked: root.choose(true, true)
            }
        }
    }

    Loader {
        id: browserLoader
        objectName: "mediaBrowserLoader"
        active: false
    }
    Connections {
        target: browserLoader.item
        ignoreUnknownSignals: true
        function onSelectionDone(item, extractedItem, pageNum) {
            root.processSelection(item, extractedItem, pageNum)
        }
        function onSelectionDoneInWindows(originalItem, extractedItem, pageNumber) {
            root.processPathSelection(originalItem, extractedItem, pageNumber)
        }
        function onRejected() {
            browserLoader.active = false
            root.externalFilesOnlyMode = false
        }
    }
}
