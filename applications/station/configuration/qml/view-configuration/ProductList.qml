import QtQuick 2.15
import Station.Controls 1.0
import "../workplace"

// The rows of the product catalogue that can be added: a card per product
// (name and reference, family, plug-in, picture). The current row carries
// the "+" that adds the product: a device to the station, or a tool to the
// selected device while it has room for one more.
ListView {
    id: root

    property bool isDeviceList: true
    property bool canAddTools: topology.canAddChildren

    spacing: 15
    clip: true
    currentIndex: -1

    delegate: Item {
        id: row
        objectName: "productRow_" + index
        width: root.width
        height: 14 * Style.baseHeight

        readonly property bool isCurrent: ListView.isCurrentItem

        BaseNodeWidget {
            objectName: "productCard"
            anchors.fill: parent
            line1: model.name + " " + model.reference
            line2: model.family_name
            line3: model.plugin_name
            borderColor: "#" + model.color
            imageSrc: model.image !== undefined && model.image !== "" ? topology.productsIconesDirectoryPath() + "/" + model.image : ""
            selected: row.isCurrent
        }
        MouseArea {
            anchors.fill: parent
            onClicked: {
                topology.updateNode()
                root.currentIndex = index
            }
        }
        UiIconButton {
            objectName: "addProductButton"
            width: 40
            height: 40
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 10
            anchors.bottomMargin: 10
            visible: row.isCurrent
            enabled: root.isDeviceList || root.canAddTools
            iconName: "icon-plus"
            toolTip: qsTrId("_Add")
            onClicked: {
                if (root.isDeviceList) {
                    application.addDevice(model.plugin_uuid, model.link_plugin_uuid, model.reference, model.opType,
                                          model.opRev)
                } else {
                    application.addTool(model.plugin_uuid, topology.getSelectedDeviceUid(), model.reference)
                    root.currentIndex = -1
                }
            }
        }
    }
}
