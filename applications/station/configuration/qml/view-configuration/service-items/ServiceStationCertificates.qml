import QtQuick 2.15
import App 1.0
import Station.Controls 1.0
import "qrc:/widgets/text_args.js" as TextArgs

// This station's own TLS material: every station makes a CA of its own and
// its certificate signed by it at its first start; no key is shared by two
// stations. The section says what the material is, writes the CA and the
// station's client package for editors and plant clients into the export
// folder, and makes the material anew. On an editor-only installation,
// which makes no CA, it imports the client package a station exported.
Column {
    id: root
    objectName: "ServiceStationCertificates"

    readonly property alias backend: certificates
    // The outcome of the last attempt (BeStationCertificates.Outcome); -1 before any.
    property int outcome: -1
    // An editor-only installation imports a station's package instead.
    property bool editorOnly: false
    property string importedPackage: ""
    property string importedAuthority: ""

    spacing: Style.defSpacing

    BeStationCertificates {
        id: certificates
        onFinished: root.outcome = outcome
    }

    UiLabelSectionTitle {
        width: root.width
        text: root.editorOnly
              //% "This editor's certificate"
              ? qsTrId("ServiceStationCertificates_Editor_Title")
              //% "This station's own certificates"
              : qsTrId("ServiceStationCertificates_Title")
    }

    UiLabel {
        objectName: "stationCertificatesState"
        width: root.width
        wrapMode: Text.WordWrap
        isError: !certificates.hasMaterial
        text: !certificates.hasMaterial && root.editorOnly
              // An editor makes no material: it waits for a station's package.
              //% "This editor has no client package of a station yet: import the one a station exported, below."
              ? qsTrId("ServiceStationCertificates_Editor_None")
              : !certificates.hasMaterial
              //% "There is no TLS material: %1"
              ? TextArgs.withArgs(qsTrId("ServiceStationCertificates_None"), [certificates.materialError])
              : certificates.ownMaterial
                //% "The station runs on certificates of its own: its CA, which no other station has, signed its certificate. Its services let in only clients that this CA signed, or the CA of a station listed on the page of the API client."
                ? qsTrId("ServiceStationCertificates_Own")
                //% "The station runs on the certificates installed for it (a plant's CA, or a station's client package)."
                : qsTrId("ServiceStationCertificates_Installed")
    }

    UiLabel {
        objectName: "stationCertificatesHelp"
        width: root.width
        isSmall: true
        wrapMode: Text.WordWrap
        visible: !root.editorOnly
        //% "\"Export the client package\" writes the station's CA (station-ca.crt) and its client package (client.p12, under the password below) into the export folder, for editors and plant clients. \"Make own certificates\" makes a new CA and new certificates first: the services present them at once, and clients of the former CA are refused from then on."
        text: qsTrId("ServiceStationCertificates_Help")
    }

    UiTextField {
        id: folderField
        objectName: "exportFolderField"
        width: root.width
        visible: !root.editorOnly
        //% "Export folder:"
        title: qsTrId("ServiceStationCertificates_Export_Folder")
        selectAllOnFocus: true
        disableBarecodeListen: true
        externalValue: certificates.exportFolder
        onSigTextChanged: {
            if (contentText !== certificates.exportFolder)
                certificates.exportFolder = contentText
        }
    }

    UiTextField {
        id: passwordField
        objectName: "exportPasswordField"
        width: root.width
        //% "Password of the client package:"
        title: qsTrId("ServiceStationCertificates_Export_Password")
        passwordMode: true
        disableBarecodeListen: true
    }

    Row {
        spacing: Style.defSpacing
        visible: !root.editorOnly

        UiButton {
            objectName: "exportClientPackageButton"
            //% "Export the client package"
            title: qsTrId("ServiceStationCertificates_Export")
            iconName: "icon-download"
            enabled: root.enabled && certificates.ownMaterial
            onClicked: {
                passwordField.commitPending()
                folderField.commitPending()
                certificates.exportClientPackage(passwordField.text)
            }
        }

        UiButton {
            objectName: "makeOwnCertificatesButton"
            //% "Make own certificates"
            title: qsTrId("ServiceStationCertificates_Make")
            iconName: "icon-lock"
            enabled: root.enabled
            onClicked: {
                passwordField.commitPending()
                folderField.commitPending()
                certificates.makeOwnMaterial(passwordField.text)
            }
        }
    }

    // An editor takes the client package and the CA a station exported.
    UiFileSelector {
        id: packageSelector
        objectName: "importPackageSelector"
        width: root.width
        visible: root.editorOnly
        //% "Client package of a station (client.p12)"
        title: qsTrId("ServiceStationCertificates_Import_Package")
        fileTypeFilter: ["*.p12", "*.pfx"]
        folderRole: FolderAlias.C_folderRoleCertificates
        targetUsage: "p12File"
        onFilePathSelected: root.importedPackage = filePath
    }
    UiFileSelector {
        id: authoritySelector
        objectName: "importAuthoritySelector"
        width: root.width
        visible: root.editorOnly
        //% "That station's CA (station-ca.crt)"
        title: qsTrId("ServiceStationCertificates_Import_Authority")
        fileTypeFilter: ["*.crt", "*.pem"]
        folderRole: FolderAlias.C_folderRoleCertificates
        targetUsage: "certificateFile"
        onFilePathSelected: root.importedAuthority = filePath
    }
    UiButton {
        objectName: "importClientPackageButton"
        visible: root.editorOnly
        //% "Import the client package"
        title: qsTrId("ServiceStationCertificates_Import")
        iconName: "icon-lock"
        enabled: root.enabled
        onClicked: {
            passwordField.commitPending()
            certificates.importClientPackage(root.importedPackage, passwordField.text, root.importedAuthority)
        }
    }

    UiLabel {
        objectName: "stationCertificatesOutcome"
        width: root.width
        wrapMode: Text.WordWrap
        visible: root.outcome >= 0
        isError: root.outcome > 0 && root.outcome !== BeStationCertificates.CeExported
                 && root.outcome !== BeStationCertificates.CeImported
        isSuccess: root.outcome === BeStationCertificates.CeMade || root.outcome === BeStationCertificates.CeExported
                   || root.outcome === BeStationCertificates.CeImported
        text: {
            switch (root.outcome) {
            case BeStationCertificates.CeMade:
                //% "Done: the services present the new certificates from now on, and clients of the former CA are refused. Give the editors and plant clients the files of the export folder."
                return qsTrId("ServiceStationCertificates_Made")
            case BeStationCertificates.CeExported:
                //% "The station's CA and its client package are in the export folder."
                return qsTrId("ServiceStationCertificates_Exported")
            case BeStationCertificates.CeImported:
                //% "The station's client package is this editor's certificate from now on."
                return qsTrId("ServiceStationCertificates_Imported")
            case BeStationCertificates.CeFolderUnwritable:
                //% "The export folder cannot be written."
                return qsTrId("ServiceStationCertificates_Folder_Unwritable")
            case BeStationCertificates.CePasswordTooShort:
                //% "The password needs at least 8 characters."
                return qsTrId("ServiceStationCertificates_Password_Too_Short")
            case BeStationCertificates.CeNotMade:
                //% "The certificates could not be made."
                return qsTrId("ServiceStationCertificates_Not_Made")
            case BeStationCertificates.CeNotInstalled:
                //% "The certificates could not be installed."
                return qsTrId("ServiceStationCertificates_Not_Installed")
            }
            return ""
        }
    }
}
