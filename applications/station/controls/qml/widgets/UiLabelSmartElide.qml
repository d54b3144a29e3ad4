import QtQuick 2.15

// A label that first shrinks its font to fit and, when the text still needs
// more than `maximumLineCount` lines, keeps both ends of it and cuts the
// middle, so that the distinctive end of a long name stays readable.
Text {
    id: label

    property string sourceText
    // The text as it would take the whole room, measured apart.
    readonly property int neededLineCount: sourceText.length > 0 ? measure.lineCount : 0

    maximumLineCount: 2
    text: middleElided(sourceText, neededLineCount, maximumLineCount)

    font: Style.fontH4
    color: Style.foregroundColor
    fontSizeMode: Text.Fit
    minimumPointSize: Style.minimumTextSize
    wrapMode: Text.WordWrap
    elide: Text.ElideRight
    lineHeight: 0.75
    verticalAlignment: Text.AlignVCenter

    // Keeps as many characters as the allowed lines hold on average, half
    // from each end.
    function middleElided(text, lineCount, maximumLines) {
        if (lineCount <= maximumLines || maximumLines < 1)
            return text
        var charsPerLine = Math.floor(text.length / lineCount)
        var half = Math.floor(charsPerLine * maximumLines / 2)
        return text.substring(0, half) + "..." + text.substring(text.length - half)
    }

    Text {
        id: measure
        visible: false
        width: label.width
        height: label.height
        text: label.sourceText
        font: label.font
        fontSizeMode: label.fontSizeMode
        minimumPointSize: label.minimumPointSize
        wrapMode: label.wrapMode
        lineHeight: label.lineHeight
    }
}
