import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// One layer of a label, as a row of the label print form: its type, what
// it shows (a text, a date/time format, a picture or the content of a
// code) and its box. Every edit goes through the form, which keeps the
// layers and their size rules.
UiFieldBackground {
    id: root

    // The label print form.
    property var form: null
    property int layerIndex: -1
    property bool selected: false
    // The layer's fields, as texts.
    property string layerType: "text"
    property string layerValue: ""
    property string layerWidth: ""
    property string layerHeight: ""
    property string layerX: ""
    property string layerY: ""

    readonly property bool showsValue: layerType === "text" || layerType === "qrcode" || layerType === "barcode"
    readonly property bool showsFormat: layerType === "dateTime"
    readonly property bool showsAppearance: layerType === "text" || layerType === "dateTime"
    readonly property bool showsImage: layerType === "image"
    readonly property bool showsHeight: layerType !== "qrcode"
    readonly property string valueFieldText: valueField.text
    readonly property string formatChoice: formatBox.currentIndex >= 0 ? d.formats[formatBox.currentIndex].value
                                                                        : d.formats[0].value

    focused: selected
    implicitHeight: content.implicitHeight + 2 * Style.baseHeight

    function select() {
        if (form)
            form.selectLayer(layerIndex)
    }

    onActiveFocusChanged: {
        if (activeFocus)
            select()
    }

    QtObject {
        id: d
        //% "Time"
        readonly property var formats: [{ "text": qsTrId("LabelLayer_Time"), "value": "{{TIME}}" },
            //% "Date"
            { "text": qsTrId("LabelLayer_Date"), "value": "{{DATE}}" },
            //% "Time Date"
            { "text": qsTrId("LabelLayer_Time_Date"), "value": "{{TIMEDATE}}" }]
        //% "Text"
        readonly property var types: [{ "text": qsTrId("LabelLayer_Text"), "value": "text" },
            //% "Date/Time"
            { "text": qsTrId("LabelLayer_Date_Time"), "value": "dateTime" },
            //% "Image"
            { "text": qsTrId("LabelLayer_Image"), "value": "image" },
            //% "QRCode"
            { "text": qsTrId("LabelLayer_QRCode"), "value": "qrcode" },
            //% "Barcode"
            { "text": qsTrId("LabelLayer_Barcode"), "value": "barcode" }]

        function formatIndex(value) {
            for (var i = 0; i < formats.length; ++i) {
                if (formats[i].value === value)
                    return i
            }
            return 0
        }
    }

    // A click on the row selects its layer.
    MouseArea {
        anchors.fill: parent
        onPressed: {
            root.select()
            mouse.accepted = false
        }
    }

    Flow {
        id: content
        objectName: "layerContent"
        x: Style.baseWidth
        y: Style.baseHeight
        width: parent.width - 2 * Style.baseWidth
        spacing: Style.baseWidth

        UiComboBox {
            id: typeBox
            objectName: "layerTypeBox"
            width: 30 * Style.baseWidth
            //% "Layer type"
            title: qsTrId("LabelLayer_Layer_type")
            model: d.types
            presetValue: root.layerType
            onActiveFocusChanged: if (activeFocus) root.select()
            onActivated: {
                if (index >= 0 && index < d.types.length)
                    root.form.setLayerType(root.layerIndex, d.types[index].value, valueField.text, root.formatChoice)
            }
        }
        UiTextInput {
            id: valueField
            objectName: "layerValueField"
            width: 40 * Style.baseWidth
            visible: root.showsValue
            //% "Value"
            title: qsTrId("LabelLayer_Value")
            insertVariableMenu: true
            text: root.layerValue
            externalValue: root.layerValue
            onFocusTaken: root.select()
            onSigTextChanged: root.form.setLayerField(root.layerIndex, "value", contentText)
        }
        UiComboBox {
            id: formatBox
            objectName: "layerFormatBox"
            width: 30 * Style.baseWidth
            visible: root.showsFormat
            //% "Format"
            title: qsTrId("LabelLayer_Format")
            model: d.formats
            currentIndex: d.formatIndex(root.layerValue)
            onActiveFocusChanged: if (activeFocus) root.select()
            onActivated: {
                if (index >= 0 && index < d.formats.length)
                    root.form.setLayerField(root.layerIndex, "value", d.formats[index].value)
            }
        }
        UiIconButton {
            objectName: "layerAppearanceButton"
            visible: root.showsAppearance
            iconName: "icon-fontsize"
            //% "Configure appearance"
            toolTip: qsTrId("LabelLayer_Configure_apearance")
            onClicked: {
                root.select()
                root.form.openFontWindow(root.layerIndex)
            }
        }
        UiFileSelector {
            id: imageSelector
            objectName: "layerImageSelector"
            width: 40 * Style.baseWidth
            visible: root.showsImage
            title: qsTrId("LabelLayer_Image")
            fileTypeFilter: MediaConstants.getFilterOfModelType(MediaConstants.CeMtImage)
            folderRole: FolderAlias.C_folderRoleMedia
            saveMedia: true
            targetUsage: "mediaFile"
            displayedValue: root.showsImage ? root.layerValue : ""
            onFilenameSelected: {
                root.select()
                root.form.setLayerImage(root.layerIndex, filename)
            }
        }
        UiTextField {
            objectName: "layerWidthField"
            width: 14 * Style.baseWidth
            //% "Width"
            title: qsTrId("LabelLayer_Width")
            validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,4}$/ }
            inputMethodHints: Qt.ImhDigitsOnly
            text: root.layerWidth
            externalValue: root.layerWidth
            onFocusTaken: root.select()
            onSigTextChanged: root.form.setLayerWidth(root.layerIndex, contentText)
        }
        UiTextField {
            objectName: "layerHeightField"
            width: 14 * Style.baseWidth
            visible: root.showsHeight
            //% "Height"
            title: qsTrId("LabelLayer_Height")
            validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,4}$/ }
            inputMethodHints: Qt.ImhDigitsOnly
            text: root.layerHeight
            externalValue: root.layerHeight
            onFocusTaken: root.select()
            onSigTextChanged: root.form.setLayerHeight(root.layerIndex, contentText)
        }
        UiTextField {
            objectName: "layerXField"
            width: 14 * Style.baseWidth
            //% "X"
            title: qsTrId("LabelLayer_X")
            validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,4}$/ }
            inputMethodHints: Qt.ImhDigitsOnly
            text: root.layerX
            externalValue: root.layerX
            onFocusTaken: root.select()
            onSigTextChanged: root.form.setLayerField(root.layerIndex, "x", contentText)
        }
        UiTextField {
            objectName: "layerYField"
            width: 14 * Style.baseWidth
            //% "Y"
            title: qsTrId("LabelLayer_Y")
            validator: RegularExpressionValidator { regularExpression: /^[0-9]{1,4}$/ }
            inputMethodHints: Qt.ImhDigitsOnly
            text: root.layerY
            externalValue: root.layerY
            onFocusTaken: root.select()
            onSigTextChanged: root.form.setLayerField(root.layerIndex, "y", contentText)
        }
    }
}
