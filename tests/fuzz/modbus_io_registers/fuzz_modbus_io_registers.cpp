// What the Modbus I/O modules' devices make of the registers and replies the
// Modbus driver hands them:
//   - the Moxa ioLogik identity: model name, firmware and MAC address
//     registers (d_moxa_identity.h);
//   - the Tessaro controller's identification bytes, address and web port
//     (d_tessaro_identity.h);
//   - the reply checks that the Moxa, Tessaro and Zelto commands share
//     (ModbusIoDevice::checkReplyValues(), writeDone(), readReplyFaultText()).
//
// Input: a selector byte (% 5: model name, firmware, MAC address, Tessaro
// identification, reply), then
//   - registers: each a type byte (% 8: 0..5 a 16-bit register of the two
//     bytes that follow, 6 a text of a chunk, 7 a negative number);
//   - Tessaro: an identification chunk, an address chunk and a port byte
//     (% 4: none, a number of two bytes, a text chunk, a negative number);
//   - reply: a "values" byte (% 4: none, registers, one number, a text chunk)
//     and a "doneOk" byte (% 3: none, false, true), then the registers.
// A chunk is a length byte and that many bytes.

#include <modbus_io_device/d_modbus_io_reply.h>
#include "d_moxa_identity.h"
#include "d_tessaro_identity.h"

#include <fuzz_stream.h>
#include <fuzz_target.h>

#include <QRegularExpression>

namespace {

using StationFuzz::check;

QVariantList registers(StationFuzz::InputReader &input)
{
    QVariantList values;
    while (!input.atEnd() && values.size() < 64) {
        const int type = input.byte() % 8;
        if (type < 6)
            values.append(uint((input.byte() << 8) | input.byte()));
        else if (type == 6)
            values.append(QString::fromLatin1(input.chunk()));
        else
            values.append(-int(input.byte()) - 1);
    }
    return values;
}

bool matches(const char *pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(pattern))).match(text).hasMatch();
}

void moxaIdentity(int selector, StationFuzz::InputReader &input)
{
    const QVariantList values = registers(input);
    if (selector == 0) {
        const QString name = MoxaIoLogicDevice::decodeModelName(values);
        check(name.size() <= 2 * values.size(), "a model name longer than its registers");
        check(!name.contains(QChar(0)), "a model name holding a zero byte");
    } else if (selector == 1) {
        MoxaIoLogicDevice::FirmwareInfo firmware;
        const bool decoded = MoxaIoLogicDevice::decodeFirmware(values, &firmware);
        check(decoded == (values.size() >= 4), "firmware decoded from fewer than four registers");
        if (decoded) {
            check(matches("V\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}", firmware.version), "firmware version of another form");
            check(matches("Build\\d{8,12}", firmware.build), "firmware build of another form");
        }
    } else {
        QString address;
        const bool decoded = MoxaIoLogicDevice::decodeMacAddress(values, &address);
        check(decoded == (values.size() >= 3), "MAC address decoded from fewer than three registers");
        if (decoded)
            check(matches("([0-9A-F]{2}:){5}[0-9A-F]{2}", address), "MAC address of another form");
    }
}

void tessaroIdentity(StationFuzz::InputReader &input)
{
    QVariantMap device { { QStringLiteral("info"), input.chunk() },
        { QStringLiteral("ipAdress"), QString::fromLatin1(input.chunk()) } };
    switch (input.byte() % 4) {
    case 1:
        device.insert(QStringLiteral("httpPort"), (input.byte() << 8) | input.byte());
        break;
    case 2:
        device.insert(QStringLiteral("httpPort"), QString::fromLatin1(input.chunk()));
        break;
    case 3:
        device.insert(QStringLiteral("httpPort"), -int(input.byte()));
        break;
    default:
        break;
    }
    const QVariantMap information = TessaroDevice::decodeDeviceInformation(device);
    const QString version = information.value(QStringLiteral("softwareVersion")).toString();
    const QString serial = information.value(QStringLiteral("serialNumber")).toString();
    check(version.isEmpty() || matches("\\d{1,2}\\.\\d\\d\\.\\d", version), "firmware version of another form");
    check(matches("[0-9.]*", serial), "a serial number of other characters than digits and points");
    check(information.contains(QStringLiteral("httpPort")), "no web port");
}

void reply(StationFuzz::InputReader &input)
{
    QVariantMap reply;
    const int values = input.byte() % 4;
    const int doneOk = input.byte() % 3;
    if (doneOk != 0)
        reply.insert(QStringLiteral("doneOk"), doneOk == 2);
    if (values == 1)
        reply.insert(QStringLiteral("values"), registers(input));
    else if (values == 2)
        reply.insert(QStringLiteral("values"), int(input.byte()));
    else if (values == 3)
        reply.insert(QStringLiteral("values"), QString::fromLatin1(input.chunk()));

    QVariantList list;
    const ModbusIoDevice::ReplyFault fault = ModbusIoDevice::checkReplyValues(reply, &list);
    check((fault == ModbusIoDevice::ReplyFault::None) == !list.isEmpty(), "a usable reply without values");
    check(ModbusIoDevice::replyFaultText(fault).isEmpty() == (fault == ModbusIoDevice::ReplyFault::None),
        "a fault without its text");
    ModbusIoDevice::ReplyFault writeFault = ModbusIoDevice::ReplyFault::None;
    const bool done = ModbusIoDevice::writeDone(reply, &writeFault);
    check(!done || writeFault == ModbusIoDevice::ReplyFault::None, "a write done with a fault");
    check(!(doneOk == 1 && values == 0 && done), "a write the driver refused counted as done");
    ModbusIoDevice::readReplyFaultText(reply);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StationFuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    StationFuzz::InputReader input(data, size);
    const int selector = input.byte() % 5;
    if (selector < 3)
        moxaIdentity(selector, input);
    else if (selector == 3)
        tessaroIdentity(input);
    else
        reply(input);
    return 0;
}
