#pragma once

#include <plugins_management/bus/i_messenger.h>

#include <QObject>
#include <QUuid>
#include <QVariantMap>

class DAbstractPlugin;

// Built into each sequence test plug-in, in its namespace.
namespace STATION_PLUGIN_NAMESPACE {

/*!
 * The record keeping of the sequence test plug-ins: every Initialization,
 * Instruction and Command that reaches the plug-in instance is copied, as
 * the Command "record", to the recorder endpoint that the tests observe.
 *
 * The tap listens to the bus relay beside the instance's own messenger
 * and lives on the instance's thread (it is the instance's child).
 *
 * A record's data: "type" ("Initialization", "Instruction" or "Command"),
 * "name" (the command name or code, empty for an Initialization), "data"
 * (the instruction's parameters, the command's data, or {"lowers",
 * "parameters"}), "replyTimeout" for an Instruction and "accepted" for an
 * Initialization.
 */
class TestBusTap : public QObject
{
    Q_OBJECT

public:
    //! The endpoint that receives the records; nobody answers there.
    static const QUuid c_recorderId;

    explicit TestBusTap(DAbstractPlugin *plugin);

    //! Whether an Initialization with these parameters is to be refused ("initFails" true).
    static bool refusesInitialization(const QVariantMap &parameters);

private slots:
    void sltBusMessage(qulonglong msgId, const QUuid &src, const QUuid &dst, IMessenger::EnMessageType msgType,
                       const QVariantMap &message);

private:
    DAbstractPlugin *m_plugin;
};

} // namespace STATION_PLUGIN_NAMESPACE
