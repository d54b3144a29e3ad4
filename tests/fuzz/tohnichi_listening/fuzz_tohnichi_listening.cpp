// A Tohnichi wrench's clicks as the station reads them, from the receiver to
// the result: the serial driver's deliveries go to the receiver device's
// listening (ReceiverDevice::DCmdListen, CR LF lines), every line it reports
// goes to the tool's listening (TohnichiTool::DCmdListenTohnichi, FD or FH),
// which turns it into an event, and every verdict the FD tool sends back
// goes to the device's "sendJudgement", whose frame goes to the driver
// (each pair of codes once in the process: the frame depends on them alone).
// Each command runs in an order of its own (command_bench.h), its lower
// element's replies handed to it directly.
//
// The first byte sets the scene:
//   bit 0  the tool: FD, judged against the virtual preset, or FH, whose
//          line's identifier says OK or NOK;
//   bit 1  the device's "ignoreWrongSerial";
//   bit 2  the tool has no serial configured;
//   bit 3  the FD tool has no virtual preset (program 0);
//   bit 4  the preset has angle limits too;
//   bit 5  the tool is locked;
//   bit 6  every other delivery repeats the number of the one before;
//   bit 7  the rest are the replies of the device as the tool gets them,
//          made by the input, not lines the device cut: steps of a flags
//          byte (bit 0 "ignore", bit 1 no "frame", bit 2 the frame as
//          text, bit 3 the frame id as text), a frame id byte and the
//          frame (a chunk).
// Without bit 7 the rest are the driver's reads (serialReads()). Either way
// the tool gets at most c_mostLines lines an input.

#include "d_cmd_listen_tohnichi.h"
#include "d_tohnichi_properties.h"
#include <receiver_device/d_cmd_listen.h>
#include <receiver_device/d_cmd_send_judgement.h>
#include <tohnichi_tool/d_tohnichi_tool_plugin.h>

#include "command_bench.h"
#include "fuzz_stream.h"
#include "fuzz_target.h"
#include "serial_fuzz.h"

#include <QRegularExpression>

using StationFuzz::check;
using StationFuzz::CommandBench;
using TohnichiTool::DTohnichiToolPlugin;

namespace {

const QUuid c_toolId(QStringLiteral("{2f0c1d8e-55a4-4b0e-8d8e-3c1a4f6b7a10}"));
const QUuid c_deviceId(QStringLiteral("{9a1b7c44-0e2d-4f57-b7a3-6d5e2c1f0b20}"));
const QUuid c_driverId(QStringLiteral("{4c3d2e1f-7a6b-4c5d-9e8f-0a1b2c3d4e30}"));
const QString c_serial = QStringLiteral("WR-07");
//! The FH tool's configured break point, "12.5", in hundredths of a newton metre.
constexpr int c_breakPoint = 1250;

/*!
 * The most lines one input gives the tool: what a listening makes of a
 * session (repeated ids and tags, the lock, a wrong serial, a line half
 * read) shows within a few clicks, and each line costs two orders' results
 * far more than its reading.
 */
constexpr int c_mostLines = 8;

//! The length of \a data up to its \a lines -th line end, all of it when it holds fewer.
size_t throughLines(const uint8_t *data, size_t size, int lines)
{
    for (size_t at = 0; at < size; ++at) {
        if (data[at] == '\n' && --lines == 0)
            return at + 1;
    }
    return size;
}

//! A wrench tool element of the kind \a kind, as its plug-in makes one.
class Wrench : public DTohnichiToolPlugin
{
public:
    explicit Wrench(Kind kind)
        : DTohnichiToolPlugin(QUuid(QStringLiteral("{5d7a9c31-2b4e-4f60-8a1c-7e9b0d2f3a40}")),
              QStringLiteral("Fuzz wrench"), kind, c_toolId, nullptr)
    {
    }
    IPlugin *createInstance(const QUuid &) const override { return nullptr; }
};

//! The element parameters of the tool; \a serial false leaves the serial unconfigured.
QVariantMap toolParameters(bool serial)
{
    QVariantMap configured { { QStringLiteral("3digit_id_ok"), QStringLiteral("101") },
        { QStringLiteral("3digit_id_nok"), QStringLiteral("102") }, { QStringLiteral("breakPoint"), QStringLiteral("12.5") },
        { QStringLiteral("serialNumber"), QStringLiteral("SN-9") }, { QStringLiteral("validityDate"), QStringLiteral("2030-01-31") } };
    if (serial)
        configured.insert(QStringLiteral("serial"), c_serial);
    return { { QStringLiteral("objectIds"),
                 QVariantMap { { QStringLiteral("Me"), c_toolId }, { QStringLiteral("device"), c_deviceId } } },
        { QStringLiteral("name"), QStringLiteral("FH1") }, { QStringLiteral("parameters"), configured } };
}

QVariantMap deviceParameters(bool ignoreWrongSerial)
{
    return { { QStringLiteral("objectIds"),
                 QVariantMap { { QStringLiteral("Me"), c_deviceId }, { QStringLiteral("driver"), c_driverId } } },
        { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("ignoreWrongSerial"), ignoreWrongSerial } } } };
}

/*!
 * The tool of one scene: the process's wrench element of its kind, made
 * once, its lock and virtual preset set as the scene says, and its listening
 * command, which every input clones.
 */
struct Tool
{
    Tool(DTohnichiToolPlugin::Kind kind, unsigned scene)
        : plugin(wrench(kind))
        , parameters(&elementParameters(!(scene & 0x04)))
        , listening(listeningOf(kind))
    {
        plugin.setProperty(TohnichiTool::Property::lock(), bool(scene & 0x20), true);
        QVariantMap preset { { QStringLiteral("torqueMin"), 10 }, { QStringLiteral("torqueMax"), 12 } };
        if (scene & 0x10) {
            preset.insert(QStringLiteral("angleMin"), 30);
            preset.insert(QStringLiteral("angleMax"), 60);
        }
        const bool programmed = kind == DTohnichiToolPlugin::Kind::Fd && !(scene & 0x08);
        plugin.setProperty(TohnichiTool::Property::virtualPresetNo(), programmed ? 2u : 0u, true);
        plugin.setProperty(TohnichiTool::Property::virtualPreset(), programmed ? preset : QVariantMap(), true);
    }

    static Wrench &wrench(DTohnichiToolPlugin::Kind kind)
    {
        static Wrench *const fd = new Wrench(DTohnichiToolPlugin::Kind::Fd);
        static Wrench *const fh = new Wrench(DTohnichiToolPlugin::Kind::Fh);
        return kind == DTohnichiToolPlugin::Kind::Fd ? *fd : *fh;
    }
    static TohnichiTool::DCmdListenTohnichi &listeningOf(DTohnichiToolPlugin::Kind kind)
    {
        static auto *const fd = new TohnichiTool::DCmdListenTohnichi(DTohnichiToolPlugin::Kind::Fd, &wrench(DTohnichiToolPlugin::Kind::Fd));
        static auto *const fh = new TohnichiTool::DCmdListenTohnichi(DTohnichiToolPlugin::Kind::Fh, &wrench(DTohnichiToolPlugin::Kind::Fh));
        return kind == DTohnichiToolPlugin::Kind::Fd ? *fd : *fh;
    }
    static QVariantMap &elementParameters(bool serial)
    {
        static QVariantMap parameters[2] { toolParameters(false), toolParameters(true) };
        return parameters[serial ? 1 : 0];
    }

    Wrench &plugin;
    QVariantMap *parameters;
    TohnichiTool::DCmdListenTohnichi &listening;
};

/*!
 * The tool's listening of one input: every reply of the device goes in,
 * every event the tool gives is checked against the reply that caused it.
 */
class ToolListening
{
public:
    ToolListening(Tool &tool, unsigned scene)
        : m_tool(tool)
        , m_scene(scene)
        , m_bench(tool.parameters)
    {
        m_bench.start(tool.listening, {});
        m_deviceListening = m_bench.sentNamed(QStringLiteral("listenEventsData")).instructionId;
        check(m_deviceListening != 0, "the tool did not listen to its device");
    }
    ~ToolListening()
    {
        m_bench.stop();
        check(m_bench.ended(), "the tool's listening did not end on its stop");
    }

    void take(const QVariantMap &reply)
    {
        const int before = m_bench.answers().size();
        const int sentBefore = m_bench.sent().size();
        m_bench.reply(m_deviceListening, reply);
        const int events = m_bench.answers().size() - before;
        check(events <= 1, "one reply of the device gave several events");
        const bool fd = m_tool.plugin.kind() == DTohnichiToolPlugin::Kind::Fd;
        check(fd || judgements(sentBefore).isEmpty(), "the FH tool sent the wrench a judgement");
        // Every line the unlocked tool gets counts, whether it gives an event or not.
        const int frameId = reply.value(QStringLiteral("frameId"), 0).toInt();
        const bool repeated = m_anyTaken && frameId == m_lastFrameId;
        if (!(m_scene & 0x20) && reply.contains(QStringLiteral("frame"))) {
            m_anyTaken = true;
            m_lastFrameId = frameId;
        }
        if (events == 0)
            return;
        check(!(m_scene & 0x20), "a locked tool gave an event");
        check(!repeated, "a repeated frame id gave another event");
        checkEvent(m_bench.answers().last().value(QStringLiteral("eventData")).toMap(), frameId);
    }

    //! The judgements the tool sent the wrench, in order, from its instruction \a from on.
    QList<CommandBench::Sent> judgements(int from = 0) const
    {
        QList<CommandBench::Sent> found;
        const QList<CommandBench::Sent> &sent = m_bench.sent();
        for (int i = from; i < sent.size(); ++i) {
            if (sent.at(i).name == QLatin1String("sendJudgement"))
                found.append(sent.at(i));
        }
        return found;
    }

private:
    void checkEvent(const QVariantMap &event, int frameId) const
    {
        const int status = event.value(QStringLiteral("status")).toInt();
        check(status == 1 || status == 2, "an event's status is neither OK nor NOK");
        check(event.value(QStringLiteral("eventCountNo")).toInt() == frameId, "an event counts another frame");
        check(event.value(QStringLiteral("toolName")).toString() == QLatin1String("FH1")
                && event.value(QStringLiteral("serialNumber")).toString() == QLatin1String("SN-9"),
            "an event does not name its tool");
        check(status == 2 || !(m_scene & 0x04), "a tool without a serial took a click as OK");
        const QString abstract = event.value(QStringLiteral("abstract")).toString();
        if (abstract == QLatin1String("Status: WRONG SERIAL"))
            check(status == 2, "another wrench's click is OK");
        if (m_tool.plugin.kind() == DTohnichiToolPlugin::Kind::Fh) {
            if (status == 1) {
                check(abstract.startsWith(QLatin1String("Status: OK"))
                        && event.value(QStringLiteral("convertedTorque")).toInt() == c_breakPoint,
                    "an OK click of the FH wrench is not at its break point");
            } else {
                check(abstract == QLatin1String("Status: NOK") || abstract == QLatin1String("Status: WRONG SERIAL"),
                    "a NOK click of the FH wrench says neither why");
            }
        }
    }

    Tool &m_tool;
    const unsigned m_scene;
    CommandBench m_bench;
    quint64 m_deviceListening = 0;
    bool m_anyTaken = false;
    int m_lastFrameId = 0;
};

//! Whether the tool judged with codes the wrench knows.
void checkCodes(const CommandBench::Sent &judgement)
{
    const int torque = judgement.parameters.value(QStringLiteral("torque"), -1).toInt();
    const int angle = judgement.parameters.value(QStringLiteral("angle"), -1).toInt();
    check(torque >= 0 && torque <= 2 && angle >= -1 && angle <= 2, "the tool judged a click with an unknown code");
}

//! The device's "sendJudgement" of \a judgement: its frame must be one the wrench reads.
void sendJudgement(const CommandBench::Sent &judgement)
{
    static QVariantMap parameters = deviceParameters(false);
    static ReceiverDevice::DCmdSendJudgement prototype(nullptr);
    CommandBench bench(&parameters);
    bench.start(prototype, judgement.parameters);
    const QByteArray frame = bench.sentNamed(QStringLiteral("write")).parameters.value(QStringLiteral("frame")).toByteArray();
    static const QRegularExpression judgementFrame(QStringLiteral("^AT168,[0-2][0-2]?\r\n$"));
    check(judgementFrame.match(QString::fromLatin1(frame)).hasMatch(), "the judgement frame is not one the wrench reads");
}

//! The device's listening of one input, handing each line it reports to \a tool.
void listenThroughTheDevice(const uint8_t *data, size_t size, unsigned scene, ToolListening &tool)
{
    static QVariantMap parameters[2] { deviceParameters(false), deviceParameters(true) };
    static ReceiverDevice::DCmdListen prototype(nullptr);
    const bool ignore = scene & 0x02;
    CommandBench device(&parameters[ignore ? 1 : 0]);
    device.start(prototype, {});
    const quint64 driverListening = device.sentNamed(QStringLiteral("listenEventsData")).instructionId;
    check(driverListening != 0, "the device did not listen to its driver");
    quint32 number = 0;
    int lastFrameId = 0;
    int answered = 0;
    // The first byte says how the reads are cut.
    const QList<QByteArray> reads =
        StationFuzz::serialReads(data, size == 0 ? 0 : 1 + throughLines(data + 1, size - 1, c_mostLines));
    for (int i = 0; i < reads.size(); ++i) {
        if (!(scene & 0x40) || i % 2 == 0)
            ++number;
        device.reply(driverListening, { { QStringLiteral("frame"), reads.at(i) }, { QStringLiteral("number"), number } });
        for (; answered < device.answers().size(); ++answered) {
            const QVariantMap line = device.answers().at(answered);
            const QByteArray frame = line.value(QStringLiteral("frame")).toByteArray();
            const int frameId = line.value(QStringLiteral("frameId")).toInt();
            check(!frame.contains("\r\n") && frame.size() <= 4096, "the device reported a line it did not cut");
            check(frameId > lastFrameId, "the device's frame ids do not rise");
            check(line.value(QStringLiteral("ignore")).toBool() == ignore, "the device lost its \"ignore\"");
            lastFrameId = frameId;
            tool.take(line);
        }
    }
    device.stop();
}

//! Replies of the device made by the input, whatever the device would send.
void listenToTheInput(const uint8_t *data, size_t size, ToolListening &tool)
{
    StationFuzz::InputReader input(data, size);
    for (int replied = 0; !input.atEnd() && replied < c_mostLines; ++replied) {
        const quint8 flags = input.byte();
        const int frameId = input.byte();
        const QByteArray frame = input.chunk();
        QVariantMap reply { { QStringLiteral("ignore"), bool(flags & 0x01) } };
        if (flags & 0x08)
            reply.insert(QStringLiteral("frameId"), QString::number(frameId));
        else
            reply.insert(QStringLiteral("frameId"), frameId);
        if (!(flags & 0x02))
            reply.insert(QStringLiteral("frame"), flags & 0x04 ? QVariant(QString::fromLatin1(frame)) : QVariant(frame));
        tool.take(reply);
    }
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
    const unsigned scene = data[0];
    const auto kind = scene & 0x01 ? DTohnichiToolPlugin::Kind::Fh : DTohnichiToolPlugin::Kind::Fd;
    {
        Tool tool(kind, scene);
        QList<CommandBench::Sent> judgements;
        {
            ToolListening listening(tool, scene);
            if (scene & 0x80)
                listenToTheInput(data + 1, size - 1, listening);
            else
                listenThroughTheDevice(data + 1, size - 1, scene, listening);
            judgements = listening.judgements();
        }
        // The device, whose parameters never change, writes the same frame
        // for the same codes: each pair is written once in the process.
        static QList<QPair<QVariant, QVariant>> written;
        for (const CommandBench::Sent &judgement : judgements) {
            checkCodes(judgement);
            const QPair<QVariant, QVariant> codes { judgement.parameters.value(QStringLiteral("torque")),
                judgement.parameters.value(QStringLiteral("angle")) };
            if (written.contains(codes))
                continue;
            written.append(codes);
            sendJudgement(judgement);
        }
    }
    StationFuzz::deliverPostedEvents();
    return 0;
}
