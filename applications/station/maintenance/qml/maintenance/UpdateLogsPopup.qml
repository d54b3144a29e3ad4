import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0

// The update logs of the system update page: the list of the logs, filtered
// by the text of the field, and once one is chosen its content in the large
// text viewer. The dialog is light (Escape or a press outside closes it),
// so it does not pause the automatic logout; closing forgets the log shown.
UiDialog {
    id: root
    objectName: "UpdateLogsPopup"

    // Whether a log is shown (content mode) rather than the list.
    readonly property bool showContent: logs.currentName !== ""
    // The system update page hides its button while there is no log.
    readonly property bool isEmpty: logs.isEmpty
    // While a chosen log is being opened.
    property bool loading: false
    readonly property alias logs: logs
    readonly property alias viewer: viewer

    // Opens the dialog on the list of logs, read again.
    function show() {
        backToList()
        logs.refresh()
        open()
    }

    function backToList() {
        logs.clearSelection()
        field.text = ""
        logs.setFilter("")
    }

    // Opens the row the list highlights, behind the busy indicator: the
    // indexing of a large log is synchronous.
    function openHighlighted() {
        if (list.currentIndex < 0 || !list.currentItem)
            return
        d.pendingName = list.currentItem.logName
        loading = true
        openTimer.restart()
    }

    width: (Overlay.overlay ? Overlay.overlay.width : Style.implicitWidth) * 0.8
    height: (Overlay.overlay ? Overlay.overlay.height : Style.implicitHeight) * 0.8

    Component.onCompleted: logs.refresh()
    // A log still waiting to open is dropped with the dialog: it would
    // otherwise be opened, and held, after the dialog went away.
    onAboutToHide: {
        openTimer.stop()
        loading = false
    }
    onClosed: logs.clearSelection()

    BeUpdateLogs {
        id: logs
        onCurrentChanged: {
            if (logs.currentName !== "")
                field.text = logs.currentName
        }
    }

    QtObject {
        id: d
        property string pendingName: ""
    }

    Timer {
        id: openTimer
        objectName: "updateLogsOpenTimer"
        // Long enough for the busy indicator to be painted first.
        interval: 50
        onTriggered: {
            logs.selectFile(d.pendingName)
            root.loading = false
            if (root.showContent)
                viewer.forceActiveFocus()
        }
    }

    contentItem: ColumnLayout {
        spacing: Style.defSpacing

        RowLayout {
            Layout.fillWidth: true

            UiLabel {
                objectName: "updateLogsTitle"
                Layout.fillWidth: true
                //% "Update logs"
                text: qsTrId("UpdateLogsPopup_Update_logs")
                font: Style.fontH2
            }
            UiIconButton {
                objectName: "updateLogsClose"
                implicitWidth: Style.btSmallSize
                implicitHeight: Style.btSmallSize
                iconName: "icon-cancel"
                //% "Close"
                toolTip: qsTrId("UpdateLogsPopup_Close")
                onClicked: root.close()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Style.defSpacing

            UiTextField {
                id: field
                objectName: "updateLogsField"
                Layout.fillWidth: true
                title: root.showContent
                       //% "Log file"
                       ? qsTrId("UpdateLogsPopup_Log_file")
                       //% "Filter"
                       : qsTrId("UpdateLogsPopup_Filter")
                readOnly: root.showContent
                activeFocusOnTab: !root.showContent
                onTextChanged: {
                    if (logs.currentName === "")
                        logs.setFilter(text)
                }
                onActiveFocusChanged: {
                    if (activeFocus && logs.currentName !== "")
                        root.backToList()
                }
            }

            RowLayout {
                objectName: "updateLogsToolbar"
                visible: root.showContent
                spacing: Style.defSpacing

                UiLabel {
                    objectName: "updateLogsLineCount"
                    //% "%1 lines"
                    text: qsTrId("UpdateLogsPopup__1_lines").arg(viewer.lineCount)
                }
                UiCheckBox {
                    id: wrapBox
                    objectName: "updateLogsWrap"
                    //% "Wrap lines"
                    text: qsTrId("UpdateLogsPopup_Wrap")
                    checked: true
                }
                UiIconButton {
                    objectName: "updateLogsSmaller"
                    implicitWidth: Style.btSmallSize
                    implicitHeight: Style.btSmallSize
                    iconName: "icon-minus"
                    //% "Smaller text"
                    toolTip: qsTrId("UpdateLogsPopup_Smaller_text")
                    enabled: viewer.textSizeIndex > 0
                    onClicked: viewer.textSizeIndex = Math.max(0, viewer.textSizeIndex - 1)
                }
                UiGlyph {
                    Layout.preferredWidth: height
                    Layout.preferredHeight: Style.btSmallSize / 2
                    name: "icon-fontsize"
                    color: Style.foregroundColor
                }
                UiLabel {
                    objectName: "updateLogsTextSize"
                    text: viewer.textSizeNames[viewer.textSizeIndex]
                }
                UiIconButton {
                    objectName: "updateLogsBigger"
                    implicitWidth: Style.btSmallSize
                    implicitHeight: Style.btSmallSize
                    iconName: "icon-plus"
                    //% "Bigger text"
                    toolTip: qsTrId("UpdateLogsPopup_Bigger_text")
                    enabled: viewer.textSizeIndex < viewer.textSizes.length - 1
                    onClicked: viewer.textSizeIndex = Math.min(viewer.textSizes.length - 1, viewer.textSizeIndex + 1)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "updateLogsList"
                anchors.fill: parent
                visible: !root.showContent
                clip: true
                model: logs.filesModel
                currentIndex: -1
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                delegate: UiListViewItemBackground {
                    // The row's "baseName" role; the background's own
                    // `model` is the list of its cells' texts.
                    readonly property string logName: baseName
                    objectName: "updateLogsRow"
                    width: ListView.view.width
                    listIndex: index
                    currentIndex: list.currentIndex
                    model: [logName]

                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            list.currentIndex = index
                            root.openHighlighted()
                        }
                    }
                }

                onActiveFocusChanged: {
                    if (activeFocus && currentIndex < 0 && count > 0)
                        currentIndex = 0
                }
                Keys.onReturnPressed: root.openHighlighted()
                Keys.onEnterPressed: root.openHighlighted()
                // A new filter or list: nothing highlighted until chosen again.
                onCountChanged: currentIndex = -1
            }

            UiLabel {
                objectName: "updateLogsNone"
                anchors.centerIn: parent
                visible: !root.showContent && list.count === 0
                //% "No update log available"
                text: qsTrId("UpdateLogsPopup_No_update_log_available")
            }

            UiTextFileViewer {
                id: viewer
                objectName: "updateLogsViewer"
                anchors.fill: parent
                visible: root.showContent
                filePath: root.showContent ? logs.currentPath : ""
                wrapEnabled: wrapBox.checked
            }

            UiBusyIndicator {
                objectName: "updateLogsBusy"
                anchors.centerIn: parent
                width: 4 * Style.btBigSize
                height: width
                visible: running
                running: root.loading
            }
        }
    }
}
