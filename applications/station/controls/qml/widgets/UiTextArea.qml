import QtQuick 2.15

// A multi-line text editor: wrapped text with a scroll bar, the cursor at
// the end when it takes focus. Tab and Shift+Tab move the focus on, so that
// a form can be walked with the keyboard; Ctrl+Tab types a tab.
UiTextBase {
    wrapMode: TextEdit.Wrap
    enableScrolling: true
    moveCursorToEndOnFocus: true
    tabNavigation: true
}
