import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0
import "folder_alias.js" as FolderRules

// The folder editor of the directories page: a new folder (setNewFolder())
// or the folder selected in the list (setEditFolder()). The header holds the
// alias name, the role and the type; below it, the folder browser of a local
// or removable folder, or the share parameters of a network folder. OK
// hands everything to the configuration's folders, which may refuse; the
// popup then stays open with the refusal in red. Closing clears the popup.
UiPopup {
    id: root
    objectName: "PopupFolderSelect"

    readonly property bool isNewFolder: d.folderId === ""
    // A built-in folder keeps its alias, its type and its local path.
    readonly property bool isUpdatable: d.updatable
    readonly property string folderType: d.type
    readonly property string folderRole: d.role
    readonly property string aliasError: aliasCheck.error
    readonly property string typeError: d.typeError
    readonly property string saveError: d.saveError
    readonly property bool aliasValid: aliasCheck.valid
    readonly property bool typePartValid: d.typePartValid
    readonly property bool canValidate: aliasCheck.valid && d.typePartValid

    // Opens the editor on a new removable folder.
    function setNewFolder() {
        d.clear()
        d.folderId = ""
        d.updatable = true
        d.role = FolderAlias.C_folderRoleUndefined
        d.type = FolderAlias.C_folderTypeRemovable
        d.syncCombos()
        d.browse("")
        open()
        aliasField.forceActiveFocus()
    }

    // Opens the editor on the folder selected in the directories list.
    function setEditFolder() {
        var folder = directories.selectedFolder
        if (!folder)
            return
        d.clear()
        d.folderId = folder.id
        d.updatable = folder.canDelete
        d.originalAlias = folder.aliasName
        d.originalType = folder.type
        d.originalPath = folder.path
        d.initialRole = directories.getRoleOfFolder(folder.id)
        d.role = d.initialRole
        d.type = folder.type
        aliasField.text = folder.aliasName
        if (folder.type === FolderAlias.C_folderTypeNetwork) {
            serverField.text = folder.address
            domainField.text = folder.domain
            loginField.text = folder.identifier
            sharedFolderField.text = folder.path
            enableAliasCheck.checked = folder.isEnabled
        }
        d.syncCombos()
        d.browse(folder.type === FolderAlias.C_folderTypeNetwork ? "" : folder.path)
        open()
    }

    width: Math.min(parent ? 0.9 * parent.width : 1400, 1400)
    height: Math.min(parent ? 0.9 * parent.height : 820, 820)

    onClosed: d.clear()

    QtObject {
        id: d

        property string folderId: ""
        property bool updatable: true
        property string originalAlias: ""
        property string originalType: ""
        property string originalPath: ""
        // The role the folder had when the editor opened: the roles it may take follow from it.
        property string initialRole: FolderAlias.C_folderRoleUndefined
        property string role: FolderAlias.C_folderRoleUndefined
        property string type: FolderAlias.C_folderTypeRemovable
        property string typeError: ""
        readonly property string userTypeError: "PopupFolderSelect_User_alias_can_t_have_this_type"
        property string saveError: ""
        property bool testing: false
        property string testMessage: ""
        property bool testSucceeded: false
        // Counts the browser's changes: isCurrentDirectoryValid() is no property.
        property int browserRevision: 0

        readonly property bool isLocalType: type === FolderAlias.C_folderTypeInternal
                                            || type === FolderAlias.C_folderTypeRemovable
        readonly property bool isNetworkType: type === FolderAlias.C_folderTypeNetwork
        // An existing share keeps its stored password when the field stays empty.
        readonly property bool passwordStored: folderId !== "" && originalType === FolderAlias.C_folderTypeNetwork
        readonly property bool shareComplete: FolderRules.isShareComplete(serverField.text, loginField.text,
                                                                          passwordField.text, sharedFolderField.text,
                                                                          passwordStored)
        readonly property bool browserValid: (browserRevision, directories.isCurrentDirectoryValid())
        readonly property bool typePartValid: isLocalType ? browserValid : isNetworkType ? shareComplete : false

        function clear() {
            folderId = ""
            updatable = true
            originalAlias = ""
            originalType = ""
            originalPath = ""
            initialRole = FolderAlias.C_folderRoleUndefined
            role = FolderAlias.C_folderRoleUndefined
            type = FolderAlias.C_folderTypeRemovable
            typeError = ""
            saveError = ""
            testing = false
            testMessage = ""
            testSucceeded = false
            aliasField.text = ""
            serverField.text = ""
            domainField.text = ""
            loginField.text = ""
            passwordField.text = ""
            sharedFolderField.text = ""
            enableAliasCheck.checked = true
        }

        function syncCombos() {
            roleCombo.currentIndex = FolderRules.indexOfRow(roleCombo.model, FolderAlias.C_modelKeyId, role)
            typeCombo.currentIndex = FolderRules.indexOfRow(typeCombo.model, FolderAlias.C_modelKeyId, type)
        }

        // Roots the browser of a local or removable folder at path.
        function browse(path) {
            directories.setCurrentRelativePath(type, path)
            browserRevision++
        }

        function chooseType(index) {
            var row = typeCombo.model && index >= 0 && index < typeCombo.model.length ? typeCombo.model[index] : null
            if (!row)
                return
            var chosen = row[FolderAlias.C_modelKeyId]
            if (chosen === type) {
                typeError = ""
                return
            }
            if (chosen === FolderAlias.C_folderTypeInternal && updatable) {
                // Internal folders are the station's own, one per role.
                typeError = userTypeError
                syncCombos()
                return
            }
            typeError = ""
            type = chosen
            browse("")
        }

        // The text of an error of the form; the ids are written out for the translators.
        function errorText(id) {
            switch (id) {
            case FolderRules.emptyAliasError:
                //% "Alias name cannot be empty"
                return qsTrId("PopupFolderSelect_Alias_name_cannot_be_empty")
            case FolderRules.duplicateAliasError:
                //% "Duplicate alias"
                return qsTrId("PopupFolderSelect_Duplicate_alias")
            case userTypeError:
                //% "User alias can't have this type"
                return qsTrId("PopupFolderSelect_User_alias_can_t_have_this_type")
            }
            return ""
        }

        function chosenPath() {
            if (isNetworkType)
                return sharedFolderField.text.trim()
            return updatable ? directories.currentPath : originalPath
        }

        function validate() {
            if (!root.canValidate)
                return
            saveError = ""
            var alias = aliasField.text
            var answer = directories.setFolderAlias(folderId, role, type, alias, chosenPath(),
                                                    isNetworkType ? domainField.text.trim() : "",
                                                    isNetworkType ? serverField.text.trim() : "",
                                                    isNetworkType ? loginField.text.trim() : "",
                                                    isNetworkType ? passwordField.text : "",
                                                    isNetworkType ? enableAliasCheck.checked : true)
            if (answer === "") {
                application.setConfigChanged()
                root.close()
                return
            }
            saveError = String(qsTrId(answer)).replace(/%1/g, alias)
        }

        function testConnection() {
            if (testing || !shareComplete)
                return
            testing = true
            testMessage = ""
            directories.testFolderConnection(serverField.text.trim(), domainField.text.trim(),
                                             loginField.text.trim(), passwordField.text,
                                             sharedFolderField.text.trim())
        }
    }

    QtObject {
        id: aliasCheck
        readonly property var result: FolderRules.checkAlias(aliasField.text, d.originalAlias, function(name) {
            return directories.isThisAliasAvailable(name)
        })
        readonly property bool valid: result.valid
        readonly property string error: result.error
    }

    Connections {
        target: directories
        function onCurrentPathChanged() {
            d.browserRevision++
            directoriesList.currentIndex = directories.selectedDirectoryIndex
        }
        function onTestConnectionResult(success, message) {
            if (!d.testing)
                return
            d.testing = false
            d.testSucceeded = success
            d.testMessage = message
        }
    }

    contentItem: Item {
        // The header: the alias, the role, the type and the buttons.
        Row {
            id: headerRow
            objectName: "folderHeader"
            width: parent.width
            height: Style.field.implicitHeight
            spacing: Style.defSpacing

            readonly property real fieldWidth: (width - buttons.width - 3 * spacing) / 3

            UiTextField {
                id: aliasField
                objectName: "aliasField"
                width: headerRow.fieldWidth
                //% "Alias name"
                title: qsTrId("PopupFolderSelect_Alias_name")
                redIfEmpty: true
                isInvalidInput: !aliasCheck.valid
                readOnly: !d.updatable
                onTextChanged: d.saveError = ""
            }

            UiComboBox {
                id: roleCombo
                objectName: "roleCombo"
                width: headerRow.fieldWidth
                //% "Folder role"
                title: qsTrId("PopupFolderSelect_Folder_role")
                model: FolderAlias.availableRolesModel(d.folderId, d.initialRole, d.updatable)
                textRole: FolderAlias.C_modelKeyName
                valueRole: FolderAlias.C_modelKeyId
                presetValue: d.role
                onActivated: {
                    var row = model[index]
                    if (row)
                        d.role = row[FolderAlias.C_modelKeyId]
                }
            }

            UiComboBox {
                id: typeCombo
                objectName: "typeCombo"
                width: headerRow.fieldWidth
                //% "Folder type"
                title: qsTrId("PopupFolderSelect_Folder_type")
                model: FolderAlias.typesModel
                textRole: FolderAlias.C_modelKeyName
                valueRole: FolderAlias.C_modelKeyId
                presetValue: d.type
                enabled: d.updatable
                isInvalidInput: d.typeError !== ""
                onActivated: d.chooseType(index)
            }

            Row {
                id: buttons
                spacing: Style.baseWidth

                UiIconButton {
                    objectName: "cancelButton"
                    iconName: "icon-cancel"
                    //% "Cancel"
                    toolTip: qsTrId("_Cancel")
                    onClicked: root.close()
                }
                UiIconButton {
                    objectName: "okButton"
                    iconName: "icon-ok"
                    //% "OK"
                    toolTip: qsTrId("_OK")
                    enabled: root.canValidate
                    onClicked: d.validate()
                }
            }
        }

        // What went wrong with the header, and the configuration's refusal.
        Column {
            id: messages
            objectName: "folderMessages"
            anchors.top: headerRow.bottom
            anchors.topMargin: Style.baseHeight
            width: parent.width

            UiLabel {
                objectName: "aliasErrorLabel"
                width: parent.width
                visible: text !== ""
                isError: true
                text: d.errorText(aliasCheck.error)
            }
            UiLabel {
                objectName: "typeErrorLabel"
                width: parent.width
                visible: text !== ""
                isError: true
                text: d.errorText(d.typeError)
            }
            UiLabel {
                objectName: "saveErrorLabel"
                width: parent.width
                visible: text !== ""
                isError: true
                text: d.saveError
            }
        }

        // The browser of a local or removable folder.
        Item {
            id: browser
            objectName: "folderBrowser"
            anchors.top: messages.bottom
            anchors.topMargin: Style.defSpacing
            anchors.bottom: parent.bottom
            width: parent.width
            visible: d.isLocalType

            Row {
                id: browserHead
                width: parent.width
                height: Style.btSmallSize
                spacing: Style.defSpacing

                UiIconButton {
                    objectName: "previousFolderButton"
                    width: Style.btSmallSize
                    height: Style.btSmallSize
                    iconName: "icon-angle-left"
                    //% "Previous folder"
                    toolTip: qsTrId("PopupFolderSelect_Previous_folder")
                    enabled: d.updatable && (d.browserRevision, directories.currentPathHasParent)
                    onClicked: directories.goToParentDirectory()
                }
                UiLabel {
                    objectName: "contentOfLabel"
                    height: parent.height
                    width: parent.width - Style.btSmallSize - parent.spacing
                    elide: Text.ElideMiddle
                    wrapMode: Text.NoWrap
                    //% "Content of:"
                    text: qsTrId("PopupFolderSelect_Content_of_") + " " + directories.currentRelativePath
                }
            }

            UiListViewObjectsModel {
                id: directoriesList
                objectName: "subDirectoriesList"
                anchors.top: browserHead.bottom
                anchors.topMargin: Style.baseHeight
                anchors.bottom: parent.bottom
                width: parent.width
                enabled: d.updatable
                model: directories.subDirectories
                currentIndex: directories.selectedDirectoryIndex
                itemDelegate: UiListViewItemBackground {
                    objectName: "subDirectoryRow_" + modelData.name
                    width: ListView.view ? ListView.view.width : 0
                    listIndex: index
                    currentIndex: directoriesList.currentIndex
                    spacing: directoriesList.columnSpacing
                    model: [modelData.name]
                }
                onSingleClickedOnIndex: directories.selectDirectory(index)
                onDoubleClickedOnIndex: directories.changeDirectory(index)
            }

            // The folder is listed on a worker: say so over the empty list meanwhile.
            UiLabel {
                objectName: "folderLookingLabel"
                anchors.centerIn: directoriesList
                width: directoriesList.width
                horizontalAlignment: Text.AlignHCenter
                visible: (d.browserRevision, directories.currentDirectoryLooking)
                wrapMode: Text.WordWrap
                //% "Looking at the folder…"
                text: qsTrId("PopupFolderSelect_Looking")
            }

            // A drive or mount gone silent lists nothing: say why, over the empty list.
            UiLabel {
                objectName: "folderNotAnsweringLabel"
                anchors.centerIn: directoriesList
                width: directoriesList.width
                horizontalAlignment: Text.AlignHCenter
                visible: (d.browserRevision, !directories.currentDirectoryAnswers)
                isError: true
                wrapMode: Text.WordWrap
                //% "This folder does not answer: check its drive or its network, then open it again"
                text: qsTrId("PopupFolderSelect_Folder_does_not_answer")
            }
        }

        // The parameters of a network share.
        Column {
            id: share
            objectName: "shareParameters"
            anchors.top: messages.bottom
            anchors.topMargin: Style.defSpacing
            width: parent.width
            spacing: Style.defSpacing
            visible: d.isNetworkType
            enabled: !directories.testInProgress

            UiLabelSectionTitle {
                objectName: "shareHeading"
                width: parent.width
                //% "Windows sharing parameters"
                text: qsTrId("PopupFolderSelect_Windows_sharing_parameters")
            }

            Row {
                width: parent.width
                spacing: Style.defSpacing
                readonly property real fieldWidth: (width - spacing) / 2

                UiTextField {
                    id: serverField
                    objectName: "serverField"
                    width: parent.fieldWidth
                    //% "Server address"
                    title: qsTrId("PopupFolderSelect_Server_address")
                    redIfEmpty: true
                }
                UiTextField {
                    id: domainField
                    objectName: "domainField"
                    width: parent.fieldWidth
                    //% "Domain"
                    title: qsTrId("PopupFolderSelect_Domain")
                }
            }

            Row {
                width: parent.width
                spacing: Style.defSpacing
                readonly property real fieldWidth: (width - spacing) / 2

                UiTextField {
                    id: loginField
                    objectName: "loginField"
                    width: parent.fieldWidth
                    //% "Login"
                    title: qsTrId("PopupFolderSelect_Login")
                    redIfEmpty: true
                }
                UiTextField {
                    id: passwordField
                    objectName: "passwordField"
                    width: parent.fieldWidth
                    //% "Password"
                    title: qsTrId("PopupFolderSelect_Password")
                    passwordMode: true
                    disableBarecodeListen: true
                    redIfEmpty: !d.passwordStored
                }
            }

            Row {
                width: parent.width
                spacing: Style.defSpacing
                readonly property real fieldWidth: (width - spacing) / 2

                UiTextField {
                    id: sharedFolderField
                    objectName: "sharedFolderField"
                    width: parent.fieldWidth
                    //% "Shared folder"
                    title: qsTrId("PopupFolderSelect_Shared_folder")
                    redIfEmpty: true
                }
                UiCheckBox {
                    id: enableAliasCheck
                    objectName: "enableAliasCheck"
                    width: parent.fieldWidth
                    height: Style.field.implicitHeight
                    //% "Enable alias"
                    text: qsTrId("PopupFolderSelect_Enable_alias")
                }
            }

            Row {
                width: parent.width
                height: Style.btBigSize
                spacing: Style.defSpacing

                UiButton {
                    objectName: "testConnectionButton"
                    //% "Testing connection..."
                    title: d.testing ? qsTrId("PopupFolderSelect_Testing_connection")
                                     //% "Test connection"
                                     : qsTrId("PopupFolderSelect_Test_connection")
                    enabled: d.shareComplete && !d.testing
                    onClicked: d.testConnection()
                }
                UiBusyIndicator {
                    objectName: "testBusyIndicator"
                    width: Style.btBigSize
                    height: Style.btBigSize
                    running: d.testing
                }
                UiLabel {
                    objectName: "testResultLabel"
                    height: parent.height
                    width: parent.width - 40 * Style.baseWidth - Style.btBigSize - 2 * parent.spacing
                    visible: !d.testing && d.testMessage !== ""
                    isSuccess: d.testSucceeded
                    isError: !d.testSucceeded
                    text: d.testMessage
                }
            }
        }
    }
}
