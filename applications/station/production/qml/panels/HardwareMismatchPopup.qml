import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "../widgets/text_args.js" as TextArgs

// Tells the logged operator, one device at a time, that a connected device
// reports another model than the reference configured for its element. The
// operator ignores the device until another user logs in or, with the
// workplace right, opens the workplace configuration (which ignores it
// too). Nothing shows while nobody is logged in: a mismatch found then
// waits for the next login.
UiPopupChoices {
    id: root
    objectName: "HardwareMismatchPopup"

    // The queue shown; the application's own unless a test hands one in.
    property QtObject queue: typeof application !== "undefined" && application && application.hardwareMismatch
                             ? application.hardwareMismatch : null
    readonly property QtObject accessControl: typeof accessControlManager !== "undefined" ? accessControlManager : null
    readonly property string userName: accessControl ? accessControl.userName : ""
    readonly property bool userLoggedIn: userName !== ""
    // Reads the user name so that it follows the logged user.
    readonly property bool canOpenConfig: userName !== "" && d.holdsWorkspaceRight()

    signal openConfigRequested(string objectId)

    // The lines are joined by line feeds, and the model names come from the devices.
    messageFormat: Text.PlainText

    // The head of the queue, or nothing when no device waits or nobody is logged in.
    function refresh() {
        if (!queue || !queue.hasPending || !d.loggedIn()) {
            if (opened)
                hide()
            return
        }
        var choices = []
        if (d.holdsWorkspaceRight())
            //% "Open configuration"
            choices.push(qsTrId("HardwareMismatchPopup_open_config"))
        //% "Ignore"
        choices.push(qsTrId("HardwareMismatchPopup_ignore"))
        show(choices, d.message())
    }

    onValidationClicked: {
        if (!queue)
            return
        var objectId = queue.currentObjectId
        // Index 0 opens only when the open button was offered and the right is still held.
        var openRequested = choiceIndex === 0 && buttonsCount > 1 && d.holdsWorkspaceRight()
        d.answering = true
        queue.ignoreCurrentForUser()
        d.answering = false
        if (openRequested)
            openConfigRequested(objectId)
        // After the popup has closed on this answer, the next device shows.
        Qt.callLater(root.refresh)
    }

    Component.onCompleted: refresh()

    QtObject {
        id: d

        // Set while an answer is handled: the popup closes after the
        // handler, so the next device shows from the deferred refresh and
        // not in between.
        property bool answering: false

        // Asked at the moment of use: a binding on the user name may not
        // have followed a change of user yet.
        function loggedIn() {
            return root.accessControl !== null && root.accessControl.userName !== ""
        }
        function holdsWorkspaceRight() {
            return loggedIn() && root.accessControl.isLoggedUserAllowed(AppRights.C_usAccessWorkspace)
        }
        function message() {
            //% "The connected hardware does not match the configuration."
            return [qsTrId("HardwareMismatchPopup_title"),
                    "",
                    //% "Expected: %1"
                    TextArgs.withArgs(qsTrId("HardwareMismatchPopup_expected"), [root.queue.currentExpected]),
                    //% "Detected: %1"
                    TextArgs.withArgs(qsTrId("HardwareMismatchPopup_detected"), [root.queue.currentDetected]),
                    "",
                    //% "Source: %1"
                    TextArgs.withArgs(qsTrId("HardwareMismatchPopup_source"), [root.queue.currentSource])].join("\n")
        }
    }

    Connections {
        target: root.queue
        function onCurrentChanged() {
            if (!d.answering)
                root.refresh()
        }
    }
    Connections {
        target: root.accessControl
        function onSigCurrentLoggedUserChanged() { root.refresh() }
    }
}
