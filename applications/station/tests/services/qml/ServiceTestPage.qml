import QtQuick 2.15
import App 1.0

// A service page as the tab loads it: it makes its own back-end, which
// loads its file, and saves that file when the tab destroys the page.
Item {
    id: page
    objectName: "ServiceTestPage"

    property BeSyslogClient backend: BeSyslogClient {}

    Component.onCompleted: application.record("pageCreated")
    Component.onDestruction: {
        application.record("pageDestroyed")
        backend.saveConfiguration()
    }
}
