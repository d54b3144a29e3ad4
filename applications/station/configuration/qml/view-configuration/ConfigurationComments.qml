import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The Comments tab of the configuration screen: the comments an operator
// picks from when skipping a step and when reworking, each list with its
// add, edit (button or double click) and delete. One popup asks for the
// text of either list.
Item {
    id: configurationComments
    objectName: "ConfigurationComments"

    readonly property alias commentPopup: commentPopup

    // The list the popup is open for ("skip" or "rework"), and the row it
    // edits.
    QtObject {
        id: d
        property string list: ""
        property int index: -1
    }

    function addComment(list) {
        d.list = list
        d.index = -1
        commentPopup.open()
    }

    function editComment(list, index) {
        if (index < 0)
            return
        d.list = list
        d.index = index
        commentPopup.editComment(DefaultTexts.shown(list === "skip" ? beConfig.getSkipCommentFromIndex(index)
                                                                    : beConfig.getReworkCommentFromIndex(index)))
    }

    function deleteComment(list, index) {
        if (index < 0)
            return
        if (list === "skip")
            beConfig.removeSkipComment(index)
        else
            beConfig.removeReworkComment(index)
        application.setConfigChanged()
    }

    Row {
        id: row
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: tile
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: row.height

            Column {
                id: form
                anchors.fill: parent
                spacing: Style.configurationForm.spacing * 2

                UiLabelPanelTitle {
                    id: title
                    objectName: "commentsTitle"
                    width: parent.width
                    //% "Comment settings"
                    text: qsTrId("ConfigurationComments_Comment_settings")
                }

                Repeater {
                    model: [
                        //% "Skip step comments"
                        { "list": "skip", "title": qsTrId("ConfigurationComments_Skip_step_comments"),
                          //% "Comment"
                          "column": qsTrId("ConfigurationComments_comment") },
                        //% "Rework comments"
                        { "list": "rework", "title": qsTrId("ConfigurationComments_Rework_comments"),
                          //% "Comment"
                          "column": qsTrId("ConfigurationComments_Comment") }
                    ]

                    UiStringsListView {
                        id: commentsList
                        readonly property string list: modelData.list
                        objectName: list + "CommentsList"
                        width: form.width
                        height: (form.height - title.height - 2 * form.spacing) / 2
                        title: modelData.title
                        headerModel: [modelData.column]
                        model: list === "skip" ? beConfig.skipComments : beConfig.reworkComments
                        itemDelegate: UiListViewItemBackground {
                            objectName: commentsList.list + "CommentRow" + index
                            width: ListView.view ? ListView.view.width : 0
                            listIndex: index
                            currentIndex: commentsList.currentIndex
                            spacing: commentsList.columnSpacing
                            columnWidthModel: commentsList.realColumnsWidthModel
                            alignmentModel: commentsList.realItemsAlignmentModel
                            // A choice the station made at its first start reads in its language.
                            model: [DefaultTexts.shown(modelData)]
                        }
                        onAddItem: configurationComments.addComment(list)
                        onEditItem: configurationComments.editComment(list, index)
                        onDoubleClickedOnIndex: configurationComments.editComment(list, index)
                        onEnterKeyPressedOnIndex: configurationComments.editComment(list, index)
                        onDeleteItem: configurationComments.deleteComment(list, index)
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationComments"
        }
    }

    PopupCommentEdit {
        id: commentPopup
        onSigAddComment: {
            if (d.list === "skip")
                beConfig.addSkipComment(text)
            else
                beConfig.addReworkComment(text)
            application.setConfigChanged()
        }
        onSigEditComment: {
            if (d.index < 0)
                return
            if (d.list === "skip")
                beConfig.editSkipComment(d.index, text)
            else
                beConfig.editReworkComment(d.index, text)
            application.setConfigChanged()
        }
    }
}
