import QtQuick 2.15
import QtTest 1.15
import "qrc:/items"
import "qrc:/widgets"

// The main-menu tile as an operator touches it.
TestCase {
    id: testCase
    name: "FunctionTile"
    when: windowShown
    visible: true
    width: 600
    height: 600

    Component {
        id: tileComponent
        FunctionTile {
            text: "Production"
            iconName: "icon-ok"
        }
    }

    SignalSpy { id: clickedSpy; signalName: "clicked" }

    function createTile() {
        var tile = createTemporaryObject(tileComponent, testCase)
        verify(tile !== null, "the tile is created")
        clickedSpy.clear()
        clickedSpy.target = tile
        return tile
    }

    function test_defaultsFollowTheStyle() {
        var tile = createTile()
        compare(tile.width, Style.mainPage.smallTileWidth)
        compare(tile.height, Style.mainPage.smallTileHeight)
        compare(tile.contentRadius, Style.mainPage.smallTileRadius)
        verify(Qt.colorEqual(tile.backgroundColor, Style.tileBackgroundColor))
        verify(tile.disableLongClicked)
        verify(tile.disableDoubleClicked)
        var text = findChild(tile, "tileText")
        verify(text !== null)
        compare(text.text, "Production")
        var glyph = findChild(tile, "tileGlyph")
        compare(glyph.name, "icon-ok")
        compare(glyph.height, tile.height / 4)
    }

    function test_clickEmitsClicked() {
        var tile = createTile()
        mouseClick(tile)
        compare(clickedSpy.count, 1)
    }

    // A hesitant, long touch still opens the function.
    function test_longPressIsAClick() {
        var tile = createTile()
        tile.pressAndHoldInterval = 50
        mousePress(tile)
        tryVerify(function () { return clickedSpy.count === 1 }, 20000)
        mouseRelease(tile)
        compare(clickedSpy.count, 1)
    }

    function test_keyboardOpensTheFunction() {
        var tile = createTile()
        tile.forceActiveFocus()
        verify(tile.activeFocus)
        keyClick(Qt.Key_Space)
        compare(clickedSpy.count, 1)
        keyClick(Qt.Key_Return)
        compare(clickedSpy.count, 2)
    }

    function test_disabledTileIgnoresTouches() {
        var tile = createTile()
        tile.forceActiveFocus()
        tile.enabled = false
        compare(tile.opacity, 0.7)
        verify(Qt.colorEqual(tile.backgroundColor, Style.tileDisabledBackgroundColor))
        mouseClick(tile)
        keyClick(Qt.Key_Space)
        compare(clickedSpy.count, 0)
        tile.enabled = true
        compare(tile.opacity, 1.0)
        mouseClick(tile)
        compare(clickedSpy.count, 1)
    }
}
