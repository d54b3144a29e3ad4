import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The editor page's main toolbar: leave the editor (or, in mini mode, go
// back to the graph), save, and the version and author of the open
// sequence. The Save button's colour tells how much has changed since the
// last save. When a question of the save or quit flow stays unanswered for
// emergencyExitDelay, an emergency exit replaces the Quit button.
Rectangle {
    id: root

    property bool graphMinified: false
    property int emergencyExitDelay: 20000
    readonly property bool emergencyExitShown: d.emergencyShown
    readonly property color saveHighlightColor: editor.projectHasMajorChanges ? Style.paletteColorPumpkin
                                              : editor.projectHasMinorChanges ? Style.paletteColorDarkOrange
                                              : editor.projectHasMicroChanges ? Style.paletteColorYellow
                                              : Style.paletteColorBlack

    signal quitClicked()
    signal emergencyExitClicked()
    signal backClicked()
    signal saveClicked()

    color: Style.tileBackgroundColor
    radius: Style.baseHeight

    QtObject {
        id: d
        property bool emergencyShown: false
    }

    // Runs for as long as the editor stays busy outside mini mode.
    Timer {
        id: busyTimer
        objectName: "emergencyExitTimer"
        interval: root.emergencyExitDelay
        running: editor.isBusy && !root.graphMinified
        onTriggered: d.emergencyShown = true
    }
    Connections {
        target: editor
        function onSigBusyStateChanged() {
            if (!editor.isBusy)
                d.emergencyShown = false
        }
    }

    Row {
        id: buttons
        x: Style.defMargin
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.defSpacing

        UiIconButton {
            objectName: "quitButton"
            visible: !root.graphMinified && !d.emergencyShown
            enabled: !editor.isBusy
            iconName: "icon-logout"
            //% "Exit and return to home page"
            toolTip: qsTrId("Exit_and_return_to_home_page")
            onClicked: root.quitClicked()
        }
        UiIconButton {
            objectName: "emergencyExitButton"
            visible: d.emergencyShown && !root.graphMinified
            iconName: "icon-off"
            highlight: true
            highlightColor: Style.paletteColorPureRed
            //% "Emergency exit (force reset state machine)"
            toolTip: qsTrId("Force_quit_emergency")
            onClicked: root.emergencyExitClicked()
        }
        UiIconButton {
            objectName: "backToGraphButton"
            visible: root.graphMinified
            iconName: "icon-left-big"
            //% "Return to graph view"
            toolTip: qsTrId("MainToolBar_Return_to_graph_view")
            onClicked: root.backClicked()
        }
        UiIconButton {
            objectName: "saveButton"
            enabled: !editor.isBusy
            iconName: "icon-floppy"
            highlight: editor.projectHasChanges
            highlightColor: root.saveHighlightColor
            //% "Save job"
            toolTip: qsTrId("MainToolBar_Save_job")
            onClicked: root.saveClicked()
            onLongClicked: root.saveClicked()
        }
    }

    // The version on one line and the author beneath it, in the small
    // text: a long name takes a second line, never the room outside the
    // bar, and both stay clear of the marker of a changed version.
    Column {
        id: versionAndAuthor
        anchors.left: buttons.right
        anchors.leftMargin: Style.defSpacing
        anchors.right: parent.right
        anchors.rightMargin: Style.defMargin + (versionMarker.visible ? versionMarker.width : 0)
        anchors.verticalCenter: parent.verticalCenter

        UiLabel {
            objectName: "versionLabel"
            width: parent.width
            isSmall: true
            //% "Version:"
            text: qsTrId("MainToolBar_Version_") + " " + sequence.fullVersion
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        UiLabel {
            objectName: "authorLabel"
            width: parent.width
            isSmall: true
            //% "Author:"
            text: qsTrId("MainToolBar_Author_") + " " + sequence.author
            wrapMode: Text.Wrap
            maximumLineCount: 2
            // Two lines of it under the version fill the bar's height, no more.
            lineHeight: 0.9
            elide: Text.ElideRight
        }
    }

    Rectangle {
        id: versionMarker
        objectName: "versionChangedMarker"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Style.baseHeight
        width: 2 * Style.baseHeight
        height: width
        radius: width / 2
        color: Style.paletteColorDarkOrange
        visible: sequence.versionAlreadyChanged

        MouseArea {
            id: markerArea
            anchors.fill: parent
            hoverEnabled: true
        }
        UiToolTip {
            visible: markerArea.containsMouse
            //% "Version updated since sequence opened"
            text: qsTrId("MainToolBar_Version_updated_since_sequence_opnened")
        }
    }
}
