import QtQuick 2.15
import "sequence_label.js" as SequenceLabel

// A one-column list of files from a proxy model with the roles
// "reference", "baseName" and "fileName" (and "filePath" and "title" when
// the model has them). With focus and nothing selected, it selects its
// first row.
UiListViewObjectsModel {
    id: root

    property bool useFullFilename: false
    // Rows as an operator names them, "reference – title", rather than as
    // files: for lists of sequences, whose file names join the reference,
    // the version, the title and the status.
    property bool showTitles: false
    readonly property int size: count

    signal sigItemClicked(int index)

    function selectedReference() {
        return currentItem ? currentItem.rowReference : ""
    }
    function selectedBaseName() {
        return currentItem ? currentItem.rowBaseName : ""
    }
    function selectedFilePath() {
        return currentItem ? currentItem.rowFilePath : ""
    }
    // The selected row as the list shows it.
    function selectedText() {
        return currentItem ? currentItem.rowText : ""
    }

    selectFirstOnFocus: true
    onSingleClickedOnIndex: sigItemClicked(index)

    itemDelegate: UiListViewItemBackground {
        // The row's roles, under names of their own: the row's "model"
        // property is the list of its cell texts.
        readonly property string rowReference: typeof reference === "undefined" ? "" : String(reference)
        readonly property string rowBaseName: typeof baseName === "undefined" ? "" : String(baseName)
        readonly property string rowFileName: typeof fileName === "undefined" ? "" : String(fileName)
        readonly property string rowFilePath: typeof filePath === "undefined" ? "" : String(filePath)
        readonly property string rowTitle: typeof title === "undefined" ? "" : String(title)
        readonly property string rowText: root.useFullFilename ? rowFileName
                                        : root.showTitles && rowReference !== ""
                                          ? SequenceLabel.text(rowReference, rowTitle)
                                          : rowBaseName
        width: ListView.view ? ListView.view.width : 0
        listIndex: index
        currentIndex: root.currentIndex
        columnWidthModel: root.realColumnsWidthModel
        alignmentModel: root.realItemsAlignmentModel
        model: [rowText]
    }
}
