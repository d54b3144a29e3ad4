#include "d_cmd_send_init_config.h"

#include "p_device_haitor.h"

namespace HaitorDevice {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_failed = QStringLiteral("failed");
const QString c_lock = QStringLiteral("lock");
} // namespace

DCmdSendInitConfig::DCmdSendInitConfig(const QVariantMap &parameters, QObject *parent)
    : DHaitorLinkCommand(QStringLiteral("sendInitConfig"), QString(), parameters, parent)
{
    setDescription(QStringLiteral("Send init commands (DT, SC, RE)"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Success"), false);
    declareAResult(c_failed, QStringLiteral("bool"), QStringLiteral("Failed"), false);
}

DCmdSendInitConfig::DCmdSendInitConfig(QObject *parent)
    : DCmdSendInitConfig(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdSendInitConfig::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdSendInitConfig>(new DCmdSendInitConfig(parameters, parent()));
}

bool DCmdSendInitConfig::executeTheCommand()
{
    if (!commandExecute() || !plugin())
        return false;
    plugin()->setProperty(c_lock, false, true);
    resetLink();
    subscribe();
    sendWrenchFrame(QStringLiteral("DT:1"));
    return true;
}

bool DCmdSendInitConfig::takeLine(const QString &line)
{
    if (line.isEmpty())
        return true;
    const QString last = lastSentWrenchFrame();
    if (last == QLatin1String("DT:1") && line == QLatin1String("OK:1")) {
        plugin()->setProperty(c_lock, true, true);
        sendWrenchFrame(QStringLiteral("SC:TL:2"));
    } else if (last == QLatin1String("SC:TL:2") && line == QLatin1String("OK:2")) {
        sendWrenchFrame(QStringLiteral("RE:1"));
    } else if (last == QLatin1String("RE:1") && line == QLatin1String("OK:1")) {
        commandUpdateResults({ { c_cmdSuccess, true }, { c_failed, false } });
        endRun(true);
        return false;
    } else if (line.contains(QLatin1String("ERR"))) {
        commandUpdateResults({ { c_cmdSuccess, false }, { c_failed, true } });
        endRun(true);
        return false;
    }
    return true;
}

} // namespace HaitorDevice
