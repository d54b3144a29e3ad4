/*
 * Asks the tool for its identification text and publishes the parsed reply as a map.
 * executeTheCommand() only starts the exchange; the outcome arrives later in onDataReady() or
 * onError(), and each of them sets its results before calling finish().
 */
#include "d_cmd_get_tool_info.h"

#include "hytorc_hcp_text.h"

namespace HytorcDevice {

namespace {
const QString c_cmdSuccess = QStringLiteral("cmd_success");
const QString c_deviceInformation = QStringLiteral("deviceInformation");
} // namespace

DCmdGetToolInfo::DCmdGetToolInfo(const QVariantMap &parameters, QObject *parent)
    : DHcpCommand(QStringLiteral("getToolInfo"), parameters, parent)
{
    setDescription(QStringLiteral("Get tool identification info (via HytorcHcpComm)"));
    declareAResult(c_cmdSuccess, QStringLiteral("bool"), QStringLiteral("Success"), false);
    declareAResult(c_deviceInformation, QStringLiteral("varM"), QStringLiteral("Tool info map"));
}

DCmdGetToolInfo::DCmdGetToolInfo(QObject *parent)
    : DCmdGetToolInfo(QVariantMap(), parent)
{
}

QSharedPointer<ICommand> DCmdGetToolInfo::clone(const QVariantMap &parameters)
{
    return QSharedPointer<DCmdGetToolInfo>(new DCmdGetToolInfo(parameters, parent()));
}

bool DCmdGetToolInfo::executeTheCommand()
{
    // The order matters: the link is looked at only after commandExecute() has let the run
    // through, and without a link no exchange is started.
    if (!commandExecute() || !link())
        return false;
    return startExchange(QVariantMap(), QString::fromUtf8(HytorcHcpText::toolInfoCommand()));
}

void DCmdGetToolInfo::onDataReady(QStringList payloadLines)
{
    const QVariantMap information = HytorcHcpText::toolInformation(payloadLines);
    if (link())
        link()->resetExchange();
    commandUpdateResults({ { c_deviceInformation, information }, { c_cmdSuccess, true } });
    finish();
}

void DCmdGetToolInfo::onError(QString errorMsg)
{
    // The error text is dropped, so the caller sees only the false flag; "deviceInformation" is
    // not touched on this path.
    Q_UNUSED(errorMsg)
    commandUpdateResult(c_cmdSuccess, false);
    finish();
}

} // namespace HytorcDevice
