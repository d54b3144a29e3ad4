import QtQuick 2.15

// The text field for the names operators give to actions, steps and
// sequences. By default it takes printable characters only (U+0020 to
// U+007E and U+00A0 onwards): a tab, a line break or another control
// character typed or pasted is refused, and so is a character beyond the
// length limit, which is the sequence library's limit on names
// (NameValidator::maxNameLength()).
UiTextField {
    id: root

    // A regular expression the whole name must match, in place of the
    // printable-characters rule.
    property string customPattern: ""
    // Shows the invalid style while the name is empty.
    property bool showEmptyWarning: false

    maximumLength: 64
    redIfEmpty: showEmptyWarning
    validator: RegularExpressionValidator {
        // Built from a string so that the range ends are the characters
        // themselves, which the native expression engine takes as they are.
        regularExpression: new RegExp(root.customPattern !== "" ? root.customPattern
                                                                : "[ -~\u00A0-\uFFFF]*")
    }
}
