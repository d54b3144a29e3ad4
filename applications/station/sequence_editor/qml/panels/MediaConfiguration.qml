import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The settings of one media of the step media editor: its type, and the
// fields of that type. Every value goes straight into the media object.
FocusScope {
    id: root
    objectName: "MediaConfiguration"

    property real btSize: Style.btBigSize
    property real spacing: Style.baseHeight
    property DGuiMedia media: null
    // Of the type buttons, by row of the media types list.
    property var disabledIndexes: []
    property var hiddenIndexes: []
    // The PDF renderer of the panel that shows this media.
    property Item pdfItem: null
    // The variables the insert-variable menu offers.
    property var variablesModel: null

    readonly property int mediaType: media ? media.type : MediaConstants.CeMtEmpty
    readonly property alias typeSelector: typeButtons
    readonly property alias instructionsField: instructions
    readonly property alias textSizeBox: textSize
    readonly property alias mediaSelector: mediaSelector

    // The text type was chosen: the panel should take the instructions role.
    signal activeTextType()

    // Writes the text still waiting in the text area into the media.
    function commitPending() {
        instructions.commitPending()
    }

    visible: media !== null
    implicitHeight: column.height

    onVisibleChanged: if (visible) d.focusField()
    Component.onCompleted: if (visible) d.focusField()
    onMediaTypeChanged: if (visible) d.focusField()

    QtObject {
        id: d

        readonly property var typesModel: {
            var rows = MediaConstants.getMediaTypesModel()
            var offered = []
            for (var i = 0; i < rows.length; ++i) {
                if (rows[i][MediaConstants.C_ModelKeyMedia] === true)
                    offered.push(rows[i])
            }
            return offered
        }
        readonly property bool isText: root.mediaType === MediaConstants.CeMtText
        readonly property bool isImage: root.mediaType === MediaConstants.CeMtImage
        readonly property bool isPdf: root.mediaType === MediaConstants.CeMtPdfDoc
        readonly property bool isVideo: root.mediaType === MediaConstants.CeMtVideo
        readonly property bool pdfReady: root.pdfItem !== null && root.pdfItem.loaded === true

        function focusField() {
            if (isText)
                instructions.forceActiveFocus()
            else if (isVideo)
                videoSelector.forceActiveFocus()
            else
                mediaSelector.forceActiveFocus()
        }
        function set(field, value) {
            if (root.media)
                root.media[field] = value
        }
        function chooseType(index) {
            if (!root.media || index < 0 || index >= typesModel.length)
                return
            var type = typesModel[index][MediaConstants.C_ModelKeyValue]
            root.media.type = type
            if (type === MediaConstants.CeMtText)
                root.activeTextType()
        }
        // The page the PDF renderer shows is the media's segment.
        function pageShown() {
            if (root.media && root.pdfItem && root.pdfItem.pageNumber > 0)
                root.media.segment = String(root.pdfItem.pageNumber)
        }
    }

    Connections {
        target: d.isPdf ? root.pdfItem : null
        ignoreUnknownSignals: true
        // Once the renderer is done with the page.
        function onPageNumberChanged() { Qt.callLater(d.pageShown) }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: root.spacing

        UiLabel {
            objectName: "mediaTypeLabel"
            //% "Media type"
            text: qsTrId("MediaConfiguration_Media_type")
        }
        UiComboButtons {
            id: typeButtons
            objectName: "mediaTypeButtons"
            width: parent.width
            maxWidth: root.width
            buttonSize: root.btSize
            model: d.typesModel
            hiddenIndexes: root.hiddenIndexes
            disabledIndexes: root.disabledIndexes
            currentIndex: root.media ? MediaConstants.getIndexOfModelType(root.media.type) : -1
            onSelectedIndex: d.chooseType(selectedIndex)
        }

        // Text.
        UiTextArea {
            id: instructions
            objectName: "instructionsField"
            visible: d.isText
            width: parent.width
            height: 140
            //% "Instructions"
            title: qsTrId("MediaConfiguration_Instructions")
            insertVariableMenu: true
            variablesModel: root.variablesModel
            text: root.media ? root.media.text : ""
            onSigTextChanged: d.set("text", contentText)
        }
        UiSpinBox {
            id: textSize
            objectName: "textSizeBox"
            visible: d.isText
            width: parent.width
            decimals: 0
            from: MediaConstants.C_minTextSize
            to: MediaConstants.C_maxTextSize
            stepSize: MediaConstants.C_stepTextSize
            //% "Text Size"
            title: qsTrId("MediaConfiguration_Text_Size")
            //% "px"
            suffix: qsTrId("MediaConfiguration_Text_Size_unit")
            // A size of the older percent form is kept as it is.
            enabled: root.media !== null && !root.media.isLegacyTextSize
            value: root.media ? root.media.textSize : MediaConstants.C_defTextSize
            onSigValueChanged: {
                if (root.media && !root.media.isLegacyTextSize)
                    d.set("textSize", Math.round(contentValue))
            }
        }
        UiCheckBox {
            objectName: "darkModeBox"
            visible: d.isText
            //% "DarkMode"
            text: qsTrId("MediaConfiguration_DarkMode")
            checked: root.media ? root.media.darkMode : false
            onClicked: d.set("darkMode", checked)
        }

        // Picture, or page of a PDF document.
        UiMediaSelector {
            id: mediaSelector
            objectName: "UiMediaSelector"
            visible: d.isImage || d.isPdf
            width: parent.width
            allowImage: !d.isPdf
            allowPdf: true
            allowExternalFilesOnly: true
            filename: root.media ? root.media.source : ""
            isExternalMedia: root.media ? root.media.isExternalMedia : false
            isNonAvailableExternalMedia: root.media ? root.media.isNonAvailableExternalMedia : false
            onMediaTypeAboutToChange: d.set("type", mediaType)
            onFilenameSelected: {
                d.set("source", filename)
                d.set("isExternalMedia", isExternalMedia)
            }
        }
        Row {
            objectName: "pdfNavigation"
            visible: d.isPdf
            spacing: Style.baseWidth
            enabled: d.pdfReady

            UiIconButton {
                objectName: "pdfFirstButton"
                width: root.btSize
                height: root.btSize
                iconName: "icon-to-start"
                enabled: d.pdfReady && !root.pdfItem.isFirstPage
                onClicked: root.pdfItem.goToFirst()
            }
            UiIconButton {
                objectName: "pdfPreviousButton"
                width: root.btSize
                height: root.btSize
                iconName: "icon-left-open"
                enabled: d.pdfReady && !root.pdfItem.isFirstPage
                onClicked: root.pdfItem.goToPrevious()
            }
            UiIconButton {
                objectName: "pdfNextButton"
                width: root.btSize
                height: root.btSize
                iconName: "icon-right-open"
                enabled: d.pdfReady && !root.pdfItem.isLastPage
                onClicked: root.pdfItem.goToNext()
            }
            UiIconButton {
                objectName: "pdfLastButton"
                width: root.btSize
                height: root.btSize
                iconName: "icon-to-end"
                enabled: d.pdfReady && !root.pdfItem.isLastPage
                onClicked: root.pdfItem.goToLast()
            }
        }

        // Video.
        UiFileSelector {
            id: videoSelector
            objectName: "videoSelector"
            visible: d.isVideo
            width: parent.width
            //% "File name"
            title: qsTrId("UiFileSelector_Filename")
            saveMedia: true
            allowExternalFilesOnly: true
            fileTypeFilter: {
                var filter = MediaConstants.getFilterOfModelType(MediaConstants.CeMtVideo)
                return filter.length > 0 ? filter : ["*.*"]
            }
            filename: root.media ? root.media.source : ""
            displayedValue: root.media ? root.media.source : ""
            onFilenameSelected: {
                d.set("source", filename)
                d.set("isExternalMedia", isExternalMedia)
            }
        }
        UiCheckBox {
            objectName: "repeatBox"
            visible: d.isVideo
            //% "Repeat"
            text: qsTrId("MediaConfiguration_Repeat")
            checked: root.media ? root.media.loopPlay : false
            onClicked: d.set("loopPlay", checked)
        }
        UiTextField {
            objectName: "segmentField"
            visible: d.isVideo
            width: parent.width
            //% "Segment"
            title: qsTrId("MediaConfiguration_Segment")
            text: root.media ? root.media.segment : ""
            onSigTextChanged: d.set("segment", contentText)
        }
    }
}
