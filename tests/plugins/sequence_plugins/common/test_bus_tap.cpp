/*
 * Copies the messages that reach one plug-in instance to the recorder endpoint. The constructor
 * hooks the tap to the relay's signal; sltBusMessage() then picks the messages for its own
 * plug-in, shapes a map by message type and sends it through the plug-in's messenger. The tap
 * takes no part in answering the messages it sees.
 */
#include "test_bus_tap.h"

#include <plugins_management/plugin/d_abstract_plugin.h>
#include <plugins_management/bus/d_bus_relay.h>
#include <plugins_management/bus/d_messenger.h>

namespace STATION_PLUGIN_NAMESPACE {

const QUuid TestBusTap::c_recorderId { QStringLiteral(SEQUENCE_PLUGINS_RECORDER_UUID) };

TestBusTap::TestBusTap(DAbstractPlugin *plugin)
    : QObject(plugin)
    , m_plugin(plugin)
{
    // Without a relay the tap stays unconnected and records nothing. The signatures are compared
    // as text at run time, so a changed signal still compiles but no longer connects. The queued
    // connection runs the slot on the tap's own thread, whichever thread emits.
    if (QObject *relay = getPluginsManagerToConnect())
        connect(relay, SIGNAL(sigSendMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                this, SLOT(sltBusMessage(qulonglong, QUuid, QUuid, IMessenger::EnMessageType, QVariantMap)),
                Qt::QueuedConnection);
}

bool TestBusTap::refusesInitialization(const QVariantMap &parameters)
{
    // A missing key counts as false. PTestSequenceStep::setInPluginConfig() refuses on the same
    // key; change both together, or "accepted" no longer matches what the step does.
    return parameters.value(QStringLiteral("initFails")).toBool();
}

void TestBusTap::sltBusMessage(qulonglong msgId, const QUuid &src, const QUuid &dst,
                               IMessenger::EnMessageType msgType, const QVariantMap &message)
{
    Q_UNUSED(msgId)
    Q_UNUSED(src)
    if (dst != m_plugin->objectUuid() || !m_plugin->messenger())
        return;

    QVariantMap record;
    switch (msgType) {
    // "accepted" is worked out from the parameters, not taken from the instance's answer:
    // {"initFails": true} gives false.
    case IMessenger::Initialization: {
        const QVariantMap parameters = message.value(QStringLiteral("parameters")).toMap();
        record = { { QStringLiteral("type"), QStringLiteral("Initialization") },
                   { QStringLiteral("name"), QString() },
                   { QStringLiteral("data"),
                     QVariantMap { { QStringLiteral("lowers"), message.value(QStringLiteral("lowers")) },
                                   { QStringLiteral("parameters"), parameters } } },
                   { QStringLiteral("accepted"), !refusesInitialization(parameters) } };
        break;
    }
    case IMessenger::Instruction:
        record = { { QStringLiteral("type"), QStringLiteral("Instruction") },
                   { QStringLiteral("name"), message.value(QStringLiteral("commandName")) },
                   { QStringLiteral("data"), message.value(QStringLiteral("instructionParameters")) },
                   { QStringLiteral("replyTimeout"), message.value(QStringLiteral("replyTimeout")) } };
        break;
    case IMessenger::Command:
        record = { { QStringLiteral("type"), QStringLiteral("Command") },
                   { QStringLiteral("name"), message.value(QStringLiteral("code")) },
                   { QStringLiteral("data"), message.value(QStringLiteral("data")) } };
        break;
    default:
        return;
    }
    // The record is a Command too, but its destination is the recorder, so the destination check
    // above keeps the tap from recording its own records.
    m_plugin->messenger()->sendACommand(c_recorderId, QStringLiteral("record"), record);
}

} // namespace STATION_PLUGIN_NAMESPACE
