import QtQuick 2.15
import QtQuick.Controls 2.15

// The tool tip every widget shows. It appears after `delay` and goes after
// `timeout`; one without text never appears.
ToolTip {
    id: tip

    signal displayed()
    signal hidden()

    delay: 500
    timeout: 5000
    z: 1000
    // No fades: the tip is there for its whole time-out, whatever style the
    // program runs with.
    enter: null
    exit: null

    // Shows the tip when it has something to say; true when it will show.
    function canShow() {
        if (text.length === 0)
            return false
        open()
        return true
    }

    function hideNow() {
        close()
    }

    // Lets a tip on the screen run its course, then hides it; a tip not yet
    // on the screen is dropped at once.
    function hideAfterShow() {
        if (!opened || timeout <= 0)
            hideNow()
    }

    QtObject {
        id: d
        property bool shown: false
    }

    // However it was asked for, a tip without text is closed again before
    // it is drawn, and tells nobody it was there.
    onOpened: {
        if (text.length === 0) {
            close()
            return
        }
        d.shown = true
        displayed()
    }
    onClosed: {
        if (d.shown) {
            d.shown = false
            hidden()
        }
    }

    contentItem: Text {
        text: tip.text
        font: Style.fontH3
        color: Style.velmarBleuClair
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        color: Style.velmarGrisTresClair
        border.color: Style.field.borderColorNormal
        border.width: Style.field.borderSizeNormal
        radius: Style.baseHeight / 2
    }
}
