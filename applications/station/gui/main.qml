import QtQuick 2.15
import QtQuick.Window 2.15

// The station's root window. The screens, the header and the message bar
// come into it with the application object.
Window {
    id: root
    objectName: "mainWindow"
    title: "Station"
    width: 1920
    height: 1080
    visible: true
}
