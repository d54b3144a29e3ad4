#pragma once

#include <QVariantMap>

namespace TessaroDevice {

/*!
 * What the controller's identification means, as the Modbus driver hands
 * it on for "deviceInformation" (function 17): the map {"info" (the
 * identification bytes), "ipAdress", "httpPort"}. The firmware number is at
 * bytes 6 and 7 (high byte first; 1234 reads "1.23.4"), the serial number
 * from byte 8 to the last, written last byte first, two digits each
 * ("23.05.3412").
 *
 * Returns {"softwareVersion", "serialNumber", "ipAdress", "httpPort"}: with
 * fewer than 12 identification bytes the three texts are empty; the port is
 * 80 when \a device gives none. Nothing here logs or needs a command:
 * DCmdGetInfo publishes what this makes of the reply.
 */
QVariantMap decodeDeviceInformation(const QVariantMap &device);

} // namespace TessaroDevice
