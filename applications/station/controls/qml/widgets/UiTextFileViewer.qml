import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0

// A read-only view of a text file of any size, such as an update log. Only
// a window of `bufferLines` lines is laid out at a time (BeTextFileReader
// reads it from the file); the gutter shows the file's own line numbers and
// the vertical scroll bar spans the whole file. The view moves by the wheel,
// the arrow and page keys, Home and End, and by dragging its scroll bars;
// when navigation leaves the part of the window that can fill the view, a
// new window centred on the wanted line is read.
FocusScope {
    id: root

    // The absolute path of the file shown.
    property string filePath: ""
    property bool wrapEnabled: true
    // An index into textSizes.
    property int textSizeIndex: 2
    property bool monospaced: true

    readonly property var textSizes: [0.4, 0.5, 0.625, 0.75, 1]
    readonly property var textSizeNames: ["XS", "S", "M", "L", "XL"]
    readonly property int lineCount: reader.lineCount
    readonly property bool isValid: reader.isValid
    readonly property int firstLine: reader.windowFirst
    readonly property int bufferLines: 400
    readonly property int stepLines: 3

    // The file line (from 0) at the top edge of the view.
    readonly property int topVisibleLine: reader.windowFirst + d.topIndex
    readonly property int visibleLines: d.visibleLines
    readonly property int highestTopLine: d.highestTopLine

    activeFocusOnTab: true
    clip: true

    // Shows \a line (from 0) at the top, or the last screen full when the
    // line lies within it.
    function goToLine(line) {
        if (!reader.isValid || reader.lineCount <= 0)
            return
        var target = Math.max(0, Math.min(Math.round(line), d.highestTopLine))
        if (target < reader.windowFirst || target >= reader.windowFirst + reader.windowCount - d.visibleLines) {
            reader.loadWindow(Math.max(0, target - root.bufferLines / 2), root.bufferLines)
            // The new window is laid out after this call returns.
            d.pendingLine = target
            deferTimer.restart()
            return
        }
        // A later move wins over a positioning still waiting.
        deferTimer.stop()
        d.pendingLine = -1
        d.scrollToLine(target)
    }

    function scrollByLines(delta) {
        goToLine(root.topVisibleLine + delta)
    }

    onFilePathChanged: d.openFile()
    Component.onCompleted: d.openFile()
    onWrapEnabledChanged: d.keepTopLine()
    onTextSizeIndexChanged: d.keepTopLine()

    BeTextFileReader {
        id: reader
        onWindowChanged: d.windowArrived()
    }

    QtObject {
        id: d

        // The character offset of every line start of the window's text.
        property var lineOffsets: []
        property int topIndex: 0
        // Bumped whenever the layout of the text may have moved its lines.
        property int layoutRevision: 0
        property int pendingLine: -1

        readonly property real rowHeight: Math.max(1, zeroRow.contentHeight)
        readonly property int visibleRows: Math.max(1, Math.floor(flick.height / rowHeight))
        readonly property int visibleLines: {
            if (!root.wrapEnabled || reader.windowCount <= 0)
                return visibleRows
            var rowsPerLine = Math.max(1, (textEdit.contentHeight / rowHeight) / reader.windowCount)
            return Math.max(1, Math.floor(visibleRows / rowsPerLine))
        }
        readonly property int highestTopLine: Math.max(0, reader.lineCount - visibleLines)

        function openFile() {
            reader.filePath = root.filePath
            flick.contentX = 0
            flick.contentY = 0
            if (reader.isValid)
                reader.loadWindow(0, root.bufferLines)
        }

        // The text is set here rather than bound, so that the lines are
        // looked up in the new layout, not in the one it replaces.
        function windowArrived() {
            var text = reader.windowText
            var offsets = [0]
            for (var i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1))
                offsets.push(i + 1)
            lineOffsets = offsets
            textEdit.text = text
            relayout()
        }

        // The top of window line \a index in the text, or undefined when
        // the text holds no such line.
        function lineTop(index) {
            // The offsets of a new window come just before its text.
            if (index < 0 || index >= lineOffsets.length || lineOffsets[index] > textEdit.length)
                return undefined
            var rect = textEdit.positionToRectangle(lineOffsets[index])
            return rect.height > 0 ? rect.y : undefined
        }

        // The last window line whose top lies at or above the scroll offset.
        function findTopIndex() {
            var low = 0
            var high = Math.min(lineOffsets.length, reader.windowCount) - 1
            var found = 0
            while (low <= high) {
                var middle = (low + high) >> 1
                var top = lineTop(middle)
                if (top !== undefined && top <= flick.contentY + 0.5) {
                    found = middle
                    low = middle + 1
                } else {
                    high = middle - 1
                }
            }
            return found
        }

        function relayout() {
            topIndex = findTopIndex()
            layoutRevision++
        }

        // Puts the top of \a line at the top edge, but never so far that
        // the rows the view shows whole would not be filled: the view is
        // rarely a whole number of rows high, and the last screen must keep
        // the highest top line at its top.
        function scrollToLine(line) {
            var top = lineTop(line - reader.windowFirst)
            if (top === undefined)
                return
            flick.contentY = Math.max(0, Math.min(top, flick.contentHeight - visibleRows * rowHeight))
        }

        function keepTopLine() {
            flick.contentX = 0
            pendingLine = root.topVisibleLine
            deferTimer.restart()
        }
    }

    Timer {
        id: deferTimer
        interval: 1
        onTriggered: {
            var line = d.pendingLine
            d.pendingLine = -1
            if (line >= 0)
                d.scrollToLine(Math.max(0, Math.min(line, d.highestTopLine)))
        }
    }

    // A "0" measured as the text area lays it out: the height of one row.
    TextEdit {
        id: zeroRow
        visible: false
        textFormat: TextEdit.PlainText
        font: textEdit.font
        text: "0"
    }

    TextMetrics {
        id: gutterMetrics
        font: gutterFont.font
        text: String(Math.max(1, reader.lineCount))
    }

    // Only its font is read.
    Text {
        id: gutterFont
        visible: false
        font.family: textEdit.font.family
        font.pointSize: Math.max(1, Math.min(textEdit.font.pointSize, 0.625 * Style.field.fontText.pointSize))
    }

    Item {
        id: gutter
        objectName: "textFileViewerGutter"
        anchors { left: parent.left; top: parent.top; bottom: hBar.visible ? hBar.top : parent.bottom }
        width: gutterMetrics.width + 2 * Style.baseWidth
        clip: true

        Repeater {
            model: Math.min(reader.windowCount, d.visibleLines + 2)
            delegate: Text {
                readonly property int line: root.topVisibleLine + index
                readonly property var lineY: {
                    d.layoutRevision
                    return d.lineTop(d.topIndex + index)
                }
                objectName: "textFileViewerLineNumber"
                width: gutter.width - Style.baseWidth
                horizontalAlignment: Text.AlignRight
                y: lineY === undefined ? 0 : lineY - flick.contentY
                visible: lineY !== undefined && line < reader.lineCount && y + height > 0 && y < gutter.height
                text: String(line + 1)
                font: gutterFont.font
                color: Style.field.textColorDisabled
            }
        }
    }

    Flickable {
        id: flick
        objectName: "textFileViewerText"
        anchors {
            left: gutter.right
            // The vertical bar's place stays reserved: its showing depends
            // on the lines the view holds, which depend on the width.
            right: vBar.left
            top: parent.top
            bottom: hBar.visible ? hBar.top : parent.bottom
        }
        // The view moves only by its own navigation; the rows are counted
        // from the top, so a fraction of a row may stay empty at the bottom.
        interactive: false
        clip: true
        contentWidth: root.wrapEnabled ? width : Math.max(width, textEdit.contentWidth)
        contentHeight: textEdit.contentHeight
        boundsBehavior: Flickable.StopAtBounds

        onContentYChanged: d.relayout()
        onContentHeightChanged: d.relayout()
        onWidthChanged: d.relayout()

        TextEdit {
            id: textEdit
            objectName: "textFileViewerTextEdit"
            width: flick.contentWidth
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            textFormat: TextEdit.PlainText
            wrapMode: root.wrapEnabled ? TextEdit.WrapAtWordBoundaryOrAnywhere : TextEdit.NoWrap
            color: Style.field.textColorNormal
            font.family: root.monospaced ? "monospace" : Style.field.fontText.family
            font.pointSize: Math.max(1, Style.field.fontText.pointSize * root.textSizes[root.textSizeIndex])
            onFontChanged: d.relayout()
            onWrapModeChanged: d.relayout()
        }
    }

    ScrollBar {
        id: vBar
        objectName: "textFileViewerVerticalBar"
        anchors { right: parent.right; top: parent.top; bottom: hBar.visible ? hBar.top : parent.bottom }
        orientation: Qt.Vertical
        visible: reader.lineCount > d.visibleLines
        policy: visible ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        size: reader.lineCount > 0 ? Math.min(1, d.visibleLines / reader.lineCount) : 1
        position: d.highestTopLine > 0 ? root.topVisibleLine / d.highestTopLine * (1 - size) : 0
        // Only the user's drag moves the view; the binding above follows it.
        onPositionChanged: {
            if (pressed && size < 1)
                root.goToLine(Math.round(position / (1 - size) * d.highestTopLine))
        }
    }

    ScrollBar {
        id: hBar
        objectName: "textFileViewerHorizontalBar"
        anchors { left: gutter.right; right: vBar.left; bottom: parent.bottom }
        orientation: Qt.Horizontal
        visible: !root.wrapEnabled && flick.contentWidth > flick.width
        policy: visible ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        size: flick.contentWidth > 0 ? Math.min(1, flick.width / flick.contentWidth) : 1
        position: flick.contentWidth > 0 ? flick.contentX / flick.contentWidth : 0
        onPositionChanged: {
            if (pressed)
                flick.contentX = position * flick.contentWidth
        }
    }

    // Over the text only, so that the scroll bars keep their own presses.
    MouseArea {
        anchors.fill: flick
        acceptedButtons: Qt.LeftButton
        onPressed: {
            root.forceActiveFocus()
            mouse.accepted = false
        }
        onWheel: {
            root.scrollByLines(-Math.round(wheel.angleDelta.y / 120 * root.stepLines))
            wheel.accepted = true
        }
    }

    Keys.onPressed: {
        switch (event.key) {
        case Qt.Key_Up:
            root.scrollByLines(-1)
            break
        case Qt.Key_Down:
            root.scrollByLines(1)
            break
        case Qt.Key_PageUp:
            root.scrollByLines(-d.visibleLines)
            break
        case Qt.Key_PageDown:
            root.scrollByLines(d.visibleLines)
            break
        case Qt.Key_Home:
            root.goToLine(0)
            break
        case Qt.Key_End:
            root.goToLine(reader.lineCount - 1)
            break
        default:
            return
        }
        event.accepted = true
    }
}
