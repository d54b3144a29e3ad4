import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import App 1.0
import "../panels"

// The media section of a step's parameters. Either a button that opens
// the full media editor on the step, or (noTemplateMode) direct fields for
// the step's one instruction text and one target picture, written into the
// step's media data as they change.
FocusScope {
    id: root
    objectName: "UiMediaSection"

    property bool noTemplateMode: false
    property bool enableMedia: true
    property bool showTypeSelector: true
    // The variables the insert-variable menu offers.
    property var variablesModel: null

    readonly property QtObject node: d.node
    readonly property QtObject action: d.action
    readonly property bool hasMedia: d.hasMedia
    readonly property var mediaEditor: d.editorPanel
    readonly property alias instructionsField: instructions
    readonly property alias typeSelector: typeButtons
    readonly property alias mediaSelector: mediaSelector
    readonly property alias preview: preview

    // A value of the step's media changed: a media field name and its value.
    signal nodeValueChanged(string field, var value)

    // Takes the step node and its current action, each only when it is one.
    function loadData(node, action) {
        d.leaveFields()
        d.node = d.isNode(node) ? node : null
        d.action = d.isAction(action) ? action : null
        d.refreshHasMedia()
    }

    function clear() {
        d.closeEditor()
        d.leaveFields()
        d.node = null
        d.action = null
        d.hasMedia = false
    }

    visible: enableMedia
    implicitWidth: noTemplateMode ? fields.implicitWidth : manageButton.implicitWidth
    implicitHeight: noTemplateMode ? fields.implicitHeight : manageButton.implicitHeight

    Component.onDestruction: d.closeEditor()

    QtObject {
        id: d

        property QtObject node: null
        property QtObject action: null
        property bool hasMedia: false
        property var editorPanel: null

        readonly property QtObject mediaData: node ? node.mediaData : null
        readonly property QtObject instructionsMedia: mediaData ? mediaData.instructions : null
        readonly property QtObject targetMedia: mediaData ? mediaData.targetMedia : null
        readonly property int targetType: targetMedia ? targetMedia.type : MediaConstants.CeMtEmpty
        readonly property bool isVideo: targetType === MediaConstants.CeMtVideo
        readonly property bool isPdf: targetType === MediaConstants.CeMtPdfDoc
        readonly property bool isImage: targetType === MediaConstants.CeMtImage

        readonly property var typesModel: {
            var rows = MediaConstants.getMediaTypesModel()
            var offered = []
            for (var i = 0; i < rows.length; ++i) {
                if (rows[i][MediaConstants.C_ModelKeyMedia] === true)
                    offered.push(rows[i])
            }
            return offered
        }
        readonly property int textTypeIndex: MediaConstants.getIndexOfModelType(MediaConstants.CeMtText)

        // The media object's property of each media field.
        readonly property var properties: ({ "type": "type", "text": "text", "textSize": "textSize",
                                             "darkMode": "darkMode", "source": "source", "segment": "segment",
                                             "repeat": "loopPlay", "isExternal": "isExternalMedia" })
        readonly property var instructionFields: ["text", "textSize", "darkMode"]

        function isNode(object) {
            return object !== null && object !== undefined && typeof object.getTargetMedia === "function"
                   && object.mediaData !== undefined
        }
        function isAction(object) {
            return object !== null && object !== undefined && object.optionalData !== undefined
                   && object.canDuplicate !== undefined
        }
        // The section stays while the user goes from step to step: a text
        // still being typed belongs to the step it was typed into, and the
        // fields must let go of it to show the next step's values.
        function leaveFields() {
            instructions.commitPending()
            segmentField.commitPending()
            if (instructions.textEditor.activeFocus)
                instructions.textEditor.focus = false
            if (segmentField.activeFocus)
                segmentField.focus = false
        }
        function refreshHasMedia() {
            hasMedia = mediaData !== null && mediaData.hasMedia
        }

        // Writes one field into the step's instructions or target media,
        // making that media first when the step has none.
        function writeValue(field, value) {
            if (!root.noTemplateMode || !mediaData)
                return
            var property = properties[field]
            if (property === undefined)
                return
            var media
            if (instructionFields.indexOf(field) >= 0)
                media = mediaData.instructions ? mediaData.instructions : mediaData.addDirectInstructions()
            else
                media = mediaData.targetMedia ? mediaData.targetMedia : mediaData.addDirectTargetMedia()
            if (!media)
                return
            if (media[property] === value)
                return
            media[property] = value
            if (field === "type") {
                // Another kind of media: what the former one showed does not apply.
                media.source = MediaConstants.getMediaFieldDefaultValue("source")
                media.segment = MediaConstants.getMediaFieldDefaultValue("segment")
                media.loopPlay = MediaConstants.getMediaFieldDefaultValue("repeat")
            }
            refreshHasMedia()
            root.nodeValueChanged(field, value)
        }

        function openEditor() {
            if (!node || editorPanel)
                return
            var window = root.Window.window
            editorPanel = editorComponent.createObject(root, {
                "width": window ? window.width : 1900,
                "height": window ? window.height : 800
            })
            if (!editorPanel)
                return
            editorPanel.settingDone.connect(editorDone)
            editorPanel.closed.connect(editorClosed)
            editorPanel.loadData(node, action, !hasMedia)
            editorPanel.open()
        }
        function editorDone() {
            refreshHasMedia()
            closeEditor()
            checkProjectModified()
        }
        // Closed without OK (Escape): the editor goes, so that the button
        // opens a new one.
        function editorClosed() {
            if (!editorPanel)
                return
            var closed = editorPanel
            editorPanel = null
            refreshHasMedia()
            closed.destroy()
        }
        function closeEditor() {
            if (!editorPanel)
                return
            var closing = editorPanel
            editorPanel = null
            closing.close()
            closing.destroy()
        }
        // The sequence editor decides again whether the project has changed.
        function checkProjectModified() {
            if (typeof editor !== "undefined" && editor && typeof editor.checkProjectModified === "function")
                editor.checkProjectModified()
        }
    }

    Component {
        id: editorComponent
        MediaEditorPanel {}
    }

    // Button mode.
    UiButton {
        id: manageButton
        objectName: "manageMediaButton"
        visible: !root.noTemplateMode
        width: Math.min(32 * Style.baseWidth, root.width > 0 ? root.width : 32 * Style.baseWidth)
        iconName: "icon-picture"
        title: d.hasMedia
               //% "Manage media"
               ? qsTrId("UiMediaSection_Manage_media")
               //% "Add media"
               : qsTrId("UiMediaSection_Add_media")
        enabled: d.node !== null
        onClicked: d.openEditor()
    }

    // Direct fields.
    ColumnLayout {
        id: fields
        objectName: "directFields"
        visible: root.noTemplateMode
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: Style.baseHeight

        UiTextArea {
            id: instructions
            objectName: "instructionsField"
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            //% "Instructions"
            title: qsTrId("UiMediaSection_Instructions")
            insertVariableMenu: true
            variablesModel: root.variablesModel
            // Typing rewrites the field's own text: the step's value comes in
            // as the external value, which the typing leaves alone.
            externalValue: d.instructionsMedia ? d.instructionsMedia.text : ""
            onSigTextChanged: d.writeValue("text", contentText)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.baseWidth

            UiComboButtons {
                id: typeButtons
                objectName: "mediaTypeButtons"
                visible: root.showTypeSelector
                model: d.typesModel
                hiddenIndexes: [d.textTypeIndex]
                currentIndex: MediaConstants.getIndexOfModelType(d.targetType)
                onSelectedIndex: {
                    if (selectedIndex >= 0 && selectedIndex < d.typesModel.length)
                        d.writeValue("type", d.typesModel[selectedIndex][MediaConstants.C_ModelKeyValue])
                }
            }
            UiFileSelector {
                id: videoSelector
                objectName: "videoSelector"
                visible: d.isVideo
                Layout.fillWidth: true
                title: qsTrId("UiFileSelector_Filename")
                saveMedia: true
                allowExternalFilesOnly: true
                fileTypeFilter: {
                    var filter = MediaConstants.getFilterOfModelType(MediaConstants.CeMtVideo)
                    return filter.length > 0 ? filter : ["*.*"]
                }
                filename: d.targetMedia ? d.targetMedia.source : ""
                displayedValue: d.targetMedia ? d.targetMedia.source : ""
                onFilenameSelected: {
                    d.writeValue("source", filename)
                    d.writeValue("isExternal", isExternalMedia)
                }
            }
            UiMediaSelector {
                id: mediaSelector
                visible: !d.isVideo && (!root.showTypeSelector || d.isImage || d.isPdf)
                Layout.fillWidth: true
                allowImage: !d.isPdf
                allowPdf: true
                allowExternalFilesOnly: true
                filename: d.targetMedia ? d.targetMedia.source : ""
                isExternalMedia: d.targetMedia ? d.targetMedia.isExternalMedia : false
                isNonAvailableExternalMedia: d.targetMedia ? d.targetMedia.isNonAvailableExternalMedia : false
                onMediaTypeAboutToChange: d.writeValue("type", mediaType)
                onFilenameSelected: {
                    d.writeValue("source", filename)
                    d.writeValue("isExternal", isExternalMedia)
                }
            }
        }

        RowLayout {
            objectName: "videoFields"
            visible: d.isVideo
            Layout.fillWidth: true
            spacing: Style.baseWidth

            UiCheckBox {
                objectName: "repeatBox"
                //% "Repeat"
                text: qsTrId("UiMediaSection_Repeat")
                checked: d.targetMedia ? d.targetMedia.loopPlay : false
                onClicked: d.writeValue("repeat", checked)
            }
            UiTextField {
                id: segmentField
                objectName: "segmentField"
                Layout.fillWidth: true
                //% "Segment"
                title: qsTrId("UiMediaSection_Segment")
                externalValue: d.targetMedia ? d.targetMedia.segment : ""
                onSigTextChanged: d.writeValue("segment", contentText)
            }
        }

        Image {
            id: preview
            objectName: "picturePreview"
            Layout.preferredWidth: fields.width * 0.4
            Layout.preferredHeight: fields.width * 0.2
            fillMode: Image.PreserveAspectFit
            asynchronous: false
            source: d.targetMedia && (d.isImage || d.isPdf) ? d.targetMedia.srcUrl : ""
            visible: status === Image.Ready

            // An external picture tells where it comes from.
            Row {
                objectName: "externalMediaBadge"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: Style.baseHeight
                spacing: Style.baseWidth
                visible: d.targetMedia !== null && d.targetMedia.isExternalMedia

                readonly property bool unavailable: d.targetMedia !== null && d.targetMedia.isNonAvailableExternalMedia
                readonly property color badgeColor: unavailable ? Style.paletteColorLightRed : Style.foregroundColor

                UiGlyph {
                    height: Style.btSmallSize / 2
                    name: parent.unavailable ? "icon-unlink" : "icon-chain"
                    color: parent.badgeColor
                }
                Text {
                    objectName: "externalMediaText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.unavailable ? qsTrId("MediaPanel_External_media_unavailable")
                                             : qsTrId("MediaPanel_External_media")
                    font: Style.fontH5
                    color: parent.badgeColor
                }
            }
        }
    }
}
