import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"
import "qrc:/widgets/column_widths.js" as ColumnWidths

// The column-width language of the multi-column lists: the computation on
// its own, then through a list, with the error lines it logs.
TestCase {
    id: testCase
    name: "ColumnWidths"
    when: windowShown
    visible: true
    width: 700
    height: 400

    function test_compute_data() {
        return [
            { tag: "pixels and stars", model: ["100px", "*", "*"], columns: 3, width: 500, spacing: 0,
              widths: [100, 200, 200], error: "" },
            { tag: "spaces before the sign", model: ["100 px", "20 %", "*"], columns: 3, width: 500, spacing: 0,
              widths: [100, 100, 300], error: "" },
            { tag: "fractions", model: ["0.5", "0.5"], columns: 2, width: 500, spacing: 0,
              widths: [250, 250], error: "" },
            { tag: "spacing leaves less to share", model: ["100px", "*"], columns: 2, width: 510, spacing: 10,
              widths: [100, 400], error: "" },
            { tag: "percents that do not fill the list", model: ["50%", "40%"], columns: 2, width: 500, spacing: 0,
              widths: [250, 250],
              error: "ERROR: Invalid column width model affectations, available width = 50" },
            { tag: "within a pixel per column", model: ["249px", "250px"], columns: 2, width: 500, spacing: 0,
              widths: [249, 250], error: "" },
            { tag: "stars with nothing left", model: ["300px", "200px", "*"], columns: 3, width: 500, spacing: 0,
              widths: [500 / 3, 500 / 3, 500 / 3],
              error: "ERROR: Invalid column width model affectations, available width = 0" },
            { tag: "a bare number", model: ["100", "*"], columns: 2, width: 500, spacing: 0,
              widths: [250, 250], error: "ERROR: Invalid column width model format: \"100\" for column 0" },
            { tag: "an unknown unit", model: ["*", "3em"], columns: 2, width: 500, spacing: 0,
              widths: [250, 250], error: "ERROR: Invalid column width model format: \"3em\" for column 1" },
            { tag: "too few entries", model: ["100px", "*"], columns: 3, width: 600, spacing: 0,
              widths: [200, 200, 200], error: "" },
            { tag: "too many entries", model: ["*", "*", "*"], columns: 2, width: 600, spacing: 0,
              widths: [300, 300], error: "" },
            { tag: "no model", model: [], columns: 4, width: 400, spacing: 0,
              widths: [100, 100, 100, 100], error: "" }
        ]
    }

    function test_compute(data) {
        var result = ColumnWidths.compute(data.model, data.columns, data.width, data.spacing)
        compare(result.widths.length, data.widths.length)
        for (var i = 0; i < data.widths.length; ++i)
            fuzzyCompare(result.widths[i], data.widths[i], 0.001, "column " + i)
        compare(result.error, data.error)
    }

    function test_alignments() {
        compare(ColumnWidths.alignments([Text.AlignRight, Text.AlignHCenter], 2, Text.AlignLeft),
                [Text.AlignRight, Text.AlignHCenter])
        compare(ColumnWidths.alignments([Text.AlignRight], 2, Text.AlignLeft), [Text.AlignLeft, Text.AlignLeft])
        compare(ColumnWidths.alignments(undefined, 3, Text.AlignLeft),
                [Text.AlignLeft, Text.AlignLeft, Text.AlignLeft])
    }

    Component {
        id: listComponent
        UiListViewObjectsModel {
            width: 520
            height: 300
            columnSpacing: 0
            layoutDelay: 5
            headerModel: ["Name", "Value", "Unit"]
            model: [["a", "1", "mm"], ["b", "2", "Nm"]]
        }
    }

    // A list whose columns share exactly 500 pixels.
    function makeList(properties) {
        var list = createTemporaryObject(listComponent, testCase, properties || {})
        verify(list)
        list.width += 500 - list.listWidth
        tryCompare(list, "listWidth", 500)
        return list
    }

    function widthsOf(list) {
        var widths = []
        for (var i = 0; i < list.realColumnsWidthModel.length; ++i)
            widths.push(Math.round(list.realColumnsWidthModel[i]))
        return widths
    }

    function test_listAppliesTheWidthsToItsCells() {
        var list = makeList({ "columnWidthModel": ["100px", "*", "*"] })
        tryVerify(function() { return widthsOf(list).join() === "100,200,200" })
        compare(findChild(list, "headerCell0").width, 100)
        compare(findChild(list, "headerCell2").width, 200)
        var listView = findChild(list, "listView")
        tryVerify(function() { return listView.itemAtIndex(1) !== null })
        compare(findChild(listView.itemAtIndex(1), "itemCell1").width, 200)
    }

    function test_listLogsARefusedModel() {
        application.clearLog()
        var list = makeList({ "headerModel": ["A", "B"], "model": [["a", "1"]], "columnWidthModel": ["50%", "40%"] })
        tryVerify(function() { return widthsOf(list).join() === "250,250" })
        tryVerify(function() {
            return application.logLines.indexOf(
                        "ERROR: Invalid column width model affectations, available width = 50") >= 0
        })
    }

    function test_listWithAWrongCountSharesEqually() {
        application.clearLog()
        var list = makeList({ "headerModel": ["A", "B"], "model": [["a", "1"]], "columnWidthModel": ["100px", "*", "*"] })
        tryVerify(function() { return widthsOf(list).join() === "250,250" })
        compare(application.logLines, [])
    }

    SignalSpy {
        id: widthsSpy
        signalName: "realColumnsWidthModelChanged"
    }

    function test_aBurstOfChangesIsComputedOnce() {
        var list = makeList({ "columnWidthModel": ["*", "*", "*"], "layoutDelay": 50 })
        tryVerify(function() { return widthsOf(list).join() === "167,167,167" })
        widthsSpy.target = list
        widthsSpy.clear()
        list.columnWidthModel = ["100px", "*", "*"]
        list.columnWidthModel = ["200px", "*", "*"]
        list.itemsAlignmentModel = [Text.AlignLeft, Text.AlignRight, Text.AlignRight]
        widthsSpy.wait()
        compare(widthsOf(list), [200, 150, 150])
        compare(list.realItemsAlignmentModel, [Text.AlignLeft, Text.AlignRight, Text.AlignRight])
        // The same inputs again change nothing.
        list.columnWidthModel = ["200px", "*", "*"]
        list.forceLayout()
        compare(widthsSpy.count, 1)
    }

    function test_alignmentsFallBackToLeft() {
        var list = makeList({ "headerAlignmentModel": [Text.AlignRight],
                              "itemsAlignmentModel": [Text.AlignRight, Text.AlignRight, Text.AlignHCenter] })
        list.forceLayout()
        compare(list.realHeaderAlignmentModel, [Text.AlignLeft, Text.AlignLeft, Text.AlignLeft])
        compare(list.realItemsAlignmentModel, [Text.AlignRight, Text.AlignRight, Text.AlignHCenter])
        compare(findChild(list, "headerCell0").horizontalAlignment, Text.AlignLeft)
    }

    function test_defaultSpacingIsHalfABaseWidth() {
        var list = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiListViewObjectsModel.qml"), testCase)
        verify(list)
        compare(list.columnSpacing, Style.baseWidth / 2)
        compare(list.layoutDelay, 50)
        compare(list.columnsNumber, 1)
    }
}
