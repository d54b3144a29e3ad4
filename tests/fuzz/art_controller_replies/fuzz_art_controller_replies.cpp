// The ART controller element's replies as the ART positioning tool reads
// them. The ART device passes the tool's instructions on to that element
// unchanged and its replies back as they are, so what the tool reads is
// whatever the element puts in them: each of the tool's commands runs in
// an order of its own (command_bench.h), sends its one instruction, and
// gets the input's replies to it, then the end of that instruction.
//
// The first byte picks the command, in the plug-in's order: "init",
// "addPoint", "editPoint", "deletePoint", "pollPointState", "loadPoints",
// "resetPoints", "setTarget", "checkStatus". The rest are the replies (at
// most c_mostReplies), each a step byte and a map (variant_fuzz.h): a step
// byte with bit 7 set ends the instruction there, done when bit 6 is set,
// undone otherwise. Whatever the replies, the command must answer its
// caller with the results it declares only, and end: a one-shot command
// once its instruction ended, a standing one on its stop. (A one-shot
// command passes on every reply its element gives: an element that answers
// twice is answered for twice.)

#include "d_cmd_addPoint.h"
#include "d_cmd_check_status.h"
#include "d_cmd_deletePoint.h"
#include "d_cmd_editPoint.h"
#include "d_cmd_init_art.h"
#include "d_cmd_loadPoints.h"
#include "d_cmd_pollPointState.h"
#include "d_cmd_reset_points.h"
#include "d_cmd_set_target.h"
#include "p_tool_art_positioning.h"

#include "command_bench.h"
#include "fuzz_stream.h"
#include "fuzz_target.h"
#include "variant_fuzz.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

using namespace ArtPositioningTool;
using StationFuzz::check;
using StationFuzz::CommandBench;

namespace {

const QUuid c_toolId(QStringLiteral("{0e6b2d4a-91c3-4f7e-a5b8-2c4d6e8f1a50}"));
const QUuid c_deviceId(QStringLiteral("{7b5a3c1e-2d4f-4a6b-8c9d-1e2f3a4b5c60}"));

//! The names the tool's commands look for in a reply, and a few a reply carries besides.
const QStringList c_replyKeys { QStringLiteral("results"), QStringLiteral("doneOk"), QStringLiteral("pointId"),
    QStringLiteral("pointState"), QStringLiteral("message"), QStringLiteral("proximity"), QStringLiteral("color"),
    QStringLiteral("errorMessage"), QStringLiteral("axis1"), QStringLiteral("axis2"), QStringLiteral("axis3"),
    QStringLiteral("location1"), QStringLiteral("location2"), QStringLiteral("location3"), QStringLiteral("errDetails"),
    QStringLiteral("cmd_success"), QStringLiteral("orderFinished"), QStringLiteral("parameters") };

/*!
 * The most replies one input gives a command: what a command makes of its
 * element's answers shows within a few of them, and each costs the order
 * machinery around the command more than the command's reading of it.
 */
constexpr int c_mostReplies = 8;

struct Command
{
    DAbstractCommand *prototype;
    //! The instruction the station's step gives it.
    QVariantMap parameters;
};

//! The tool element the commands belong to, and one prototype of each of its commands.
struct Art
{
    Art()
    {
        auto *parent = &plugin;
        const QVariantMap point { { QStringLiteral("pointId"), 3 }, { QStringLiteral("tolerance1"), 400 } };
        commands = {
            { new DCmdInitArt(parent), { { QStringLiteral("toolOffset"), 20 } } },
            { new DCmdAddPoint(parent), { { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("teach"), true } } } } },
            { new DCmdEditPoint(parent), { { QStringLiteral("id"), 7 }, { QStringLiteral("tolerance1"), 300 } } },
            { new DCmdDeletePoint(parent), { { QStringLiteral("pointId"), 7 } } },
            { new DCmdPollPointState(parent), { { QStringLiteral("mode"), 1 } } },
            { new DCmdLoadPoints(parent), { { QStringLiteral("points"), QVariantList { point, point } } } },
            { new DCmdResetPoints(parent), {} },
            { new DCmdSetTarget(parent), { { QStringLiteral("targetId"), 3 } } },
            { new DCmdCheckStatus(parent), { { QStringLiteral("toolName"), QStringLiteral("art_tool_7") } } },
        };
    }

    PToolArtPositioning plugin { c_toolId };
    QVariantMap parameters { { QStringLiteral("objectIds"),
                                 QVariantMap { { QStringLiteral("Me"), c_toolId }, { QStringLiteral("device"), c_deviceId } } },
        { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("name"), QStringLiteral("art_tool_7") } } } };
    std::vector<Command> commands;
};

//! Makes the "init" command's start delay pass now: it sends its instruction only then.
void passTheStartDelay(DAbstractCommand &command)
{
    for (QTimer *timer : command.findChildren<QTimer *>()) {
        if (timer->isActive() && timer->interval() == DCmdInitArt::c_startDelayMs) {
            timer->stop();
            QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    StationFuzz::keepStateAcrossInputs(argc, argv);
    StationFuzz::quietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static Art *const art = new Art;
    const Command &command = art->commands.at(data[0] % art->commands.size());
    {
        CommandBench bench(&art->parameters);
        bench.start(*command.prototype, command.parameters);
        passTheStartDelay(*bench.command());
        check(bench.sent().size() == 1, "a command of the tool did not send its one instruction");
        const CommandBench::Sent instruction = bench.sent().first();
        check(instruction.destination == c_deviceId, "a command of the tool sent its instruction past its device");

        StationFuzz::InputReader input(data + 1, size - 1);
        StationFuzz::VariantReader replies(input, c_replyKeys);
        bench.replyAndEnd(instruction.instructionId, input, replies, c_mostReplies);
        check(bench.ended(), "a command of the tool did not end");
        const QString undeclared = bench.undeclaredAnswer();
        if (!undeclared.isEmpty())
            std::fprintf(stderr, "%s answered \"%s\"\n", qPrintable(bench.command()->commandName()), qPrintable(undeclared));
        check(undeclared.isEmpty(), "a command answered a result it does not declare");
        if (bench.command()->commandName() == QLatin1String("addPoint") && bench.answers().last().value(QStringLiteral("doneOk")).toBool()) {
            for (const QString &result : bench.command()->getResultVariableName())
                check(bench.answers().last().contains(result), "a taught point lacks some of its results");
        }
    }
    StationFuzz::deliverPostedEvents();
    return 0;
}
