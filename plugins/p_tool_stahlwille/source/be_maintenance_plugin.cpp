/*
 * Turns the panel's lock and program requests into "sendCommand" treatments and judges their
 * replies. Both slots go through sendCommand(), which queues the treatment under the index of its
 * command; the reply comes back through applyTreatmentReply(), which leaves other commands to the
 * base class.
 */
#include "be_maintenance_plugin.h"

#include <QtQml>

namespace StahlwilleTool {

namespace {
const QString c_sendCommand = QStringLiteral("sendCommand");
} // namespace

const QMap<QString, int> BeMaintenanceToolStahlwille::c_commandsChannelsIndex {
    { QStringLiteral("setLock"), 100 },
    { QStringLiteral("setProgram"), 200 },
};

BeMaintenanceToolStahlwille::BeMaintenanceToolStahlwille(QObject *parent)
    : BeToolMaintenanceBackend(QStringLiteral("PlgLibToolStahlwille"), QStringLiteral("BeMaintenanceToolStahlwille"),
        //% "Permanent"
        QT_TRID_NOOP("BeMaintenanceToolStahlwille_Permanent"), parent)
{
    // The direct connection runs initBackend() inside the emit, before the emitter goes on.
    connect(this, &DAbstractPluginBackend::abstractBackendInitialized, this,
            &BeMaintenanceToolStahlwille::initBackend, Qt::DirectConnection);
}

void BeMaintenanceToolStahlwille::initBackend()
{
    // Nothing to set up: the panel shows no channel.
}

void BeMaintenanceToolStahlwille::sendCommand(const QString &commandName, const QVariantMap &parameters)
{
    // A press while the same command waits for its reply is dropped.
    queueTreatment(c_commandsChannelsIndex.value(commandName, 0), c_sendCommand,
                   { { QStringLiteral("commandName"), commandName }, { QStringLiteral("parameters"), parameters } });
}

void BeMaintenanceToolStahlwille::setLock(bool lockStatus)
{
    sendCommand(QStringLiteral("setLock"), { { QStringLiteral("lock"), lockStatus } });
}

void BeMaintenanceToolStahlwille::setProgram(const QString &program)
{
    // Text such as "12" is sent as the number 12; "", "-1" and "3.5" don't parse as unsigned and
    // send nothing.
    bool isNumber = false;
    const uint number = program.toUInt(&isNumber, 10);
    if (!isNumber)
        return;
    sendCommand(QStringLiteral("setProgram"), { { QStringLiteral("program"), number } });
}

bool BeMaintenanceToolStahlwille::commandSucceeded(const QVariantMap &reply)
{
    const QVariant resultValue = reply.value(QStringLiteral("result"));
    // A "result" that is missing or not a map counts as an empty map, which ends as a failure
    // below.
    const QVariantMap result = resultValue.type() == QVariant::Map ? resultValue.toMap() : QVariantMap();
    // Presence decides, not value: a "cmd_success" of false wins even over a "doneOk" of true.
    if (result.contains(QStringLiteral("cmd_success")))
        return result.value(QStringLiteral("cmd_success")).toBool();
    if (result.contains(QStringLiteral("doneOk")))
        return result.value(QStringLiteral("doneOk")).toBool();
    // { "failed": false } is a success, while an empty map takes the default true and is a
    // failure.
    return !result.value(QStringLiteral("failed"), true).toBool();
}

bool BeMaintenanceToolStahlwille::applyTreatmentReply(int index, const QString &command, const QVariantMap &reply)
{
    if (command != c_sendCommand)
        return BeToolMaintenanceBackend::applyTreatmentReply(index, command, reply);
    return commandSucceeded(reply);
}

void registerPanelTypes()
{
    // The static's initialiser runs on the first call only, so later calls register nothing.
    static const bool registered = [] {
        qmlRegisterType<BeMaintenanceToolStahlwille>("PlgLibToolStahlwille", 1, 0, "BeMaintenanceToolStahlwille");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace StahlwilleTool
