import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "qrc:/widgets/model_rows.js" as ModelRows

// The choice of the sequence variable a step saves a value in, with a
// button that adds a new variable and chooses it. The forms store the
// variable's name, never its value.
Item {
    id: root

    property alias currentIndex: combo.currentIndex
    readonly property string currentText: combo.currentIndex >= 0 && combo.currentIndex < d.names.length
                                          ? d.names[combo.currentIndex] : ""
    property alias redIfEmpty: combo.redIfEmpty
    //% "Save in variable"
    property string title: qsTrId("UiSaveInVariableItem_Save_in_variable")
    // Offers every variable of the sequence, not only those the user may write.
    property bool showAll: false
    // The variable popup, opened in add mode by "Add".
    property url constantPopupSource: "../EditConstantPopup.qml"
    readonly property alias comboBox: combo

    // The user picked a variable.
    signal activated()

    // Shows the variable `name`; none when the sequence has no such variable.
    function setParameter(name) {
        d.wanted = name === undefined || name === null ? "" : String(name)
        combo.currentIndex = d.names.indexOf(d.wanted)
    }

    implicitWidth: Style.field.implicitWidth
    implicitHeight: Math.max(combo.implicitHeight, addButton.implicitHeight)

    QtObject {
        id: d

        property var names: []
        // The name last set, shown again when the list is rebuilt.
        property string wanted: ""
        readonly property var variables: typeof sequence === "undefined" || !sequence ? null
                                       : (root.showAll ? sequence.constants : sequence.editableConstants)

        function rebuild() {
            var list = []
            var rows = ModelRows.count(variables)
            var type = ModelRows.guessModelType(variables)
            for (var i = 0; i < rows; ++i) {
                var row = ModelRows.row(variables, type, i)
                var name = row && row.name !== undefined ? String(row.name) : ""
                if (name !== "")
                    list.push(name)
            }
            var shown = root.currentText !== "" ? root.currentText : wanted
            names = list
            combo.currentIndex = names.indexOf(shown)
        }
    }

    onShowAllChanged: d.rebuild()
    Component.onCompleted: d.rebuild()

    Connections {
        target: typeof sequence === "undefined" ? null : sequence
        ignoreUnknownSignals: true
        function onSigConstantsChanged() {
            d.rebuild()
        }
    }
    Connections {
        target: d.variables
        ignoreUnknownSignals: true
        function onRowsInserted() { d.rebuild() }
        function onRowsRemoved() { d.rebuild() }
        function onModelReset() { d.rebuild() }
        function onDataChanged() { d.rebuild() }
    }

    UiComboBox {
        id: combo
        objectName: "saveInVariableCombo"
        anchors.left: parent.left
        anchors.right: addButton.left
        anchors.rightMargin: Style.baseWidth
        anchors.verticalCenter: parent.verticalCenter
        title: root.title
        model: d.names.map(function (name) { return { "text": name, "value": name } })
        // A name set before the box was complete is chosen when it completes.
        presetValue: d.wanted !== "" ? d.wanted : undefined
        onActivated: {
            d.wanted = index >= 0 && index < d.names.length ? d.names[index] : ""
            root.activated()
        }
    }

    UiButton {
        id: addButton
        objectName: "saveInVariableAddButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 20 * Style.baseWidth
        iconName: "icon-plus"
        //% "Add"
        title: qsTrId("UiSaveInVariableItem_Add")
        onClicked: {
            // A fresh popup each time, opened through its add entry, which
            // empties and checks the name and puts the focus in it.
            popupLoader.active = false
            popupLoader.active = true
            var popup = popupLoader.item
            if (!popup)
                return
            if (typeof popup.openForAdd === "function")
                popup.openForAdd()
            else
                popup.open()
        }
    }

    Loader {
        id: popupLoader
        objectName: "constantPopupLoader"
        active: false
        source: root.constantPopupSource
    }

    Connections {
        target: popupLoader.item
        ignoreUnknownSignals: true
        function onSigAddedConstant(name) {
            d.rebuild()
            root.setParameter(name)
            root.activated()
        }
        function onClosed() {
            editor.checkProjectModified()
        }
    }
}
