import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The trusted CA certificates of a service: one row per file with its
// name, expiry date and fingerprint. The commands only report what the
// operator asked for (add a file, remove or reload the selected row,
// allow self-signed roots); the owner changes its list. A click selects a
// row, a double click reloads it. Read-only, the list offers no command.
UiStringsListView {
    id: root
    objectName: "ServiceCertificatesList"

    //% "Certificates"
    title: qsTrId("ServiceItem_Certificates")
    property bool readOnly: false
    property bool showAllowSelfSigned: false
    property bool allowSelfSigned: false

    signal addCertificate(string filePath)
    signal removeCertificate(int index)
    signal reloadCertificate(int index)
    signal allowSelfSignedToggled(bool checked)

    readonly property bool hasSelection: currentIndex >= 0 && currentIndex < count

    showDefaultCommandButtons: false
    //% "File"
    headerModel: [qsTrId("ServiceItem_Cert_File"),
        //% "Expiration"
        qsTrId("ServiceItem_Cert_Expiration"),
        //% "Fingerprint"
        qsTrId("ServiceItem_Cert_Fingerprint")]
    columnWidthModel: ["35%", "20%", "*"]
    headerAlignmentModel: [Text.AlignLeft, Text.AlignLeft, Text.AlignLeft]
    itemsAlignmentModel: [Text.AlignLeft, Text.AlignLeft, Text.AlignLeft]

    onDoubleClickedOnIndex: {
        if (!readOnly && index >= 0)
            reloadCertificate(index)
    }

    itemDelegate: UiListViewItemBackground {
        // The row's certificate item, under a name of its own: the row's
        // "model" property is the list of its cell texts.
        readonly property var certificate: typeof modelData === "undefined" ? null : modelData
        readonly property string rowFileName: certificate ? certificate.fileName : ""
        readonly property string rowExpiration: certificate ? certificate.expiration : ""
        readonly property string rowFingerprint: certificate ? certificate.fingerprint : ""
        width: ListView.view ? ListView.view.width : 0
        listIndex: index
        currentIndex: root.currentIndex
        spacing: root.columnSpacing
        columnWidthModel: root.realColumnsWidthModel
        alignmentModel: root.realItemsAlignmentModel
        elideModel: [Text.ElideRight, Text.ElideNone, Text.ElideRight]
        model: [rowFileName, rowExpiration, rowFingerprint]
    }

    customCommands: [
        Component {
            UiCheckBox {
                objectName: "allowSelfSignedCheckBox"
                visible: root.showAllowSelfSigned
                enabled: root.enabled && !root.readOnly
                height: Style.btSmallSize
                //% "Allow self-signed root CA"
                text: qsTrId("ServiceItem_Allow_Self_Signed")
                checked: root.allowSelfSigned
                detachChangingOnClick: true
                onClicked: root.allowSelfSignedToggled(!root.allowSelfSigned)
            }
        },
        Component {
            UiFileSelector {
                objectName: "addCertificateSelector"
                visible: !root.readOnly
                buttonIconName: "icon-plus"
                //% "Add certificate"
                buttonToolTip: qsTrId("ServiceItem_Add_Certificate")
                fileTypeFilter: ["*.pem", "*.crt", "*.cer", "*.der"]
                folderRole: FolderAlias.C_folderRoleCertificates
                targetUsage: "certificateFile"
                onFilePathSelected: {
                    if (filePath !== "")
                        root.addCertificate(filePath)
                }
            }
        },
        Component {
            UiIconButton {
                objectName: "reloadCertificateButton"
                visible: !root.readOnly
                enabled: root.hasSelection
                width: Style.btSmallSize
                height: Style.btSmallSize
                iconName: "icon-arrows-cw"
                //% "Reload certificate"
                toolTip: qsTrId("ServiceItem_Reload_Certificate")
                onClicked: root.reloadCertificate(root.currentIndex)
            }
        },
        Component {
            UiIconButton {
                objectName: "deleteCertificateButton"
                visible: !root.readOnly
                enabled: root.hasSelection
                width: Style.btSmallSize
                height: Style.btSmallSize
                iconName: "icon-trash"
                //% "Delete"
                toolTip: qsTrId("_Delete")
                onClicked: root.removeCertificate(root.currentIndex)
            }
        }
    ]
}
