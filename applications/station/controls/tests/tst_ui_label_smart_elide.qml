import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The label that cuts the middle of a text too long for its lines.
TestCase {
    id: testCase
    name: "UiLabelSmartElide"
    when: windowShown
    visible: true
    width: 800
    height: 600

    UiLabelSmartElide {
        id: label
        objectName: "smartLabel"
        height: 500
        font.pointSize: 16
    }

    TextMetrics {
        id: chunkMetrics
        font: label.font
    }

    // 100 characters in four words of 25 (the last without its space),
    // each word a different letter so that the cut shows where it fell.
    function fourWords() {
        var text = ""
        var letters = ["a", "b", "c", "d"]
        for (var w = 0; w < 4; ++w) {
            for (var i = 0; i < 24; ++i)
                text += letters[w]
            text += w < 3 ? " " : "d"
        }
        return text
    }

    // A width that holds one word a line, never two.
    function oneWordWidth() {
        chunkMetrics.text = "dddddddddddddddddddddddd "
        return Math.ceil(chunkMetrics.advanceWidth * 1.5)
    }

    function init() {
        label.maximumLineCount = 2
        label.sourceText = ""
    }

    function test_defaults() {
        var fresh = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiLabelSmartElide.qml"), testCase)
        verify(fresh)
        compare(fresh.maximumLineCount, 2)
        compare(fresh.minimumPointSize, Style.minimumTextSize)
        compare(fresh.lineHeight, 0.75)
        compare(fresh.fontSizeMode, Text.Fit)
    }

    function test_emptyTextShowsNothing() {
        label.width = oneWordWidth()
        label.sourceText = ""
        compare(label.text, "")
        compare(label.neededLineCount, 0)
    }

    function test_longTextKeepsBothEnds() {
        var text = fourWords()
        compare(text.length, 100)
        label.width = oneWordWidth()
        label.sourceText = text
        tryCompare(label, "neededLineCount", 4)
        compare(label.text, text.substring(0, 25) + "..." + text.substring(75))
        compare(label.text.length, 53)
    }

    function test_moreLinesAllowed() {
        var text = fourWords()
        label.width = oneWordWidth()
        label.maximumLineCount = 4
        label.sourceText = text
        tryCompare(label, "neededLineCount", 4)
        compare(label.text, text)
        // Fewer allowed lines keep fewer characters.
        label.maximumLineCount = 1
        compare(label.text, text.substring(0, 12) + "..." + text.substring(88))
    }

    function test_shortTextIsShownWhole() {
        label.width = oneWordWidth()
        label.sourceText = "Torque"
        compare(label.neededLineCount, 1)
        compare(label.text, "Torque")
    }

    function test_widerLabelTakesTheWholeText() {
        var text = fourWords()
        label.width = oneWordWidth()
        label.sourceText = text
        tryCompare(label, "neededLineCount", 4)
        label.width = 4000
        tryCompare(label, "neededLineCount", 1)
        compare(label.text, text)
    }
}
