#pragma once

#include <QString>
#include <QVariantList>

namespace MoxaIoLogicDevice {

/*!
 * \file
 * How the module's identity is written in its input registers, one
 * 16-bit value per entry of a Modbus read's "values", high byte first.
 * Nothing here logs or needs a command: DCmdGetInfo reads the three
 * blocks and publishes what these make of them.
 */

//! The model name: two characters per register, high byte first, up to the first zero byte, trimmed.
QString decodeModelName(const QVariantList &registers);

//! The firmware of four registers: version "V1.2.3" and build "Build20032122".
struct FirmwareInfo
{
    QString version;
    QString build;
};

//! The firmware written in the first four of \a registers; false (\a info untouched) when fewer are given.
bool decodeFirmware(const QVariantList &registers, FirmwareInfo *info);

//! The MAC address "00:90:E8:0A:1B:2C" of the first three of \a registers; false (\a address untouched) when fewer are given.
bool decodeMacAddress(const QVariantList &registers, QString *address);

} // namespace MoxaIoLogicDevice
