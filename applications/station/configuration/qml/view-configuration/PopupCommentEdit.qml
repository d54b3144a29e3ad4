import QtQuick 2.15
import QtQuick.Controls 2.15
import Station.Controls 1.0

// Asks for the text of one comment: a new one after open(), a change of
// an existing one after editComment(text). OK answers through
// sigAddComment or sigEditComment; OK, Cancel and Escape all clear the
// text, leave edit mode and close, so that the next open() adds again.
UiPopupForm {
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
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    onOpened: commentField.forceActiveFocus()

    QtObject {
        id: d
        property bool editMode: false
    }

    //% "Edit comment"
    title: editMode ? qsTrId("ConfigurationComments_Edit_comment")
                      //% "Add comment"
                    : qsTrId("ConfigurationComments_Add_comment")
    titleGlyph: "icon-commenting"
    titleObjectName: "commentPopupTitle"
    cancelObjectName: "commentCancelButton"
    okObjectName: "commentOkButton"
    okButtonEnabled: commentField.text !== ""
    escapeCancels: true
    spacing: defMargin

    onAccepted: accept()
    onCancelled: finish()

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
