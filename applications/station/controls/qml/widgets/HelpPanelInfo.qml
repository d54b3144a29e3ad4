import QtQml 2.15

// The help tile's title and description of a page, for the translation
// tooling to collect; it does nothing at run time.
QtObject {
    property string page
    property string title
    property string description
}
