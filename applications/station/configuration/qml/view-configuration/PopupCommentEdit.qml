import QtQuick 2.15
import QtQuick.Controls 2.15
import "../widgets"

// Asks for the text of one comment: a new one after open(), a change of
// an existing one after editComment(text). OK answers through
// sigAddComment or sigEditComment; OK, Cancel and Escape all clear the
// text, leave edit mode and close, so that the next open() adds again.
UiPopup {
    id: root
    objectName: "PopupCommentEdit"

    readonly property bool editMode: d.editMode
    readonly property string commentText: commentField.text

    signal sigAddComment(string text)
    signal sigEditComment(string text)

    // Opens the popup on text, to change it.
    function editComment(text) {
        d.editMode = true
        commentField.text = text === undefined || text === null ? "" : String(text)
        open()
    }

    function accept() {
        var text = commentField.text
        if (text === "")
            return
        var editing = d.editMode
        finish()
        if (editing)
            sigEditComment(text)
        else
            sigAddComment(text)
    }

    function finish() {
        commentField.text = ""
        d.editMode = false
        close()
    }

    width: 660
    height: implicitHeight
    implicitHeight: content.implicitHeight + topPadding + bottomPadding

    onOpened: commentField.forceActiveFocus()

    QtObject {
        id: d
        property bool editMode: false
    }

    contentItem: FocusScope {
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: root.finish()

        Column {
            id: content
            width: parent.width
            spacing: root.defMargin

            Item {
                width: parent.width
                height: Style.btBigSize

                UiGlyph {
                    id: titleGlyph
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    height: 0.6 * parent.height
                    name: "icon-commenting"
                    color: Style.popup.textColor
                }

                Text {
                    objectName: "commentPopupTitle"
                    anchors.left: titleGlyph.right
                    anchors.leftMargin: Style.baseWidth
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    //% "Edit comment"
                    text: root.editMode ? qsTrId("ConfigurationComments_Edit_comment")
                                          //% "Add comment"
                                        : qsTrId("ConfigurationComments_Add_comment")
                    elide: Text.ElideRight
                    color: Style.popup.textColor
                    font: Style.popup.titleFont
                }

                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Style.baseWidth

                    UiIconButton {
                        objectName: "commentCancelButton"
                        iconName: "icon-cancel"
                        toolTip: qsTrId("_Cancel")
                        onClicked: root.finish()
                    }
                    UiIconButton {
                        objectName: "commentOkButton"
                        iconName: "icon-ok"
                        toolTip: qsTrId("_OK")
                        enabled: commentField.text !== ""
                        onClicked: root.accept()
                    }
                }
            }

            UiTextField {
                id: commentField
                objectName: "commentField"
                width: parent.width
                focus: true
                //% "Comment"
                placeholderText: qsTrId("ConfigurationComments_Comment")
                onEditionDone: root.accept()
            }
        }
    }
}
