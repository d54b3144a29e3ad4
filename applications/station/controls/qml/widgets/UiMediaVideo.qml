import QtQuick 2.15
import QtMultimedia 5.15

// The video content of a media view: loaded and played at once, fitted
// with its aspect ratio kept, endlessly when it loops. The media view
// loads it on demand, so that a station without the multimedia module
// loses its videos only.
Item {
    id: root

    property url source
    property bool loopPlay: false

    // Where the picture is drawn, in this item's coordinates.
    readonly property rect paintedRect: output.contentRect
    readonly property alias player: player

    signal loaded(bool doneOk)

    // A file that fails is told both as an invalid media and as an error:
    // each source is told once.
    property bool told: false
    onSourceChanged: told = false

    function tell(doneOk) {
        if (told)
            return
        told = true
        loaded(doneOk)
    }

    MediaPlayer {
        id: player
        source: root.source
        autoPlay: true
        loops: root.loopPlay ? MediaPlayer.Infinite : 1
        onStatusChanged: {
            if (status === MediaPlayer.Loaded)
                root.tell(true)
            else if (status === MediaPlayer.InvalidMedia)
                root.tell(false)
        }
        onError: root.tell(false)
    }

    VideoOutput {
        id: output
        objectName: "videoOutput"
        anchors.fill: parent
        source: player
        fillMode: VideoOutput.PreserveAspectFit
    }
}
