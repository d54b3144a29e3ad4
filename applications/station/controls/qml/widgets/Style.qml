pragma Singleton
import QtQuick 2.15

// The one style every component reads. It is a Theme whose six switchable
// colours follow the active theme `current`; assigning another Theme to
// `current` switches the look of every screen at once. A theme that leaves
// a switchable colour alone keeps the default theme's value for it.
Theme {
    id: style

    // The themes on offer: the default, and a variant on purple.
    readonly property Theme themeDefault: Theme {}
    readonly property Theme theme2: Theme {
        backgroundColor: "#673ab7"
        foregroundColor: "white"
        widgetBackgroundColor: "#673ab7"
        widgetForegroundColor: "white"
    }

    // The active theme; none means the default.
    property Theme current: themeDefault

    readonly property Theme activeTheme: current ? current : themeDefault

    backgroundColor: activeTheme.backgroundColor
    foregroundColor: activeTheme.foregroundColor
    widgetBackgroundColor: activeTheme.widgetBackgroundColor
    widgetBackgroundColorLighter: activeTheme.widgetBackgroundColorLighter
    widgetBackgroundColorDarker: activeTheme.widgetBackgroundColorDarker
    widgetForegroundColor: activeTheme.widgetForegroundColor

    // The maintenance view: the topology graph drawn a little smaller than
    // in the editor, beside a fixed column for the element's own panel.
    readonly property real workspaceGraphZoomFactor: 0.78
    readonly property real workspaceGraphRightColumnWidth: 460
}
