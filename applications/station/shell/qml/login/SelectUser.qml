import QtQuick 2.15
import QtQuick.Controls 2.15
import App 1.0
import Station.Controls 1.0

// The login panel of the root page's login popup: the operator types or
// scans a user identifier and logs in, logs the current user out, or
// leaves. The popup closes on panelOkClicked().
//
// The identifier is masked; a scanner's end of line finishes the entry as
// Enter does. A refused login shows the access control's message over
// the panel for errorMessageDuration (5 s), then resets it.
//
// The field is filled with application.autoLogin. The logout button shows
// for a logged user holding the logout right while the field is empty, the
// cancel button while the root page allows it; a scanned "CANCEL" command
// cancels while the panel shows.
Rectangle {
    id: root
    objectName: "SelectUser"

    readonly property string currentUserName: accessControlManager.userName
    // Set by the root page while a user is logged in.
    property bool cancelAllowed: false
    // The panel shows: by default while it is visible (the popup is open).
    property bool isActive: visible
    // How long a login error stays shown.
    property int errorMessageDuration: 5000
    // How long the product logo covers the panel before it fades out.
    property int logoShowDuration: 1000

    readonly property bool logoutShown: userField.text === "" && currentUserName !== ""
                                        && d.userMayLogout(currentUserName)
    readonly property bool errorShown: errorTimer.running
    readonly property string errorMessage: d.errorMessage

    signal panelOkClicked()

    function login() {
        var identifier = userField.text
        if (identifier === "")
            return
        application.log("[-- GUI --] : Click on LOGIN button")
        var accepted = application.checkLogin(identifier)
        userField.clear()
        if (accepted)
            panelOkClicked()
    }

    function logout() {
        application.log("[-- GUI --] : Click on LOGOUT button")
        accessControlManager.logout()
        userField.clear()
    }

    function cancel() {
        application.log("[-- GUI --] : Click on cancel button")
        userField.clear()
        accessControlManager.resetMessage()
        panelOkClicked()
    }

    width: Style.implicitWidth / 3
    // Taller while a message stands between the field and the buttons.
    height: Math.max(Style.implicitHeight / 5, content.implicitHeight + 4 * Style.baseHeight)
    radius: 2 * Style.baseHeight
    color: Style.widgetForegroundColor

    onIsActiveChanged: if (isActive) userField.forceActiveFocus()
    Component.onCompleted: if (isActive) userField.forceActiveFocus()

    QtObject {
        id: d

        property string errorMessage: ""
        readonly property real buttonWidth: 0.4 * root.width

        // Read again whenever the logged user changes (userName is the argument).
        function userMayLogout(userName) {
            return userName !== "" && accessControlManager.isLoggedUserAllowed(AppRights.C_usAllowLogout)
        }
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 2 * Style.baseHeight
        spacing: Style.defSpacing

        UiTextField {
            id: userField
            objectName: "userField"
            width: parent.width
            //% "Login"
            title: qsTrId("SelectUser_Login")
            //% "Enter user ID"
            placeholderText: qsTrId("SelectUser_Enter_user_ID")
            passwordMode: true
            text: application.autoLogin
            onEditionDone: root.login()
        }

        // Between the field and the buttons, so that it hides neither.
        Text {
            objectName: "loginErrorText"
            width: parent.width
            visible: root.errorShown
            text: d.errorMessage
            color: Style.alarmTextColor
            font: Style.fontH3M
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            horizontalAlignment: Text.AlignHCenter
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Style.defSpacing

            UiButton {
                objectName: "logoutButton"
                width: d.buttonWidth
                visible: root.logoutShown
                iconName: "icon-user-times"
                //% "Logout"
                title: qsTrId("SelectUser_Logout")
                onClicked: root.logout()
            }

            UiButton {
                objectName: "loginButton"
                width: d.buttonWidth
                visible: !root.logoutShown
                enabled: userField.text !== ""
                iconName: "icon-user"
                //% "Login"
                title: qsTrId("SelectUser_Login")
                onClicked: root.login()
            }

            UiButton {
                objectName: "cancelButton"
                width: d.buttonWidth
                visible: root.cancelAllowed
                iconName: "icon-cancel"
                //% "Cancel"
                title: qsTrId("SelectUser_Cancel")
                onClicked: root.cancel()
            }
        }
    }

    Timer {
        id: errorTimer
        objectName: "loginErrorTimer"
        interval: root.errorMessageDuration
        onTriggered: accessControlManager.resetMessage()
    }

    Connections {
        target: accessControlManager
        ignoreUnknownSignals: true
        function onSigErrorMessage() {
            d.errorMessage = accessControlManager.loginErrorMessage
            if (d.errorMessage !== "")
                errorTimer.restart()
            else
                errorTimer.stop()
        }
    }

    Connections {
        target: application
        ignoreUnknownSignals: true
        function onSigClickButtonByBarcode(button) {
            if (root.isActive && button === "CANCEL")
                root.cancel()
        }
    }

    // The product logo covers the panel at first, then fades out.
    Rectangle {
        id: logoCover
        objectName: "logoCover"
        anchors.fill: parent
        radius: root.radius
        color: root.color

        Image {
            anchors.fill: parent
            anchors.margins: 2 * Style.baseHeight
            fillMode: Image.PreserveAspectFit
            source: "qrc:/logos/product_logo_black"
        }

        SequentialAnimation on opacity {
            running: true
            PauseAnimation { duration: root.logoShowDuration }
            NumberAnimation { to: 0; duration: 2 * Style.animationDuration }
        }
        visible: opacity > 0
    }
}
