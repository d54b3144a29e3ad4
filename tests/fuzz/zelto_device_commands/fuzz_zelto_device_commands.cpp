// What the ZELTO device makes of its channel table, its element parameters,
// the instruction its caller gives and the Modbus driver's replies: each of
// its commands runs in an order of its own (command_bench.h), reads the
// registers of its channel from the table, sends its one instruction to the
// driver and gets the input's replies to it, then the end of that
// instruction.
//
// Input:
//   - a command byte (% 4): "program", "mode", "getValues", "startListening";
//   - the channel table: a count byte (% 6), then channels, each an id (a
//     byte: "alarm", "program", "mode", "BLOCK", or a chunk of its own when
//     above 0x7f) and its fields "register", "size" (each a variant of any
//     type, variant_fuzz.h, when a flags byte says so) and the register
//     types (chunks);
//   - the element parameters "modeMasterValue" and "modeSlaveValue" (a flags
//     byte, then a variant each);
//   - the instruction's parameters: a map of variants whose keys are mostly
//     "program", "mode" and "channel";
//   - the driver's replies, each a step byte and a map: a step byte with
//     bit 7 set ends the instruction there, done when bit 6 is set.
// Whatever the input, a command writes only a 16-bit word, a program of 0
// to 15 or the configured mode word, at the low 16 bits of its channel's
// register; it answers its declared results only ("values" as the driver
// gave them, or the whole reply it refused, as every command passes on a
// reply it refuses), "doneOk" true only for what it wrote, and ends.

#include "d_cmd_getValues.h"
#include "d_cmd_listenEvents.h"
#include "d_cmd_setMode.h"
#include "d_cmd_setProgram.h"

#include <modbus_io_device/d_modbus_io_reply.h>

#include "command_bench.h"
#include "fuzz_stream.h"
#include "fuzz_target.h"
#include "variant_fuzz.h"


#include <vector>

using StationFuzz::check;
using StationFuzz::CommandBench;

namespace {

const QUuid c_deviceId(QStringLiteral("{1f3e5d7c-9b2a-4c6e-8f1d-3a5b7c9e1d70}"));
const QUuid c_driverId(QStringLiteral("{2a4c6e8f-1b3d-4f5a-9c7e-5d3b1f9a7c80}"));

const QStringList c_channelIds { QStringLiteral("alarm"), QStringLiteral("program"), QStringLiteral("mode"),
    QStringLiteral("BLOCK") };
const QStringList c_instructionKeys { QStringLiteral("program"), QStringLiteral("mode"), QStringLiteral("channel") };
const QStringList c_replyKeys { QStringLiteral("values"), QStringLiteral("doneOk"), QStringLiteral("errDetails") };

//! The most replies one input gives a command: what it makes of them shows within a few.
constexpr int c_mostReplies = 8;

//! One prototype of each command of the device, made once.
struct Zelto
{
    Zelto()
    {
        commands = { new ZeltoDevice::DCmdSetProgram(&owner), new ZeltoDevice::DCmdSetMode(&owner),
            new ZeltoDevice::DCmdGetValues(&owner), new ZeltoDevice::DCmdListenEventsData(&owner) };
    }

    QObject owner;
    std::vector<DAbstractCommand *> commands;
};

QVariantList channelTable(StationFuzz::InputReader &input, StationFuzz::VariantReader &values)
{
    QVariantList table;
    for (int count = input.byte() % 6; count > 0; --count) {
        const quint8 pick = input.byte();
        const QString id = pick < 0x80 ? c_channelIds.at(pick % c_channelIds.size())
                                       : QString::fromUtf8(input.chunk());
        const quint8 fields = input.byte();
        QVariantMap channel { { QStringLiteral("id"), id } };
        if (fields & 0x01)
            channel.insert(QStringLiteral("register"), values.value(1));
        if (fields & 0x02)
            channel.insert(QStringLiteral("size"), values.value(1));
        if (fields & 0x04)
            channel.insert(QStringLiteral("readRegisterType"), QString::fromLatin1(input.chunk()));
        if (fields & 0x08)
            channel.insert(QStringLiteral("writeRegisterType"), QString::fromLatin1(input.chunk()));
        table.append(channel);
    }
    return table;
}

//! The channel of \a id in \a table as the commands find it: the last entry of that id.
QVariantMap channelOf(const QVariantList &table, const QString &id)
{
    QVariantMap found;
    for (const QVariant &channel : table) {
        if (channel.toMap().value(QStringLiteral("id")).toString() == id)
            found = channel.toMap();
    }
    return found;
}

void checkWrite(const CommandBench::Sent &write, const QVariantList &table, const QString &channel)
{
    const QVariantMap parameters = write.parameters;
    check(parameters.value(QStringLiteral("register")).toInt() >= 0
            && parameters.value(QStringLiteral("register")).toInt() <= 0xFFFF,
        "a write went to a register beyond 16 bits");
    check(parameters.value(QStringLiteral("registerType")).toString()
            == channelOf(table, channel).value(QStringLiteral("writeRegisterType")).toString(),
        "a write went to another register type than its channel's");
    check(parameters.value(QStringLiteral("data")).toUInt() <= 0xFFFFu, "a write carries more than a 16-bit word");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The commands run on Qt's event machinery, whose own lists keep blocks
    // from one input to the next.
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static Zelto *const zelto = new Zelto;
    const int which = data[0] % int(zelto->commands.size());
    StationFuzz::InputReader input(data + 1, size - 1);
    StationFuzz::VariantReader values(input, c_instructionKeys);

    const QVariantList table = channelTable(input, values);
    QVariantMap configured;
    const quint8 words = input.byte();
    if (words & 0x01)
        configured.insert(QStringLiteral("modeMasterValue"), values.value(1));
    if (words & 0x02)
        configured.insert(QStringLiteral("modeSlaveValue"), values.value(1));
    QVariantMap element { { QStringLiteral("objectIds"),
                              QVariantMap { { QStringLiteral("Me"), c_deviceId }, { QStringLiteral("driver"), c_driverId } } },
        { QStringLiteral("channels"), table } };
    if (!configured.isEmpty())
        element.insert(QStringLiteral("parameters"), configured);
    const QVariantMap instruction = values.map(2);
    {
        CommandBench bench(&element);
        bench.start(*zelto->commands.at(which), instruction);
        const QList<CommandBench::Sent> sent = bench.sent();
        check(sent.size() <= 1, "a command of the device sent more than its one instruction");
        for (const CommandBench::Sent &instructionSent : sent)
            check(instructionSent.destination == c_driverId, "a command of the device sent past its driver");

        if (which == 0 && !sent.isEmpty()) {
            checkWrite(sent.first(), table, QStringLiteral("program"));
            const QVariant given = instruction.value(QStringLiteral("program"));
            check(sent.first().parameters.value(QStringLiteral("data")).toUInt() <= ZeltoDevice::DCmdSetProgram::c_highestProgram,
                "a program beyond the tray's positions was written");
            const bool whole = given.userType() == QMetaType::Int || given.userType() == QMetaType::UInt
                || given.userType() == QMetaType::LongLong || given.userType() == QMetaType::ULongLong;
            check(!whole || sent.first().parameters.value(QStringLiteral("data")).toULongLong() == given.toULongLong(),
                "another program than the one asked was written");
        } else if (which == 1 && !sent.isEmpty()) {
            checkWrite(sent.first(), table, QStringLiteral("mode"));
            // The default words, or one the element parameters give.
            const uint word = sent.first().parameters.value(QStringLiteral("data")).toUInt();
            bool known = word <= 1;
            for (const QVariant &value : configured) {
                bool isNumber = false;
                known = known || (value.toString().trimmed().toUInt(&isNumber) == word && isNumber);
            }
            check(known, "another word than a mode's was written");
        } else if (which >= 2 && !sent.isEmpty()) {
            const int address = sent.first().parameters.value(QStringLiteral("register")).toInt();
            check(address >= 0 && address <= 0xFFFF, "a read went to a register beyond 16 bits");
            if (sent.first().parameters.contains(QStringLiteral("dataSize"))) {
                const int count = sent.first().parameters.value(QStringLiteral("dataSize")).toInt();
                check(count >= 0 && count <= 0xFFFF, "a read asked for more than 16 bits of registers");
            }
        }

        StationFuzz::VariantReader replies(input, c_replyKeys);
        // A command that sent nothing has ended already.
        const bool replied = !sent.isEmpty()
            && bench.replyAndEnd(sent.first().instructionId, input, replies, c_mostReplies) > 0;
        check(bench.ended(), "a command of the device did not end");
        check(bench.undeclaredAnswer().isEmpty(), "a command answered a result it does not declare");
        if (which <= 1 && replied && !bench.answers().isEmpty()) {
            const QVariantMap answer = bench.answers().first();
            if (answer.contains(QStringLiteral("doneOk")) && answer.value(QStringLiteral("doneOk")).toBool())
                check(sent.size() == 1, "a write answered done without writing");
        }
    }
    StationFuzz::deliverPostedEvents();
    return 0;
}
