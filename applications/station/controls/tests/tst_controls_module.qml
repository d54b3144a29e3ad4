import QtQuick 2.15
import QtTest 1.15
import Station.Controls 1.0
import "qrc:/widgets" as Widgets
import "qrc:/items" as Items

// The widget library as the module Station.Controls: a screen importing it
// by name and a plug-in panel importing the library's folder reach the same
// types and the same style, so that a theme switched on one side shows on
// the other.
TestCase {
    id: testCase
    name: "ControlsModule"
    when: windowShown

    UiButton { id: moduleButton }
    Widgets.UiButton { id: folderButton }
    FunctionTile { id: moduleTile }
    Items.FunctionTile { id: folderTile }

    function typeName(object) {
        return String(object).split("(")[0]
    }

    function cleanup() {
        Style.current = Style.themeDefault
    }

    function test_oneStyle() {
        verify(Style === Widgets.Style, "the module's Style is the library's singleton")
        Style.current = Style.theme2
        compare(Widgets.Style.current, Style.theme2)
        Widgets.Style.current = Style.themeDefault
        compare(Style.current, Style.themeDefault)
    }

    function test_sameTypes_data() {
        return [
            { tag: "widget", fromModule: moduleButton, fromFolder: folderButton },
            { tag: "item", fromModule: moduleTile, fromFolder: folderTile },
        ]
    }

    function test_sameTypes(data) {
        verify(typeName(data.fromModule).length > 0)
        compare(typeName(data.fromModule), typeName(data.fromFolder))
    }

    // The tree view is part of the module too.
    function test_treeView() {
        var view = Qt.createQmlObject("import Station.Controls 1.0; TreeView {}", testCase)
        verify(view !== null)
        view.destroy()
    }
}
