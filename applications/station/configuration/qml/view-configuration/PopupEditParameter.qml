import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// Edits one row of an element's section: a check box for a boolean, the
// date selector for a date, a number field, or a text field for a text or
// a header's new name. OK writes the entry through the editor and marks
// the configuration changed; a number that does not read as a finite
// number cannot be confirmed (the elements file would get a null).
UiPopup {
    id: root
    objectName: "PopupEditParameter"

    // What the last request named, kept until the next one.
    property string prop: ""
    property var index: undefined
    property var parentIndex: undefined
    property var entry: null
    property string label: ""
    property bool isRename: false

    readonly property string valueType: entry ? typeof entry.value : "undefined"
    readonly property string editorKind: {
        if (!entry)
            return "none"
        if (!isRename && valueType === "boolean")
            return "boolean"
        if (!isRename && entry.varType === "date")
            return "date"
        if (!isRename && valueType === "number")
            return "number"
        return "text"
    }
    readonly property bool textIsFiniteNumber: textField.text.trim() !== "" && isFinite(Number(textField.text))
    readonly property bool canAccept: editorKind !== "number" || textIsFiniteNumber

    // The fields of a tree entry as a plain object, every field under its name.
    function entryObject(source) {
        return {
            "key": source.key, "id": source.id, "parentId": source.parentId, "name": source.name,
            "comment": source.comment, "visibility": source.visibility, "group": source.group,
            "varType": source.varType, "value": source.value, "type": source.type
        }
    }

    // Opens the editor of a value (\a rename false) or of a header's name.
    function edit(prop, index, parentIndex, entry, rename) {
        root.prop = prop
        root.index = index
        root.parentIndex = parentIndex
        root.entry = entryObject(entry)
        root.isRename = rename
        root.label = String(entry.key)
        if (rename) {
            textField.text = String(entry.key)
        } else if (typeof entry.value === "boolean") {
            checkBox.checked = entry.value
        } else if (entry.varType === "date") {
            dateSelector.date = String(entry.value)
        } else {
            textField.text = String(entry.value)
        }
        open()
    }

    function accept() {
        if (!canAccept)
            return
        var written = entryObject(root.entry)
        switch (editorKind) {
        case "boolean":
            written.value = checkBox.checked
            break
        case "date":
            written.value = dateSelector.selectedDateString
            break
        case "number":
            written.value = Number(textField.text)
            break
        default:
            if (isRename)
                written.key = textField.text
            else
                written.value = textField.text
        }
        topology.editProperty(root.prop, root.index, root.parentIndex, written)
        application.setConfigChanged()
        close()
    }

    width: 350
    height: 300

    contentItem: Column {
        spacing: root.defMargin

        UiLabel {
            objectName: "editParameterTitle"
            width: parent.width
            text: root.label + " (" + root.valueType + ")"
            elide: Text.ElideRight
            maximumLineCount: 2
        }

        UiCheckBox {
            id: checkBox
            objectName: "editParameterCheckBox"
            visible: root.editorKind === "boolean"
        }
        UiValidityDateSelector {
            id: dateSelector
            objectName: "editParameterDate"
            width: parent.width
            title: root.label
            visible: root.editorKind === "date"
        }
        UiTextField {
            id: textField
            objectName: "editParameterText"
            width: parent.width
            visible: root.editorKind === "number" || root.editorKind === "text"
            inputMethodHints: root.editorKind === "number" ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            isInvalidInput: root.editorKind === "number" && !root.textIsFiniteNumber
        }

        Row {
            anchors.right: parent.right
            spacing: Style.baseWidth

            UiIconButton {
                objectName: "editParameterCancel"
                iconName: "icon-cancel"
                toolTip: qsTrId("_Cancel")
                onClicked: root.close()
            }
            UiIconButton {
                objectName: "editParameterOk"
                iconName: "icon-ok"
                toolTip: qsTrId("_OK")
                enabled: root.canAccept
                onClicked: root.accept()
            }
        }
    }
}
