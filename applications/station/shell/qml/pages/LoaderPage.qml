import QtQuick 2.15
import Station.Controls 1.0

// A page whose screen lives in a file of its own (the configuration
// screen, the sequence editor): the file is loaded by URL, so that the root
// page builds even while that screen is missing. The loaded screen asks to
// leave through its sigQuitPage.
UiBasePage {
    id: page

    property url pageSource
    property var pageProperties: ({})
    readonly property alias screen: screenLoader.item

    Loader {
        id: screenLoader
        anchors.fill: parent
        focus: true
        Component.onCompleted: setSource(page.pageSource, page.pageProperties)
        onStatusChanged: if (status === Loader.Error) application.log("ERROR: page not loaded: " + page.pageSource)
        // A screen that follows its activity is active while its page is.
        onLoaded: {
            if ("isActive" in item)
                item.isActive = Qt.binding(function() { return page.isActive })
        }
    }

    Connections {
        target: screenLoader.item
        ignoreUnknownSignals: true
        function onSigQuitPage() { page.sigQuitPage() }
    }
}
