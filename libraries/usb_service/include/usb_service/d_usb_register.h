#pragma once

#include <usb_service/usbwatch_global.h>

#include <utilities/usb/d_usb_device.h>

#include <QList>
#include <QString>

class QIODevice;

/*!
 * \file
 * The device register file ("usb-register.csv"), written outside the
 * station: one device per line, every field in double quotes and the fields
 * separated by commas: bus path, vendor id, product id, serial number, then
 * optionally the subsystem and the device nodes.
 *
 * The enclosing quotes are dropped without a check and the rest is cut at
 * each "\",\"", so a field may hold a lone quote or comma but never the
 * three characters together. An empty field is an empty text, never a null
 * one: a null text would read as "any" if the record were used as a hint.
 */
namespace UsbRegister {

//! The device of one register \a line; \a ok receives false (and the record is empty) when it has fewer than four fields.
USBWATCH_EXPORT DUsbDevice parseLine(const QString &line, bool *ok);

/*!
 * The devices of the register \a file, in file order, empty lines skipped.
 * Reading stops at the first line that is no device, which \a badLine (when
 * given) receives; it stays null when every line was read.
 */
USBWATCH_EXPORT QList<DUsbDevice> read(QIODevice &file, QString *badLine = nullptr);

} // namespace UsbRegister
