import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// Edits one user through the user object's own interface: each field is
// keyed by its model key, which gives its title, editability, mandatory
// flag and validity. OK answers validated(); every closing clears the
// popup. While it is open, a badge read by the reader fills the badge field.
UiPopupForm {
    id: root
    objectName: "PopupUserSelect"

    property QtObject user: null
    // Bumped to re-read the validities of the number and badge, which depend on each other.
    property int validityRevision: 0

    signal validated()

    function openOn(userObject) {
        user = userObject
        // The fields show the user at once, whatever they held before.
        nameField.text = user ? user.name : ""
        numberField.text = user ? user.matricule : ""
        badgeField.text = user ? user.badge : ""
        groupBox.currentIndex = user ? user.getGroupIndex() : -1
        validitySelector.init(user ? user.validityDate : undefined)
        validityRevision++
        open()
    }

    function fieldValid(key) {
        return validityRevision >= 0 && user !== null && user.isDataValid(key)
    }

    function store(key, value) {
        if (!user)
            return false
        var stored = user.setValue(key, value)
        validityRevision++
        return stored
    }

    width: 500
    height: implicitHeight
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    closePolicy: Popup.CloseOnEscape

    onOpened: nameField.forceActiveFocus()
    // Typed text not yet committed reaches the user before OK is answered.
    function accept() {
        nameField.commitPending()
        numberField.commitPending()
        badgeField.commitPending()
        if (user && user.isValid)
            validated()
    }

    onClosed: {
        // What was typed and not committed goes with the closing.
        nameField.lockTimer()
        numberField.lockTimer()
        badgeField.lockTimer()
        user = null
        groupBox.currentIndex = -1
        validitySelector.clear()
    }

    Connections {
        target: application
        ignoreUnknownSignals: true
        function onSigMaintenanceNfcReceived(value) {
            if (!root.opened || !root.user)
                return
            badgeField.text = value
            root.store(AppData.C_ModelKeyBadge, value)
        }
    }

    //% "Add user"
    title: !user || user.id === "" ? qsTrId("PopupUserSelect_Add_user")
                                     //% "Edit user"
                                   : qsTrId("PopupUserSelect_Edit_user")
    titleGlyph: "icon-user"
    titleObjectName: "userPopupTitle"
    cancelObjectName: "userCancelButton"
    okObjectName: "userOkButton"
    okButtonEnabled: user !== null && validityRevision >= 0 && user.isValid
    spacing: defMargin

    onAccepted: accept()

    UiTextField {
        id: nameField
        objectName: "userNameField"
        width: parent.width
        title: root.user ? root.user.getDataName(AppData.C_ModelKeyName) : ""
        externalValue: root.user ? root.user.name : ""
        enabled: root.user !== null && root.user.isDataEditable(AppData.C_ModelKeyName)
        redIfEmpty: root.user !== null && root.user.isDataMandatory(AppData.C_ModelKeyName)
        isInvalidInput: !root.fieldValid(AppData.C_ModelKeyName)
        onSigTextChanged: root.store(AppData.C_ModelKeyName, contentText)
        onActiveFocusChanged: if (activeFocus && root.user) root.user.resetErrorMessage()
    }
    UiTextField {
        id: numberField
        objectName: "userNumberField"
        width: parent.width
        title: root.user ? root.user.getDataName(AppData.C_ModelKeyNumber) : ""
        externalValue: root.user ? root.user.matricule : ""
        enabled: root.user !== null && root.user.isDataEditable(AppData.C_ModelKeyNumber)
        isInvalidInput: !root.fieldValid(AppData.C_ModelKeyNumber)
        onSigTextChanged: root.store(AppData.C_ModelKeyNumber, contentText)
        onActiveFocusChanged: if (activeFocus && root.user) root.user.resetErrorMessage()
    }
    UiTextField {
        id: badgeField
        objectName: "userBadgeField"
        width: parent.width
        title: root.user ? root.user.getDataName(AppData.C_ModelKeyBadge) : ""
        externalValue: root.user ? root.user.badge : ""
        enabled: root.user !== null && root.user.isDataEditable(AppData.C_ModelKeyBadge)
        isInvalidInput: !root.fieldValid(AppData.C_ModelKeyBadge)
        onSigTextChanged: root.store(AppData.C_ModelKeyBadge, contentText)
        onActiveFocusChanged: if (activeFocus && root.user) root.user.resetErrorMessage()
    }
    UiComboBox {
        id: groupBox
        objectName: "userGroupBox"
        width: parent.width
        //% "Group"
        title: qsTrId("PopupUserSelect_Group")
        model: accessControlManager.assignableGroups
        textRole: AppData.C_ModelKeyName
        valueRole: AppData.C_ModelKeyId
        enabled: root.user !== null && root.user.isDataEditable(AppData.C_ModelKeyRoles)
        isInvalidInput: currentIndex < 0
        displayText: currentIndex < 0 && root.user ? root.user.group : currentText
        onActivated: {
            if (root.user)
                root.user.setGroupId(currentValue)
            root.validityRevision++
        }
        onActiveFocusChanged: if (activeFocus && root.user) root.user.resetErrorMessage()
    }
    UiValidityDateSelector {
        id: validitySelector
        objectName: "userValiditySelector"
        width: parent.width
        title: root.user ? root.user.getDataName(AppData.C_ModelKeyValidity) : ""
        onInitDone: if (root.user) root.user.updateValidityDate(selectedDate, isPermanent)
        onSelectionDone: {
            if (root.user)
                root.user.updateValidityDate(selectedDate, isPermanent)
            root.validityRevision++
        }
        onActiveFocusChanged: if (activeFocus && root.user) root.user.resetErrorMessage()
    }
    Text {
        objectName: "userErrorText"
        width: parent.width
        visible: text !== ""
        text: root.user ? root.user.errorMessage : ""
        wrapMode: Text.Wrap
        color: Style.field.textColorInvalid
    }
}
