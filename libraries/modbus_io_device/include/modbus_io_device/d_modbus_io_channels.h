#pragma once

#include <modbus_io_device/modbus_io_device_global.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtGlobal>

class DAbstractCommand;

/*!
 * \file
 * Lookups in the channel table of a Modbus I/O module, as its device
 * commands make them (the plug-in parameter "channels", read through
 * DAbstractCommand::getInfoFromChannel()).
 *
 * The framework reads a field of a channel that the table lacks as 0 or the
 * empty text, which would address register 0 of an empty register type. A
 * command that writes or reads through a channel first asks hasChannel(), and
 * refuses a channel that the table does not hold before anything is sent.
 */
namespace ModbusIoDevice {

//! Whether the channel table of \a command's plug-in instance holds an entry whose "id" is \a channel.
MODBUS_IO_DEVICE_EXPORT bool hasChannel(DAbstractCommand &command, const QString &channel);

//! The field \a field of \a channel read as an unsigned number (0 when missing), reduced to its low 16 bits.
MODBUS_IO_DEVICE_EXPORT quint16 channelRegister(
    DAbstractCommand &command, const QString &channel, const QString &field = QStringLiteral("register"));

//! The field \a field of \a channel as text (empty when missing), such as "readRegisterType".
MODBUS_IO_DEVICE_EXPORT QString channelText(DAbstractCommand &command, const QString &channel, const QString &field);

/*!
 * The parameters of the driver's "read" (or "listen") of one item of
 * \a channel: {"register": its "register" reduced to 16 bits, "registerType":
 * its "readRegisterType"}.
 */
MODBUS_IO_DEVICE_EXPORT QVariantMap readParameters(DAbstractCommand &command, const QString &channel);

//! The same for the run of "size" items of \a channel: "dataSize" is its "size" reduced to 16 bits, 0 when absent.
MODBUS_IO_DEVICE_EXPORT QVariantMap runReadParameters(DAbstractCommand &command, const QString &channel);

/*!
 * The parameters of the driver's "write" of \a data at \a channel:
 * {"register": its "register" reduced to 16 bits, "registerType": its
 * "writeRegisterType", "data": \a data}.
 */
MODBUS_IO_DEVICE_EXPORT QVariantMap writeParameters(
    DAbstractCommand &command, const QString &channel, const QVariant &data);

/*!
 * The data address \a base + \a offset, both 16-bit numbers. The sum is not
 * wrapped: a sum above 65535 would address another output of the module, so
 * \a ok becomes false for it and the answer is 0.
 */
MODBUS_IO_DEVICE_EXPORT quint16 addressSum(quint16 base, quint16 offset, bool *ok);

/*!
 * Whether \a value, read with DAbstractCommand::getParameterValue(), is a
 * value the caller did not give: invalid, or the empty text that the
 * commands declare as the default of their values. Written as data, it
 * would reach the module as an empty text.
 */
MODBUS_IO_DEVICE_EXPORT bool isMissingValue(const QVariant &value);

} // namespace ModbusIoDevice
