import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"

// The file selector: what it asks the file browser or the system dialog,
// and what it does with the file chosen, mode by mode, against recording
// back-ends.
TestCase {
    id: testCase
    name: "UiFileSelector"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    UiGlobalNotifier {
        id: pageNotifier
        fadeDuration: 0
    }

    Component {
        id: selectorComponent
        UiFileSelector {
            objectName: "mediaSelector"
            width: 500
            title: "Picture"
            notifier: pageNotifier
            fileBrowserSource: Qt.resolvedUrl("FakeFileBrowserPanel.qml")
        }
    }

    SignalSpy { id: nameSpy; signalName: "filenameSelected" }
    SignalSpy { id: pathSpy; signalName: "filePathSelected" }

    function makeSelector(properties) {
        var selector = createTemporaryObject(selectorComponent, testCase, properties || {})
        verify(selector)
        nameSpy.target = selector
        pathSpy.target = selector
        nameSpy.clear()
        pathSpy.clear()
        for (var fake of [directories, editor, sequence, beConfig])
            fake.clearCalls()
        application.clearScriptCalls()
        application.clearLog()
        application.isEditorOnly = false
        pageNotifier.hide()
        return selector
    }

    function args(spy, index) {
        return Array.prototype.slice.call(spy.signalArguments[index])
    }

    function browse(selector, buttonName) {
        mouseClick(findChild(selector, buttonName || "chooseButton"))
        verify(selector.fileBrowser !== null)
        return selector.fileBrowser
    }

    function test_theBrowserIsAskedForAFileOfTheRole() {
        var selector = makeSelector({ "path": "/data/media/old", "filename": "old.png",
                                      "fileTypeFilter": ["*.png"], "targetUsage": "step picture" })
        compare(selector.folderRole, FolderAlias.C_folderRoleMedia)
        verify(!selector.hidePreview)
        var browser = browse(selector)
        compare(browser.lastCall, ["browseFile", "media", "/data/media/old", "old.png", ["*.png"], false])
        compare(browser.targetUsage, "step picture")
        verify(!browser.hidePreview)
        browser.rejected()
        verify(!selector.browsing)
        compare(nameSpy.count, 0)
    }

    function test_browsingAFolder() {
        var selector = makeSelector({ "selectFolder": true, "folderRole": "scripts", "path": "/data/media" })
        verify(selector.hidePreview)
        var browser = browse(selector)
        compare(browser.lastCall, ["browseFolder", "scripts", "/data/media"])
        browser.selectionDone({ "fFPth": "/data/media/line2/", "fPath": "/data/media", "name": "line2" })
        compare(selector.displayedValue, "media/line2")
        compare(args(nameSpy, 0), ["media/line2", false])
        compare(args(pathSpy, 0), ["/data/media/line2/"])
        compare(editor.calls, [])
        compare(findChild(selector, "fileField").text, "media/line2")
    }

    function test_aChosenFileGoesToItsTarget_data() {
        return [
            { tag: "media", mode: "saveMedia", fake: "sequence", call: "addMediaFile", keeps: false },
            { tag: "script", mode: "saveScript", fake: "sequence", call: "addScriptFile", keeps: false },
            { tag: "tool backup", mode: "saveToolBackup", fake: "sequence", call: "addBackupFile", keeps: true },
            { tag: "application script", mode: "saveAppScript", fake: "application", call: "addScriptFile",
              keeps: true },
            { tag: "script data", mode: "saveAppScriptData", fake: "application", call: "addScriptDataFile",
              keeps: true },
            { tag: "template", mode: "saveTemplate", fake: "beConfig", call: "addTemplateFile", keeps: false },
            { tag: "company logo", mode: "saveCompanyLogo", fake: "beConfig", call: "addCompanyLogo", keeps: true },
            { tag: "plain name", mode: "", fake: "", call: "", keeps: false }
        ]
    }

    function test_aChosenFileGoesToItsTarget(data) {
        var properties = {}
        if (data.mode !== "")
            properties[data.mode] = true
        var selector = makeSelector(properties)
        var browser = browse(selector)
        browser.selectionDone({ "fFPth": "/data/media/parts/cover.png", "fPath": "/data/media/parts",
                                "name": "cover.png" })
        var expected = data.call === "" ? [] : [data.call + "(/data/media/parts/cover.png)"]
        compare(sequence.calls, data.fake === "sequence" ? expected : [])
        compare(beConfig.calls, data.fake === "beConfig" ? expected : [])
        compare(application.scriptCalls, data.fake === "application" ? expected : [])
        // A local file replaces a link of the same name.
        compare(editor.calls, ["deleteExternalLink(cover.png)"])
        compare(selector.displayedValue, "cover.png")
        compare(selector.fullFilePath, "/data/media/parts/cover.png")
        compare(selector.selectedFileName, "cover.png")
        compare(selector.path, "/data/media/parts")
        compare(selector.filename, data.keeps ? "cover.png" : "")
        compare(args(nameSpy, 0), ["cover.png", false])
        compare(args(pathSpy, 0), ["/data/media/parts/cover.png"])
        verify(!selector.browsing)
    }

    // An import that fails leaves what the selector showed, and the owner
    // is told nothing: it must not store an empty name over its file.
    function test_aRefusedImportKeepsTheFileShown_data() {
        return [
            { tag: "media", mode: "saveMedia", fake: "sequence" },
            { tag: "company logo", mode: "saveCompanyLogo", fake: "beConfig" }
        ]
    }

    function test_aRefusedImportKeepsTheFileShown(data) {
        var properties = {}
        properties[data.mode] = true
        var selector = makeSelector(properties)
        browse(selector).selectionDone({ "fFPth": "/data/media/cover.png", "fPath": "/data/media",
                                         "name": "cover.png" })
        compare(selector.displayedValue, "cover.png")
        nameSpy.clear()
        pathSpy.clear()
        application.clearLog()

        browse(selector).selectionDone({ "fFPth": "/data/media/new/unreadable.png", "fPath": "/data/media/new",
                                         "name": "unreadable.png" })
        compare((data.fake === "sequence" ? sequence.calls : beConfig.calls).length, 2)
        compare(nameSpy.count, 0)
        compare(pathSpy.count, 0)
        compare(selector.displayedValue, "cover.png")
        compare(selector.fullFilePath, "/data/media/cover.png")
        compare(selector.selectedFileName, "cover.png")
        compare(selector.path, "/data/media")
        compare(application.logLines.length, 1)
        verify(application.logLines[0].indexOf("ERROR: file selector mediaSelector: ") === 0)
    }

    function test_anExternalFileIsLinkedWhereItLies_data() {
        return [
            { tag: "template", mode: "saveTemplate", type: "templates" },
            { tag: "script", mode: "saveScript", type: "scripts" },
            { tag: "tool backup", mode: "saveToolBackup", type: "toolBackups" },
            { tag: "media", mode: "saveMedia", type: "media" }
        ]
    }

    function test_anExternalFileIsLinkedWhereItLies(data) {
        var properties = { "allowExternalFilesOnly": true }
        properties[data.mode] = true
        var selector = makeSelector(properties)
        var browser = browse(selector, "externalButton")
        verify(selector.externalFilesOnlyMode)
        compare(browser.lastCall[5], true)
        browser.selectionDone({ "fFPth": "/net/share/docs/a.pdf", "fPath": "/net/share/docs", "name": "a.pdf" })
        compare(editor.calls, ['addExternalLink({"adress":"192.168.1.20/share/docs/a.pdf","name":"a.pdf",'
                               + '"path":"/net/share/docs","type":"' + data.type + '"})'])
        compare(args(nameSpy, 0)[1], true)
        compare(args(pathSpy, 0), ["/net/share/docs/a.pdf"])

        // The chooser button leaves the external mode again.
        browser = browse(selector)
        verify(!selector.externalFilesOnlyMode)
        compare(browser.lastCall[5], false)
    }

    function test_theExternalButtonShowsOnlyWhenAllowed() {
        var selector = makeSelector()
        verify(!findChild(selector, "externalButton").visible)
        selector.allowExternalFilesOnly = true
        verify(findChild(selector, "externalButton").visible)
        compare(findChild(selector, "externalButton").iconName, "icon-link-ext")
    }

    function test_dialogChoiceInTheWrongPlaceIsRefused_data() {
        return [
            { tag: "network file in local mode", external: false, url: "file:///net/share/x.png",
              error: "UiFileSelector_Err_external_file_slected_in_local_only" },
            { tag: "local file in external mode", external: true, url: "file:///data/media/x.png",
              error: "UiFileSelector_Err_local_file_slected_in_external_only" }
        ]
    }

    function test_dialogChoiceInTheWrongPlaceIsRefused(data) {
        var selector = makeSelector({ "saveMedia": true })
        selector.externalFilesOnlyMode = data.external
        compare(selector.processDialogSelection(data.url), false)
        verify(pageNotifier.isOpen)
        compare(pageNotifier.kind, "error")
        compare(pageNotifier.message, qsTrId(data.error))
        compare(nameSpy.count, 0)
        compare(sequence.calls, [])
    }

    function test_dialogChoiceOfALocalFile() {
        var selector = makeSelector({ "saveMedia": true })
        verify(selector.processDialogSelection("file:///data/media/pics/hand.jpg"))
        compare(selector.fullFilePath, "/data/media/pics/hand.jpg")
        compare(sequence.calls, ["addMediaFile(/data/media/pics/hand.jpg)"])
        compare(args(nameSpy, 0), ["hand.jpg", false])
        // A name after a backslash is the last segment too.
        verify(selector.processDialogSelection("C:\\media\\pump.png"))
        compare(selector.selectedFileName, "pump.png")
    }

    function test_dialogChoiceOfAnExternalFile() {
        var selector = makeSelector({ "saveTemplate": true })
        selector.externalFilesOnlyMode = true
        directories.networkLocation = { "adress": "192.168.1.20", "path": "reports", "name": "t.lrxml" }
        verify(selector.processDialogSelection("file:///net/share/reports/t.lrxml"))
        compare(editor.calls, ['addExternalLink({"adress":"192.168.1.20","name":"t.lrxml","path":"reports",'
                               + '"type":"templates"})'])
        compare(args(nameSpy, 0), ["t.lrxml", true])

        // A file at the root of its share has an empty path inside it.
        editor.clearCalls()
        nameSpy.clear()
        directories.networkLocation = { "adress": "192.168.1.20/reports", "path": "", "name": "t.lrxml" }
        verify(selector.processDialogSelection("file:///net/share/t.lrxml"))
        compare(editor.calls, ['addExternalLink({"adress":"192.168.1.20/reports","name":"t.lrxml","path":"",'
                               + '"type":"templates"})'])
        compare(args(nameSpy, 0), ["t.lrxml", true])

        // A location the storage folders cannot name is refused.
        editor.clearCalls()
        nameSpy.clear()
        directories.networkLocation = { "adress": "192.168.1.20", "name": "t.lrxml" }
        compare(selector.processDialogSelection("file:///net/share/reports/t.lrxml"), false)
        compare(pageNotifier.message, qsTrId("UiFileSelector_Err_cannot select external media file"))
        compare(editor.calls, [])
        compare(nameSpy.count, 0)
        directories.networkLocation = {}
    }

    function test_theEditorOnlyProgramOpensTheSystemDialogInTheRoleFolder() {
        var selector = makeSelector()
        application.isEditorOnly = true
        mouseClick(findChild(selector, "chooseButton"))
        verify(selector.systemDialog !== null)
        compare(directories.calls, ["getFolderPathFromAlias(media)"])
        compare(String(selector.systemDialog.folder), "file:///data/media")
        verify(!selector.browsing)
        selector.systemDialog.close()
        application.isEditorOnly = false
    }

    function test_clearEmptiesEverything() {
        var selector = makeSelector({ "showClearButton": true, "saveCompanyLogo": true })
        var clear = findChild(selector, "clearButton")
        verify(clear.visible)
        verify(!clear.enabled)
        browse(selector).selectionDone({ "fFPth": "/data/media/logo.png", "fPath": "/data/media", "name": "logo.png" })
        compare(selector.filename, "logo.png")
        verify(clear.enabled)
        nameSpy.clear()
        pathSpy.clear()
        mouseClick(clear)
        compare(selector.displayedValue, "")
        compare(selector.fullFilePath, "")
        compare(selector.selectedFileName, "")
        compare(selector.filename, "")
        compare(selector.path, "")
        compare(args(nameSpy, 0), ["", false])
        compare(args(pathSpy, 0), [""])
    }

    function test_withoutATitleOnlyTheBigButtonsShow() {
        var selector = makeSelector({ "title": "", "showClearButton": true, "allowExternalFilesOnly": true })
        verify(!findChild(selector, "fileField").visible)
        compare(findChild(selector, "chooseButton").width, Style.btBigSize)
        verify(!findChild(selector, "clearButton").visible)
        verify(findChild(selector, "externalButton").visible)
    }

    function test_aMissingBrowserIsReported() {
        var selector = makeSelector({ "fileBrowserSource": "qrc:/no/such/FileBrowserPanel.qml" })
        mouseClick(findChild(selector, "chooseButton"))
        verify(!selector.browsing)
        compare(application.logLines.length, 1)
        verify(application.logLines[0].indexOf("ERROR: file selector mediaSelector: the file browser cannot be loaded") === 0)
        compare(nameSpy.count, 0)
    }
}
