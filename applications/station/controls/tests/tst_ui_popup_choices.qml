import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The choice popup as an operator answers it: keys, buttons, the scanned
// validate command and the countdown, and the waiting mode a handler
// switches on.
TestCase {
    id: testCase
    name: "UiPopupChoices"
    when: windowShown
    visible: true
    width: 1600
    height: 1000

    Component {
        id: choicesComponent
        UiPopupChoices {
            countdownInterval: 10
        }
    }

    SignalSpy { id: validationSpy; signalName: "validationClicked" }

    function makeChoices(properties) {
        var popup = createTemporaryObject(choicesComponent, testCase, properties || {})
        verify(popup)
        validationSpy.target = popup
        validationSpy.clear()
        return popup
    }

    function showThree(popup) {
        popup.show(["Retry", "Skip", "Abort"], "The tool did not answer")
        tryCompare(popup, "opened", true)
        // The buttons row is laid out at the next polish.
        tryVerify(function() { return button(popup, 2).x > button(popup, 1).x && button(popup, 1).x > 0 })
    }

    function button(popup, index) {
        return findChild(popup.contentItem, "choiceButton" + index)
    }

    function test_keysAnswerWithTheFirstAndTheLastButton_data() {
        return [
            { tag: "Enter", key: Qt.Key_Enter, choice: 0 },
            { tag: "Return", key: Qt.Key_Return, choice: 0 },
            { tag: "Escape", key: Qt.Key_Escape, choice: 2 }
        ]
    }

    function test_keysAnswerWithTheFirstAndTheLastButton(data) {
        var popup = makeChoices()
        showThree(popup)
        compare(popup.buttonsCount, 3)
        compare(popup.okButtonIndex, 0)
        compare(popup.cancelButtonIndex, 2)
        keyClick(data.key)
        compare(validationSpy.count, 1)
        compare(validationSpy.signalArguments[0][0], data.choice)
        tryCompare(popup, "visible", false)
        compare(popup.messageText, "")
    }

    function test_aButtonAnswersWithItsIndex() {
        var popup = makeChoices()
        showThree(popup)
        compare(button(popup, 1).title, "Skip")
        mouseClick(button(popup, 1))
        compare(validationSpy.signalArguments[0][0], 1)
        tryCompare(popup, "visible", false)
    }

    function test_theCountdownAnswersOk() {
        var popup = makeChoices({ "autoValidationTimeout": 5 })
        var seen = []
        var bar = findChild(popup.contentItem, "countdownProgress")
        popup.remainingSecondsChanged.connect(function() { seen.push(popup.remainingSeconds) })
        popup.show(["Retry", "Skip", "Abort"], "The tool did not answer")
        compare(findChild(popup.contentItem, "countdownLabel").text, "5 s")
        compare(bar.value, 0)
        verify(findChild(popup.contentItem, "countdownArea").visible)
        validationSpy.wait()
        compare(validationSpy.count, 1)
        compare(validationSpy.signalArguments[0][0], 0)
        compare(seen, [5, 4, 3, 2, 1, 0])
        compare(bar.value, 1)
        tryCompare(popup, "visible", false)
    }

    function test_anOperatorAnswerStopsTheCountdown() {
        var popup = makeChoices({ "autoValidationTimeout": 5, "countdownInterval": 1000 })
        showThree(popup)
        keyClick(Qt.Key_Escape)
        compare(validationSpy.count, 1)
        compare(validationSpy.signalArguments[0][0], 2)
        verify(!findChild(popup, "countdownTimer").running)
    }

    function test_namedDefaultsHoldForLaterQuestions() {
        var popup = makeChoices()
        popup.show(["A", "B", "C"], "first", "", [], 1, 0)
        tryCompare(popup, "opened", true)
        compare(popup.okButtonIndex, 1)
        compare(popup.cancelButtonIndex, 0)
        keyClick(Qt.Key_Return)
        compare(validationSpy.signalArguments[0][0], 1)

        // Out of range: the earlier names stay.
        popup.show(["A", "B", "C"], "second", "", [], 7, -3)
        tryCompare(popup, "opened", true)
        compare(popup.okButtonIndex, 1)
        compare(popup.cancelButtonIndex, 0)
        keyClick(Qt.Key_Escape)
        compare(validationSpy.signalArguments[1][0], 0)
    }

    function test_withoutChoicesThereIsOneOkButton() {
        var popup = makeChoices()
        popup.show([], "Done")
        tryCompare(popup, "opened", true)
        compare(popup.buttonsCount, 1)
        compare(button(popup, 0).title, qsTrId("ValidationButton_OK"))
        compare(button(popup, 0).iconName, "icon-ok")
        compare(popup.okButtonIndex, 0)
        compare(popup.cancelButtonIndex, 0)
    }

    function test_iconsMayGiveMoreButtonsThanTexts() {
        var popup = makeChoices()
        popup.show(["Yes"], "?", "", ["icon-ok", "icon-cancel"])
        tryCompare(popup, "opened", true)
        compare(popup.buttonsCount, 2)
        compare(button(popup, 1).iconName, "icon-cancel")
        compare(button(popup, 1).title, "")
    }

    function test_validateOutOfTheButtonsMeansOk() {
        var popup = makeChoices()
        popup.show(["A", "B", "C"], "?", "", [], 1)
        tryCompare(popup, "opened", true)
        popup.validate(9)
        compare(validationSpy.signalArguments[0][0], 1)
    }

    function test_theScannedValidateCommandAnswersOkWhileOpen() {
        var popup = makeChoices()
        application.sigCmdCbValidate()
        compare(validationSpy.count, 0)
        showThree(popup)
        application.sigCmdCbValidate()
        compare(validationSpy.count, 1)
        compare(validationSpy.signalArguments[0][0], 0)
    }

    Component {
        id: waitingComponent
        UiPopupChoices {
            countdownInterval: 10
            autoValidationTimeout: 3
            // The owner starts its action and waits for it with the popup.
            onValidationClicked: if (choiceIndex === 0) waiting = true
        }
    }

    function test_waitingInsideTheHandlerKeepsThePopupWithOnlyCancel() {
        var popup = createTemporaryObject(waitingComponent, testCase)
        validationSpy.target = popup
        validationSpy.clear()
        showThree(popup)
        keyClick(Qt.Key_Return)
        compare(validationSpy.count, 1)
        verify(popup.waiting)
        verify(popup.opened)
        verify(!findChild(popup, "countdownTimer").running)
        verify(!findChild(popup.contentItem, "countdownArea").visible)
        verify(findChild(popup.contentItem, "waitingIndicator").running)
        verify(!button(popup, 0).enabled)
        verify(!button(popup, 1).enabled)
        verify(button(popup, 2).enabled)
        compare(popup.messageText, "The tool did not answer")

        // Enter and the scanned command are ignored while waiting.
        keyClick(Qt.Key_Return)
        application.sigCmdCbValidate()
        compare(validationSpy.count, 1)

        // Leaving the waiting mode while open counts down again in full.
        popup.waiting = false
        verify(findChild(popup, "countdownTimer").running)
        compare(popup.remainingSeconds, 3)
        popup.waiting = true
        popup.hide()
        tryCompare(popup, "visible", false)
        verify(!popup.waiting)
        compare(validationSpy.count, 1)
    }

    function test_escapeWhileWaitingGivesTheCancelAnswer() {
        var popup = createTemporaryObject(waitingComponent, testCase)
        validationSpy.target = popup
        validationSpy.clear()
        showThree(popup)
        keyClick(Qt.Key_Return)
        verify(popup.waiting)
        keyClick(Qt.Key_Escape)
        compare(validationSpy.count, 2)
        compare(validationSpy.signalArguments[1][0], 2)
        verify(popup.opened)
    }

    function test_sizeFollowsItsContent() {
        var popup = makeChoices()
        showThree(popup)
        verify(popup.width >= popup.minWidth + 6 * popup.popupMargins)
        verify(popup.height <= popup.maxHeight)
        verify(popup.height >= 80)
        var lines = []
        for (var i = 0; i < 200; ++i)
            lines.push("line " + i)
        popup.show(["A"], lines.join("<br>"))
        tryCompare(popup, "opened", true)
        // The text scrolls within half of the height allowed.
        var area = findChild(popup.contentItem, "messageArea")
        tryCompare(area, "height", popup.maxHeight / 2)
        verify(area.interactive)
        tryVerify(function() { return popup.height > popup.maxHeight / 2 })
        verify(popup.height <= popup.maxHeight)
    }

    // Pictures written to disk for the picture cases, by their size.
    Rectangle { id: swatch; width: 300; height: 150; color: "green" }

    function writePicture(fileName, width, height) {
        swatch.width = width
        swatch.height = height
        var path = pdfFixture.missingFile(fileName)
        var saved = false
        verify(swatch.grabToImage(function(result) { saved = result.saveToFile(path) }))
        tryVerify(function() { return saved })
        return path
    }

    function test_aPictureIsShownAboveTheQuestion_data() {
        return [
            { tag: "path on disk", source: function(path) { return path } },
            { tag: "file URL", source: function(path) { return "file://" + path } }
        ]
    }

    function test_aPictureIsShownAboveTheQuestion(data) {
        var path = writePicture("question.png", 300, 150)
        var popup = makeChoices()
        popup.show(["A", "B"], "Is the part in place?", data.source(path))
        tryCompare(popup, "opened", true)
        var picture = findChild(popup.contentItem, "choicesImage")
        tryCompare(picture, "visible", true)
        compare(picture.height, 150)
        compare(picture.width, 300)
        // A question without a picture hides it again.
        popup.show(["A", "B"], "And now?")
        verify(!picture.visible)
        compare(picture.height, 0)
    }

    // The popup takes the width of a wide picture shown at its height, up to
    // the width a message may take, whatever its other limits do.
    function test_aWidePictureWidensThePopup() {
        var path = writePicture("wide.png", 1200, 400)
        var popup = makeChoices()
        popup.show(["A"], "Wide", path)
        tryCompare(popup, "opened", true)
        var picture = findChild(popup.contentItem, "choicesImage")
        tryCompare(picture, "visible", true)
        var height = Math.min(300, 0.4 * popup.maxHeight)
        compare(picture.height, height)
        var shown = Math.min(1200 * height / 400, 0.9 * Style.implicitWidth)
        fuzzyCompare(picture.width, shown, 0.5)
        fuzzyCompare(popup.width, Math.max(popup.minWidth, shown) + 6 * popup.popupMargins, 0.5)
        popup.minWidth = shown + 100
        fuzzyCompare(popup.width, shown + 100 + 6 * popup.popupMargins, 0.5)
        popup.minWidth = 100
        fuzzyCompare(popup.width, shown + 6 * popup.popupMargins, 0.5)
    }

    function test_defaults() {
        var popup = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiPopupChoices.qml"), testCase)
        compare(popup.countdownInterval, 1000)
        compare(popup.autoValidationTimeout, 0)
        compare(popup.popupMargins, 12)
        compare(popup.minWidth, 0.3 * Style.implicitWidth)
        compare(popup.maxHeight, 0.8 * Style.implicitHeight)
    }
}
