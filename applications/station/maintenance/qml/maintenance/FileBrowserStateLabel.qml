import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// What the browser's popups say while a folder, which may lie on a share,
// is looked at on a worker, and when its share does not answer.
UiLabel {
    id: root
    objectName: "folderStateLabel"

    property BeFileBrowser browser: null

    wrapMode: Text.WordWrap
    visible: browser !== null && browser.folderState !== BeFileBrowser.CeFolderShown
    isError: browser !== null && browser.folderState === BeFileBrowser.CeFolderNotAnswering
    text: browser !== null && browser.folderState === BeFileBrowser.CeFolderNotAnswering
          //% "The folder does not answer: its share may be gone. Choose the alias again to retry."
          ? qsTrId("FileBrowserPanel_Folder_not_answering")
          //% "Looking at the folder…"
          : qsTrId("FileBrowserPanel_Looking")
}
