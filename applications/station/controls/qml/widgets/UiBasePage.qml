import QtQuick 2.15
import App 1.0

// The base of the full-screen pages: their background, their common
// measures, and their guard: a page reserved to some rights asks to be left
// as soon as the logged user no longer holds them.
Rectangle {
    id: page

    property bool isActive: false
    property real leftColumnWidth: width * Style.productionLeftColumnFactor
    property real topRowHeight: 10 * Style.baseHeight
    property real spacing: Style.baseWidth
    property real margins: Style.baseWidth
    property real buttonsSpacing: 1.5 * Style.baseWidth
    property real buttonHeight: 8 * Style.baseHeight
    property int animationDuration: Style.animationDuration
    property string pageAccessRights: AppRights.C_usNoRestriction

    // The page asks its owner to close it.
    signal sigQuitPage()
    // The logged user may no longer see the page.
    signal pageHasToQuit()

    color: Style.tilesPageBackgroundColor

    Connections {
        target: typeof accessControlManager !== "undefined" ? accessControlManager : null
        enabled: page.pageAccessRights !== AppRights.C_usNoRestriction
        ignoreUnknownSignals: true

        function onSigCurrentLoggedUserChanged() {
            if (!accessControlManager.isLoggedUserAllowed(page.pageAccessRights))
                page.pageHasToQuit()
        }
    }
}
