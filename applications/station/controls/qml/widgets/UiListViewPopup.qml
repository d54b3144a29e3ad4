import QtQuick 2.15
import "model_rows.js" as ModelRows

// Picks one entry of a model: a light popup over a titled list. A double
// click, Enter or the OK button choose the current row; Escape or the
// cancel button close without a choice. The rows are read as the combo
// box reads them (modelType, textRole, valueRole).
UiDialog {
    id: root

    property string title: ""
    property var model: null
    property int modelType: ModelRows.ListOfStrings
    property string valueRole: "value"
    property string textRole: "text"
    readonly property bool isReady: d.rowCount > 0
    readonly property real contentMinHeight: list.contentMinHeight + buttons.height + root.spacing
    readonly property alias currentIndex: list.currentIndex
    readonly property alias listCount: list.count

    signal selectionDone(int index, string value, string text)

    // Opens on no current row with the list focused; an empty model keeps
    // the popup closed and gives false.
    function show() {
        // Counted now: an item model's row count is not a property that
        // tells when it changes.
        if (ModelRows.count(model) <= 0)
            return false
        d.texts = d.rowTexts()
        list.currentIndex = -1
        open()
        list.forceActiveFocus()
        return true
    }

    function hide() {
        close()
    }

    function choose(index) {
        if (index < 0 || index >= ModelRows.count(model)) {
            close()
            return
        }
        var row = ModelRows.row(model, modelType, index)
        var value = d.member(row, valueRole, "valueRole")
        var text = d.member(row, textRole, "textRole")
        close()
        selectionDone(index, value, text)
    }

    // The rows are read when the popup opens, and again when the model
    // changes while it shows; each warning is logged once per reading.
    onModelChanged: if (visible) d.texts = d.rowTexts()
    onModelTypeChanged: if (visible) d.texts = d.rowTexts()
    onTextRoleChanged: if (visible) d.texts = d.rowTexts()

    implicitWidth: Style.popup.implicitWidth / 2
    implicitHeight: Style.popup.implicitHeight / 2

    QtObject {
        id: d

        readonly property string where: "in the list view : " + root.objectName
        property var texts: []
        // An item model's row count is no property: its row signals count
        // the rows again.
        property int rowsRevision: 0
        readonly property int rowCount: { rowsRevision; return ModelRows.count(root.model) }

        function log(line) {
            if (typeof application !== "undefined" && application)
                application.log(line)
        }
        function rowTexts() {
            var texts = []
            var rows = ModelRows.count(root.model)
            for (var i = 0; i < rows; ++i)
                texts.push(ModelRows.rowText(root.model, root.modelType, i, root.textRole, d.where, d.log))
            return texts
        }
        // The role member of a chosen row: the string itself for a string
        // row, empty (and a warning) when the row lacks it.
        function member(row, role, roleKind) {
            var value = ModelRows.member(row, role)
            if (value === undefined || value === null) {
                log(ModelRows.memberMissingWarning(roleKind, role))
                return ""
            }
            return String(value)
        }
    }

    Connections {
        // Only an object model has signals; an array has no objectName.
        target: root.model && root.model.objectName !== undefined ? root.model : null
        ignoreUnknownSignals: true
        function onRowsInserted() { ++d.rowsRevision }
        function onRowsRemoved() { ++d.rowsRevision }
        function onModelReset() { ++d.rowsRevision }
        function onLayoutChanged() { ++d.rowsRevision }
    }

    contentItem: FocusScope {
        focus: true

        Keys.onEscapePressed: root.close()

        UiStringsListView {
            id: list
            objectName: "pickingList"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: buttons.top
            anchors.bottomMargin: root.spacing
            title: root.title
            showDefaultCommandButtons: false
            focus: true
            model: d.texts
            onDoubleClickedOnIndex: root.choose(index)
            onEnterKeyPressedOnIndex: root.choose(index)
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: Style.baseWidth

            UiIconButton {
                objectName: "cancelButton"
                width: Style.btSmallSize
                height: Style.btSmallSize
                iconName: "icon-cancel"
                toolTip: qsTrId("FileBrowserPanel_Cancel")
                onClicked: root.close()
            }
            UiIconButton {
                objectName: "okButton"
                width: Style.btSmallSize
                height: Style.btSmallSize
                iconName: "icon-ok"
                toolTip: qsTrId("FileBrowserPanel_OK")
                enabled: list.currentIndex >= 0 && list.currentIndex < list.count
                onClicked: root.choose(list.currentIndex)
            }
        }
    }
}
