import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The full-screen editor of a step's media: the layout (template,
// separators) on the left with the settings of the focused panel's media,
// the panels themselves on the right. Every change acts on the step's own
// media objects through the media back-end; OK writes the layout into the
// step's media data.
UiPopup {
    id: root
    objectName: "MediaEditorPanel"

    property real btSize: Style.btBigSize
    readonly property alias backend: mediaBackend
    readonly property alias displayArea: displayArea
    readonly property alias panelsRepeater: panels
    readonly property alias configurationsRepeater: configurations
    readonly property alias templateSelector: templateSelector

    signal settingDone()
    signal pdfItemSet(Item pdfItem, int panelIndex)

    // Shows the media of the step node stepData; a step without media
    // starts from the default layout (initToDefault).
    function loadData(stepData, currentAction, initToDefault) {
        mediaBackend.loadData(displayArea, stepData, currentAction)
        if (initToDefault)
            mediaBackend.initDefaultData()
        mediaBackend.selectMediaPanel(0)
    }

    // Writes the texts still waiting in the configurations' text areas.
    function commitAllPendingText() {
        for (var i = 0; i < configurations.count; ++i) {
            var configuration = configurations.itemAt(i)
            if (configuration)
                configuration.commitPending()
        }
    }

    closePolicy: Popup.CloseOnEscape
    padding: 0
    margins: 0

    BeMediaDataPanel {
        id: mediaBackend
        editable: true
        panelsMargin: Style.baseWidth
        parentItem: displayArea
    }

    QtObject {
        id: d

        // The media objects the delegates were made for.
        property var shownMedia: []
        // The PDF renderer each row's panel reported, by row.
        property var pdfItems: ({})

        readonly property real hFx: displayArea.width / MediaConstants.C_propFactor
        readonly property real vFx: displayArea.height / MediaConstants.C_propFactor
        readonly property bool editingTemplate: mediaBackend.editingTemplate

        function currentMedia() {
            var model = mediaBackend.mediaModel
            var list = []
            for (var i = 0; model && i < model.length; ++i)
                list.push(model.item(i))
            return list
        }
        // The delegates stay while the rows hold the same media (positions
        // and sizes follow by themselves); they are made again when the rows
        // change, after the pending texts are written into their media.
        function mediaModelChanged() {
            var media = currentMedia()
            var same = media.length === shownMedia.length
            for (var i = 0; same && i < media.length; ++i)
                same = media[i] === shownMedia[i]
            if (same)
                return
            root.commitAllPendingText()
            shownMedia = media
            pdfItems = ({})
            panels.model = null
            configurations.model = null
            panels.model = mediaBackend.mediaModel
            configurations.model = mediaBackend.mediaModel
        }
    }

    Connections {
        target: mediaBackend
        function onSigMediaDataChanged() { d.mediaModelChanged() }
    }

    contentItem: Rectangle {
        color: Style.backgroundColor

        // Top bar: title and OK.
        Item {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: root.btSize + 2 * Style.baseHeight

            UiLabelPanelTitle {
                objectName: "editorTitle"
                anchors.left: parent.left
                anchors.leftMargin: Style.baseWidth
                anchors.verticalCenter: parent.verticalCenter
                //% "Edit step media"
                text: qsTrId("MediaEditorPanel_Edit_step_media")
            }
            UiIconButton {
                objectName: "okButton"
                anchors.right: parent.right
                anchors.rightMargin: Style.baseWidth
                anchors.verticalCenter: parent.verticalCenter
                width: root.btSize
                height: root.btSize
                iconName: "icon-ok"
                //% "OK"
                toolTip: qsTrId("MediaEditorPanel_OK")
                onClicked: {
                    // A text typed just now is the user's too.
                    root.commitAllPendingText()
                    mediaBackend.updateMediaData()
                    root.settingDone()
                }
            }
        }

        // Left column: layout commands and the focused media's settings.
        Flickable {
            id: leftColumn
            objectName: "editorLeftColumn"
            anchors.left: parent.left
            anchors.top: topBar.bottom
            anchors.bottom: parent.bottom
            anchors.margins: Style.baseWidth
            width: parent.width / 5
            contentHeight: leftContent.height
            clip: true

            Column {
                id: leftContent
                width: leftColumn.width
                spacing: Style.baseHeight

                UiMediaTemplateSelector {
                    id: templateSelector
                    width: parent.width
                    backend: mediaBackend
                    btSize: root.btSize
                    hideFloatingCommands: true
                    parentPanel: root
                }
                UiSeparator {
                    width: parent.width
                    height: Style.baseHeight
                }
                Repeater {
                    id: configurations
                    model: mediaBackend.mediaModel

                    MediaConfiguration {
                        width: leftContent.width
                        btSize: root.btSize
                        media: modelData
                        visible: media !== null && index === mediaBackend.focusedPanelIndex
                                 && mediaBackend.editingContent && !mediaBackend.movingSeparator
                        hiddenIndexes: [0]
                        disabledIndexes: mediaBackend.disabledTypeIndexes
                        pdfItem: d.pdfItems[index] !== undefined ? d.pdfItems[index] : null
                        onActiveTextType: mediaBackend.activeTextMediaType()
                    }
                }
            }
        }

        // Right area: the panels as production shows them.
        Item {
            id: displayArea
            objectName: "mediaDisplayArea"
            anchors.left: leftColumn.right
            anchors.right: parent.right
            anchors.top: topBar.bottom
            anchors.bottom: parent.bottom
            anchors.margins: Style.baseWidth

            Repeater {
                id: panels
                model: mediaBackend.mediaModel

                MediaPanel {
                    backend: mediaBackend
                    media: modelData
                    panelIndex: index
                    boundaryItem: displayArea
                    editMediaSegment: true
                    onClicked: mediaBackend.selectMediaPanel(panelIndex)
                    // The configuration of the row may not be made yet: it reads the item when it is.
                    onRefreshPdfItem: {
                        var items = d.pdfItems
                        items[panelIndex] = pdfItem
                        d.pdfItems = items
                        d.pdfItemsChanged()
                        root.pdfItemSet(pdfItem, panelIndex)
                    }
                }
            }

            // The separator handles: a drag moves the handle only; on release
            // the separator moves by the whole percents dragged.
            Repeater {
                model: [
                    { name: "horizontalSeparatorHandle", horizontal: true },
                    { name: "verticalSeparatorHandle", horizontal: false }
                ]

                Rectangle {
                    id: handle
                    objectName: modelData.name
                    readonly property bool horizontal: modelData.horizontal
                    readonly property point percentPos: horizontal ? mediaBackend.horizSepBtPos
                                                                   : mediaBackend.vertiSepBtPos
                    property point dragOffset: Qt.point(0, 0)

                    visible: d.editingTemplate && (horizontal ? mediaBackend.horizSepBtVis
                                                              : mediaBackend.vertiSepBtVis)
                    z: 10
                    width: root.btSize
                    height: root.btSize
                    radius: width / 4
                    x: percentPos.x * d.hFx - width / 2 + dragOffset.x
                    y: percentPos.y * d.vFx - height / 2 + dragOffset.y
                    color: handleArea.pressed ? Style.widgetBackgroundColorDarker : Style.widgetBackgroundColor

                    UiGlyph {
                        anchors.centerIn: parent
                        height: parent.height * 0.7
                        name: handle.horizontal ? "icon-resize-horizontal-line" : "icon-resize-vertical-line"
                        color: Style.widgetForegroundColor
                    }

                    MouseArea {
                        id: handleArea
                        objectName: modelData.name + "Area"
                        anchors.fill: parent
                        preventStealing: true

                        property point pressPoint

                        onPressed: {
                            pressPoint = mapToItem(null, mouse.x, mouse.y)
                            mediaBackend.movingSeparator = true
                        }
                        onPositionChanged: {
                            var scenePoint = mapToItem(null, mouse.x, mouse.y)
                            handle.dragOffset = handle.horizontal ? Qt.point(scenePoint.x - pressPoint.x, 0)
                                                                  : Qt.point(0, scenePoint.y - pressPoint.y)
                        }
                        onReleased: {
                            var scenePoint = mapToItem(null, mouse.x, mouse.y)
                            var delta = handle.horizontal ? Math.round((scenePoint.x - pressPoint.x) / d.hFx)
                                                          : Math.round((scenePoint.y - pressPoint.y) / d.vFx)
                            handle.dragOffset = Qt.point(0, 0)
                            if (delta !== 0) {
                                if (handle.horizontal)
                                    mediaBackend.moveTemplateSeparator(delta, 0)
                                else
                                    mediaBackend.moveTemplateSeparator(0, delta)
                            }
                            mediaBackend.movingSeparator = false
                        }
                        onCanceled: {
                            handle.dragOffset = Qt.point(0, 0)
                            mediaBackend.movingSeparator = false
                        }
                    }
                }
            }
        }
    }
}
