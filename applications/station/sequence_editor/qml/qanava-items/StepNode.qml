import QtQuick 2.15
import App 1.0
import GraphKit 1.0 as Qan
import Station.Controls 1.0

// A step of the sequence drawing: its icon (or its label) in a square, and
// beside it, or under it in minimised mode, its label and description.
Qan.NodeItem {
    id: nodeItem

    readonly property var step: node
    readonly property string category: step ? step.category : ""
    readonly property bool isStartOrEnd: category === AppData.C_stepCategoryStartSequence
                                         || category === AppData.C_stepCategoryEndSequence
    readonly property real squareSize: Style.btBigSize
    readonly property color iconColor: Style.getStepCaterogyColor(category)
    // The graph lies on the page's dark background; a minimised label has a
    // light background of its own.
    readonly property color labelColor: step !== null && step.isMinimized ? Style.foregroundColor
                                                                           : Style.widgetForegroundColor

    resizable: false
    draggable: false
    droppable: false
    acceptDrops: false

    Item {
        id: square
        objectName: "stepSquare"
        width: nodeItem.squareSize
        height: nodeItem.squareSize

        Rectangle {
            x: Style.buttonShadowXOffset
            y: Style.buttonShadowYOffset
            width: parent.width
            height: parent.height
            radius: Style.baseHeight / 2
            color: Style.shadowColor
            opacity: 0.3
        }
        Rectangle {
            anchors.fill: parent
            radius: Style.baseHeight / 2
            color: Style.widgetBackgroundColorLighter
        }
        UiGlyph {
            objectName: "stepIcon"
            anchors.centerIn: parent
            height: parent.height * 0.6
            visible: nodeItem.step !== null && nodeItem.step.icon !== ""
            name: nodeItem.step ? nodeItem.step.icon : ""
            color: nodeItem.iconColor
        }
        Text {
            objectName: "stepSquareTitle"
            anchors.fill: parent
            anchors.margins: 2
            visible: nodeItem.step !== null && nodeItem.step.icon === ""
            text: nodeItem.step ? nodeItem.step.title.toUpperCase() : ""
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.Fit
            minimumPointSize: 4
            font.pointSize: 12
            wrapMode: Text.WordWrap
            // Words on the pale square: the step's colour marks its frame
            // and icon, the words take the page's deep blue to be read.
            color: Style.widgetBackgroundColorDarker
        }
    }

    Rectangle {
        id: infoLink
        objectName: "stepInfoLink"
        x: square.width
        y: square.height / 2
        width: square.width * 0.3
        height: 1
        color: AppData.C_grapEdgeLineColor
    }

    Column {
        id: infoColumn
        objectName: "stepInfoColumn"
        x: square.width * 1.5
        width: square.width * 2
        anchors.verticalCenter: square.verticalCenter

        Rectangle {
            id: labelBackground
            width: parent.width
            height: titleText.implicitHeight
            color: "transparent"
            radius: Style.baseHeight / 2

            Text {
                id: titleText
                objectName: "stepTitle"
                width: parent.width
                text: nodeItem.step ? nodeItem.step.title.toUpperCase() : ""
                font.bold: true
                font.pointSize: 12
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                color: nodeItem.labelColor
            }
        }
        Text {
            id: descriptionText
            objectName: "stepDescription"
            width: parent.width
            visible: text !== ""
            text: nodeItem.step ? nodeItem.step.description : ""
            font.pointSize: 10
            maximumLineCount: 3
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            color: nodeItem.labelColor
        }
    }

    // The label lies beside the node's square, outside the node item: a
    // click on it chooses the step as a click on the square does.
    // A minimized step's label is centred in a wide column: the area
    // covers the words, not the empty column around them, which a narrow
    // graph cuts.
    MouseArea {
        objectName: "stepInfoMouseArea"
        readonly property bool minimized: nodeItem.step !== null && nodeItem.step.isMinimized
        readonly property real wordsWidth: Math.min(infoColumn.width, titleText.contentWidth)
        x: infoColumn.x + (minimized ? (infoColumn.width - wordsWidth) / 2 : 0)
        y: infoColumn.y
        z: infoColumn.z
        width: minimized ? wordsWidth : infoColumn.width
        height: infoColumn.height
        enabled: infoColumn.visible
        onClicked: nodeItem.click(mapToItem(nodeItem, mouse.x, mouse.y), mouse.modifiers)
        onDoubleClicked: nodeItem.doubleClick(mapToItem(nodeItem, mouse.x, mouse.y))
    }

    states: [
        State {
            name: "startOrEnd"
            when: nodeItem.isStartOrEnd
            PropertyChanges { target: infoColumn; visible: false }
            PropertyChanges { target: infoLink; visible: false }
        },
        State {
            name: "minimized"
            when: nodeItem.step !== null && nodeItem.step.isMinimized
            PropertyChanges { target: infoLink; visible: false }
            PropertyChanges { target: descriptionText; visible: false }
            PropertyChanges { target: labelBackground; color: Style.paletteColorVeryLightGray }
            PropertyChanges {
                target: titleText
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 1
                wrapMode: Text.NoWrap
            }
            AnchorChanges { target: infoColumn; anchors.verticalCenter: undefined; anchors.top: square.bottom }
            // The label lies over the node's lower edge, where the selection
            // frame runs too: it is drawn above the frame, which never crosses it.
            PropertyChanges {
                target: infoColumn
                width: square.width * 5
                x: (square.width - square.width * 5) / 2
                z: 1
            }
        },
        State {
            name: "normal"
            when: true
        }
    ]
}
