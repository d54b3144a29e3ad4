import QtQuick 2.15
import Station.Controls 1.0
import "../widgets/model_rows.js" as ModelRows

// The regional tab of the configuration screen: language and keyboard,
// units, date and hour formats, and the clock, which either follows a
// time server (with the time zone) or is set by hand.
//
// A language, keyboard or time-zone change, and every change of the
// clock, makes the coming restart a full reboot of the machine.
Item {
    id: configurationRegion
    objectName: "ConfigurationRegion"

    // The operating system's clock ("system"), or null.
    readonly property var clock: typeof system !== "undefined" ? system : null
    readonly property bool ntpEnabled: ntpCheckBox.checked

    QtObject {
        id: d

        // The day last given to the clock by hand, "M/d/yyyy".
        property string appliedDate: ""
        // Whether the operator picked a day or a time. Until then the
        // pickers stand for "now": the clock keeps its time when the
        // synchronisation is switched off or a format changes, however
        // long the page has been open.
        property bool datePicked: false
        property bool timePicked: false

        // An empty text leaves the server to the default; any other must be
        // one the clock takes.
        function isAcceptedServer(text) {
            return text === "" || (configurationRegion.clock !== null && configurationRegion.clock.isValidNtpServer(text))
        }

        function markChanged() {
            application.setConfigChanged()
        }

        function markRebootChanged() {
            application.setNextRebootHardOne()
            application.setConfigChanged()
        }

        // The clock follows the time server, or takes the day and time
        // picked by hand.
        function applyTimeRule() {
            if (configurationRegion.clock) {
                if (ntpCheckBox.checked) {
                    configurationRegion.clock.setNTP(true)
                } else {
                    if (!datePicked)
                        datePicker.set(dateTime.current)
                    if (!timePicked)
                        timePicker.set(dateTime.current)
                    var time = timePicker.selectedTime
                    appliedDate = Qt.formatDate(datePicker.selectedDate, "M/d/yyyy")
                    configurationRegion.clock.setNTP(false)
                    configurationRegion.clock.setClock(time.getHours(), time.getMinutes(), appliedDate)
                }
            } else {
                console.error("ConfigurationRegion: no system object to set the clock with")
            }
            markRebootChanged()
        }

        function storeUnit(name, text) {
            if (beConfig[name] === text)
                return
            beConfig[name] = text
            markChanged()
        }

        function applyFormats() {
            var hour = ModelRows.rowValue(hourFormatComboBox.model, ModelRows.ListOfStrings,
                                          hourFormatComboBox.currentIndex, "")
            var date = ModelRows.rowValue(dateFormatComboBox.model, ModelRows.ListOfStrings,
                                          dateFormatComboBox.currentIndex, "")
            beConfig.setFormats(hour !== undefined ? hour : beConfig.currentHourFormat,
                                date !== undefined ? date : beConfig.currentDateFormat)
            applyTimeRule()
        }

        // A region comes with its first city, so that the zone is always one the machine knows.
        function chooseRegion(region) {
            if (region === undefined || region === beConfig.currentRegion)
                return
            beConfig.currentRegion = region
            var cities = beConfig.cities
            beConfig.setRegion(region, cities.length > 0 ? cities[0] : "")
            markRebootChanged()
        }

        function chooseCity(city) {
            if (city === undefined || city === beConfig.currentCity)
                return
            beConfig.setRegion(beConfig.currentRegion, city)
            markRebootChanged()
        }
    }

    // The screen is about to be saved: edits still waiting for their pause are stored first.
    Connections {
        target: application
        function onSigSaveAllConfig() {
            torqueField.commitPending()
            weightField.commitPending()
            distanceField.commitPending()
            temperatureField.commitPending()
            ntpServerField.commitPending()
        }
    }

    Component.onCompleted: {
        ntpCheckBox.checked = clock ? clock.currentNtp : true
        defaultNtpCheckBox.checked = beConfig.useDefaultNtp
        displayDateCheckBox.checked = beConfig.displayDate
        displaySecondsCheckBox.checked = beConfig.displaySeconds
        datePicker.set(dateTime.current)
        timePicker.set(dateTime.current)
        d.appliedDate = Qt.formatDate(datePicker.selectedDate, "M/d/yyyy")
    }

    Row {
        id: row
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            objectName: "regionTile"
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: parent.height

            Flickable {
                objectName: "regionFlickable"
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: content.height
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: content
                    width: parent.width
                    spacing: Style.defSpacing

                    UiLabelPanelTitle {
                        objectName: "regionTitle"
                        width: parent.width
                        //% "Date time and regional settings"
                        text: qsTrId("ConfigurationRegion_Date_time_and_regional_settings")
                    }

                    UiLabelSectionTitle {
                        //% "Language"
                        text: qsTrId("ConfigurationRegion_Language")
                    }

                    Row {
                        spacing: Style.defSpacing

                        UiComboBox {
                            id: languageComboBox
                            objectName: "languageComboBox"
                            width: 40 * Style.baseWidth
                            title: qsTrId("ConfigurationRegion_Language")
                            model: beConfig.languages
                            modelType: ModelRows.ListOfStrings
                            textRole: ""
                            valueRole: ""
                            presetValue: beConfig.currentLanguage
                            onActivated: {
                                var language = ModelRows.rowValue(model, modelType, index, valueRole)
                                if (language === undefined || language === beConfig.currentLanguage)
                                    return
                                beConfig.currentLanguage = language
                                d.markRebootChanged()
                            }
                        }

                        UiComboBox {
                            id: keyboardComboBox
                            objectName: "keyboardComboBox"
                            width: 40 * Style.baseWidth
                            //% "Keyboard layout"
                            title: qsTrId("ConfigurationRegion_Keyboard_layout")
                            model: beConfig.keyboardLayouts
                            modelType: ModelRows.ListOfStrings
                            textRole: ""
                            valueRole: ""
                            presetValue: beConfig.keyboardInput
                            onActivated: {
                                var layout = ModelRows.rowValue(model, modelType, index, valueRole)
                                if (layout === undefined || layout === beConfig.keyboardInput)
                                    return
                                beConfig.keyboardInput = layout
                                // The separator row is no layout: the choice goes back to the current one.
                                if (beConfig.keyboardInput !== layout) {
                                    setValue(beConfig.keyboardInput)
                                    return
                                }
                                d.markRebootChanged()
                            }
                        }
                    }

                    UiLabelSectionTitle {
                        //% "Units"
                        text: qsTrId("ConfigurationRegion_Units")
                    }

                    Row {
                        spacing: Style.defSpacing

                        UiTextField {
                            id: torqueField
                            objectName: "torqueField"
                            //% "Torque"
                            title: qsTrId("ConfigurationRegion_Torque")
                            externalValue: beConfig.torqueUnit
                            onSigTextChanged: d.storeUnit("torqueUnit", contentText)
                        }
                        UiTextField {
                            id: weightField
                            objectName: "weightField"
                            //% "Weight"
                            title: qsTrId("ConfigurationRegion_Weight")
                            externalValue: beConfig.weightUnit
                            onSigTextChanged: d.storeUnit("weightUnit", contentText)
                        }
                        UiTextField {
                            id: distanceField
                            objectName: "distanceField"
                            //% "Distance"
                            title: qsTrId("ConfigurationRegion_Distance")
                            externalValue: beConfig.distanceUnit
                            onSigTextChanged: d.storeUnit("distanceUnit", contentText)
                        }
                        UiTextField {
                            id: temperatureField
                            objectName: "temperatureField"
                            //% "Temperature"
                            title: qsTrId("ConfigurationRegion_Temperature")
                            externalValue: beConfig.temperatureUnit
                            onSigTextChanged: d.storeUnit("temperatureUnit", contentText)
                        }
                    }

                    UiLabelSectionTitle {
                        //% "Date / Time"
                        text: qsTrId("ConfigurationRegion_Date___Time")
                    }

                    Row {
                        spacing: Style.defSpacing

                        UiComboBox {
                            id: dateFormatComboBox
                            objectName: "dateFormatComboBox"
                            // Room for a whole date format ("DD/MM/YYYY"), as the date picker below has for a date.
                            width: 40 * Style.baseWidth
                            //% "Date format"
                            title: qsTrId("ConfigurationRegion_Date_format")
                            model: beConfig.dateFormats
                            modelType: ModelRows.ListOfStrings
                            textRole: ""
                            valueRole: ""
                            presetValue: beConfig.currentDateFormat
                            onActivated: d.applyFormats()
                        }

                        UiComboBox {
                            id: hourFormatComboBox
                            objectName: "hourFormatComboBox"
                            //% "Hour format"
                            title: qsTrId("ConfigurationRegion_Hour_format")
                            model: beConfig.hourFormats
                            modelType: ModelRows.ListOfStrings
                            textRole: ""
                            valueRole: ""
                            presetValue: beConfig.currentHourFormat
                            onActivated: d.applyFormats()
                        }
                    }

                    // On a row of their own: beside the formats they ran out
                    // of the page on a screen narrower than the station's.
                    Row {
                        objectName: "displayRow"
                        spacing: Style.defSpacing

                        UiCheckBox {
                            id: displayDateCheckBox
                            objectName: "displayDateCheckBox"
                            anchors.verticalCenter: parent.verticalCenter
                            //% "Display date"
                            text: qsTrId("ConfigurationRegion_Display_date")
                            onClicked: {
                                if (beConfig.displayDate === checked)
                                    return
                                beConfig.displayDate = checked
                                d.markChanged()
                            }
                        }

                        UiCheckBox {
                            id: displaySecondsCheckBox
                            objectName: "displaySecondsCheckBox"
                            anchors.verticalCenter: parent.verticalCenter
                            //% "Display seconds"
                            text: qsTrId("ConfigurationRegion_Display_seconds")
                            onClicked: {
                                if (beConfig.displaySeconds === checked)
                                    return
                                beConfig.displaySeconds = checked
                                d.markChanged()
                            }
                        }
                    }

                    UiCheckBox {
                        id: ntpCheckBox
                        objectName: "ntpCheckBox"
                        //% "Enable network time synchronization (NTP)"
                        text: qsTrId("ConfigurationRegion_Enable_network_time_synchronization__NTP_")
                        onClicked: d.applyTimeRule()
                    }

                    Row {
                        objectName: "ntpServerRow"
                        visible: configurationRegion.ntpEnabled
                        spacing: Style.defSpacing

                        UiCheckBox {
                            id: defaultNtpCheckBox
                            objectName: "defaultNtpCheckBox"
                            anchors.verticalCenter: parent.verticalCenter
                            //% "Use default NTP server"
                            text: qsTrId("ConfigurationRegion_user_auto_ntp")
                            onClicked: {
                                beConfig.useDefaultNtp = checked
                                d.applyTimeRule()
                            }
                        }

                        UiTextField {
                            id: ntpServerField
                            objectName: "ntpServerField"
                            width: 40 * Style.baseWidth
                            //% "NTP server address"
                            title: qsTrId("ConfigurationRegion_NTP_server_address")
                            readOnly: defaultNtpCheckBox.checked
                            redIfEmpty: !readOnly
                            isInvalidInput: !d.isAcceptedServer(text)
                            externalValue: beConfig.customNtp
                            onSigTextChanged: {
                                if (!d.isAcceptedServer(contentText) || contentText === beConfig.customNtp)
                                    return
                                beConfig.customNtp = contentText
                                d.applyTimeRule()
                            }
                        }
                    }

                    Row {
                        objectName: "timezoneRow"
                        visible: configurationRegion.ntpEnabled
                        spacing: Style.defSpacing

                        UiComboBox {
                            objectName: "regionComboBox"
                            width: 40 * Style.baseWidth
                            //% "Timezone region"
                            title: qsTrId("ConfigurationRegion_Timezone_region")
                            model: beConfig.regions
                            modelType: ModelRows.ListOfStrings
                            textRole: ""
                            valueRole: ""
                            presetValue: beConfig.currentRegion
                            onActivated: d.chooseRegion(ModelRows.rowValue(model, modelType, index, valueRole))
                        }

                        UiComboBox {
                            objectName: "cityComboBox"
                            width: 40 * Style.baseWidth
                            //% "Timezone city"
                            title: qsTrId("ConfigurationRegion_Timezone_city")
                            model: beConfig.cities
                            modelType: ModelRows.ListOfStrings
                            textRole: ""
                            valueRole: ""
                            presetValue: beConfig.currentCity
                            onActivated: d.chooseCity(ModelRows.rowValue(model, modelType, index, valueRole))
                        }
                    }

                    Row {
                        objectName: "manualClockRow"
                        visible: !configurationRegion.ntpEnabled
                        spacing: Style.defSpacing

                        UiDatePicker {
                            id: datePicker
                            objectName: "datePicker"
                            width: 40 * Style.baseWidth
                            //% "Date"
                            title: qsTrId("ConfigurationRegion_Date")
                            // Read again when the date format changes.
                            displayedValue: beConfig.currentDateFormat !== "" && selectedDate instanceof Date
                                            ? beConfig.dateToString(selectedDate) : ""
                            onActivated: {
                                if (Qt.formatDate(selectedDate, "M/d/yyyy") === d.appliedDate)
                                    return
                                d.datePicked = true
                                d.applyTimeRule()
                            }
                        }

                        UiTimePicker {
                            id: timePicker
                            objectName: "timePicker"
                            //% "Time"
                            title: qsTrId("ConfigurationRegion_Time")
                            is24: beConfig.isCurrent24HoursFormat
                            // Read again when the hour format changes.
                            displayedValue: beConfig.currentHourFormat !== "" && selectedTime instanceof Date
                                            ? beConfig.timeToString(selectedTime) : ""
                            onActivated: {
                                d.timePicked = true
                                d.applyTimeRule()
                            }
                        }
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationRegion"
        }
    }
}
