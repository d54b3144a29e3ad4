#include <information_server/results_server_worker.h>

#include <comm/d_connection_manager.h>
#include <comm/d_http_client.h>
#include <utilities/logging/d_utilities_log.h>

namespace {

const QString c_clientService = QStringLiteral("api_client");

QVariantMap refusal(const QString &command)
{
    return {{QStringLiteral("status"), false}, {QStringLiteral("commandName"), command}};
}

} // namespace

void ResultsServer::sltSendCommand(const QUuid &srcUuid, const QVariantMap &data)
{
    const QString command = data.value(QStringLiteral("command")).toString();
    if (command.isEmpty()) {
        D_LOG(critical) << "[ResultsServer] command name is empty";
        return;
    }
    const QString targetIp = data.value(QStringLiteral("targetIp")).toString();
    if (targetIp.isEmpty()) {
        D_LOG(critical) << "[ResultsServer] target IP is empty";
        emit sigReturnCommandResult(srcUuid, refusal(command));
        return;
    }
    const QVariantMap parameters = data.value(QStringLiteral("parameters")).toMap();

    const bool upload = isUploadCommand(command);
    QByteArray file;
    QString fileName;
    if (upload) {
        file = parameters.value(QStringLiteral("file")).toByteArray();
        fileName = parameters.value(QStringLiteral("fileName")).toString();
        if (file.isEmpty() || fileName.isEmpty()) {
            D_LOG(critical) << "[ResultsServer] Missing file/fileName for upload command" << command;
            emit sigReturnCommandResult(srcUuid, refusal(command));
            return;
        }
    }

    quint16 port = m_defaultTargetPort;
    bool https = false;
    if (DConnectionManager *manager = DConnectionManager::instance()) {
        const quint16 configured = manager->servicePort(c_clientService, m_clientOverridePath);
        port = configured == 0 ? m_defaultTargetPort : configured;
        https = manager->serviceUsesHttps(c_clientService, m_clientOverridePath);
    }
    const QUrl url = DHttpClient::buildApiUrl(targetIp, port, command, https);

    // One client per command, so that commands in flight never cancel each other.
    DHttpClient *client = createApiClient();
    if (!client) {
        QVariantMap result = refusal(command);
        result.insert(QStringLiteral("error"), QStringLiteral("the service api_client is off or cannot be set up"));
        emit sigReturnCommandResult(srcUuid, result);
        return;
    }
    const HttpReplyCallback finished = [this, srcUuid, command, client](bool success, int statusCode,
                                                                         const QVariantMap &response) {
        onForwardedCommandFinished(srcUuid, command, client, success, statusCode, response);
    };
    if (upload) {
        const QVariantMap headers{{QStringLiteral("Content-Disposition"),
                                   QStringLiteral("attachment; filename=\"%1\"").arg(fileName)}};
        client->postBinaryWithCallback(url, file, QStringLiteral("application/octet-stream"), finished, headers);
    } else if (isPostCommand(command)) {
        client->postWithCallback(url, parameters, finished);
    } else {
        client->getWithCallback(url, parameters, finished);
    }
}

void ResultsServer::onForwardedCommandFinished(const QUuid &commandId, const QString &command, DHttpClient *client,
                                               bool success, int statusCode, const QVariantMap &response)
{
    Q_UNUSED(statusCode)
    // Stations that are switched off are polled with "getStatus": their silence is no error.
    if (!success && command != QLatin1String("getStatus"))
        D_LOG(critical) << "[ResultsServer] HTTP error for command" << command << ":"
                        << response.value(QStringLiteral("error")).toString();

    QVariantMap result = response;
    result.insert(QStringLiteral("status"), success);
    result.insert(QStringLiteral("commandName"), command);
    emit sigReturnCommandResult(commandId, result);

    // The client is still inside its own callback.
    if (client)
        client->deleteLater();
}
