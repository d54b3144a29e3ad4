#pragma once

#include <test_support/open_orders.h>
#include <test_support/tool_bench/tool_bench.h>
#include <test_support/wait_helpers.h>

#include <QList>
#include <QPair>
#include <QVariantList>
#include <QVariantMap>

/*
 * The positioning tool plug-in, loaded from its built file by the real
 * plug-in manager, above a scripted controller on the real bus: the test
 * plays the step, the workspace or the action editor (the bench's
 * instruction sender) and the Tessaro controller under the tool.
 */
namespace PositioningTest {

const QUuid c_pluginId(QStringLiteral("{c2f2445a-5a0f-43cf-b0ec-45ca45bbd2ae}"));

using Sent = StationTest::SentInstruction;

//! The tool's "links": each pair links the controller's channel (first) to the tool's axis (second).
inline QVariantList links(const QList<QPair<QString, QString>> &pairs)
{
    QVariantList channels;
    for (const auto &pair : pairs)
        channels.append(QVariantMap { { "id", pair.first }, { "value", pair.second } });
    return { QVariantMap { { "channels", channels } } };
}

//! An arm of \a armType with "Axis X" and "Axis Z" linked and "Axis Y" unlinked.
inline QVariantMap armXZ(const QString &armType = QString())
{
    QVariantMap arm { { "name", "Arm" },
        { "channels", QVariantMap { { "Axis X", QVariantMap {} }, { "Axis Y", QVariantMap {} }, { "Axis Z", QVariantMap {} } } },
        { "links", links({ { "ENC1", "Axis X" }, { "ENC3", "Axis Z" } }) } };
    if (!armType.isEmpty())
        arm.insert("parameters", QVariantMap { { "armType", armType } });
    return arm;
}

class Bench : public StationTest::ToolBench
{
public:
    Bench()
        : ToolBench(QStringLiteral("plgn_tool_velmar_positioning"), c_pluginId)
    {
    }

    //! Whether every order of \a tool is closed before long.
    bool noOpenOrder(const QUuid &tool)
    {
        return StationTest::waitUntil([&] { return StationTest::openOrders(instance(tool)).isEmpty(); });
    }

    //! The \a index-th instruction the controller received, once it has come; a default one when none came.
    Sent sentAt(int index)
    {
        waitForSent(index + 1);
        return sent().value(index);
    }

    //! The instructions received so far, once no further one comes: the tool waits for an answer.
    QList<Sent> settled()
    {
        nothingMoreWithin(100);
        return sent();
    }

    /*!
     * Sends \a command and answers the instructions it sends to the
     * controller with \a answers in turn, checking that each goes out only
     * once the one before is answered; the instructions received, empty
     * when one came early.
     */
    QList<Sent> runStepByStep(const QString &command, const QVariantMap &parameters, const QList<QVariantMap> &answers,
        QSharedPointer<StationTest::Exchange> &exchange, bool recurrent = false)
    {
        exchange = send(command, parameters, recurrent);
        for (int step = 0; step < answers.size(); ++step) {
            const Sent instruction = sentAt(step);
            if (settled().size() != step + 1)
                return {};
            answer(instruction, answers.at(step));
        }
        return settled();
    }
};

//! The last reply of \a exchange once it ended.
inline QVariantMap finalReply(const QSharedPointer<StationTest::Exchange> &exchange)
{
    StationTest::waitUntil([&] {
        return exchange->ended()
            || (!exchange->replies.isEmpty() && exchange->replies.last().contains(QStringLiteral("orderFinished")));
    });
    return exchange->replies.value(exchange->replies.size() - 1);
}

} // namespace PositioningTest
