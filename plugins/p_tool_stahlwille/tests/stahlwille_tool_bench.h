#pragma once

#include <test_support/tool_bench/tool_bench.h>

#include <QtTest>

/*
 * The Stahlwille tool plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted device on the real bus: the test plays
 * the tightening step (the bench's instruction sender) and the Stahlwille
 * device (a scripted peer that the test answers instruction by
 * instruction).
 */
namespace StahlwilleToolTest {

const QUuid c_pluginId(QStringLiteral("{f6b55182-10b3-49d0-9ac8-c82e08611dd2}"));

using Sent = StationTest::SentInstruction;
using StationTest::Exchange;

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_stahlwille"), c_pluginId)
    {
    }

    /*!
     * The \a number-th instruction the device received (counted from 1),
     * once it came. A stop is acknowledged, as the device does: that ends
     * the tool's instruction.
     */
    Sent waitForInstruction(int number)
    {
        if (!waitForSent(number))
            return {};
        const Sent instruction = sent().at(number - 1);
        if (instruction.name.startsWith(QLatin1String("stop")))
            accept(instruction);
        return instruction;
    }

    //! Whether the last reply of the recurrent \a exchange, once it came, ends its order.
    static bool waitForOrderEnd(const QSharedPointer<Exchange> &exchange)
    {
        return StationTest::waitUntil([&] {
            return !exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished"));
        });
    }

    //! The last reply of \a exchange once it ended; an empty map when it did not.
    static QVariantMap resultOf(const QSharedPointer<Exchange> &exchange)
    {
        if (!StationTest::waitUntil([&] { return exchange->ended(); }))
            return {};
        return exchange->replies.isEmpty() ? QVariantMap() : exchange->replies.last();
    }
};

} // namespace StahlwilleToolTest
