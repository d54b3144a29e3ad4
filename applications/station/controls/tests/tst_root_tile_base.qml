import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/items"

// The frame of the panels opened from the main menu, against the fake
// sequencer, which a test makes available.
TestCase {
    id: testCase
    name: "RootTileBase"
    when: windowShown
    visible: true
    width: 800
    height: 900

    Component {
        id: frameComponent
        RootTileBase {
            title: "Select a sequence"
            icon: "icon-ok"
            content: Rectangle {
                objectName: "panelBody"
                anchors.fill: parent
                color: "red"
            }
        }
    }

    Component {
        id: popupComponent
        Popup {
            id: popup
            property alias frame: popupFrame
            width: 600
            height: 800
            RootTileBase {
                id: popupFrame
                anchors.fill: parent
                parentPopup: popup
            }
        }
    }

    SignalSpy { id: openedSpy; signalName: "sigOpened" }
    SignalSpy { id: closedSpy; signalName: "sigClosed" }
    SignalSpy { id: errorSpy; signalName: "sigError" }

    function init() {
        sequencer.sequencerAvailable = false
    }

    function cleanup() {
        sequencer.sequencerAvailable = false
    }

    function createFrame(properties) {
        var frame = createTemporaryObject(frameComponent, testCase, properties || {})
        verify(frame !== null, "the frame is created")
        openedSpy.clear(); openedSpy.target = frame
        closedSpy.clear(); closedSpy.target = frame
        errorSpy.clear(); errorSpy.target = frame
        return frame
    }

    function test_defaults() {
        var frame = createFrame()
        compare(frame.implicitWidth, 600)
        compare(frame.implicitHeight, 800)
        compare(frame.sequencerAvailable, false)
        compare(frame.isActive, false)
        compare(frame.waitingReply, false)
        compare(frame.isValidClosing, false)
        compare(frame.parentPopup, null)
        var smaller = Math.min(testCase.width, testCase.height)
        compare(frame.margins, smaller * 0.05)
        compare(frame.spacing, smaller * 0.025)
        compare(frame.contentSpacing, frame.spacing)
        compare(frame.radius, smaller / 10)
        compare(findChild(frame, "panelBody").parent, findChild(frame, "body"))
    }

    // Opened before the sequencer is there: the waiting line and the
    // spinner, then the body as soon as the sequencer becomes available.
    function test_waitsForTheSequencer() {
        var frame = createFrame()
        frame.isActive = true
        compare(openedSpy.count, 1)
        compare(frame.state, "WaitingSequencerAvailable")
        var line = findChild(frame, "errorLine")
        compare(line.text, qsTrId("SelectSequencePanel_Please_wait__Generating_sequence_repport___"))
        verify(line.visible)
        verify(findChild(frame, "busyIndicator").running)
        verify(!findChild(frame, "body").visible)

        sequencer.sequencerAvailable = true
        tryCompare(frame, "state", "Ready")
        verify(frame.sequencerAvailable)
        verify(findChild(frame, "body").visible)
        verify(findChild(frame, "panelBody").visible)
        verify(!findChild(frame, "busyIndicator").running)
        verify(!line.visible)

        // Once available, the frame keeps it.
        sequencer.sequencerAvailable = false
        compare(frame.sequencerAvailable, true)
        compare(frame.state, "Ready")
    }

    function test_headerShowsTheTitleAndGlyph() {
        var frame = createFrame()
        compare(findChild(frame, "titleText").text, "Select a sequence")
        var glyph = findChild(frame, "headerGlyph")
        compare(glyph.name, "icon-ok")
        verify(glyph.visible)
        compare(glyph.x, frame.margins)
        compare(glyph.y, frame.margins)
        compare(findChild(frame, "titleText").height, frame.height / 10)
        var indicator = findChild(frame, "busyIndicator")
        fuzzyCompare(indicator.x + indicator.width / 2, frame.width / 2, 1)
        fuzzyCompare(indicator.y + indicator.height / 2, frame.height / 2, 1)
        var body = findChild(frame, "body")
        compare(body.width, frame.width - 2 * frame.margins)
        compare(frame.contentWidth, body.width)
        compare(frame.contentHeight, body.height)
    }

    // An error raised while the sequencer is still missing waits behind the
    // waiting line and shows once the sequencer is there.
    function test_errorWaitsForTheSequencer() {
        var frame = createFrame({ isActive: true })
        frame.showError("No sequence found", "The folder is empty")
        compare(errorSpy.count, 1)
        compare(frame.state, "WaitingSequencerAvailable")
        verify(!frame.onError)
        compare(findChild(frame, "errorLine").text,
                qsTrId("SelectSequencePanel_Please_wait__Generating_sequence_repport___"))
        verify(!findChild(frame, "detailsLine").visible)
        verify(!findChild(frame, "body").visible)

        sequencer.sequencerAvailable = true
        tryCompare(frame, "state", "Error")
        compare(findChild(frame, "errorLine").text, "No sequence found")
        compare(findChild(frame, "detailsLine").text, "The folder is empty")
        verify(findChild(frame, "detailsLine").visible)
        verify(findChild(frame, "body").visible)
    }

    // A sequencer already available when the frame opens is taken at once.
    function test_takesAnAvailableSequencerWhenOpened() {
        sequencer.sequencerAvailable = true
        var frame = createFrame()
        compare(frame.state, "WaitingSequencerAvailable")
        frame.isActive = true
        compare(frame.state, "Ready")
        frame.isActive = false
        compare(closedSpy.count, 1)
        compare(openedSpy.count, 1)
    }

    function test_errorLinesAndClearing() {
        sequencer.sequencerAvailable = true
        var frame = createFrame({ isActive: true })
        frame.showError("No sequence found", "The folder is empty")
        compare(errorSpy.count, 1)
        compare(errorSpy.signalArguments[0][0], "No sequence found")
        compare(frame.state, "Error")
        verify(frame.onError)
        var line = findChild(frame, "errorLine")
        var details = findChild(frame, "detailsLine")
        compare(line.text, "No sequence found")
        verify(line.isError)
        compare(details.text, "The folder is empty")
        verify(details.visible)
        compare(details.opacity, 0.7)
        verify(findChild(frame, "body").visible, "an error leaves the body usable")

        // The body moves down below the lines shown.
        var body = findChild(frame, "body")
        var errorBodyY = body.y
        frame.clearError()
        compare(frame.state, "Ready")
        verify(!frame.onError)
        verify(!line.visible)
        verify(!details.visible)
        verify(body.y < errorBodyY)

        // Reopening the frame clears an error left from before.
        frame.showError("Again", "")
        verify(!details.visible, "no details line without details")
        frame.isActive = false
        frame.isActive = true
        compare(frame.state, "Ready")
    }

    function test_waitingForAReply() {
        sequencer.sequencerAvailable = true
        var frame = createFrame({ isActive: true })
        frame.startWaiting("Loading the sequence", "ui_operator:123")
        verify(frame.waitingReply)
        compare(frame.state, "WaitingReply")
        compare(frame.waitingSource, "ui_operator:123")
        compare(findChild(frame, "errorLine").text, "Loading the sequence")
        verify(findChild(frame, "busyIndicator").running)
        verify(!findChild(frame, "body").visible)
        frame.stopWaiting()
        compare(frame.state, "Ready")
        compare(frame.waitingSource, "")

        frame.startWaiting("Loading", "x")
        frame.clearError()
        verify(!frame.waitingReply, "clearing ends waiting")
    }

    // Inside a popup the frame waits while the popup is not open.
    function test_waitsWhileItsPopupIsClosed() {
        sequencer.sequencerAvailable = true
        var popup = createTemporaryObject(popupComponent, testCase)
        verify(popup !== null)
        var frame = popup.frame
        compare(frame.parentPopup, popup)
        frame.isActive = true
        compare(frame.state, "WaitingReply")
        popup.open()
        tryCompare(frame, "state", "Ready")
        popup.close()
        tryCompare(frame, "state", "WaitingReply")
    }
}
