import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The message popup and the form popup as an operator answers them.
TestCase {
    id: testCase
    name: "UiPopupMessage"
    when: windowShown
    visible: true
    width: 1600
    height: 1000

    Component {
        id: messageComponent
        UiPopupMessage {}
    }

    SignalSpy { id: validationSpy; signalName: "validationClicked" }

    function makeMessage() {
        var popup = createTemporaryObject(messageComponent, testCase)
        verify(popup)
        validationSpy.target = popup
        validationSpy.clear()
        return popup
    }

    function test_theButtonTakesFocusAndEnterValidates_data() {
        return [ { tag: "Enter", key: Qt.Key_Enter }, { tag: "Return", key: Qt.Key_Return } ]
    }

    function test_theButtonTakesFocusAndEnterValidates(data) {
        var popup = makeMessage()
        popup.show("Place the <b>part</b> on the fixture")
        tryCompare(popup, "isActive", true)
        var button = findChild(popup.contentItem, "validateButton")
        tryVerify(function() { return button.activeFocus })
        compare(findChild(popup.contentItem, "messageText").text, "Place the <b>part</b> on the fixture")
        keyClick(data.key)
        compare(validationSpy.count, 1)
        // The content is cleared; the owner closes the popup.
        compare(popup.messageText, "")
        verify(popup.opened)
    }

    function test_aClickValidates() {
        var popup = makeMessage()
        popup.show("Done")
        tryCompare(popup, "isActive", true)
        mouseClick(findChild(popup.contentItem, "validateButton"))
        compare(validationSpy.count, 1)
    }

    function test_theScannedValidateCommandValidatesOnlyWhileOpen() {
        var popup = makeMessage()
        application.sigCmdCbValidate()
        compare(validationSpy.count, 0)
        popup.show("Scan to go on")
        tryCompare(popup, "isActive", true)
        application.sigCmdCbValidate()
        compare(validationSpy.count, 1)
    }

    function test_initReadsTheMessageAndFindsTheImage() {
        var popup = makeMessage()
        popup.init({ "message": "Look", "image": ":/logos/halvo_logo_red.svg" }, true)
        compare(popup.messageText, "Look")
        compare(popup.imageSource, ":/logos/halvo_logo_red.svg")
        verify(popup.isErrorMessage)
        verify(Qt.colorEqual(findChild(popup.contentItem, "messageText").color, Style.alarmTextColor))
        popup.open()
        var image = findChild(popup.contentItem, "messageImage")
        tryCompare(image, "visible", true)
        verify(image.height <= 300)

        // A picture that is not there shows nothing.
        popup.init({ "message": "No picture", "image": "/no/such/picture.png" }, false)
        compare(popup.imageSource, "")
        verify(!image.visible)
        popup.init({}, false)
        compare(popup.messageText, "")
    }

    function test_sizeLimits() {
        var popup = makeMessage()
        var lines = []
        for (var i = 0; i < 300; ++i)
            lines.push("line " + i)
        popup.show(lines.join("<br>"))
        tryCompare(popup, "isActive", true)
        compare(popup.width, 1000)
        tryCompare(popup, "height", 800)
        verify(findChild(popup.contentItem, "messageArea").interactive)
    }

    Component {
        id: formComponent
        UiPopupForm {
            title: "New user"
            bandDuration: 20
            formContent: Component {
                Rectangle { objectName: "formBody"; implicitHeight: 100; color: "white" }
            }
        }
    }

    SignalSpy { id: acceptedSpy; signalName: "accepted" }
    SignalSpy { id: cancelledSpy; signalName: "cancelled" }

    function makeForm() {
        var form = createTemporaryObject(formComponent, testCase)
        verify(form)
        acceptedSpy.target = form
        cancelledSpy.target = form
        acceptedSpy.clear()
        cancelledSpy.clear()
        form.open()
        tryCompare(form, "opened", true)
        return form
    }

    function test_formButtons() {
        var form = makeForm()
        compare(findChild(form.contentItem, "formTitle").text, "New user")
        verify(form.formItem !== null)
        compare(form.formItem.objectName, "formBody")
        var ok = findChild(form.contentItem, "okButton")
        mouseClick(ok)
        compare(acceptedSpy.count, 1)
        verify(form.opened)
        form.okButtonEnabled = false
        verify(!ok.enabled)
        mouseClick(findChild(form.contentItem, "cancelButton"))
        compare(cancelledSpy.count, 1)
        tryCompare(form, "visible", false)
        form.showCancelButton = false
        verify(!findChild(form.contentItem, "cancelButton").visible)
    }

    function test_formBands_data() {
        return [
            { tag: "error", call: "showError", colour: Style.paletteColorPureRed, glyph: "icon-cancel" },
            { tag: "success", call: "showSuccess", colour: Style.paletteColorSuccessGreen, glyph: "icon-ok" },
            { tag: "info", call: "showInfo", colour: Style.paletteColorMediumBlue, glyph: "icon-info-italic" }
        ]
    }

    function test_formBands(data) {
        var form = makeForm()
        form[data.call]("The name is taken")
        verify(form.bandShown)
        compare(form.bandMessage, "The name is taken")
        verify(Qt.colorEqual(findChild(form.contentItem, "formBand").color, data.colour))
        compare(findChild(form.contentItem, "formBandGlyph").name, data.glyph)
        verify(Qt.colorEqual(findChild(form.contentItem, "formBandText").color, "white"))
        compare(findChild(form.contentItem, "formBandText").font.pixelSize, Style.popup.titleFont.pixelSize)
        tryCompare(form, "bandShown", false)
    }

    function test_formBandDefaultDuration() {
        var form = createTemporaryObject(Qt.createComponent("qrc:/widgets/UiPopupForm.qml"), testCase)
        compare(form.bandDuration, 5000)
        compare(form.showCancelButton, true)
    }
}
