import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import Station.Results 1.0

// The Report templates tab of the configuration screen: the templates the
// reports are printed with, their preview on an example report, and what
// every report carries of the company (logo, address, footer).
//
// Adding and deleting templates changes files, not the configuration: it
// does not mark the configuration changed.
Item {
    id: configurationTemplates
    objectName: "ConfigurationTemplates"

    readonly property alias previewPopup: previewPopup
    // The template of the current row; empty while none is selected.
    readonly property string selectedTemplate: d.selectedName
    readonly property bool brandingShown: !application.isEditorOnly

    QtObject {
        id: d

        // Kept by name: a list read again after a template came or went
        // may hold it at another row.
        property string selectedName: ""

        function takeCurrentRow() {
            var row = templatesList.currentIndex
            var names = directories.templatesList
            selectedName = row >= 0 && row < names.length ? String(names[row]) : ""
        }

        function deleteSelected() {
            var name = configurationTemplates.selectedTemplate
            if (name === "")
                return
            beConfig.deleteTemplateFile(name)
            templatesList.currentIndex = -1
            directories.reload()
        }

        function showPreview() {
            var name = configurationTemplates.selectedTemplate
            if (name !== "")
                previewPopup.start(name)
        }

        // Both texts are stored on every commit; only a new text is a change.
        function commitBranding(address, footer) {
            var changed = address !== beConfig.companyAddress || footer !== beConfig.reportFooter
            beConfig.saveTemplateParameters(address, footer)
            if (changed)
                application.setConfigChanged()
        }

        function logoUrl() {
            if (beConfig.companyLogo === "")
                return ""
            return directories.getUrlOfFile(beConfig.mediaDirectoryPath + "/" + beConfig.companyLogo)
        }
    }

    Connections {
        target: directories
        function onSigDirectoriesChanged() {
            templatesList.currentIndex = directories.templatesList.indexOf(d.selectedName)
        }
    }

    Row {
        id: row
        objectName: "templatesRow"
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: form
            objectName: "templatesForm"
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: parent.height

            Flickable {
                id: flickable
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: column.height
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: column
                    width: flickable.width
                    spacing: Style.defSpacing

                    UiLabelPanelTitle {
                        objectName: "templatesTitle"
                        width: parent.width
                        //% "Report templates"
                        text: qsTrId("ConfigurationTemplates_Report_templates")
                    }

                    UiStringsListView {
                        id: templatesList
                        objectName: "templatesList"
                        width: parent.width
                        height: implicitHeight
                        //% "Templates"
                        title: qsTrId("ConfigurationTemplates_Templates")
                        model: directories.templatesList
                        //% "Template files"
                        headerModel: [qsTrId("ConfigurationTemplates_Template_files")]
                        showDefaultCommandButtons: false
                        currentIndex: -1
                        onCurrentIndexChanged: d.takeCurrentRow()
                        onDoubleClickedOnIndex: d.showPreview()
                        customCommands: [
                            Component {
                                UiFileSelector {
                                    objectName: "addTemplateSelector"
                                    buttonIconName: "icon-plus"
                                    folderRole: FolderAlias.C_folderRoleTemplates
                                    path: directories.getTemplatesDirectoryPath()
                                    fileTypeFilter: ["*.lrxml"]
                                    saveTemplate: true
                                    targetUsage: "template"
                                    onFilenameSelected: directories.reload()
                                }
                            },
                            Component {
                                UiIconButton {
                                    objectName: "previewButton"
                                    width: Style.btSmallSize
                                    height: Style.btSmallSize
                                    iconName: "icon-eye"
                                    //% "Show preview"
                                    toolTip: qsTrId("ConfigurationTemplate_Show_preview")
                                    enabled: configurationTemplates.selectedTemplate !== ""
                                    onClicked: d.showPreview()
                                }
                            },
                            Component {
                                UiIconButton {
                                    objectName: "deleteTemplateButton"
                                    width: Style.btSmallSize
                                    height: Style.btSmallSize
                                    iconName: "icon-trash"
                                    //% "Delete"
                                    toolTip: qsTrId("_Delete")
                                    enabled: configurationTemplates.selectedTemplate !== ""
                                    onClicked: d.deleteSelected()
                                }
                            }
                        ]
                    }

                    UiFileSelector {
                        id: logoSelector
                        objectName: "companyLogoSelector"
                        width: parent.width
                        visible: configurationTemplates.brandingShown
                        //% "Company logo"
                        title: qsTrId("ConfigurationTemplates_Company_logo")
                        folderRole: FolderAlias.C_folderRoleMedia
                        path: beConfig.mediaDirectoryPath
                        filename: beConfig.companyLogo
                        displayedValue: beConfig.companyLogo
                        fileTypeFilter: MediaConstants.getFilterOfModelType(MediaConstants.CeMtImage)
                        saveCompanyLogo: true
                        targetUsage: "mediaFile"
                        onFilenameSelected: {
                            beConfig.companyLogo = filename
                            application.setConfigChanged()
                        }
                    }

                    Row {
                        id: addressRow
                        objectName: "companyAddressRow"
                        width: parent.width
                        visible: configurationTemplates.brandingShown
                        spacing: Style.defSpacing

                        UiTextArea {
                            id: addressArea
                            objectName: "companyAddressArea"
                            width: parent.width - logoImage.width - parent.spacing
                            height: 200
                            //% "Company address"
                            title: qsTrId("ConfigurationTemplates_Company_address")
                            externalValue: beConfig.companyAddress
                            onSigTextChanged: d.commitBranding(contentText, footerField.text)
                        }

                        Image {
                            id: logoImage
                            objectName: "companyLogoImage"
                            width: 200
                            height: 200
                            fillMode: Image.PreserveAspectFit
                            asynchronous: false
                            // A logo replaced under the same name is read again.
                            cache: false
                            source: d.logoUrl()
                        }
                    }

                    UiTextField {
                        id: footerField
                        objectName: "reportFooterField"
                        width: parent.width
                        visible: configurationTemplates.brandingShown
                        //% "Report footer"
                        title: qsTrId("ConfigurationTemplates_Report_footer")
                        externalValue: beConfig.reportFooter
                        onSigTextChanged: d.commitBranding(addressArea.text, contentText)
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationTemplates"
        }
    }

    // The example report of a template, made by the back-end and shown
    // once it is written.
    UiPopup {
        id: previewPopup
        objectName: "templatePreviewPopup"

        property string templateName: ""
        property bool waiting: false
        property string pdfPath: ""
        property string message: ""

        function start(name) {
            templateName = name
            pdfPath = ""
            message = ""
            waiting = true
            open()
            ResultsController.generateReportExamplePreview(name)
        }

        function clear() {
            waiting = false
            templateName = ""
            pdfPath = ""
            message = ""
        }

        function hide() {
            close()
            clear()
        }

        width: 1000
        height: 1000

        Connections {
            target: ResultsController
            function onSigReportExamplePreviewDone(doneOk, message) {
                if (!previewPopup.waiting)
                    return
                previewPopup.waiting = false
                if (doneOk)
                    previewPopup.pdfPath = message
                else
                    previewPopup.message = message
            }
        }

        contentItem: FocusScope {
            id: previewContent
            objectName: "previewContent"
            focus: true
            Keys.onEscapePressed: previewPopup.hide()

            UiIconButton {
                id: hideButton
                objectName: "hidePreviewButton"
                anchors.top: parent.top
                anchors.right: parent.right
                iconName: "icon-ok"
                //% "Hide preview"
                toolTip: qsTrId("ConfigurationTemplate_Hide_preview")
                onClicked: previewPopup.hide()
            }

            Item {
                id: previewArea
                anchors.top: hideButton.bottom
                anchors.topMargin: Style.defSpacing
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom

                Column {
                    objectName: "previewBusy"
                    anchors.centerIn: parent
                    visible: previewPopup.waiting
                    spacing: Style.defSpacing

                    UiBusyIndicator {
                        objectName: "previewBusyIndicator"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 20 * Style.baseHeight
                        height: width
                        running: previewPopup.waiting
                    }
                    UiLabel {
                        objectName: "previewBusyText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        //% "Generating repport..."
                        text: qsTrId("ConfigurationTemplates_Generating_repport___")
                    }
                }

                PdfRenderer {
                    id: previewPdf
                    objectName: "previewPdf"
                    anchors.fill: parent
                    visible: !previewPopup.waiting && previewPopup.pdfPath !== ""
                    source: previewPopup.pdfPath
                }

                UiLabel {
                    objectName: "previewMessage"
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    visible: !previewPopup.waiting && previewPopup.pdfPath === "" && text !== ""
                    isError: true
                    text: previewPopup.message
                }
            }
        }
    }
}
