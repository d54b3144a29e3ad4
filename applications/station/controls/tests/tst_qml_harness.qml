import QtQuick 2.15
import QtTest 1.15
import App 1.0

// The context properties every component reads are there, and the fakes
// answer as the components expect.
TestCase {
    name: "QmlHarness"

    function test_contextProperties() {
        verify(application !== null && application !== undefined)
        verify(accessControlManager !== null && accessControlManager !== undefined)
        verify(sequencer !== null && sequencer !== undefined)
        verify(dateTime !== null && dateTime !== undefined)
        verify(glyphFont !== null && glyphFont !== undefined)
    }

    function test_appModuleSingletons() {
        compare(AppRights.C_usNoRestriction, "-")
        compare(AppData.C_stepCategoryToolAction, "stepCategoryToolAction")
    }

    function test_applicationRecordsLogLines() {
        application.clearLog()
        application.log("WARNING : something")
        compare(application.logLines, ["WARNING : something"])
        application.clearLog()
    }

    function test_rightsFollowTheLoggedUser() {
        accessControlManager.logIn("Ann", "OF")
        verify(accessControlManager.isLoggedUserAllowed("F"))
        verify(!accessControlManager.isLoggedUserAllowed("Q"))
        accessControlManager.logOut()
        verify(!accessControlManager.isLoggedUserAllowed("O"))
    }
}
