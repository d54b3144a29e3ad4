// The HYTORC tool's HCP link as the device reads it: the driver's chunks
// handed to one HytorcHcpComm, which cuts and decodes the frames,
// acknowledges them and collects response and event lines; the lines it
// hands over are read as the commands read them (job profiles and their
// presets, tool information, tightening records).
//
// The first byte sets the scene, the rest are the reads (serialReads()):
//   bits 0-1  the exchange waiting: none, the opening ACK, the command ACK,
//             or the response frames;
//   bit 2     the command: "GET JOBS PROFILE" or "GET ADMIN TOOL_INFO";
//   bit 3     an error resets the link and a finished exchange starts the
//             next, from within the signal, as commands do;
//   bit 4     a finished exchange or an event destroys the link from within
//             the signal;
//   bit 5     every other read repeats the number of the one before;
//   bit 6     the reads are also lines of `bluetoothctl` output, read for
//             the tools they name (DBluetoothScanParser).

#include "bluetooth/d_bluetooth_scan_parser.h"
#include "hytorc_hcp_comm.h"
#include "hytorc_hcp_text.h"
#include "hytorc_program.h"
#include "hytorc_timings.h"

#include "fuzz_target.h"
#include "serial_fuzz.h"

#include <QCoreApplication>
#include <QPointer>

using namespace HytorcDevice;

namespace {

void readResponse(const QStringList &lines)
{
    HytorcHcpText::toolInformation(lines);
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantMap entry = HytorcProgram::parseProgramLine(lines.at(i), i + 1);
        if (entry.isEmpty())
            continue;
        HytorcProgram::buildPresetData(entry);
        HytorcProgram::selectionPreset(entry);
        HytorcProgram::profileText(entry);
    }
}

void readEvent(const QStringList &lines)
{
    for (const QStringList &fields : HytorcHcpText::eventRecords(lines)) {
        if (fields.size() < HytorcHcpText::eventRecordFields)
            std::abort();
        HytorcHcpText::hundredths(fields.at(14));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The link runs on Qt's event machinery, whose own lists (posted calls,
    // connections, timers) keep blocks from one input to the next: checked
    // for leaks after each input, nearly every one would scan the heap.
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::silenceQtLog();
    StationFuzz::ensureApplication();
    // The opening frame is sent by hand below; nothing waits on a timer.
    static const StationTimings::Override noOpeningDelay { { HytorcDevice::Timings::hcpOpeningDelay, 0 } };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned scene = data[0];
    const QString command = QString::fromUtf8(scene & 0x04 ? HytorcHcpText::toolInfoCommand()
                                                           : HytorcHcpText::jobsProfileListCommand());
    {
        QObject owner;
        QPointer<HytorcHcpComm> link(new HytorcHcpComm(&owner));
        QObject::connect(link, &HytorcHcpComm::sigDataReady, &owner, [&](const QStringList &lines) {
            readResponse(lines);
            if (scene & 0x10)
                delete link.data();
            else if (scene & 0x08)
                link->sendCommand(command);
        });
        QObject::connect(link, &HytorcHcpComm::sigEventReady, &owner, [&](const QStringList &lines) {
            readEvent(lines);
            if (scene & 0x10)
                delete link.data();
        });
        QObject::connect(link, &HytorcHcpComm::sigError, &owner, [&](const QString &) {
            if (scene & 0x08)
                link->resetExchange();
        });

        const int waiting = scene & 0x03;
        if (waiting >= 1) {
            link->sendCommand(command);
            link->sendUicHeader();
        }
        for (int acks = 1; acks < waiting; ++acks)
            link->processFrame(HytorcHcpComm::buildAckFrame());

        DBluetoothScanParser tools;
        int number = 0;
        const QList<QByteArray> reads = StationFuzz::serialReads(data + 1, size - 1);
        for (int i = 0; i < reads.size() && link; ++i) {
            if (!(scene & 0x20) || i % 2 == 0)
                ++number;
            link->processRawData(reads.at(i), number);
            if (scene & 0x40)
                tools.addLine(reads.at(i));
        }
        tools.results();
    }
    // What the link left queued (its opening call, deleted timers) goes now, not after millions of inputs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    return 0;
}
