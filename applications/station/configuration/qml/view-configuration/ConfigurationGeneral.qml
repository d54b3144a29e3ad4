import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The General tab of the configuration screen: the station's names, the
// automatic logout, what operators see and may choose, the sequence timer
// warning and the sound volume. Each field stores its setting once its
// edit is committed, and only when the value differs from the stored one.
Item {
    id: configurationGeneral
    objectName: "ConfigurationGeneral"

    // The customer parameters popup comes as a file of its own.
    property url ravikParametersSource: "ConfigurationRavikParameters.qml"

    readonly property bool soundShown: application.soundAvailable === true

    // Commits the edits still waiting for their pause, before the screen is left.
    function commitPending() {
        workstationNameField.commitPending()
        lineNameField.commitPending()
        if (inactivitySpinBox.isSignalPending)
            store("inactivityTimeout", inactivitySpinBox.value)
        if (thresholdSpinBox.isSignalPending)
            store("sequenceWarningThreshold", thresholdSpinBox.value)
        if (volumeSlider.isUpdatePending && !volumeSlider.slider.pressed)
            store("soundVolume", Math.round(volumeSlider.value))
    }

    // One step at a time up to 5, then five at a time, so that one step
    // down from 5 reaches 0.
    function stepAt(value) {
        return value <= 4 ? 1 : 5
    }

    function store(name, value) {
        if (beConfig[name] === value)
            return false
        beConfig[name] = value
        application.setConfigChanged()
        return true
    }

    function openRavikParameters() {
        if (!ravikLoader.item) {
            ravikLoader.source = ravikParametersSource
            if (ravikLoader.status === Loader.Error || !ravikLoader.item) {
                application.log("ERROR: [-- GUI --] : customer parameters not loaded: " + ravikParametersSource)
                return
            }
        }
        if (typeof ravikLoader.item.open === "function")
            ravikLoader.item.open()
    }

    Row {
        id: row
        anchors.fill: parent
        spacing: Style.defSpacing

        UiTile {
            id: tile
            width: row.width - (helpPanel.visible ? helpPanel.width + row.spacing : 0)
            height: row.height

            Flickable {
                id: flickable
                objectName: "generalFlickable"
                anchors.fill: parent
                contentHeight: form.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.VerticalFlick
                clip: true

                ScrollBar.vertical: ScrollBar {
                    policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                Column {
                    id: form
                    width: flickable.width
                    spacing: Style.configurationForm.spacing * 2

                    UiLabelPanelTitle {
                        objectName: "generalTitle"
                        width: parent.width
                        //% "General settings"
                        text: qsTrId("ConfigurationGeneral_General_settings")
                    }

                    UiTextField {
                        id: workstationNameField
                        objectName: "workstationNameField"
                        width: Math.min(parent.width, 2 * Style.field.implicitWidth)
                        //% "Workstation name"
                        title: qsTrId("ConfigurationGeneral_Workstation_name")
                        redIfEmpty: true
                        // Spaces alone do not name the station either.
                        isInvalidInput: text.trim() === ""
                        externalValue: beConfig.workplaceName
                        onSigTextChanged: configurationGeneral.store("workplaceName", contentText)
                    }

                    UiTextField {
                        id: lineNameField
                        objectName: "lineNameField"
                        width: workstationNameField.width
                        //% "Line name"
                        title: qsTrId("ConfigurationGeneral_Line_name")
                        // The line the station named at its first start reads in its language, and
                        // stays stored as it is until someone names it otherwise.
                        externalValue: DefaultTexts.shown(beConfig.prodLineName)
                        onSigTextChanged: {
                            if (contentText !== DefaultTexts.shown(beConfig.prodLineName))
                                configurationGeneral.store("prodLineName", contentText)
                        }
                    }

                    UiSpinBox {
                        id: inactivitySpinBox
                        objectName: "inactivityTimeoutSpinBox"
                        width: Style.configurationForm.spinBoxWidth * 2
                        //% "Inactivity delay before disconnection"
                        title: qsTrId("ConfigurationGeneral_Inactivity_delay_before_disconnection")
                        //% "min"
                        suffix: qsTrId("ConfigurationGeneral_min")
                        decimals: 0
                        from: 0
                        to: 60
                        stepSize: configurationGeneral.stepAt(value)
                        editable: false
                        value: beConfig.inactivityTimeout
                        onSigValueChanged: configurationGeneral.store("inactivityTimeout", Math.round(contentValue))
                    }

                    UiCheckBox {
                        objectName: "forceAutoLogoutCheckBox"
                        //% "Force auto-logout for all users"
                        text: qsTrId("ConfigurationGeneral_Force_auto_logout_for_all_users")
                        checked: beConfig.forceAutoLogoutForAllUsers
                        onClicked: {
                            var force = checked
                            if (configurationGeneral.store("forceAutoLogoutForAllUsers", force))
                                accessControlManager.setForceAutoLogoutForAllUsers(force)
                        }
                    }

                    UiCheckBox {
                        objectName: "hideProductionTimerCheckBox"
                        //% "Hide production timer"
                        text: qsTrId("ConfigurationGeneral_Hide_production_timer")
                        checked: beConfig.hideProductionTimer
                        onClicked: configurationGeneral.store("hideProductionTimer", checked)
                    }

                    UiCheckBox {
                        objectName: "operatorCannotSelectSequenceCheckBox"
                        //% "Prevent operators from selecting sequences manually"
                        text: qsTrId("ConfigurationGeneral_Prevent_operators_from_selecting_sequences_manually")
                        checked: beConfig.operatorCannotSelectSequence
                        onClicked: configurationGeneral.store("operatorCannotSelectSequence", checked)
                    }

                    UiSpinBox {
                        id: thresholdSpinBox
                        objectName: "warningThresholdSpinBox"
                        width: Style.configurationForm.spinBoxWidth * 2
                        //% "Sequence timer warning threshold"
                        title: qsTrId("ConfigurationGeneral_Sequence_timer_warning_threshold")
                        suffix: "%"
                        decimals: 0
                        from: 0
                        to: 100
                        stepSize: configurationGeneral.stepAt(value)
                        editable: false
                        value: beConfig.sequenceWarningThreshold
                        onSigValueChanged: configurationGeneral.store("sequenceWarningThreshold",
                                                                      Math.round(contentValue))
                    }

                    UiSlider {
                        id: volumeSlider
                        objectName: "soundVolumeSlider"
                        width: Math.min(parent.width, 2 * Style.field.implicitWidth)
                        visible: configurationGeneral.soundShown
                        //% "Sound volume"
                        title: qsTrId("ConfigurationGeneral_Sound_volume")
                        from: 0
                        to: 100
                        stepSize: 10
                        value: beConfig.soundVolume
                        // The operator hears the new volume when letting go.
                        onReleased: {
                            configurationGeneral.store("soundVolume", Math.round(value))
                            application.playTestSound()
                        }
                        // A value typed into the field.
                        onValueUpdated: {
                            if (!slider.pressed && configurationGeneral.store("soundVolume", Math.round(value)))
                                application.playTestSound()
                        }
                    }

                    Row {
                        objectName: "ravikParametersRow"
                        spacing: Style.baseWidth

                        UiLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Style.configurationForm.labelWidth
                            text: "Paramètres Ravik"
                        }
                        UiIconButton {
                            objectName: "ravikParametersButton"
                            width: Style.btSmallSize
                            height: Style.btSmallSize
                            iconName: "icon-link-ext"
                            toolTip: "Ouvrir"
                            onClicked: configurationGeneral.openRavikParameters()
                        }
                    }
                }
            }
        }

        HelpPanelLoader {
            id: helpPanel
            objectName: "helpPanel"
            height: parent.height
            source: "ConfigurationGeneral"
        }
    }

    Loader {
        id: ravikLoader
        objectName: "ravikParametersLoader"
    }
}
