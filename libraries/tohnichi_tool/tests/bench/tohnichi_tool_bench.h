#pragma once

#include "tohnichi_events.h"

#include <test_support/tool_bench/tool_bench.h>

#include <QSharedPointer>
#include <QtTest>

/*
 * A Tohnichi tool plug-in, loaded from its built file by the real plug-in
 * manager, above a scripted receiver device on the real bus. The test plays
 * the tightening step (the bench's instruction sender) and the receiver:
 * it answers the preset lookups and plays the lines of the device's
 * listening as the device passes them up ({"frame", "frameId", "ignore"}).
 */
namespace TohnichiTest {

using Sent = StationTest::SentInstruction;
using StationTest::Exchange;

class TohnichiToolBench : public StationTest::ToolBench
{
public:
    using ToolBench::ToolBench;

    //! The instructions named \a name that the device received, in order.
    QList<Sent> sentNamed(const QString &name) const
    {
        QList<Sent> found;
        for (const Sent &instruction : sent()) {
            if (instruction.name == name)
                found.append(instruction);
        }
        return found;
    }
    bool waitForNamed(const QString &name, int count) const
    {
        return StationTest::waitUntil([&] { return sentNamed(name).size() >= count; }, StationTest::c_eventuallyMs);
    }

    //! Sends "startTightening", answers its preset lookup with \a deviceReply; the step's reply, empty when none.
    QVariantMap startTightening(const QVariantMap &parameters, const QVariantMap &deviceReply)
    {
        const int before = sentNamed(QStringLiteral("getPresetData")).size();
        const auto exchange = send(QStringLiteral("startTightening"), parameters);
        if (!waitForNamed(QStringLiteral("getPresetData"), before + 1))
            return {};
        answer(sentNamed(QStringLiteral("getPresetData")).at(before), deviceReply);
        if (!StationTest::waitUntil([&] { return exchange->ended(); }, StationTest::c_eventuallyMs))
            return {};
        return exchange->replies.value(0);
    }
    //! Unlocks the tool on \a preset as program 2.
    bool unlock(const QVariantMap &preset)
    {
        return !startTightening({ { "program", 2 }, { "locking", 0 } }, { { "cmd_success", true }, { "presetData", preset } })
                    .isEmpty();
    }

    //! Opens the step's listening on \a tool and accepts the device's listening under it.
    QSharedPointer<Exchange> listen(const QUuid &tool)
    {
        m_tool = tool;
        const int before = sentNamed(QStringLiteral("listenEventsData")).size();
        m_listening = send(QStringLiteral("startListening"), {}, true);
        if (!waitForNamed(QStringLiteral("listenEventsData"), before + 1))
            return {};
        m_listenInstruction = sentNamed(QStringLiteral("listenEventsData")).at(before);
        m_deviceOrder = accept(m_listenInstruction, QStringLiteral("stopListening"));
        return m_listening;
    }
    const Sent &listenInstruction() const { return m_listenInstruction; }
    //! One line of the receiver, as the device reports it.
    void line(const QByteArray &frame, int frameId, bool ignore = false)
    {
        reply(m_tool, m_deviceOrder,
            { { "frame", frame }, { "frameId", frameId }, { "ignore", ignore } });
    }
    //! A device reply as it stands.
    void deviceReply(const QVariantMap &map) { reply(m_tool, m_deviceOrder, map); }

    //! The "eventData" maps of the listening, in order; a keep-alive repeat is not another one.
    QList<QVariantMap> events() const { return m_listening ? eventsOf(m_listening->replies) : QList<QVariantMap>(); }
    bool waitForEvents(int count) const
    {
        return StationTest::waitUntil([&] { return events().size() >= count; }, StationTest::c_eventuallyMs);
    }
    //! The bus errors "unknown command" that \a tool sent since the relay was cleared.
    int unknownCommandErrors(const QUuid &tool) const
    {
        int count = 0;
        for (const StationTest::BusMessage &error : relay().received(IMessenger::Error)) {
            if (error.src == tool)
                count += error.body.value("errorCode").toInt() == int(IMessenger::CeUnknownCommand) ? 1 : 0;
        }
        return count;
    }

    //! Stops the listening and waits for its final reply.
    bool stopListening()
    {
        if (!m_listening)
            return true;
        stop(*m_listening);
        const bool finished = StationTest::waitUntil(
            [&] { return !m_listening->replies.isEmpty() && m_listening->replies.last().contains("orderFinished"); },
            StationTest::c_eventuallyMs);
        m_listening.reset();
        return finished;
    }

private:
    QUuid m_tool;
    QSharedPointer<Exchange> m_listening;
    Sent m_listenInstruction;
    qulonglong m_deviceOrder = 0;
};

} // namespace TohnichiTest
