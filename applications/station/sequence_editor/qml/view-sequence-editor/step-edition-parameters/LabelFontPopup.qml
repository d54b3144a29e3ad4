import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The font window of a text or date/time layer of a label: family, pixel
// size, italic, strike-out and alignment. It reads and writes the layer's
// appearance text, seven comma-separated fields; the weight and the
// underline are not offered and are always written as 40 and 0.
UiPopupForm {
    id: root

    readonly property var families: Qt.fontFamilies()
    readonly property string family: familyList && familyList.currentIndex >= 0
                                     && familyList.currentIndex < families.length
                                     ? families[familyList.currentIndex] : ""
    // The fields of the window, once its content is built.
    property Item familyList: null
    property Item sizeBox: null
    property Item italicCheck: null
    property Item strikeCheck: null
    property Item alignmentBox: null
    readonly property int editedLayer: d.layer

    // OK: the appearance text `param1` for the layer `layer`.
    signal appearanceAccepted(int layer, string param1)

    // Opens on the appearance text `param1` of the layer `layer`. A text of
    // fewer than seven fields leaves the previous choices shown.
    function openForLayer(layer, param1) {
        d.layer = layer
        var fields = String(param1 === undefined || param1 === null ? "" : param1).split(",").map(function (field) {
            return field.trim()
        })
        if (fields.length >= 7) {
            var index = families.indexOf(fields[0])
            familyList.currentIndex = index >= 0 ? index : (families.length > 0 ? 0 : -1)
            var size = parseInt(fields[1], 10)
            sizeBox.value = isNaN(size) ? 40 : Math.min(200, Math.max(1, size))
            italicCheck.checked = fields[3] === "1"
            strikeCheck.checked = fields[5] === "1"
            var alignment = d.alignments.indexOf(fields[6])
            alignmentBox.currentIndex = alignment >= 0 ? alignment : 0
        }
        familyList.positionViewAtIndex(Math.max(0, familyList.currentIndex), ListView.Center)
        open()
    }

    // The appearance text of the choices shown.
    function appearance() {
        var alignment = alignmentBox.currentIndex >= 0 ? d.alignments[alignmentBox.currentIndex] : "0"
        return root.family + ", " + Math.round(sizeBox.value) + ", " + "40" + ", " + (italicCheck.checked ? "1" : "0")
                + ", " + "0" + ", " + (strikeCheck.checked ? "1" : "0") + ", " + alignment
    }

    //% "Font"
    title: qsTrId("LabelLayer_Font")
    width: 80 * Style.baseWidth

    onAccepted: {
        var layer = d.layer
        var text = appearance()
        close()
        root.appearanceAccepted(layer, text)
    }

    QtObject {
        id: d
        property int layer: -1
        readonly property var alignments: ["0", "1", "2"]
    }

    formContent: Component {
        Column {
            spacing: Style.baseHeight

            ListView {
                id: familyListItem
                objectName: "fontFamilyList"
                width: parent.width
                height: 30 * Style.baseHeight
                clip: true
                model: root.families
                currentIndex: 0
                delegate: ItemDelegate {
                    objectName: "fontFamilyRow_" + index
                    width: ListView.view ? ListView.view.width : 0
                    highlighted: ListView.isCurrentItem
                    text: modelData
                    font.family: modelData
                    onClicked: ListView.view.currentIndex = index
                }
                Component.onCompleted: familyList = familyListItem
            }
            UiSpinBox {
                id: sizeBoxItem
                objectName: "fontPixelSizeBox"
                width: parent.width
                //% "Pixel size"
                title: qsTrId("LabelLayer_Pixel_size")
                decimals: 0
                from: 1
                to: 200
                value: 40
                Component.onCompleted: sizeBox = sizeBoxItem
            }
            Row {
                spacing: 2 * Style.baseWidth
                UiCheckBox {
                    id: italicItem
                    objectName: "fontItalicCheck"
                    //% "Italic"
                    text: qsTrId("LabelLayer_Italic")
                    checked: false
                    Component.onCompleted: italicCheck = italicItem
                }
                UiCheckBox {
                    id: strikeItem
                    objectName: "fontStrikeOutCheck"
                    //% "Strike-out"
                    text: qsTrId("LabelLayer_Strike_out")
                    checked: false
                    Component.onCompleted: strikeCheck = strikeItem
                }
            }
            UiComboBox {
                id: alignmentItem
                objectName: "fontAlignmentBox"
                width: parent.width
                //% "Aligment"
                title: qsTrId("LabelLayer_Aligment")
                //% "Center"
                model: [{ "text": qsTrId("LabelLayer_Center"), "value": "0" },
                    //% "Left"
                    { "text": qsTrId("LabelLayer_Left"), "value": "1" },
                    //% "Right"
                    { "text": qsTrId("LabelLayer_Right"), "value": "2" }]
                currentIndex: 0
                Component.onCompleted: alignmentBox = alignmentItem
            }
        }
    }
}
