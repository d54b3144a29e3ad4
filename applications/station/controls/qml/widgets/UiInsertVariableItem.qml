import QtQuick 2.15
import QtQuick.Window 2.15
import "model_rows.js" as ModelRows

// The variable insertion button of a text editor: it lists the variables
// of `model` (rows with "name" and "value") and emits insertText(name) for
// the one the operator picks. The editor puts it into its text.
Item {
    id: root

    // The field the list opens beside.
    property Item field: null
    property var model: null
    property int modelType: ModelRows.guessModelType(model)
    readonly property bool hasVariables: ModelRows.count(model) > 0
    readonly property bool listOpen: popupLoader.item !== null && popupLoader.item.visible

    signal insertText(string text)
    // Emitted just before the list opens and takes the focus from the
    // editor, which may drop its selection then.
    signal aboutToOpen()

    // Opens the list of variables; false when there is none to offer.
    function open() {
        if (!hasVariables)
            return false
        popupLoader.active = true
        var popup = popupLoader.item
        if (!popup)
            return false
        d.place(popup)
        root.aboutToOpen()
        return popup.show()
    }

    function close() {
        if (popupLoader.item)
            popupLoader.item.hide()
    }

    implicitWidth: Style.btSmallSize
    implicitHeight: Style.btSmallSize

    QtObject {
        id: d

        // As wide as the field (within a quarter of the screen), half the
        // screen high, right-aligned on the field and kept on the screen.
        function place(popup) {
            var anchorItem = root.field ? root.field : root
            var window = anchorItem.Window.window
            var screenWidth = window ? window.width : Screen.width
            var screenHeight = window ? window.height : Screen.height
            popup.width = Math.min(screenWidth / 4, Math.max(anchorItem.width, popup.implicitWidth))
            popup.height = screenHeight / 2
            var parentItem = popup.parent ? popup.parent : anchorItem
            var topRight = anchorItem.mapToItem(null, anchorItem.width, anchorItem.height)
            var x = Math.max(0, Math.min(screenWidth - popup.width, topRight.x - popup.width))
            var y = Math.max(0, Math.min(screenHeight - popup.height, topRight.y))
            var local = parentItem.mapFromItem(null, x, y)
            popup.x = local.x
            popup.y = local.y
        }
    }

    UiIconButton {
        id: button
        objectName: "insertVariableButton"
        anchors.fill: parent
        iconName: "icon-doc-add"
        //% "Insert a variable"
        toolTip: qsTrId("UiTextInput_Insert_a_variable")
        enabled: root.enabled && root.hasVariables
        onClicked: root.open()
    }

    // Made when first needed: most fields never open it.
    Loader {
        id: popupLoader
        active: false
        sourceComponent: Component {
            UiListViewPopup {
                objectName: "insertVariablePopup"
                title: qsTrId("UiTextInput_Insert_a_variable")
                model: root.model
                modelType: root.modelType
                textRole: "name"
                valueRole: "value"
                onSelectionDone: root.insertText(text)
            }
        }
    }
}
