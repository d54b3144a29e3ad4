// The messages the ART device passes between the ART tool above it and the
// ART controller element below it: a real PDeviceArt, made for each input
// with the lowers the input gives it, whose messenger gets the input's
// messages as the bus hands them over (DMessenger::sltReceiveMessage()) and
// whose every message out is read off as it leaves.
//
// Input: a scene byte, whose value % 3 gives the device no lower element,
// one, or two; then at most c_mostMessages messages, each a step byte and
// its fields:
//   - bits 0-2 % 5 the message: an instruction (a command name chunk, a
//     parameter map, a reply time-out when bit 5 is set), an acknowledgement
//     of an instruction (the id it names, an order id, a stop name chunk),
//     a reply (an order id, a reply map), an error (the id it names, a code,
//     an error map) or an acknowledgement of a reply (the id it names, an
//     order id);
//   - bits 3-4 its sender: the tool, the element below, another element,
//     or the second element below;
//   - the id a message names: a byte below 0x80 picks one of the messages
//     the device sent (the fuzzer cannot guess those), a higher one gives an
//     id of eight bytes.
// Values and maps are read as variant_fuzz.h reads them.
//
// Whatever the input, the device sends only what the tool and the element
// below exchange: an instruction goes on unchanged to the single element
// below (or is refused with order id 0 when there is none or more than one);
// that element's acknowledgements and replies go, unchanged, to the element
// that last addressed the device; a reply's acknowledgement goes back to the
// element below; an error, and anything from another element than the one
// below, goes nowhere.

#include "p_device_art.h"

#include <plugins_management/bus/d_messenger.h>

#include "fuzz_stream.h"
#include "fuzz_target.h"
#include "variant_fuzz.h"

#include <QList>
#include <QSet>

#include <memory>

using StationFuzz::check;

namespace {

const QUuid c_deviceId(QStringLiteral("{5e7c9a1b-3d5f-4b7d-9f1a-6c8e0a2b4d90}"));
const QUuid c_toolId(QStringLiteral("{6f8d0b2c-4e6a-4c8e-a02b-7d9f1b3c5ea0}"));
const QUuid c_lowerId(QStringLiteral("{7a9e1c3d-5f7b-4d9f-b13c-8e0a2c4d6fb0}"));
const QUuid c_secondLowerId(QStringLiteral("{8b0f2d4e-6a8c-4e0a-c24d-9f1b3d5e7ac0}"));
const QUuid c_strangerId(QStringLiteral("{9c1a3e5f-7b9d-4f1b-d35e-0a2c4e6f8bd0}"));

//! The most messages one input gives the device.
constexpr int c_mostMessages = 16;

//! The names the tool's instructions and the element's replies carry.
const QStringList c_keys { QStringLiteral("parameters"), QStringLiteral("pointId"), QStringLiteral("toolName"),
    QStringLiteral("doneOk"), QStringLiteral("results"), QStringLiteral("errDetails"), QStringLiteral("orderFinished"),
    QStringLiteral("parentInstructionId") };

struct Sent
{
    qulonglong messageId;
    QUuid destination;
    IMessenger::EnMessageType type;
    QVariantMap body;
};

//! The device of one input and what it sent.
class Device
{
public:
    explicit Device(int lowers)
        : m_device(c_deviceId)
    {
        m_messenger = m_device.messenger();
        check(!m_messenger.isNull(), "the device has no messenger");
        QObject::connect(m_messenger.data(), &DMessenger::sigSendMessage, &m_owner,
            [this](qulonglong messageId, const QUuid &, const QUuid &destination, IMessenger::EnMessageType type,
                const QVariantMap &body) { m_sent.append({ messageId, destination, type, body }); },
            Qt::DirectConnection);
        QVariantMap lowerIds;
        if (lowers >= 1)
            lowerIds.insert(QStringLiteral("controller"), c_lowerId);
        if (lowers >= 2)
            lowerIds.insert(QStringLiteral("other"), c_secondLowerId);
        m_device.sltInitPluginInstance(c_deviceId, lowerIds, {});
        m_sent.clear();
    }

    //! Hands \a body to the device as the message \a type from \a source; what it sent in turn.
    QList<Sent> receive(const QUuid &source, IMessenger::EnMessageType type, const QVariantMap &body)
    {
        const int before = m_sent.size();
        m_messenger->sltReceiveMessage(++m_lastMessageId, source, c_deviceId, type, body);
        // The device hears its messenger through queued calls.
        StationFuzz::deliverPostedEvents();
        return m_sent.mid(before);
    }

    //! The id of the message \a pick names among those the device sent.
    qulonglong sentId(quint8 pick) const
    {
        return m_sent.isEmpty() ? 0 : m_sent.at(pick % m_sent.size()).messageId;
    }
    qulonglong lastMessageId() const { return m_lastMessageId; }

private:
    QObject m_owner;
    ArtDevice::PDeviceArt m_device;
    QSharedPointer<DMessenger> m_messenger;
    QList<Sent> m_sent;
    // Far above the ids the process's messengers give, so that an input's
    // messages never take the id of one the device sent.
    qulonglong m_lastMessageId = Q_UINT64_C(1) << 62;
};

//! Whether \a passed is \a given: the same data, or an equal map (a NaN is equal to no value, not even itself).
bool unchanged(const QVariant &passed, const QVariant &given)
{
    return passed.toMap().isSharedWith(given.toMap()) || passed == given;
}

qulonglong eightBytes(StationFuzz::InputReader &input)
{
    qulonglong value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | input.byte();
    return value;
}

//! The order id the messenger reads in \a body, or false when it reads none.
bool orderIdOf(const QVariantMap &body, qulonglong *orderId)
{
    bool ok = false;
    *orderId = body.value(QStringLiteral("orderId")).toULongLong(&ok);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The plug-in framework's lists of ids and Qt's of connections keep
    // blocks from one input to the next.
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int lowers = data[0] % 3;
    StationFuzz::InputReader input(data + 1, size - 1);
    StationFuzz::VariantReader values(input, c_keys);
    {
        Device device(lowers);
        const QUuid senders[] { c_toolId, c_lowerId, c_strangerId, c_secondLowerId };
        // The element that last addressed the device (with an instruction,
        // or the acknowledgement of a reply it passed): its replies go there.
        QUuid upper;
        //! The instructions passed down and the replies passed up, by the id they went with: the id they came with.
        QHash<qulonglong, qulonglong> passedDown;
        QHash<qulonglong, qulonglong> passedUp;
        for (int count = 0; !input.atEnd() && count < c_mostMessages; ++count) {
            const quint8 step = input.byte();
            const QUuid source = senders[(step >> 3) & 0x03];
            const bool fromBelow = lowers == 1 && source == c_lowerId;
            QVariantMap body;
            QList<Sent> out;
            switch ((step & 0x07) % 5) {
            case 0: {
                body.insert(QStringLiteral("commandName"), QString::fromUtf8(input.chunk()));
                body.insert(QStringLiteral("instructionParameters"), values.map(2));
                if (step & 0x20)
                    body.insert(QStringLiteral("replyTimeout"), values.value(0));
                out = device.receive(source, IMessenger::Instruction, body);
                check(out.size() == 1, "an instruction did not give one message");
                upper = source;
                if (lowers != 1) {
                    check(out.first().destination == source && out.first().type == IMessenger::Acknowledge
                            && out.first().body.value(QStringLiteral("orderId")).toULongLong() == 0
                            && out.first().body.value(QStringLiteral("stopCommandName")).toString().isEmpty(),
                        "an instruction with no single element below was not refused");
                    break;
                }
                const Sent &passed = out.first();
                check(passed.destination == c_lowerId && passed.type == IMessenger::Instruction,
                    "an instruction did not go to the element below");
                check(passed.body.value(QStringLiteral("commandName")) == body.value(QStringLiteral("commandName"))
                        && unchanged(passed.body.value(QStringLiteral("instructionParameters")),
                            body.value(QStringLiteral("instructionParameters"))),
                    "an instruction went on changed");
                bool isInteger = false;
                const int timeout = body.value(QStringLiteral("replyTimeout")).toInt(&isInteger);
                check(passed.body.value(QStringLiteral("replyTimeout")).toInt()
                        == (isInteger ? timeout : DMessenger::DefaultReplyTimeout),
                    "an instruction went on with another reply time-out");
                passedDown.insert(passed.messageId, device.lastMessageId());
                break;
            }
            case 1:
            case 4: {
                const bool ofInstruction = (step & 0x07) % 5 == 1;
                const quint8 pick = input.byte();
                const qulonglong named = pick < 0x80 ? device.sentId(pick) : eightBytes(input);
                body.insert(QStringLiteral("originalMessageId"), named);
                body.insert(QStringLiteral("orderId"), values.value(0));
                if (ofInstruction)
                    body.insert(QStringLiteral("stopCommandName"), QString::fromUtf8(input.chunk()));
                out = device.receive(source, IMessenger::Acknowledge, body);
                qulonglong orderId = 0;
                const bool hasOrderId = orderIdOf(body, &orderId);
                if (ofInstruction) {
                    // Only the element below acknowledges what went down to it.
                    const bool passes = hasOrderId && fromBelow && !upper.isNull() && passedDown.contains(named);
                    check(out.size() == (passes ? 1 : 0), "an instruction's acknowledgement went where it should not");
                    if (!passes)
                        break;
                    check(out.first().destination == upper && out.first().type == IMessenger::Acknowledge
                            && out.first().body.value(QStringLiteral("originalMessageId")).toULongLong()
                                == passedDown.take(named)
                            && out.first().body.value(QStringLiteral("orderId")).toULongLong() == orderId
                            && out.first().body.value(QStringLiteral("stopCommandName"))
                                == body.value(QStringLiteral("stopCommandName")),
                        "an instruction's acknowledgement went on changed");
                    break;
                }
                const bool passes = hasOrderId && passedUp.contains(named) && lowers == 1;
                check(out.size() == (passes ? 1 : 0), "a reply's acknowledgement went where it should not");
                if (hasOrderId && passedUp.contains(named))
                    upper = source;
                if (out.isEmpty())
                    break;
                check(out.first().destination == c_lowerId && out.first().type == IMessenger::Acknowledge
                        && out.first().body.value(QStringLiteral("originalMessageId")).toULongLong() == passedUp.take(named)
                        && out.first().body.value(QStringLiteral("orderId")).toULongLong() == orderId,
                    "a reply's acknowledgement went on changed");
                break;
            }
            case 2: {
                body.insert(QStringLiteral("orderId"), values.value(0));
                body.insert(QStringLiteral("replyData"), values.map(2));
                out = device.receive(source, IMessenger::Reply, body);
                qulonglong orderId = 0;
                const bool passes = orderIdOf(body, &orderId) && fromBelow && !upper.isNull();
                check(out.size() == (passes ? 1 : 0), "a reply went where it should not");
                if (!passes)
                    break;
                check(out.first().destination == upper && out.first().type == IMessenger::Reply
                        && out.first().body.value(QStringLiteral("orderId")).toULongLong() == orderId
                        && unchanged(out.first().body.value(QStringLiteral("replyData")), body.value(QStringLiteral("replyData"))),
                    "a reply went on changed");
                passedUp.insert(out.first().messageId, device.lastMessageId());
                break;
            }
            default: {
                const quint8 pick = input.byte();
                body.insert(QStringLiteral("originalMessageId"), pick < 0x80 ? device.sentId(pick) : eightBytes(input));
                body.insert(QStringLiteral("errorCode"), values.value(0));
                body.insert(QStringLiteral("errorData"), values.map(1));
                out = device.receive(source, IMessenger::Error, body);
                check(out.isEmpty(), "an error was passed on");
                break;
            }
            }
        }
    }
    StationFuzz::deliverPostedEvents();
    return 0;
}
