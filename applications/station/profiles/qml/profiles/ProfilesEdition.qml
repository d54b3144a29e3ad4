import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import App 1.0
import Station.Controls 1.0
import "../view-configuration"

// A station profile being created or edited: its kind (a station reached
// by its address, or a local one known by its name), the station's name
// and version as it answered, the connection and API client tests, its
// own communication settings and its saving. Address and name go straight
// into the shown profile, which keeps them until it is saved or dropped.
ColumnLayout {
    id: root
    objectName: "ProfilesEdition"

    readonly property var profilesManager: typeof profiles !== "undefined" ? profiles : null
    readonly property var app: typeof application !== "undefined" ? application : null
    property var currentProfile: null
    // The state of the workstations tile ("newProfile", "editProfile").
    property string pageState: ""

    readonly property bool distant: distantButton.checked
    readonly property bool addressAcceptable: addressField.acceptableInput
    readonly property alias communicationPopup: communicationPopup
    readonly property alias transientApiClient: transientApiClient

    signal validateButtonClicked()
    signal cancelButtonClicked()

    function reset() {
        currentProfile = null
        currentProfile = profilesManager ? profilesManager.currentProfile : null
        addressField.text = ""
        nameField.text = ""
        versionField.text = ""
    }

    function loadInfo() {
        if (!currentProfile)
            return
        addressField.text = currentProfile.ipAdress
        nameField.text = currentProfile.name
        versionField.text = currentProfile.versionNumber
    }

    // What the operator chose in the backup file dialog.
    function acceptBackupFile(fileUrl) {
        if (profilesManager)
            profilesManager.openBackupFile(String(fileUrl))
        backupDialogLoader.active = false
    }

    function show() {
        currentProfile = null
        reset()
        if (!profilesManager || !profilesManager.profileSelected)
            return
        currentProfile = profilesManager.currentProfile
        var distantKind = currentProfile.ipAdress !== "" || currentProfile.name === ""
        distantButton.checked = distantKind
        localButton.checked = !distantKind
        loadInfo()
        if (distantKind)
            addressField.forceActiveFocus()
        else
            nameField.forceActiveFocus()
    }

    function chooseKind(distantKind) {
        if (!currentProfile)
            return
        currentProfile.clearProfileData()
        loadInfo()
        if (distantKind)
            addressField.forceActiveFocus()
        else
            nameField.forceActiveFocus()
    }

    function writeAddress(text) {
        if (currentProfile && currentProfile.ipAdress !== text)
            currentProfile.ipAdress = text
    }

    function openCommunication() {
        writeAddress(addressField.text)
        var uuid = currentProfile ? String(currentProfile.uuid) : ""
        transientApiClient.setProfileFolder(uuid !== "" && profilesManager
                                            ? profilesManager.profilesDirectoryPath + "/" + uuid : "")
        d.overrideWhenOpened = transientApiClient.profileOverride
        communicationPopup.open()
    }

    function acceptCommunication() {
        transientApiClient.saveConfiguration()
        communicationPopup.close()
    }

    function cancelCommunication() {
        if (!d.overrideWhenOpened && transientApiClient.profileOverride)
            transientApiClient.resetProfileOverride()
        communicationPopup.close()
    }

    spacing: Style.defSpacing

    onVisibleChanged: {
        if (visible)
            show()
    }
    Component.onCompleted: {
        if (visible)
            show()
    }

    QtObject {
        id: d
        property bool overrideWhenOpened: false
    }

    Connections {
        target: root.visible ? root.profilesManager : null
        ignoreUnknownSignals: true
        function onSigCurrentProfileChanged() {
            root.reset()
            root.loadInfo()
        }
        function onSigCurrentProfileUpdated() {
            var profile = root.currentProfile
            if (!profile)
                return
            if (addressField.text !== profile.ipAdress && !addressField.activeFocus)
                addressField.text = profile.ipAdress
            if (nameField.text !== profile.name && !nameField.activeFocus)
                nameField.text = profile.name
            if (versionField.text !== profile.versionNumber && !versionField.activeFocus)
                versionField.text = profile.versionNumber
        }
    }

    Connections {
        target: root.profilesManager ? root.profilesManager.apiClient : null
        ignoreUnknownSignals: true
        function onConnectionTestResult(success, message) {
            if (root.app)
                root.app.notifyResult(success, message)
        }
    }

    // Edits the shown profile's communication settings, never the live client's.
    BeApiClient {
        id: transientApiClient
        objectName: "ProfilesEdition.idTransientApiClient"
    }

    Row {
        spacing: 2 * Style.defSpacing
        ButtonGroup { id: kindGroup }
        UiRadioButton {
            id: distantButton
            objectName: "profileKindDistant"
            ButtonGroup.group: kindGroup
            checked: true
            //% "Distant"
            text: qsTrId("ProfilesEdition_Distant")
            onClicked: root.chooseKind(true)
        }
        UiRadioButton {
            id: localButton
            objectName: "profileKindLocal"
            ButtonGroup.group: kindGroup
            checked: false
            //% "Local"
            text: qsTrId("ProfilesEdition_Local")
            onClicked: root.chooseKind(false)
        }
    }

    RowLayout {
        Layout.fillWidth: true
        visible: root.distant
        spacing: Style.defSpacing

        UiTextField {
            id: addressField
            objectName: "profileAddressField"
            Layout.fillWidth: true
            //% "Halvo Corvel Ip Adress"
            title: qsTrId("ProfilesEdition_halvo_ip")
            redIfEmpty: true
            disableBarecodeListen: true
            validator: RegularExpressionValidator {
                regularExpression: /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/
            }
            onSigTextChanged: root.writeAddress(contentText)
        }
        UiIconButton {
            objectName: "profileCommunicationButton"
            Layout.preferredWidth: Style.btBigSize
            Layout.preferredHeight: Style.btBigSize
            iconName: "icon-edit"
            //% "Edit communication parameters"
            toolTip: qsTrId("ProfilesEdition_Edit_Comm")
            enabled: root.currentProfile !== null && (root.currentProfile.valid || root.addressAcceptable)
            onClicked: root.openCommunication()
        }
        UiButton {
            objectName: "profileConnectButton"
            title: root.currentProfile && root.currentProfile.connecting
                   //% "Connecting..."
                   ? qsTrId("ProfilesEdition_Connecting")
                   //% "Connect"
                   : qsTrId("ProfilesEdition_Connect")
            enabled: root.addressAcceptable && root.currentProfile !== null
                     && !root.currentProfile.connecting && !root.currentProfile.connected
            onClicked: {
                if (root.profilesManager)
                    root.profilesManager.checkStatusFromIp(addressField.text)
            }
        }
        UiButton {
            objectName: "profileTestButton"
            Layout.preferredWidth: 4 * Style.btBigSize
            //% "Test connection"
            title: qsTrId("ServiceEnableAndCheck_Test_Connection")
            iconName: "icon-link-ext"
            readonly property var client: root.profilesManager ? root.profilesManager.apiClient : null
            enabled: root.addressAcceptable && client !== null && !client.testRunning
            onClicked: {
                if (!client || !root.currentProfile)
                    return
                var uuid = String(root.currentProfile.uuid)
                if (uuid !== "")
                    client.setProfileFolder(root.profilesManager.profilesDirectoryPath + "/" + uuid)
                client.setTestTargetAddress(addressField.text)
                client.testConnection()
            }
        }
    }

    UiButton {
        objectName: "profileBackupButton"
        visible: !root.distant
        title: root.pageState === "editProfile"
               //% "Update from backup file"
               ? qsTrId("ProfilesEdition_Update_from_file")
               //% "Load from file"
               : qsTrId("ProfilesEdition_Load_from_file")
        iconName: "icon-download"
        onClicked: backupDialogLoader.active = true
    }

    UiTextField {
        id: nameField
        objectName: "profileNameField"
        Layout.fillWidth: true
        //% "Halvo Corvel Name"
        title: qsTrId("ProfilesEdition_halvo_name")
        readOnly: root.distant
        disableBarecodeListen: true
        onSigTextChanged: {
            if (!root.distant && root.currentProfile && root.currentProfile.name !== contentText)
                root.currentProfile.name = contentText
        }
    }

    UiTextField {
        id: versionField
        objectName: "profileVersionField"
        Layout.fillWidth: true
        //% "Halvo Corvel Version"
        title: qsTrId("ProfilesEdition_halvo_version")
        readOnly: true
        disableBarecodeListen: true
        visible: root.distant || root.pageState === "editProfile"
    }

    Item { Layout.fillHeight: true }

    UiLabel {
        objectName: "profileCompatibilityError"
        Layout.fillWidth: true
        isError: true
        isSmall: true
        textFormat: Text.StyledText
        visible: root.currentProfile !== null && !root.currentProfile.compatible
        text: root.currentProfile ? root.currentProfile.compatibilityError : ""
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.defSpacing
        UiButton {
            objectName: "profileOkButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * Style.baseHeight
            iconName: "icon-ok"
            enabled: root.currentProfile !== null && root.currentProfile.valid
            onClicked: {
                if (root.profilesManager)
                    root.profilesManager.saveProfile()
                root.validateButtonClicked()
            }
        }
        UiButton {
            objectName: "profileCancelButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * Style.baseHeight
            iconName: "icon-cancel"
            onClicked: root.cancelButtonClicked()
        }
    }

    Loader {
        id: backupDialogLoader
        active: false
        sourceComponent: FileDialog {
            //% "Load profile from backup file"
            title: qsTrId("ProfilesEdition_Load_profile_from_backup_file")
            nameFilters: ["*.cfg"]
            folder: shortcuts.home
            Component.onCompleted: open()
            onAccepted: root.acceptBackupFile(fileUrl)
            onRejected: backupDialogLoader.active = false
        }
    }

    UiPopupForm {
        id: communicationPopup
        objectName: "profileCommunicationPopup"
        width: Math.round(0.85 * (parent ? parent.width : 0))
        height: Math.round(0.9 * (parent ? parent.height : 0))
        //% "Communication parameters"
        title: qsTrId("ProfilesEdition_Comm_Popup_Title")
        onAccepted: root.acceptCommunication()
        onCancelled: root.cancelCommunication()
        formContent: Component {
            CommunicationConfigForm {
                implicitHeight: Math.max(28 * Style.baseHeight, communicationPopup.height - 8 * Style.baseHeight)
                height: implicitHeight
                apiClient: transientApiClient
                profileModel: root.currentProfile
            }
        }
    }
}
