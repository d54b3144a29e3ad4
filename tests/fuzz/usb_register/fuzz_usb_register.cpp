// The USB device register ("usb-register.csv") as the USB service reads it
// when it is made (UsbRegister::read()), then each device as the service and
// its clients carry it on: its "usbPath" identity and its map form, both
// read back, and the register as the service's map keys order it.
//
// Input: the file as it stands.

#include <usb_service/d_usb_register.h>

#include <fuzz_target.h>

#include <QBuffer>
#include <QMap>

namespace {

using StationFuzz::check;

bool hasNullField(const DUsbDevice &device)
{
    return device.busPath.isNull() || device.vendorId.isNull() || device.productId.isNull()
        || device.serialNumber.isNull() || device.subsystem.isNull();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > StationFuzz::maxFileInput)
        return 0;
    QByteArray content = StationFuzz::bytes(data, size);
    QBuffer file(&content);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    QString badLine;
    const QList<DUsbDevice> devices = UsbRegister::read(file, &badLine);
    check(badLine.isNull() || !badLine.isEmpty(), "an empty line taken for a bad one");

    QMap<DUsbDevice, int> keys;
    for (const DUsbDevice &device : devices) {
        // A null field would match any device once the record is used as a hint.
        check(!hasNullField(device), "a register device with a null field");
        check(DUsbDevice::fromVariantMap(device.toVariantMap()) == device, "a device changed by its map form");
        bool ok = false;
        DUsbDevice::fromUsbPath(device.toUsbPath(), &ok);
        device.portPath();
        keys.insert(device, keys.size());
    }
    check(keys.size() <= devices.size(), "more keys than devices");
    return 0;
}
