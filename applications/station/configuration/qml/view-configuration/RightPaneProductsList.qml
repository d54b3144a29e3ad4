import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// The products that can be added: the devices that fit the station while
// the station node is selected, the tools that fit the selected device
// after its "+"; nothing otherwise. The search field filters the list
// shown.
Rectangle {
    id: root
    objectName: "RightPaneProductsList"

    readonly property string mode: topology.selection === "root" ? "device"
                                   : topology.selection === "device" ? "tool" : ""
    readonly property bool isDeviceMode: mode === "device"

    function reset() {
        searchField.lockTimer()
        searchField.text = ""
        searchField.unlockTimer()
        topology.clearProductsListFilters()
    }

    color: "white"
    radius: 8

    onVisibleChanged: reset()
    onModeChanged: reset()

    Column {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: Style.baseHeight
        visible: root.mode !== ""

        UiLabelPanelTitle {
            objectName: "productsPaneTitle"
            width: parent.width
            //% "Add device"
            text: root.isDeviceMode ? qsTrId("RightPaneProductsList_Add_device")
                                      //% "Add tool"
                                    : qsTrId("RightPaneProductsList_Add_tool")
        }
        UiTextField {
            id: searchField
            objectName: "productsSearchField"
            width: parent.width
            //% "Search"
            title: qsTrId("RightPaneProductsList_Search")
            onSigTextChanged: topology.filterProductsList(contentText, root.isDeviceMode)
        }
    }

    ScrollView {
        id: scroll
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 10
        clip: true
        visible: root.mode !== ""
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        Loader {
            id: listLoader
            objectName: "productListLoader"
            width: scroll.availableWidth
            height: scroll.availableHeight
            sourceComponent: root.mode === "" ? null : productListComponent
        }
    }

    // Nothing chosen yet: the pane says what a touch on the drawing gives,
    // rather than staying blank.
    UiLabel {
        objectName: "productsPaneHint"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        visible: root.mode === ""
        wrapMode: Text.WordWrap
        //% "Touch the station to add a device to it, or an element of the drawing to see its settings."
        text: qsTrId("RightPaneProductsList_Nothing_selected")
    }

    UiBusyIndicator {
        anchors.centerIn: scroll
        width: Style.btBigSize
        height: Style.btBigSize
        visible: root.mode !== "" && listLoader.status !== Loader.Ready
        running: visible
    }

    Component {
        id: productListComponent
        ProductList {
            objectName: root.isDeviceMode ? "deviceProductList" : "toolProductList"
            isDeviceList: root.isDeviceMode
            model: root.isDeviceMode ? (typeof devicesModel !== "undefined" ? devicesModel : null)
                                     : (typeof toolsModel !== "undefined" ? toolsModel : null)
        }
    }
}
