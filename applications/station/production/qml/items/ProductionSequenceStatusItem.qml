import QtQuick 2.15
import Station.Controls 1.0

// The badge of a run's status on the production page: a coloured block
// with the status text, or in compact mode the status glyph alone, with
// the text as its tool tip.
Item {
    id: root

    // "notStarted", "inProgress", "paused", "success" or "failure".
    property string sequenceStatus: "notStarted"
    property bool compactMode: false

    readonly property var statusLook: d.looks[sequenceStatus] !== undefined ? d.looks[sequenceStatus] : d.unknownLook
    readonly property string statusText: statusLook.text !== "" ? qsTrId(statusLook.text) : sequenceStatus
    readonly property string iconName: statusLook.icon
    readonly property color statusColor: statusLook.color

    implicitHeight: Style.prodTiles.rowHeight
    implicitWidth: compactMode ? implicitHeight : Style.prodTiles.status.width

    QtObject {
        id: d

        readonly property var looks: ({
            //% "Not started"
            "notStarted": { color: Style.paletteColorInactiveGray, text: QT_TRID_NOOP("ProdTileInfos_Not_started"), icon: "icon-stop-circle" },
            //% "In progress"
            "inProgress": { color: Style.paletteColorMediumGray, text: QT_TRID_NOOP("ProdTileInfos_In_progress"), icon: "icon-play-circled" },
            //% "Paused"
            "paused": { color: Style.paletteColorOrange, text: QT_TRID_NOOP("ProdTileInfos_Paused"), icon: "icon-pause-circle" },
            //% "Success"
            "success": { color: Style.paletteColorSuccessGreen, text: QT_TRID_NOOP("ProdTileInfos_Success"), icon: "icon-ok-circled" },
            //% "Failure"
            "failure": { color: Style.paletteColorRed, text: QT_TRID_NOOP("ProdTileInfos_Failure"), icon: "icon-cancel-circled" }
        })
        // A status this badge does not know is shown as it is, never as another one.
        readonly property var unknownLook: ({ color: Style.paletteColorInactiveGray, text: "", icon: "" })
    }

    Rectangle {
        id: block
        objectName: "statusBlock"
        anchors.fill: parent
        visible: !root.compactMode
        color: root.statusColor
        radius: Style.prodTiles.status.radius

        Text {
            objectName: "statusText"
            anchors.fill: parent
            anchors.margins: Style.prodTiles.status.margins
            text: root.statusText
            color: "white"
            font: Style.prodTiles.status.font
            fontSizeMode: Text.Fit
            minimumPixelSize: Style.minimumTextSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    UiGlyph {
        id: glyph
        objectName: "statusGlyph"
        anchors.centerIn: parent
        height: parent.height
        visible: root.compactMode
        name: root.iconName
        color: root.statusColor
        toolTip: root.statusText
    }
}
