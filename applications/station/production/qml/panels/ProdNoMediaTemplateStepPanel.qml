import QtQuick 2.15
import Station.Controls 1.0

// The frame of the production step panels in which the operator answers
// or watches rather than works with a tool: the step's picture, its
// instruction text and, below them, the panel's own area, into which the
// `content` component is loaded once.
//
// The panel is a focus scope so that the page giving it the focus hands
// that focus on to whatever the panel focused inside itself.
FocusScope {
    id: root
    objectName: "ProdNoMediaTemplateStepPanel"

    // Set by the page while the panel is the one the operator works in.
    property bool isActive: false
    // The running step (DGuiStep) the panel shows and answers.
    property var model: null
    // The panel's own area, loaded once into the space below the text.
    property Component content: null
    property real contentWidth: column.width
    property real contentHeight: column.height * 0.2
    property real contentSpacing: Style.defSpacing
    // The item made from `content`, null until it is loaded.
    readonly property Item loadedContent: contentLoader.item
    readonly property alias tile: tile

    signal panelOkClicked()
    signal sigDataLoaded()
    signal sigTakeFocus()

    // Reads the step's picture and instruction text again.
    function updateMedia() {
        d.showStep()
    }

    onModelChanged: {
        d.pictureSource = ""
        d.instructionText = ""
        d.showStep()
    }
    onContentChanged: d.loadContent()
    Component.onCompleted: d.loadContent()

    QtObject {
        id: d

        property url pictureSource: ""
        property string instructionText: ""

        function showStep() {
            if (!root.model)
                return
            pictureSource = root.model.targetMediaUrl
            instructionText = root.model.instructionsText
        }

        function loadContent() {
            if (root.content && !contentLoader.item)
                contentLoader.sourceComponent = root.content
        }
    }

    Connections {
        target: root.model
        ignoreUnknownSignals: true
        function onSigCurrentActionChanged() { d.showStep() }
    }

    UiTile {
        id: tile
        objectName: "panelTile"
        anchors.fill: parent

        Column {
            id: column
            objectName: "panelColumn"
            anchors.fill: parent
            // The theme's brand corner sits below the column.
            anchors.bottomMargin: Style.brandCorner.height + Style.brandCorner.margin
            spacing: root.contentSpacing

            Image {
                id: picture
                objectName: "stepPicture"
                width: parent.width
                height: Math.max(0, column.height - instruction.height
                                 - (contentArea.visible ? contentArea.height + column.spacing : 0)
                                 - column.spacing)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: d.pictureSource
            }

            TextEdit {
                id: instruction
                objectName: "instructionText"
                width: parent.width
                height: paintedHeight * 1.2
                readOnly: true
                activeFocusOnPress: false
                selectByMouse: false
                wrapMode: TextEdit.Wrap
                font: Style.field.fontText
                color: Style.foregroundColor
                text: d.instructionText
            }

            Item {
                id: contentArea
                objectName: "contentArea"
                anchors.horizontalCenter: parent.horizontalCenter
                width: root.contentWidth
                height: root.contentHeight
                visible: contentLoader.item !== null

                Loader {
                    id: contentLoader
                    objectName: "contentLoader"
                    anchors.fill: parent
                }
            }
        }
    }
}
