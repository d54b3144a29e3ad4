import QtQuick 2.15
import QtTest 1.15
import "qrc:/items"
import "qrc:/widgets"

// The sequence status badge and the clock of the production page.
TestCase {
    id: testCase
    name: "ProductionStatusItems"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component {
        id: badgeComponent
        ProductionSequenceStatusItem {}
    }

    Component {
        id: clockComponent
        DateTimeLabel {
            width: 300
        }
    }

    function test_badge_data() {
        return [
            { tag: "notStarted", color: Style.paletteColorInactiveGray, text: "ProdTileInfos_Not_started", icon: "icon-stop-circle" },
            { tag: "inProgress", color: Style.paletteColorMediumGray, text: "ProdTileInfos_In_progress", icon: "icon-play-circled" },
            { tag: "paused", color: Style.paletteColorOrange, text: "ProdTileInfos_Paused", icon: "icon-pause-circle" },
            { tag: "success", color: Style.paletteColorSuccessGreen, text: "ProdTileInfos_Success", icon: "icon-ok-circled" },
            { tag: "failure", color: Style.paletteColorRed, text: "ProdTileInfos_Failure", icon: "icon-cancel-circled" },
        ]
    }

    function test_badge(data) {
        var badge = createTemporaryObject(badgeComponent, testCase, { sequenceStatus: data.tag })
        verify(badge !== null)
        verify(Qt.colorEqual(badge.statusColor, data.color))
        compare(badge.statusText, qsTrId(data.text))
        compare(badge.iconName, data.icon)

        // Normal mode: the coloured block with the text in white.
        compare(badge.height, Style.prodTiles.rowHeight)
        compare(badge.width, Style.prodTiles.status.width)
        var block = findChild(badge, "statusBlock")
        verify(block.visible)
        verify(Qt.colorEqual(block.color, data.color))
        compare(findChild(badge, "statusText").text, qsTrId(data.text))
        verify(Qt.colorEqual(findChild(badge, "statusText").color, "white"))
        verify(!findChild(badge, "statusGlyph").visible)

        // Compact mode: the glyph in the colour, the text as its tool tip.
        badge.compactMode = true
        compare(badge.width, badge.height)
        verify(!block.visible)
        var glyph = findChild(badge, "statusGlyph")
        verify(glyph.visible)
        compare(glyph.name, data.icon)
        verify(Qt.colorEqual(glyph.color, data.color))
        compare(glyph.toolTip, qsTrId(data.text))
    }

    // In compact mode the text shows as a tool tip while the pointer rests on the glyph.
    function test_compactBadgeShowsItsTextOnHover() {
        var badge = createTemporaryObject(badgeComponent, testCase, { sequenceStatus: "paused", compactMode: true })
        var tip = findChild(badge, "glyphToolTip")
        verify(tip !== null)
        compare(tip.delay, 500)
        tip.delay = 0
        verify(!tip.visible)
        mouseMove(findChild(badge, "statusGlyph"), badge.width / 2, badge.height / 2)
        tryCompare(tip, "visible", true)
        compare(tip.text, qsTrId("ProdTileInfos_Paused"))
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryCompare(tip, "visible", false)
    }

    function test_badgeDefaultsAndUnknownStatus() {
        var badge = createTemporaryObject(badgeComponent, testCase)
        compare(badge.sequenceStatus, "notStarted")
        compare(badge.compactMode, false)
        badge.sequenceStatus = "exploded"
        compare(badge.statusText, "exploded", "an unknown status is shown as it is")
        compare(badge.iconName, "")
    }

    function test_clockColonBlinksWithTheSeconds() {
        var clock = createTemporaryObject(clockComponent, testCase)
        verify(clock !== null)
        compare(clock.implicitHeight, 64)
        verify(Qt.colorEqual(clock.textColor, "black"))
        dateTime.set(new Date(2026, 0, 2, 3, 4, 6))
        compare(findChild(clock, "hoursText").text, "03")
        compare(findChild(clock, "minutesText").text, "04")
        verify(clock.colonShown)
        dateTime.set(new Date(2026, 0, 2, 3, 4, 7))
        verify(!clock.colonShown)
        compare(findChild(clock, "colonText").opacity, 0)
        dateTime.set(new Date(2026, 0, 2, 3, 5, 8))
        verify(clock.colonShown)
        compare(findChild(clock, "minutesText").text, "05")
        verify(!findChild(clock, "secondsText").visible)
        verify(!findChild(clock, "dateText").visible)
    }

    function test_clockWithSecondsAndDate() {
        var clock = createTemporaryObject(clockComponent, testCase, { displaySeconds: true, displayDate: true, height: 100 })
        dateTime.set(new Date(2026, 4, 17, 13, 45, 9))
        var seconds = findChild(clock, "secondsText")
        verify(seconds.visible)
        compare(seconds.text, "13:45:09")
        verify(!clock.colonShown, "no blinking colon beside the seconds")
        var date = findChild(clock, "dateText")
        verify(date.visible)
        compare(date.text, "17/05/2026")
        compare(date.height, 30)
        compare(seconds.parent.height, 70)

        clock.backgroudColor = "navy"
        verify(Qt.colorEqual(clock.color, "navy"))
    }
}
