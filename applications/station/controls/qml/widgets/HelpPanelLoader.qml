import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0

// The help tile on the right of a configuration or maintenance page: the
// help file of the page `source` (and of the word `context`, when the help
// depends on what is being edited) in the current language, as rich text.
// A page whose help file is missing shows no tile. `title` and
// `description` are free texts for the page's own use.
UiTile {
    id: helpPanel

    property alias source: helpContent.source
    property alias context: helpContent.context
    property string title
    property string description
    // The reader of the help files, for the pages that watch it.
    readonly property BeHelpContent helpContent: BeHelpContent {
        id: helpContent
    }

    width: 300
    visible: !helpContent.isEmpty

    UiGlyph {
        id: infoGlyph
        objectName: "helpInfoGlyph"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        name: "icon-info-italic"
        color: Style.foregroundColor
    }

    Flickable {
        id: textView
        objectName: "helpTextView"
        anchors.top: infoGlyph.bottom
        anchors.topMargin: helpPanel.spacing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBand.top
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: helpText.height

        ScrollBar.vertical: ScrollBar {
            id: helpScrollBar
            objectName: "helpScrollBar"
            policy: textView.contentHeight > textView.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Text {
            id: helpText
            objectName: "helpText"
            // Clear of the scroll bar, drawn over the right edge once the
            // text is longer than the tile (a width that followed it would
            // make the text's height follow its own width).
            width: textView.width - helpScrollBar.width
            text: helpContent.content
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            color: Style.foregroundColor
            font: Style.fontH4
        }
    }

    // Room at the bottom of the tile, below the text.
    Item {
        id: bottomBand
        objectName: "helpBottomBand"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 3 * Style.baseHeight
    }
}
