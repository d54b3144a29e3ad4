import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The PKCS#12 package (certificate and private key) a service presents,
// with its password. The selector shows the package's file name,
// `p12FilePath`, taken once the component is complete and whenever it
// changes from outside. Choosing a file reports it through fileSelected()
// and clearing through fileCleared(): the owner imports or drops the
// package, and the name shown then follows what the owner kept, so a
// refused file is not left on screen. The password field shows only while
// there is a package.
Column {
    id: root
    objectName: "ServiceP12Package"

    property string p12FilePath: ""
    property string p12Password: ""
    property string certificatesPath: ""
    property real labelWidth: 30 * Style.baseWidth

    readonly property alias fileSelector: fileSelector
    readonly property bool hasFileShown: fileSelector.displayedValue !== ""

    signal fileSelected(string filePath)
    signal fileCleared()

    // Commits a password still being typed, for an owner about to close.
    function commitPending() {
        passwordField.commitPending()
    }

    spacing: Style.defSpacing

    onP12FilePathChanged: d.showFile()
    // A back-end handed in after the page was made brings its folder late.
    onCertificatesPathChanged: d.showFile()
    Component.onCompleted: {
        d.ready = true
        d.showFile()
    }

    QtObject {
        id: d

        property bool ready: false
        property bool updatingFromProperty: false

        function showFile() {
            if (!ready || updatingFromProperty)
                return
            updatingFromProperty = true
            fileSelector.displayedValue = root.p12FilePath
            fileSelector.selectedFileName = root.p12FilePath
            fileSelector.path = root.certificatesPath
            updatingFromProperty = false
        }

        function takeSelection(filePath) {
            if (!ready || updatingFromProperty)
                return
            if (filePath === "")
                root.fileCleared()
            else
                root.fileSelected(filePath)
            // Show what the owner kept of it.
            showFile()
        }
    }

    Item {
        width: root.width
        implicitHeight: fileSelector.implicitHeight
        height: implicitHeight

        UiLabel {
            id: labelText
            objectName: "p12FileLabel"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: root.labelWidth
            //% "Select P12 Package file"
            text: qsTrId("ServiceItem_Select_P12_File")
            enabled: root.enabled
        }

        UiFileSelector {
            id: fileSelector
            objectName: "p12FileSelector"
            anchors.left: labelText.right
            anchors.leftMargin: Style.defSpacing
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            title: qsTrId("ServiceItem_Select_P12_File")
            showClearButton: true
            fileTypeFilter: ["*.p12", "*.pfx"]
            folderRole: FolderAlias.C_folderRoleCertificates
            targetUsage: "p12File"
            onFilePathSelected: d.takeSelection(filePath)
        }
    }

    // Said before the service is tried: what a package needs to count.
    UiLabel {
        objectName: "p12PasswordNote"
        visible: root.hasFileShown
        width: root.width
        isSmall: true
        isError: root.p12Password === ""
        wrapMode: Text.WordWrap
        text: root.p12Password === ""
              //% "A package without a password counts as none: give its password."
              ? qsTrId("ServiceItem_P12_No_Password")
              //% "The password is kept scrambled; one written in clear into the service's file is refused (see \"Secrets by file\" in the README)."
              : qsTrId("ServiceItem_P12_Password_Kept")
    }

    UiTextField {
        id: passwordField
        objectName: "p12PasswordField"
        visible: root.hasFileShown
        width: root.width
        //% "P12 Password:"
        title: qsTrId("ServiceItem_P12_Password")
        passwordMode: true
        selectAllOnFocus: true
        disableBarecodeListen: true
        externalValue: root.p12Password
        onSigTextChanged: {
            if (contentText !== root.p12Password)
                root.p12Password = contentText
        }
    }
}
