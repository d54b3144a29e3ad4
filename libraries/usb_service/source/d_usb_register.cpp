#include <usb_service/d_usb_register.h>

#include <QIODevice>
#include <QStringList>
#include <QTextStream>

namespace UsbRegister {

DUsbDevice parseLine(const QString &line, bool *ok)
{
    const QStringList fields = line.mid(1, line.size() - 2).split(QStringLiteral("\",\""), Qt::KeepEmptyParts);
    if (fields.size() < 4) {
        *ok = false;
        return {};
    }

    const auto field = [&fields](int index) {
        const QString text = fields.at(index);
        return text.isNull() ? QStringLiteral("") : text;
    };

    DUsbDevice device;
    device.busPath = field(0);
    device.vendorId = field(1);
    device.productId = field(2);
    device.serialNumber = field(3);
    device.subsystem = fields.size() > 4 ? field(4) : QStringLiteral("");
    for (int index = 5; index < fields.size(); ++index)
        device.devicePaths.append(field(index));
    *ok = true;
    return device;
}

QList<DUsbDevice> read(QIODevice &file, QString *badLine)
{
    QList<DUsbDevice> devices;
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        if (line.isEmpty())
            continue;
        bool ok = false;
        const DUsbDevice device = parseLine(line, &ok);
        if (!ok) {
            if (badLine)
                *badLine = line;
            break;
        }
        devices.append(device);
    }
    return devices;
}

} // namespace UsbRegister
