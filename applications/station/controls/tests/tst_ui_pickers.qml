import QtQuick 2.15
import QtTest 1.15
import "qrc:/widgets"

// The page bar and the date and time pickers as an operator uses them.
TestCase {
    id: testCase
    name: "UiPickers"
    when: windowShown
    visible: true
    width: 1200
    height: 900

    Component {
        id: navigatorComponent
        UiPageNavigator {}
    }

    SignalSpy { id: firstSpy; signalName: "goToFirst" }
    SignalSpy { id: previousSpy; signalName: "goToPrevious" }
    SignalSpy { id: nextSpy; signalName: "goToNext" }
    SignalSpy { id: lastSpy; signalName: "goToLast" }

    function test_navigatorShowsOnlyForMoreThanOnePage() {
        var navigator = createTemporaryObject(navigatorComponent, testCase, { "number": 1, "count": 1 })
        verify(!navigator.visible)
        navigator.count = 0
        verify(!navigator.visible)
        verify(!navigator.isValid)
        navigator.count = 2
        verify(navigator.visible)
        verify(navigator.isValid)
    }

    function test_navigatorButtons_data() {
        return [
            { tag: "first page", number: 1, count: 5, enabled: [false, false, true, true], text: "1 / 5" },
            { tag: "middle page", number: 3, count: 5, enabled: [true, true, true, true], text: "3 / 5" },
            { tag: "last page", number: 5, count: 5, enabled: [true, true, false, false], text: "5 / 5" }
        ]
    }

    function test_navigatorButtons(data) {
        var navigator = createTemporaryObject(navigatorComponent, testCase,
                                              { "number": data.number, "count": data.count })
        var names = ["firstButton", "previousButton", "nextButton", "lastButton"]
        var spies = [firstSpy, previousSpy, nextSpy, lastSpy]
        compare(findChild(navigator, "pageText").text, data.text)
        compare(navigator.isFirst, data.number === 1)
        compare(navigator.isLast, data.number === data.count)
        for (var i = 0; i < 4; ++i) {
            spies[i].target = navigator
            spies[i].clear()
            var button = findChild(navigator, names[i])
            compare(button.enabled, data.enabled[i], names[i])
            mouseClick(button)
            compare(spies[i].count, data.enabled[i] ? 1 : 0, names[i])
        }
    }

    Component {
        id: dateComponent
        UiDatePicker {
            width: 400
            title: "Expiry"
            displayedValue: "2026-03-04"
        }
    }

    SignalSpy { id: dateSpy; signalName: "activated" }

    function makeDatePicker(properties) {
        var picker = createTemporaryObject(dateComponent, testCase, properties || {})
        verify(picker)
        dateSpy.target = picker
        dateSpy.clear()
        return picker
    }

    function test_dateFieldShowsTheValueAndOpensTheCalendar() {
        var picker = makeDatePicker({ "selectedDate": new Date(2026, 2, 4) })
        var field = findChild(picker, "pickerField")
        verify(field.visible)
        compare(field.text, "2026-03-04")
        verify(field.readOnly)
        compare(findChild(picker, "pickerButton").width, Style.btSmallSize)
        mouseClick(field)
        tryCompare(picker, "calendarOpen", true)
        var calendar = picker.calendar
        compare(calendar.selectedDate.getFullYear(), 2026)
        compare(calendar.selectedDate.getMonth(), 2)
        compare(calendar.selectedDate.getDate(), 4)
        compare(calendar.locale.name.substring(0, 2), "en")
    }

    // The calendar's cell of a day, found by the date it holds.
    function dayCell(item, date) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.__date !== undefined && child.__date.toDateString() === date.toDateString())
                return child
            var found = dayCell(child, date)
            if (found)
                return found
        }
        return null
    }

    function test_clickingADayChoosesIt() {
        var picker = makeDatePicker({ "selectedDate": new Date(2026, 2, 4) })
        mouseClick(findChild(picker, "pickerButton"))
        tryCompare(picker, "calendarOpen", true)
        var cell = null
        tryVerify(function() { cell = dayCell(picker.calendar, new Date(2026, 2, 18)); return cell !== null })
        tryVerify(function() { return cell.width > 0 && cell.height > 0 })
        mouseClick(cell)
        tryCompare(picker, "calendarOpen", false)
        compare(dateSpy.count, 1)
        compare(picker.selectedDate.toDateString(), new Date(2026, 2, 18).toDateString())
    }

    // The calendar speaks the language the station speaks when it opens.
    function test_theCalendarFollowsTheCurrentLanguage() {
        var picker = makeDatePicker()
        var before = application.currentLanguageCode
        application.currentLanguageCode = "de"
        mouseClick(findChild(picker, "pickerButton"))
        tryCompare(picker, "calendarOpen", true)
        compare(picker.calendar.locale.name.substring(0, 2), "de")
        keyClick(Qt.Key_Escape)
        tryCompare(picker, "calendarOpen", false)
        application.currentLanguageCode = "fr"
        mouseClick(findChild(picker, "pickerButton"))
        tryCompare(picker, "calendarOpen", true)
        compare(picker.calendar.locale.name.substring(0, 2), "fr")
        application.currentLanguageCode = before
    }

    function test_closingWithoutAChoiceAlsoActivates() {
        var picker = makeDatePicker({ "selectedDate": new Date(2026, 2, 4) })
        picker.forceActiveFocus()
        verify(findChild(picker, "pickerField").activeFocus)
        keyClick(Qt.Key_Space)
        tryCompare(picker, "calendarOpen", true)
        keyClick(Qt.Key_Escape)
        tryCompare(picker, "calendarOpen", false)
        compare(dateSpy.count, 1)
        compare(picker.selectedDate.getDate(), 4)
    }

    function test_withoutATitleOnlyTheBigButtonShows() {
        var picker = makeDatePicker({ "title": "" })
        verify(!findChild(picker, "pickerField").visible)
        var button = findChild(picker, "pickerButton")
        compare(button.width, Style.btBigSize)
        compare(button.iconName, "icon-calendar")
        picker.forceActiveFocus()
        verify(button.activeFocus)
        // Without a selected date the calendar starts on today.
        mouseClick(button)
        tryCompare(picker, "calendarOpen", true)
        compare(picker.calendar.selectedDate.toDateString(), new Date().toDateString())
    }

    function test_setTakesADateOrNow() {
        var picker = makeDatePicker()
        picker.set(new Date(2020, 0, 2))
        compare(picker.selectedDate.getFullYear(), 2020)
        picker.set("not a date")
        compare(picker.selectedDate.toDateString(), new Date().toDateString())
        compare(picker.dateFormat, "yyyy-MM-dd")
    }

    Component {
        id: timeComponent
        UiTimePicker {
            width: 400
            title: "Start"
        }
    }

    SignalSpy { id: timeSpy; signalName: "activated" }

    function openTumblers(picker) {
        mouseClick(findChild(picker, "pickerButton"))
        tryCompare(picker, "tumblersOpen", true)
        var popup = findChild(picker, "tumblersPopup")
        return popup
    }

    function tumbler(picker, name) {
        return findChild(findChild(picker, "tumblersPopup").contentItem, name)
    }

    function shownText(aTumbler) {
        return findChild(aTumbler, "entry" + aTumbler.currentIndex).text
    }

    function test_twelveHourModeShowsMidnightAsTwelveAndGivesItBack() {
        var picker = createTemporaryObject(timeComponent, testCase,
                                           { "is24": false, "selectedTime": new Date(2026, 4, 6, 0, 30) })
        timeSpy.target = picker
        timeSpy.clear()
        openTumblers(picker)
        var hours = tumbler(picker, "hoursTumbler")
        var minutes = tumbler(picker, "minutesTumbler")
        var period = tumbler(picker, "periodTumbler")
        compare(hours.count, 12)
        verify(period.visible)
        tryVerify(function() { return findChild(hours, "entry" + hours.currentIndex) !== null })
        compare(shownText(hours), "12")
        compare(shownText(minutes), "30")
        compare(shownText(period), "AM")
        var ok = findChild(findChild(picker, "tumblersPopup").contentItem, "okButton")
        verify(ok.enabled)
        mouseClick(ok)
        compare(timeSpy.count, 1)
        tryCompare(picker, "tumblersOpen", false)
        compare(picker.selectedTime.getHours(), 0)
        compare(picker.selectedTime.getMinutes(), 30)
        compare(picker.selectedTime.getDate(), 6)
    }

    function test_afternoonInTwelveHourMode() {
        var picker = createTemporaryObject(timeComponent, testCase,
                                           { "is24": false, "selectedTime": new Date(2026, 4, 6, 15, 5) })
        openTumblers(picker)
        var hours = tumbler(picker, "hoursTumbler")
        tryVerify(function() { return findChild(hours, "entry" + hours.currentIndex) !== null })
        compare(shownText(hours), "03")
        compare(shownText(tumbler(picker, "minutesTumbler")), "05")
        compare(shownText(tumbler(picker, "periodTumbler")), "PM")
        // The operator turns the hours to 12 (entry 0) in the afternoon.
        hours.currentIndex = 0
        compare(picker.chosenHour, 12)
        picker.accept()
        compare(picker.selectedTime.getHours(), 12)
    }

    function test_twentyFourHourModeKeepsTheDay() {
        var picker = createTemporaryObject(timeComponent, testCase,
                                           { "selectedTime": new Date(2026, 11, 31, 23, 59) })
        timeSpy.target = picker
        timeSpy.clear()
        openTumblers(picker)
        var hours = tumbler(picker, "hoursTumbler")
        compare(hours.count, 24)
        verify(!tumbler(picker, "periodTumbler").visible)
        tryVerify(function() { return findChild(hours, "entry" + hours.currentIndex) !== null })
        compare(shownText(hours), "23")
        tumbler(picker, "minutesTumbler").currentIndex = 7
        hours.currentIndex = 8
        keyClick(Qt.Key_Escape)
        tryCompare(picker, "tumblersOpen", false)
        compare(timeSpy.count, 0)
        compare(picker.selectedTime.getHours(), 23)

        openTumblers(picker)
        tumbler(picker, "minutesTumbler").currentIndex = 7
        tumbler(picker, "hoursTumbler").currentIndex = 8
        picker.accept()
        compare(timeSpy.count, 1)
        compare(picker.selectedTime.getFullYear(), 2026)
        compare(picker.selectedTime.getMonth(), 11)
        compare(picker.selectedTime.getDate(), 31)
        compare(picker.selectedTime.getHours(), 8)
        compare(picker.selectedTime.getMinutes(), 7)
    }

    // The operator turns the hours with the pointer: OK waits for the
    // tumbler to stop, and then the hour it stopped on is the one chosen.
    function test_okWaitsForTheTumblerToStop() {
        var picker = createTemporaryObject(timeComponent, testCase,
                                           { "selectedTime": new Date(2026, 4, 6, 10, 15) })
        timeSpy.target = picker
        timeSpy.clear()
        openTumblers(picker)
        var hours = tumbler(picker, "hoursTumbler")
        var ok = findChild(findChild(picker, "tumblersPopup").contentItem, "okButton")
        tryVerify(function() { return findChild(hours, "entry" + hours.currentIndex) !== null })
        compare(picker.chosenHour, 10)
        var x = hours.width / 2
        var y = hours.height / 2
        mousePress(hours, x, y)
        for (var step = 1; step <= 10; ++step)
            mouseMove(hours, x, y - step * hours.height / 10)
        tryVerify(function() { return picker.tumblersMoving })
        verify(!ok.enabled)
        mouseRelease(hours, x, y - hours.height)
        tryCompare(picker, "tumblersMoving", false, 10000)
        verify(ok.enabled)
        verify(hours.currentIndex !== 10)
        compare(picker.chosenHour, hours.currentIndex)
        mouseClick(ok)
        compare(timeSpy.count, 1)
        compare(picker.selectedTime.getHours(), hours.currentIndex)
        compare(picker.selectedTime.getMinutes(), 15)
    }

    function test_readOnlyPickerDoesNotOpen() {
        var picker = createTemporaryObject(timeComponent, testCase, { "readOnly": true })
        mouseClick(findChild(picker, "pickerField"))
        verify(!picker.tumblersOpen)
        verify(!findChild(picker, "pickerButton").enabled)
        compare(findChild(picker, "pickerButton").iconName, "icon-clock")
    }
}
