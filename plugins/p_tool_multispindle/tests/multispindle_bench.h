#pragma once

#include <test_support/tool_bench/tool_bench.h>

/*
 * The multispindle tool plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted device on the real bus: the test plays
 * the tightening step (the bench's instruction sender) and the Open
 * Protocol controller device (a scripted peer that the test answers
 * instruction by instruction), so that it sees what went down and when.
 */
namespace MultispindleTest {

const QUuid c_pluginId(QStringLiteral("{24a746f5-4ace-4a1c-a9c2-c28a3f333b51}"));

using Sent = StationTest::SentInstruction;

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_multispindle"), c_pluginId)
    {
    }
};

} // namespace MultispindleTest
