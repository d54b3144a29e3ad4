import QtQuick 2.15
import "qrc:/view-sequence-editor/step-edition-parameters"

// A form written as the kind-specific forms are: it loads its field,
// writes its default while loading, saves only once loaded, and asks for
// the actions list as its right panel.
ItemStepParametersBase {
    property string duration: ""
    property int saves: 0

    function save() {
        ++saves
        writeNodeData("duration", duration)
    }

    stepRequiresMedia: true
    stepUsesTemplateMode: true
    stepShowsRightPanel: true
    onDurationChanged: saveWhenLoaded(save)

    Component.onCompleted: {
        duration = nodeValue("duration", "200")
        if (!currentNode.containsValue("duration"))
            writeNodeData("duration", duration)
        requestRightPanelConfiguration("step-edition-parameters/GenericActionsList.qml", {
            "currentNode": currentNode,
            "dataModel": [{ "name": "channel", "displayName": "Output Name" },
                          { "name": "state", "displayName": "State" }],
            "columnWidthModel": ["80%", "20%"] })
        finishLoading()
    }
}
