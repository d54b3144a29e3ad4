#pragma once

#include <bus_relay.h>
#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/run/run_endpoints.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>

/*!
 * Node objects of a sequence.json, for running sequences built in tests,
 * and a running sequence on the real bus without a sequencer.
 */
namespace RunGraph {

inline QJsonArray wiresTo(const QStringList &targets)
{
    QJsonArray wires;
    for (const QString &target : targets)
        wires.append(QJsonObject { { QStringLiteral("id"), target } });
    return wires;
}

//! The general object; an invalid \a toolsTable leaves the key out.
inline QJsonObject tab(const QJsonValue &toolsTable = QJsonArray(), const QJsonObject &extra = QJsonObject())
{
    QJsonObject node { { QStringLiteral("id"), QStringLiteral("tab1") },
        { QStringLiteral("type"), QStringLiteral("tab") }, { QStringLiteral("label"), QStringLiteral("Door") },
        { QStringLiteral("info"), QStringLiteral("Front door") }, { QStringLiteral("version"), 3 } };
    if (!toolsTable.isUndefined())
        node.insert(QStringLiteral("toolsTable"), toolsTable);
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        node.insert(it.key(), it.value());
    return node;
}

inline QJsonObject linkIn(const QString &next)
{
    return { { QStringLiteral("id"), QStringLiteral("in") }, { QStringLiteral("type"), QStringLiteral("link in") },
        { QStringLiteral("wires"), wiresTo({ next }) } };
}

inline QJsonObject linkOut()
{
    return { { QStringLiteral("id"), QStringLiteral("out") }, { QStringLiteral("type"), QStringLiteral("link out") } };
}

//! A step node labelled "Step <id>".
inline QJsonObject step(const QString &id, const QString &type, const QStringList &wires)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("type"), type },
        { QStringLiteral("label"), QString(QStringLiteral("Step ") + id) },
        { QStringLiteral("wires"), wiresTo(wires) } };
}

//! in -> ids[0] -> ... -> out, every step of \a type.
inline QList<QJsonObject> linear(const QStringList &ids, const QString &type = QStringLiteral("subIn"))
{
    QList<QJsonObject> nodes { tab(), linkIn(ids.value(0, QStringLiteral("out"))) };
    for (int i = 0; i < ids.size(); ++i)
        nodes.append(step(ids.at(i), type, { ids.value(i + 1, QStringLiteral("out")) }));
    nodes.append(linkOut());
    return nodes;
}

} // namespace RunGraph

//! The run types that signal spies record.
inline void registerRunMetaTypes()
{
    qRegisterMetaType<DAbstractGui::EnGuiStatus>();
    qRegisterMetaType<ResultsDatabaseStatus::SequenceStatus>();
}

//! A running sequence whose messenger is on the real bus, with a recording tap.
struct RunningSequenceFixture
{
    explicit RunningSequenceFixture(const QSharedPointer<QJsonObject> &configuration = QSharedPointer<QJsonObject>())
        : sequence(new DGuiSequence(configuration, nullptr, QSharedPointer<Sequencer>()))
    {
    }

    //! Hands every node to the sequence; false at the first refused node.
    bool load(const QList<QJsonObject> &nodes)
    {
        for (const QJsonObject &node : nodes) {
            if (!sequence->loadSequenceNodes(node))
                return false;
        }
        return true;
    }

    DGuiStep *step(int index) const { return sequence->steps()->m_items.value(index).data(); }

    //! The data of the Commands \a code that the sequence sent to \a destination, in order.
    QList<QVariantMap> commands(const QUuid &destination, const QString &code) const
    {
        QList<QVariantMap> found;
        for (const StationTest::BusMessage &message : relay->received(IMessenger::Command, destination)) {
            if (message.src == sequenceEndpoint() && message.body.value(QStringLiteral("code")) == code)
                found.append(message.body.value(QStringLiteral("data")).toMap());
        }
        return found;
    }

    //! Every Command the sequence sent, as "<code>" in order.
    QStringList sentCodes() const
    {
        QStringList codes;
        for (const StationTest::BusMessage &message : relay->received(IMessenger::Command)) {
            if (message.src == sequenceEndpoint())
                codes.append(message.body.value(QStringLiteral("code")).toString());
        }
        return codes;
    }

    QUuid sequenceEndpoint() const { return sequence->messengerId(); }

    StationTest::ScopedBusRelay relay;
    std::unique_ptr<DGuiSequence> sequence;
};
