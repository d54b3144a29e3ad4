import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The status of the sequences being moved: one line per file, with a
// glyph and a word by status, then the closing button and an optional
// action button.
Column {
    id: root
    objectName: "TransfertList"

    property var model: null
    property bool showExitButton: true
    property bool enabledExitButton: true
    property bool showActionButton: false
    property bool actionButtonEnabled: false
    property string actionButtonTitle: ""
    // A height for the whole list to fill, 0 for none: the rows then take
    // what the title and the buttons leave, and the buttons sit at the
    // bottom of the panel.
    property real fillHeight: 0
    property real listHeight: fillHeight > 0
                              ? Math.max(Style.list.itemHeight,
                                         fillHeight - title.height - buttonsRow.height - 2 * spacing)
                              : 300

    readonly property int rowCount: list.count

    signal sigPanelOkClicked()
    signal sigActionButtonClicked()

    spacing: Style.defSpacing

    function statusLook(status) {
        var manager = typeof profiles !== "undefined" ? profiles : null
        if (manager && status === manager.C_transfertStatusLoading)
            return { "glyph": "icon-hourglass", "color": Style.paletteColorMessageGray, "word": "Loading" }
        if (manager && status === manager.C_transfertStatusOk)
            return { "glyph": "icon-ok", "color": "green", "word": "OK" }
        if (manager && status === manager.C_transfertStatusNok)
            return { "glyph": "icon-cancel", "color": "red", "word": "Error" }
        return { "glyph": "icon-help", "color": "black", "word": "Unknown" }
    }

    UiLabel {
        id: title
        objectName: "transferListTitle"
        width: parent.width
        font.bold: true
        //% "Sequences transfer status"
        text: qsTrId("SequencesList_Sequences_transfer_status")
    }

    ListView {
        id: list
        objectName: "transferRows"
        width: parent.width
        height: root.listHeight
        clip: true
        model: root.model

        Text {
            objectName: "listPlaceholder"
            parent: list
            anchors.centerIn: parent
            width: list.width - 4 * Style.baseWidth
            visible: list.count === 0
            //% "No sequence transferred yet."
            text: qsTrId("TransfertList_Nothing_transferred_yet")
            font: Style.list.fontItem
            color: Style.list.itemTextColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        delegate: Item {
            readonly property var look: root.statusLook(model.status)
            objectName: "transferRow_" + model.fileName
            property string rowStatus: model.status
            property string rowWord: look.word
            width: ListView.view ? ListView.view.width : 0
            height: Style.list.itemHeight

            Text {
                objectName: "transferRowName"
                anchors.left: parent.left
                anchors.right: glyph.left
                anchors.rightMargin: Style.defSpacing
                anchors.verticalCenter: parent.verticalCenter
                text: model.fileName
                elide: Text.ElideRight
                font: Style.fontInformation
                color: look.color
            }
            UiGlyph {
                id: glyph
                anchors.right: word.left
                anchors.rightMargin: Style.defSpacing
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height * 0.7
                name: look.glyph
                color: look.color
            }
            Text {
                id: word
                objectName: "transferRowWord"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 12 * Style.baseWidth
                text: look.word
                font: Style.fontInformation
                color: look.color
            }
        }
    }

    Row {
        id: buttonsRow
        spacing: Style.defSpacing
        UiButton {
            objectName: "transferCloseButton"
            visible: root.showExitButton
            enabled: root.enabledExitButton
            //% "Close"
            title: qsTrId("SequencesList_Close")
            iconName: "icon-logout-light"
            onClicked: root.sigPanelOkClicked()
        }
        UiButton {
            objectName: "transferActionButton"
            visible: root.showActionButton
            enabled: root.showActionButton && root.actionButtonEnabled
            title: root.actionButtonTitle
            iconName: "icon-download"
            onClicked: root.sigActionButtonClicked()
        }
    }
}
