#pragma once

#include <sequencer/run/d_gui_step.h>
#include <sequencer/run/run_endpoints.h>

#include <bus_relay.h>
#include <plugins_management/bus/d_messenger.h>
#include <test_support/wait_helpers.h>

#include <QList>
#include <QStringList>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QTest>
#include <QUuid>
#include <QVariantMap>

#include <memory>

namespace StationTest {

/*!
 * A running step on the real bus, without a plug-in instance: the test
 * hands the step its plug-in's replies itself and reads what the step sent
 * from the bus relay's records.
 */
class StepReplyBench
{
public:
    StepReplyBench()
        : m_probe(DMessenger::createAndInitMessenger(QStringLiteral("probe"), QUuid::createUuid()))
    {
        m_probe->connectToManager();
    }

    //! A step "A" of \a type with the actions \a actionIds, all waiting.
    static QVariantMap stepMap(const QStringList &actionIds, const QString &type = QStringLiteral("tightening"))
    {
        QVariantList actions;
        for (const QString &actionId : actionIds)
            actions.append(QVariantMap{ { QStringLiteral("id"), actionId },
                                        { QStringLiteral("label"), QString(QStringLiteral("Label ") + actionId) } });
        return { { QStringLiteral("id"), QStringLiteral("A") },
                 { QStringLiteral("label"), QStringLiteral("Step A") },
                 { QStringLiteral("type"), type },
                 { QStringLiteral("actions"), actions } };
    }

    std::unique_ptr<DGuiStep> makeStep(const QVariantMap &map,
                                       const QSharedPointer<Sequencer> &sequencer = QSharedPointer<Sequencer>())
    {
        return std::make_unique<DGuiStep>(map, 0, nullptr, sequencer);
    }

    /*!
     * Waits until everything sent from this thread so far has reached the
     * relay: a marker sent now arrives after it.
     */
    void flush()
    {
        const QString marker = QUuid::createUuid().toString();
        m_probe->sendACommand(RunEndpoints::c_resultsManagerId, QStringLiteral("marker"),
                              { { QStringLiteral("marker"), marker } });
        QVERIFY(waitUntil([&] {
            for (const QVariantMap &data : commandsTo(RunEndpoints::c_resultsManagerId, QStringLiteral("marker")))
                if (data.value(QStringLiteral("marker")) == marker)
                    return true;
            return false;
        }));
    }

    //! The data of the Commands \a code sent to \a destination (null: to anybody), in their order.
    QList<QVariantMap> commandsTo(const QUuid &destination, const QString &code) const
    {
        QList<QVariantMap> found;
        for (const BusMessage &message : m_relay->received(IMessenger::Command)) {
            if (!destination.isNull() && message.dst != destination)
                continue;
            if (message.body.value(QStringLiteral("code")).toString() == code)
                found.append(message.body.value(QStringLiteral("data")).toMap());
        }
        return found;
    }

    QList<QVariantMap> resultsCommands(const QString &code) const
    {
        return commandsTo(RunEndpoints::c_resultsManagerId, code);
    }

    //! The codes of the Commands sent to the results manager, in their order.
    QStringList resultsCodes() const
    {
        QStringList codes;
        for (const BusMessage &message : m_relay->received(IMessenger::Command)) {
            if (message.dst == RunEndpoints::c_resultsManagerId)
                codes.append(message.body.value(QStringLiteral("code")).toString());
        }
        return codes;
    }

    void clear() { m_relay->clear(); }

private:
    ScopedBusRelay m_relay;
    QSharedPointer<DMessenger> m_probe;
};

} // namespace StationTest
