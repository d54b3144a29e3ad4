import QtQuick 2.15
import QtQuick.Controls 2.15
import "../widgets"

// The frame of every panel that opens from a main-menu tile: a rounded
// tile with the panel's glyph and title, a close button in the corner
// facing the glyph, an error line with its details, and the panel's own
// item (`content`) as body.
//
// A panel is of no use before the sequencer is available, and while it
// waits for the answer of a request it started: in both cases the body is
// hidden and a busy indicator runs (states "WaitingSequencerAvailable" and
// "WaitingReply"). Once the sequencer has been available it stays so for
// the frame.
Rectangle {
    id: root

    property string title: ""
    property string icon: ""
    // The panel's item; it is re-parented into the body.
    property Item content: null
    readonly property real contentWidth: body.width
    readonly property real contentHeight: body.height

    readonly property real smallerParentSide: parent ? Math.min(parent.width, parent.height)
                                                     : Math.min(width, height)
    property real margins: 0.05 * smallerParentSide
    property real spacing: 0.025 * smallerParentSide
    property real contentSpacing: spacing

    property bool sequencerAvailable: false
    property bool isActive: false
    property bool waitingReply: false
    property bool isValidClosing: false
    // The popup holding the frame, if any: the frame waits while it is not open.
    property Popup parentPopup: null
    readonly property bool onError: state === "Error"

    // What the error lines show; the waiting states put their own text there.
    readonly property string errorText: d.errorText
    readonly property string detailsText: d.detailsText
    // The requester of the reply being waited for (startWaiting()).
    readonly property string waitingSource: d.waitingSource

    signal sigOpened()
    signal sigClosed()
    signal sigError(string message)

    function showError(message, details) {
        d.errorText = message === undefined || message === null ? "" : String(message)
        d.detailsText = details === undefined || details === null ? "" : String(details)
        if (d.errorText !== "")
            sigError(d.errorText)
    }

    function clearError() {
        d.errorText = ""
        d.detailsText = ""
        stopWaiting()
    }

    function startWaiting(message, fromSource) {
        d.waitingMessage = message === undefined || message === null ? "" : String(message)
        d.waitingSource = fromSource === undefined || fromSource === null ? "" : String(fromSource)
        waitingReply = true
    }

    function stopWaiting() {
        d.waitingMessage = ""
        d.waitingSource = ""
        waitingReply = false
    }

    implicitWidth: 600
    implicitHeight: 800
    color: Style.tileBackgroundColor
    radius: smallerParentSide / 10

    onIsActiveChanged: d.applyActivity()
    Component.onCompleted: {
        d.adoptContent()
        if (isActive)
            d.applyActivity()
    }
    onContentChanged: d.adoptContent()

    QtObject {
        id: d

        property string errorText: ""
        property string detailsText: ""
        property string waitingMessage: ""
        property string waitingSource: ""
        readonly property real smallerSide: Math.min(root.width, root.height)
        readonly property string lineText: {
            switch (root.state) {
            case "WaitingReply":
                return waitingMessage
            case "WaitingSequencerAvailable":
                //% "Please wait: generating the run report..."
                return qsTrId("SelectSequencePanel_Please_wait__Generating_sequence_repport___")
            default:
                return errorText
            }
        }

        function takeSequencerAvailability() {
            if (typeof sequencer !== "undefined" && sequencer && sequencer.sequencerAvailable)
                root.sequencerAvailable = true
        }

        function applyActivity() {
            if (root.isActive) {
                root.clearError()
                takeSequencerAvailability()
                root.sigOpened()
            } else {
                root.sigClosed()
            }
        }

        function adoptContent() {
            if (root.content)
                root.content.parent = body
        }
    }

    Connections {
        target: typeof sequencer !== "undefined" ? sequencer : null
        ignoreUnknownSignals: true
        function onSigSequencerAvailableChange() {
            d.takeSequencerAvailability()
        }
    }

    UiGlyph {
        id: headerGlyph
        objectName: "headerGlyph"
        x: root.margins
        y: root.margins
        height: d.smallerSide / 10
        name: root.icon
        visible: root.icon !== ""
    }

    // The way back to the menu that Escape and a press beside the panel
    // give too, shown: nobody has to guess them. A panel busy with a
    // request that must not be left (a report being made) holds it.
    UiGlyph {
        id: closeButton
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: root.margins
        height: d.smallerSide / 14
        name: "icon-cancel"
        color: Style.foregroundColor
        isButton: true
        visible: root.parentPopup !== null
        enabled: visible && root.parentPopup.closePolicy !== Popup.NoAutoClose
        //% "Close"
        toolTip: qsTrId("RootTileBase_Close")
        onClicked: root.parentPopup.close()
    }

    Text {
        id: titleText
        objectName: "titleText"
        anchors.top: parent.top
        anchors.topMargin: root.margins
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.margins + (headerGlyph.visible ? headerGlyph.width + root.spacing : 0)
        anchors.rightMargin: anchors.leftMargin
        height: root.height / 10
        text: root.title
        font: Style.fontTileBig
        fontSizeMode: Text.Fit
        minimumPixelSize: Style.minimumTextSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Style.foregroundColor
    }

    Column {
        id: lines
        anchors.top: titleText.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: root.margins
        spacing: root.spacing / 2

        UiLabel {
            id: errorLine
            objectName: "errorLine"
            width: parent.width
            text: d.lineText
            isError: root.state === "Error"
            visible: text !== ""
        }

        UiLabel {
            id: detailsLine
            objectName: "detailsLine"
            width: parent.width
            text: d.detailsText
            isSmall: true
            opacity: 0.7
            visible: errorLine.visible && root.state === "Error" && text !== ""
        }
    }

    Item {
        id: body
        objectName: "body"
        x: root.margins
        y: lines.y + (errorLine.visible ? lines.height + root.contentSpacing : 0)
        width: root.width - 2 * root.margins
        height: Math.max(0, root.height - y - root.margins)
        visible: root.state === "Error" || root.state === "Ready"
    }

    UiBusyIndicator {
        id: busyIndicator
        objectName: "busyIndicator"
        anchors.centerIn: parent
        running: root.state === "WaitingReply" || root.state === "WaitingSequencerAvailable"
    }

    states: [
        State {
            name: "WaitingReply"
            when: root.waitingReply || (root.parentPopup !== null && !root.parentPopup.opened)
        },
        State {
            name: "WaitingSequencerAvailable"
            when: !root.sequencerAvailable
        },
        State {
            name: "Error"
            when: d.errorText !== ""
        },
        State {
            name: "Ready"
            when: true
        }
    ]
}
