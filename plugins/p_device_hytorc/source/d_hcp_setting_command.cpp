/*
 * Turns the outcome of one HCP exchange into a pair of equal booleans and ends the command.
 * Success, link error and refusal all meet in conclude(), so both results are published before the
 * command finishes, whichever way it ends.
 */
#include "d_hcp_setting_command.h"

namespace HytorcDevice {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_doneOk = QStringLiteral("doneOk");
} // namespace

DHcpSettingCommand::DHcpSettingCommand(const QString &commandName, const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(commandName, parameters, parent)
{
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("obligatoire ?"), false);
    declareAResult(c_doneOk, QStringLiteral("bool"), QStringLiteral("Command success status "), false);
}

bool DHcpSettingCommand::applySetting(const QVariantMap &listening, const QString &text)
{
    // The link is tested first: without one, no listening is opened that would then wait for
    // nothing.
    return link() && startExchange(listening, text);
}

void DHcpSettingCommand::onDataReady(QStringList payloadLines)
{
    // The lines carry nothing of the setting: a reply the tool ended is a setting taken.
    Q_UNUSED(payloadLines)
    if (link())
        link()->resetExchange();
    // The subclass hook runs while the command is still unfinished; conclude() ends it.
    settingTaken();
    conclude(true);
}

void DHcpSettingCommand::onError(QString errorMsg)
{
    // The error text goes no further than here: a timeout and an error line of the tool give the
    // same two false results.
    Q_UNUSED(errorMsg)
    conclude(false);
}

void DHcpSettingCommand::refuse()
{
    conclude(false);
}

void DHcpSettingCommand::settingTaken()
{
}

void DHcpSettingCommand::conclude(bool success)
{
    // The results go first, because finish() ends the order.
    commandUpdateResults({ { c_cmdSuccess, success }, { c_doneOk, success } });
    finish();
}

} // namespace HytorcDevice
