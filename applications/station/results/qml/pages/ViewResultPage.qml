import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The results viewer: the chosen report as a PDF, with an exit button.
UiBasePage {
    id: page
    objectName: "ViewReportPage"

    isActive: application.functionMode >= 0 && application.isCurrentFunctionMode(AppData.CeAfmConsultation)
    pageAccessRights: AppRights.C_usAccessResults

    function exitPage() {
        if (typeof reportModels !== "undefined" && reportModels)
            reportModels.setSelectedFilePath("")
        sigQuitPage()
    }

    onPageHasToQuit: exitPage()

    Connections {
        target: application
        enabled: page.isActive
        ignoreUnknownSignals: true
        function onSigCmdCbOpenMainScreen() { page.exitPage() }
    }

    UiTile {
        anchors.fill: parent
        anchors.margins: Style.baseWidth

        PdfRenderer {
            objectName: "reportRenderer"
            anchors.fill: parent
            source: typeof reportModels !== "undefined" && reportModels ? reportModels.selectedFilePath : ""
            buttonsHeight: Style.baseHeight * 8
        }
    }

    UiIconButton {
        objectName: "exitButton"
        x: 2 * Style.baseWidth
        y: 2 * Style.baseHeight
        iconName: "icon-logout"
        toolTip: qsTrId("Exit_and_return_to_home_page")
        onClicked: page.exitPage()
    }
}
