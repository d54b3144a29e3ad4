import QtQuick 2.15

// Stands for the station's file browser panel in the file selector's
// tests: it records how it was asked to browse, and the test plays the
// operator's choice through its signals.
Item {
    property bool hidePreview: false
    property bool allowFolderCreation: false
    property string targetUsage: ""
    property var lastCall: []

    signal selectionDone(var item)
    signal rejected()

    function browseFolder(folderRole, path) {
        lastCall = ["browseFolder", folderRole, path]
    }
    function browseFile(folderRole, path, filename, filter, externalFilesOnlyMode) {
        lastCall = ["browseFile", folderRole, path, filename, filter, externalFilesOnlyMode]
    }
}
