import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// Three drawers as an accordion: the owner keeps the open index, the
// drawers ask for changes with their clicks.
TestCase {
    id: testCase
    name: "UiDrawerItem"
    when: windowShown
    visible: true
    width: 400
    height: 600

    Column {
        id: accordion
        width: 400
        property int openIndex: -1
        property var clicks: []

        Repeater {
            id: drawers
            model: 3

            UiDrawerItem {
                objectName: "drawer" + index
                width: accordion.width
                myIndex: index
                currentIndex: accordion.openIndex
                title: "Section " + index
                animationDuration: 0
                expandedContent: index === 2 ? null : expandedComponent
                collapsedContent: index === 0 ? collapsedComponent : null
                onClicked: {
                    accordion.clicks.push([index, currentlyExpanded])
                    accordion.openIndex = currentlyExpanded ? -1 : index
                }
            }
        }
    }

    Component {
        id: expandedComponent
        Rectangle { objectName: "expandedBody"; height: 150; color: "lightblue" }
    }

    Component {
        id: collapsedComponent
        Rectangle { objectName: "collapsedBody"; height: 20; color: "grey" }
    }

    function drawer(i) {
        return drawers.itemAt(i)
    }

    function init() {
        accordion.openIndex = -1
        accordion.clicks = []
    }

    function test_defaults() {
        var fresh = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiDrawerItem.qml"), testCase)
        verify(fresh)
        compare(fresh.title, "Settings Section")
        compare(fresh.headerHeight, 40)
        compare(fresh.animationDuration, 200)
        compare(fresh.contentSpacing, Style.baseHeight / 2)
        compare(fresh.expanded, false)
        compare(fresh.height, 40)
    }

    function test_accordionClicks() {
        mouseClick(findChild(drawer(1), "drawerHeader"))
        compare(accordion.clicks, [[1, false]])
        compare(drawer(1).expanded, true)
        compare(findChild(drawer(1), "drawerToggle").text, "\u25B2")
        compare(findChild(drawer(0), "drawerToggle").text, "\u25BC")

        // Opening another closes the first.
        mouseClick(findChild(drawer(0), "drawerToggle"))
        compare(accordion.clicks, [[1, false], [0, false]])
        compare(drawer(0).expanded, true)
        compare(drawer(1).expanded, false)

        // Clicking the open one closes it.
        mouseClick(findChild(drawer(0), "drawerHeader"))
        compare(accordion.clicks[2], [0, true])
        compare(drawer(0).expanded, false)
        compare(drawer(1).expanded, false)
        compare(drawer(2).expanded, false)
    }

    function test_keyboard() {
        findChild(drawer(2), "drawerHeader").forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(drawer(2).expanded, true)
        keyClick(Qt.Key_Return)
        compare(drawer(2).expanded, false)
        compare(accordion.clicks, [[2, false], [2, true]])
    }

    function test_heights() {
        var spacing = Style.baseHeight / 2
        // Closed: the header, plus the closed content where there is one.
        tryCompare(drawer(0), "height", 40 + spacing + 20)
        tryCompare(drawer(1), "height", 40)
        accordion.openIndex = 1
        tryCompare(drawer(1), "height", 40 + spacing + 150)
        tryCompare(drawer(0), "height", 40 + spacing + 20)
        verify(findChild(drawer(1), "expandedBody") !== null)
        // An open drawer without content keeps room all the same.
        accordion.openIndex = 2
        tryCompare(drawer(2), "height", 40 + 100)
        tryCompare(drawer(1), "height", 40)
    }

    function test_contentFadesIn() {
        drawer(1).animationDuration = 40
        accordion.openIndex = 1
        var content = findChild(drawer(1), "drawerContent")
        verify(content.opacity < 1)
        tryCompare(content, "opacity", 1)
        tryCompare(drawer(1), "height", 40 + Style.baseHeight / 2 + 150)
        drawer(1).animationDuration = 0
    }
}
