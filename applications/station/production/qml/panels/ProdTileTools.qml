import QtQuick 2.15
import Station.Controls 1.0

// The tools of the running step, each with its fields.
UiTile {
    id: root
    objectName: "ProdTileTools"

    readonly property var tools: typeof sequencer !== "undefined" && sequencer && sequencer.currentSequence
                                 && sequencer.currentSequence.currentStep
                                 ? sequencer.currentSequence.currentStep.tools : null

    margins: Style.defMargin / 2

    ListView {
        id: list
        objectName: "toolsList"
        anchors.fill: parent
        clip: true
        spacing: Style.defSpacing / 2
        model: root.tools
        delegate: ToolItemDelegate {}
    }
}
