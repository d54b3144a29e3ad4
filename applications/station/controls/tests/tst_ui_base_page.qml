import QtQuick 2.15
import QtTest 1.15
import App 1.0
import "qrc:/widgets"

// The page's guard over the logged user's rights, driven through the
// access control the pages listen to.
TestCase {
    id: testCase
    name: "UiBasePage"
    when: windowShown
    width: 800
    height: 600

    Component {
        id: pageComponent
        UiBasePage {
            width: 800
            height: 600
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "pageHasToQuit" }
    }

    function makePage(properties) {
        var page = createTemporaryObject(pageComponent, testCase, properties || {})
        verify(page)
        var spy = createTemporaryObject(spyComponent, testCase, { target: page })
        return { page: page, spy: spy }
    }

    function init() {
        accessControlManager.logIn("Ann", "O")
    }

    function cleanupTestCase() {
        accessControlManager.logOut()
    }

    function test_defaults() {
        var made = makePage()
        compare(made.page.pageAccessRights, AppRights.C_usNoRestriction)
        compare(made.page.leftColumnWidth, 800 * Style.productionLeftColumnFactor)
        compare(made.page.topRowHeight, 10 * Style.baseHeight)
        compare(made.page.spacing, Style.baseWidth)
        compare(made.page.margins, Style.baseWidth)
        compare(made.page.buttonsSpacing, 1.5 * Style.baseWidth)
        compare(made.page.buttonHeight, 8 * Style.baseHeight)
        compare(made.page.animationDuration, Style.animationDuration)
        verify(Qt.colorEqual(made.page.color, Style.tilesPageBackgroundColor))
    }

    function test_noRestrictionIgnoresUserChanges() {
        var made = makePage()
        accessControlManager.logIn("Bob", "")
        accessControlManager.logOut()
        accessControlManager.logIn("Carl", "Q")
        compare(made.spy.count, 0)
    }

    function test_userChanges_data() {
        return [
            { tag: "user with the right", rights: "F", user: "Dora", roles: "OF", quits: 0 },
            { tag: "user with one of the rights", rights: "FM", user: "Dora", roles: "M", quits: 0 },
            { tag: "user without the right", rights: "F", user: "Eve", roles: "OR", quits: 1 },
            { tag: "nobody logged in", rights: "F", user: "", roles: "", quits: 1 }
        ]
    }

    function test_userChanges(data) {
        var made = makePage({ pageAccessRights: data.rights })
        if (data.user.length > 0)
            accessControlManager.logIn(data.user, data.roles)
        else
            accessControlManager.logOut()
        compare(made.spy.count, data.quits)
    }

    function test_rightsSetLater() {
        var made = makePage()
        accessControlManager.logIn("Eve", "O")
        compare(made.spy.count, 0)
        made.page.pageAccessRights = "F"
        accessControlManager.logIn("Eve", "O")
        compare(made.spy.count, 1)
        made.page.pageAccessRights = AppRights.C_usNoRestriction
        accessControlManager.logIn("Eve", "O")
        compare(made.spy.count, 1)
    }
}
