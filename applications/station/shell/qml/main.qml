import QtQuick 2.15
import QtQuick.Window 2.15
import App 1.0
import "pages"

// The station's one window: the root page, sized and shown as the
// application says. Any focus change on the menu or the production screen
// counts as user activity for the automatic logout.
Window {
    id: mainWindow
    objectName: "MainWindow"

    property bool closeRequested: false

    x: application.windowRect.x
    y: application.windowRect.y
    width: application.windowRect.width
    height: application.windowRect.height
    visibility: application.windowVisibilityMode
    visible: true
    color: "black"
    title: beConfig.appName + " " + application.version
    opacity: rootPage.opacity

    onActiveFocusItemChanged: {
        if (application.isCurrentFunctionMode(AppData.CeAfmWelcome)
                || application.isCurrentFunctionMode(AppData.CeAfmProduction))
            accessControlManager.updateLogoutTimer()
    }

    // The first close request asks for a soft reboot; later ones are taken
    // without asking again.
    onClosing: {
        close.accepted = true
        if (mainWindow.closeRequested)
            return
        mainWindow.closeRequested = true
        application.quitApplication(2)
    }

    // A click no child takes gives the focus back to the root page.
    MouseArea {
        anchors.fill: parent
        onPressed: {
            rootPage.forceActiveFocus()
            mouse.accepted = false
        }
    }

    RootPage {
        id: rootPage
        anchors.fill: parent
        focus: true
    }
}
