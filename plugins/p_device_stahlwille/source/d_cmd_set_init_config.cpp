#include "d_cmd_set_init_config.h"

#include "d_utilities_log.h"

namespace StahlwilleDevice {

namespace {
const QString c_driver = QStringLiteral("driver");
const QString c_cmdSuccess = QStringLiteral("cmd_success");
} // namespace

DCmdSetInitConfig::DCmdSetInitConfig(const QVariantMap &parameters, QObject *parent)
    : DWrenchCommand(QStringLiteral("setInitConfig"), QStringLiteral("stopInitConfig"), QStringLiteral("doneOk"),
                     parameters, parent)
{
    setDescription(QStringLiteral("Reset program on the Stahlwille device"));
    declareSerialId(QString(QLatin1String("")));
    declareOutcomeResults();
}

DCmdSetInitConfig::DCmdSetInitConfig(QObject *parent)
    : DCmdSetInitConfig(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSetInitConfig::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSetInitConfig>(new DCmdSetInitConfig(parameters, parent()));
}

bool DCmdSetInitConfig::executeTheCommand()
{
    if (!commandExecute())
        return false;
    readSerialId();
    const DReplyCallback handler(this, &DCmdSetInitConfig::onDriverReply);
    const quint64 parallel = sendWatched(c_driver, QStringLiteral("setParallelListening"),
                                         { { QStringLiteral("parallelListening"), true } }, handler);
    const quint64 reset = sendWatched(c_driver, QStringLiteral("write"),
                                      { { QStringLiteral("frame"), frame("DEL") } }, handler);
    if (parallel == 0 || reset == 0)
        return false;
    m_awaited = { parallel, reset };
    return true;
}

bool DCmdSetInitConfig::onDriverReply(quint64 instructionId, const QVariantMap &reply)
{
    if (outcomeReported() || !m_awaited.contains(instructionId))
        return true;
    if (!reply.value(c_cmdSuccess).toBool()) {
        D_LOG(critical) << "ERROR: The driver refused the initial configuration of the wrench" << serialId()
                        << ", orderId =" << getOrderId();
        reportOutcome(false);
        return true;
    }
    m_awaited.removeAll(instructionId);
    if (m_awaited.isEmpty())
        reportOutcome(true);
    return true;
}

} // namespace StahlwilleDevice
