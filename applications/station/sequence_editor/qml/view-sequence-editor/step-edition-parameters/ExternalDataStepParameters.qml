import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The form of an external data step: the data file (folder and name), an
// optional preprocessing script of the sequence, the lines skipped at the
// start of the file and the variable that receives the data. The columns
// read from the file are the step's actions, listed in the right panel.
ItemStepParametersBase {
    id: root

    // The columns: [{label, position, id}], in file order of the list.
    readonly property var columns: d.columns
    readonly property bool hasScript: d.script !== ""

    stepShowsRightPanel: true
    implicitHeight: column.implicitHeight

    function addColumn(entry) {
        var list = d.columns.slice()
        list.push(entry)
        d.columns = list
        save()
    }

    function replaceColumn(row, entry) {
        if (row < 0 || row >= d.columns.length)
            return
        var list = d.columns.slice()
        list[row] = entry
        d.columns = list
        save()
    }

    function deleteColumn(row) {
        if (row < 0 || row >= d.columns.length)
            return
        var list = d.columns.slice()
        list.splice(row, 1)
        d.columns = list
        save()
    }

    // Writes every key of the form into the step; nothing before loading.
    function save() {
        return saveWhenLoaded(function () {
            var node = root.currentNode
            node.setNodeData("fileName", fileNameField.text)
            node.setNodeData("preprocess", d.script)
            node.setNodeData("externalMedia", d.externalMedia)
            node.setNodeData("folder", folderSelector.fullFilePath)
            node.setNodeData("skippedLines", Math.round(skippedLines.value))
            node.setNodeData("saveIn", saveInVariable.currentText)
            node.setNodeData(NodeConstants.C_ActionsFieldName, JSON.stringify(d.columns))
            editor.checkProjectModified()
        })
    }

    Component.onCompleted: {
        d.load()
        requestRightPanelConfiguration("step-edition-parameters/ColumnsActionsList.qml",
                                       { "form": root, "currentNode": root.currentNode })
    }

    QtObject {
        id: d

        property var columns: []
        property string script: ""
        property bool externalMedia: false

        function text(key) {
            var value = root.nodeValue(key, "")
            return value === undefined || value === null ? "" : String(value)
        }

        function load() {
            var node = root.currentNode
            script = ""
            externalMedia = false
            skippedLines.value = 1
            columns = []
            if (node && node.containsValue(NodeConstants.C_ActionsFieldName)) {
                var stored = node.getJsonActions()
                columns = stored ? JSON.parse(JSON.stringify(stored)) : []
                fileNameField.text = text("fileName")
                var folder = text("folder")
                folderSelector.fullFilePath = folder
                folderSelector.displayedValue = folder !== "" && typeof directories !== "undefined" && directories
                                                ? directories.getPathRelativeToItsAlias(folder) : folder
                script = text("preprocess")
                scriptSelector.displayedValue = script
                externalMedia = root.nodeValue("externalMedia", false) === true
                var lines = parseInt(root.nodeValue("skippedLines", 1), 10)
                skippedLines.value = isNaN(lines) ? 1 : lines
                saveInVariable.setParameter(text("saveIn"))
            }
            root.finishLoading()
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: Style.baseHeight

        UiFileSelector {
            id: folderSelector
            objectName: "dataFolderSelector"
            width: parent.width
            //% "Folder"
            title: qsTrId("ExternalDataStepParameters_Folder")
            selectFolder: true
            targetUsage: "scriptData"
            onFilePathSelected: root.save()
        }

        UiTextInput {
            id: fileNameField
            objectName: "dataFileNameField"
            width: parent.width
            //% "File name"
            title: qsTrId("ExternalDataStepParameters_File_name")
            insertVariableMenu: true
            redIfEmpty: true
            onSigTextChanged: root.save()
        }

        UiFileSelector {
            id: scriptSelector
            objectName: "preprocessScriptSelector"
            width: parent.width
            //% "Preprocessing script"
            title: qsTrId("ExternalDataStepParameters_Preprocessing_script")
            fileTypeFilter: ["*.script"]
            saveScript: true
            hidePreview: true
            showClearButton: true
            targetUsage: "sequenceScript"
            onFilenameSelected: {
                d.script = filename
                root.save()
            }
        }

        UiSpinBox {
            id: skippedLines
            objectName: "skippedLinesBox"
            width: parent.width
            //% "Skipped lines"
            title: qsTrId("ExternalDataStepParameters_Skipped_lines")
            decimals: 0
            from: 0
            to: 1000000
            value: 1
            enabled: !root.hasScript
            onSigValueChanged: root.save()
        }

        UiSaveInVariableItem {
            id: saveInVariable
            objectName: "saveInVariable"
            width: parent.width
            onActivated: root.save()
        }
    }
}
