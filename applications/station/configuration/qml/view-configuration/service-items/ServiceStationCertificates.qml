import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// This station's own TLS material, made in one step: a CA of its own and
// the station's certificate signed by it take the place of the built-in
// certificates, which every copy of the program carries; the CA and a
// client package for editors and plant clients go into the export folder.
Column {
    id: root
    objectName: "ServiceStationCertificates"

    readonly property alias backend: certificates
    // The outcome of the last attempt (BeStationCertificates.Outcome); -1 before any.
    property int outcome: -1

    spacing: Style.defSpacing

    BeStationCertificates {
        id: certificates
        onFinished: root.outcome = outcome
    }

    UiLabelSectionTitle {
        width: root.width
        //% "This station's own certificates"
        text: qsTrId("ServiceStationCertificates_Title")
    }

    UiLabel {
        objectName: "stationCertificatesState"
        width: root.width
        text: certificates.ownMaterial
              //% "The station runs on certificates of its own: its services let in only clients that its CA signed."
              ? qsTrId("ServiceStationCertificates_Own")
              //% "The station runs on the built-in certificates, the same in every copy of the program."
              : qsTrId("ServiceStationCertificates_BuiltIn")
    }

    UiLabel {
        objectName: "stationCertificatesHelp"
        width: root.width
        isSmall: true
        //% "Make a CA of this station's own and its certificates in one step. The CA (station-ca.crt) and a client package (client.p12, under the password below) for editors and plant clients are written into the export folder. The services use the new certificates once the station has started again."
        text: qsTrId("ServiceStationCertificates_Help")
    }

    UiTextField {
        id: folderField
        objectName: "exportFolderField"
        width: root.width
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

    UiLabel {
        objectName: "stationCertificatesOutcome"
        width: root.width
        visible: root.outcome >= 0
        isError: root.outcome > 0
        isSuccess: root.outcome === BeStationCertificates.CeMade
        text: {
            switch (root.outcome) {
            case BeStationCertificates.CeMade:
                //% "Done. Start the station again; give the editors and plant clients the files of the export folder."
                return qsTrId("ServiceStationCertificates_Made")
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
