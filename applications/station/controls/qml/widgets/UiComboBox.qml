import QtQuick 2.15
import QtQuick.Controls 2.15
import "model_rows.js" as ModelRows

// The station's drop-down list. It reads the rows of any model the screens
// hand it (modelType, see model_rows.js) and shows each row's textRole
// member, or the string itself. A row it cannot read shows "-" and the
// reason goes to the application's log.
//
// What is chosen when the model arrives: the row whose valueRole member is
// strictly equal to presetValue, else the row presetIndex, else none.
ComboBox {
    id: root

    property string title: ""
    property string placeholderText: ""
    property bool readOnly: false
    property bool redIfEmpty: false
    property bool isInvalidInput: false
    property var presetValue: undefined
    property int presetIndex: -1
    property int modelType: ModelRows.ListOfMaps
    readonly property alias textField: field
    readonly property string contentText: currentIndex < 0 ? "" : rowTextAt(currentIndex)

    readonly property bool isInvalid: enabled && (isInvalidInput || (redIfEmpty && currentIndex < 0))
    // The header line: the title, or the placeholder when there is no title.
    readonly property string headerText: title !== "" ? title : placeholderText

    // Selects the first row whose valueRole member equals value, or none.
    function setValue(value) {
        currentIndex = ModelRows.indexOfValue(model, modelType, valueRole, value)
    }

    // The text of the row at index, as the list shows it.
    function rowTextAt(index) {
        return ModelRows.rowText(model, modelType, index, textRole, "in the combobox : " + objectName, d.log)
    }

    textRole: "text"
    valueRole: "value"
    implicitWidth: Style.field.implicitWidth
    implicitHeight: Style.field.implicitHeight
    displayText: contentText
    font: styles.fontText
    leftPadding: 0
    rightPadding: arrow.width + 2 * Style.baseWidth
    topPadding: 0
    bottomPadding: 0

    QtObject {
        id: d

        // Set once the box is complete: the presets are applied from then
        // on, when all the initial properties are known.
        property bool ready: false

        function log(line) {
            if (typeof application !== "undefined" && application)
                application.log(line)
        }

        function choose() {
            var index = -1
            if (root.presetValue !== undefined)
                index = ModelRows.indexOfValue(root.model, root.modelType, root.valueRole, root.presetValue)
            if (index < 0 && root.presetIndex >= 0 && root.presetIndex < root.count)
                index = root.presetIndex
            root.currentIndex = index
        }
    }

    Component.onCompleted: {
        d.ready = true
        d.choose()
    }
    onModelChanged: {
        if (d.ready)
            d.choose()
    }
    onCountChanged: {
        if (d.ready && (currentIndex < 0 || currentIndex >= count))
            d.choose()
    }
    onPresetValueChanged: {
        if (d.ready && currentIndex < 0 && presetIndex < 0)
            d.choose()
    }
    onPresetIndexChanged: {
        if (d.ready && currentIndex < 0 && presetValue === undefined)
            d.choose()
    }
    onActiveFocusChanged: {
        if (!activeFocus)
            popup.close()
    }
    onPressedChanged: {
        if (pressed)
            forceActiveFocus()
    }

    ObjStylesField {
        id: styles
        enabled: root.enabled
        focused: root.activeFocus
        isInvalid: root.isInvalid
        readOnly: root.readOnly
    }

    // A read-only list neither opens nor changes its choice, by the
    // pointer or the keyboard.
    Keys.onPressed: event.accepted = root.readOnly
    Keys.onReleased: event.accepted = root.readOnly
    MouseArea {
        objectName: "comboBoxReadOnlyGuard"
        anchors.fill: parent
        z: 100
        enabled: root.readOnly
        acceptedButtons: Qt.AllButtons
        onPressed: root.forceActiveFocus()
        onWheel: wheel.accepted = true
    }

    background: UiFieldBackground {
        objectName: "comboBoxBackground"
        enabled: root.enabled
        focused: root.activeFocus
        isInvalid: root.isInvalid
        readOnly: root.readOnly
        pressed: root.pressed

        Text {
            objectName: "comboBoxHeader"
            x: Style.field.titlePaddingLeft
            y: Style.field.titlePaddingTop
            width: parent.width - 2 * x
            visible: root.headerText !== ""
            text: root.headerText
            font: styles.fontTitle
            color: styles.foregroundColor
            // A hint, where no title stands, reads lighter than a title and still
            // readable on the field (4.5:1).
            opacity: root.title !== "" ? 1 : 0.85
            elide: Text.ElideRight
        }
    }

    contentItem: UiTextField {
        id: field
        objectName: "comboBoxText"
        // Not editable: the clicks go to the combo box, which opens the list.
        enabled: root.editable
        readOnly: !root.editable
        // The box draws the field and its title: a disabled field's own
        // background would cover the title.
        background: null
        disableBarecodeListen: true
        text: root.displayText
        font: root.font
        textColor: styles.foregroundColor
    }

    indicator: UiGlyph {
        id: arrow
        objectName: "comboBoxArrow"
        x: root.width - width - Style.baseWidth
        y: (root.height - height) / 2
        height: Style.btSmallSize / 2
        name: root.popup.visible ? "icon-angle-up" : "icon-angle-down"
        color: styles.foregroundColor
    }

    delegate: ItemDelegate {
        objectName: "comboBoxRow_" + index
        width: root.width
        height: 5 * Style.baseHeight
        highlighted: root.highlightedIndex === index
        contentItem: Text {
            text: root.rowTextAt(index)
            font: root.font
            color: Style.foregroundColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: Style.list.itemBackground(index, root.highlightedIndex)
        }
    }

    popup: Popup {
        objectName: "comboBoxPopup"
        y: root.height
        width: root.width
        implicitHeight: Math.min(contentItem.implicitHeight, 40 * Style.baseHeight)
        padding: 0

        contentItem: ListView {
            objectName: "comboBoxList"
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            color: Style.backgroundColor
            border.color: Style.widgetBackgroundColorDarker
            border.width: 1
        }
    }
}
