import QtQuick 2.15

// A one-line text editor: no wrapping, no vertical scroll bar. Enter or
// Return trims the text and commits it at once instead of breaking the
// line; Tab and Shift+Tab move the focus on instead of typing a tab;
// leaving the field clears its selection.
UiTextBase {
    oneLine: true
    wrapMode: TextEdit.NoWrap
    enableScrolling: false
    implicitHeight: 8 * Style.baseHeight
}
