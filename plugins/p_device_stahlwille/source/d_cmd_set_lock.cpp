#include "d_cmd_set_lock.h"

#include "d_stahlwille_timing.h"

namespace StahlwilleDevice {

DCmdSetLock::DCmdSetLock(const QVariantMap &parameters, QObject *parent)
    : DWrenchCommand(QStringLiteral("setLock"), QStringLiteral("stopSetLock"), QStringLiteral("doneOk"), parameters,
                     parent)
{
    setDescription(QStringLiteral("Lock or unlock the Stahlwille device"));
    declareAParameter(QStringLiteral("serialId"), QStringLiteral("strg"), QStringLiteral("The serial ID of the device"),
                      QString(QLatin1String("")));
    declareAParameter(QStringLiteral("lock"), QStringLiteral("bool"), QStringLiteral("True to lock, false to unlock"));
    declareAResult(QStringLiteral("doneOk"), QStringLiteral("bool"), QStringLiteral("Command success status "), false);
    declareAResult(QStringLiteral("failed"), QStringLiteral("bool"), QStringLiteral("Command failed status"), false);
}

DCmdSetLock::DCmdSetLock(QObject *parent)
    : DCmdSetLock(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetLock::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetLock>(new DCmdSetLock(parameters, parent()));
}

bool DCmdSetLock::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readSerialId();
    startTimeOut(DStahlwilleTiming::confirmationMs());
    const bool lock = getParameterValue(QStringLiteral("lock")).toBool();
    return exchange({ { QStringLiteral("validator"), QStringLiteral("lock") } }, frame(lock ? "LCK" : "UCK"));
}

void DCmdSetLock::takeLine(const QByteArray &line)
{
    if (isSerialAnswer(line, "OK"))
        reportOutcome(true);
}

} // namespace StahlwilleDevice
