import QtQuick 2.15
import App 1.0
import Station.Controls 1.0

// The dialog that installs a new printer, installs a detected one or
// edits an installed one. It remembers the list row and the address it
// opened with, so that the system changes that printer even when the
// address is edited.
UiPopupForm {
    id: root
    objectName: "PrinterDialog"

    property bool editMode: false
    property bool addMode: false
    property bool installMode: false
    property int atIndex: -1
    property string protocol: ""
    readonly property bool isSocket: protocol === "socket"
    readonly property bool isUsb: protocol === "usb"
    property string tracking: "Web"
    // The printer's address when the dialog opened; set once, in editPrinter().
    property string originalAddress: ""

    // The fields, for the tests and the owner.
    readonly property Item form: formItem
    // The address as the system stores it.
    readonly property string completeAddress: form ? d.completeAddress(form.addressText) : ""
    readonly property bool formAcceptable: form !== null && form.nameText !== "" && form.addressText !== ""
                                           && system.isValidPrinterAddress(completeAddress)
                                           && (!isSocket || form.portAcceptable)
                                           && (!isUsb || form.sizeAcceptable)

    function clearFields() {
        if (form)
            form.clear()
        editMode = false
        addMode = false
        installMode = false
        protocol = ""
        tracking = "Web"
        originalAddress = ""
        atIndex = -1
    }

    function addPrinter() {
        clearFields()
        installMode = true
        protocol = "socket"
        open()
    }

    function editPrinter(model, index, editSaved) {
        clearFields()
        if (!model || index < 0 || index >= model.length)
            return
        var printer = model.item(index)
        if (!printer)
            return
        var parts = printer.address.split("://")
        if (parts.length === 2) {
            protocol = parts[0]
            form.setAddress(parts[1])
        } else {
            protocol = ""
            form.setAddress(printer.address)
        }
        originalAddress = printer.address
        form.setName(printer.name)
        if (editSaved) {
            editMode = true
            form.setSize(printer.width, printer.height, printer.dpi)
            form.setPort(printer.port)
            tracking = printer.tracking !== "" ? printer.tracking : "Web"
            form.setTracking(tracking)
        } else {
            addMode = true
            if (printer.port > 0)
                form.setPort(printer.port)
        }
        atIndex = index
        open()
    }

    width: 1000
    okButtonEnabled: formAcceptable

    onProtocolChanged: {
        if (protocol === "socket" && form)
            form.setSize(210, 297, 300)
    }

    onAccepted: {
        if (!formAcceptable)
            return
        var saved = true
        if (installMode) {
            saved = system.installNewPrinter(form.nameText, completeAddress, form.portValue)
        } else if (addMode || editMode) {
            saved = system.addPrinter(originalAddress, form.nameText, completeAddress, form.portValue,
                                      form.widthValue, form.heightValue, form.dpiValue, form.trackingValue,
                                      addMode, atIndex)
        }
        // Refused (the printer left its list, or took another address, while
        // the dialog was open): the entries stay for the operator to see.
        if (!saved) {
            //% "The printer could not be saved: it was changed or removed in the meantime"
            showError(qsTrId("PrinterDialog_Printer_not_saved"))
            return
        }
        clearFields()
        application.setConfigChanged()
        close()
    }
    onCancelled: clearFields()

    QtObject {
        id: d

        function completeAddress(addressText) {
            return root.protocol !== "" ? root.protocol + "://" + addressText : addressText
        }
    }

    formContent: Component {
        Column {
            id: form
            spacing: Style.defSpacing

            readonly property string nameText: nameField.text
            readonly property string addressText: addressField.text
            readonly property bool portAcceptable: portField.acceptableInput
            readonly property bool sizeAcceptable: widthField.acceptableInput && heightField.acceptableInput
                                                   && dpiField.acceptableInput
            readonly property int portValue: parseInt(portField.text, 10) || 0
            readonly property int widthValue: parseInt(widthField.text, 10) || 0
            readonly property int heightValue: parseInt(heightField.text, 10) || 0
            readonly property int dpiValue: parseInt(dpiField.text, 10) || 0
            readonly property string trackingValue: trackingBox.currentIndex >= 0
                                                    ? trackingBox.model[trackingBox.currentIndex].value : "Web"

            function clear() {
                nameField.text = ""
                addressField.text = ""
                portField.text = "9100"
                setSize(100, 50, 300)
                trackingBox.currentIndex = 0
            }
            function setName(name) { nameField.text = name }
            function setAddress(address) { addressField.text = address }
            function setPort(port) { portField.text = String(port) }
            function setSize(width, height, dpi) {
                widthField.text = String(width)
                heightField.text = String(height)
                dpiField.text = String(dpi)
            }
            function setTracking(value) { trackingBox.setValue(value) }

            UiTextField {
                id: nameField
                objectName: "printerNameField"
                width: parent.width
                //% "Name"
                title: qsTrId("PrinterDialog_Name")
                redIfEmpty: true
            }

            UiTextField {
                id: addressField
                objectName: "printerAddressField"
                width: parent.width
                //% "USB printer settings"
                title: root.isUsb ? qsTrId("PrinterDialog_Usb_printer_settings")
                                    //% "Server address"
                                  : qsTrId("PrinterDialog_Server_address")
                redIfEmpty: true
                isInvalidInput: text !== "" && !system.isValidPrinterAddress(root.completeAddress)
            }

            Row {
                objectName: "printerPortRow"
                visible: root.isSocket
                spacing: Style.defSpacing
                height: portField.height

                UiLabel {
                    objectName: "printerPortLabel"
                    height: parent.height
                    //% "Printer Port"
                    text: qsTrId("PrinterDialog_Printer_Port")
                }
                UiTextField {
                    id: portField
                    objectName: "printerPortField"
                    width: 200
                    text: "9100"
                    validator: IntValidator { bottom: 1; top: 65535 }
                }
            }

            Row {
                objectName: "printerMediaRow"
                visible: root.isUsb
                spacing: Style.defSpacing
                width: parent.width

                UiTextField {
                    id: widthField
                    objectName: "printerWidthField"
                    width: (parent.width - 3 * parent.spacing) / 4
                    //% "Width (mm)"
                    title: qsTrId("PrinterDialog_Width__mm_")
                    text: "100"
                    validator: IntValidator { bottom: 1; top: 1200 }
                }
                UiTextField {
                    id: heightField
                    objectName: "printerHeightField"
                    width: widthField.width
                    //% "Height (mm)"
                    title: qsTrId("PrinterDialog_Height__mm_")
                    text: "50"
                    validator: IntValidator { bottom: 1; top: 1200 }
                }
                UiTextField {
                    id: dpiField
                    objectName: "printerDpiField"
                    width: widthField.width
                    //% "DPI"
                    title: qsTrId("PrinterDialog_DPI")
                    text: "300"
                    validator: IntValidator { bottom: 1; top: 900 }
                }
                UiComboBox {
                    id: trackingBox
                    objectName: "printerTrackingBox"
                    width: widthField.width
                    //% "Media Tracking"
                    title: qsTrId("PrinterDialog_Media_Tracking")
                    //% "Web"
                    model: [{ "text": qsTrId("PrinterDialog_Web"), "value": "Web" },
                        //% "Mark"
                        { "text": qsTrId("PrinterDialog_Mark"), "value": "Mark" },
                        //% "Continuous"
                        { "text": qsTrId("PrinterDialog_Continuous"), "value": "Continuous" }]
                    presetIndex: 0
                    onActivated: root.tracking = model[index].value
                }
            }

            UiButton {
                objectName: "printTestButton"
                visible: root.editMode
                width: 300
                height: Style.btBigSize
                //% "Print test"
                title: qsTrId("PrinterDialog_Print_test")
                onClicked: system.testPrinterByName(nameField.text)
            }
        }
    }
}
