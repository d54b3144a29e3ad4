import QtQuick 2.15
import App 1.0
import "../widgets"

// One tool of the running step (`tool` is a DGuiTool): its name above the
// list of its fields.
Column {
    id: root

    property var tool: typeof modelData !== "undefined" ? modelData : null

    width: ListView.view ? ListView.view.width : implicitWidth
    spacing: Style.baseHeight

    ToolHeader {
        objectName: "toolHeader"
        width: parent.width
        toolName: root.tool && root.tool.name !== "" ? root.tool.name : "Unknown Tool"
        toolIcon: root.tool ? root.tool.icon : ""
    }

    Column {
        id: fieldsColumn
        objectName: "fieldsColumn"
        width: parent.width
        spacing: Style.baseHeight

        Repeater {
            objectName: "fieldsRepeater"
            model: root.tool ? root.tool.fields : null

            FieldItemDelegate {
                width: fieldsColumn.width
                field: modelData
            }
        }
    }
}
