#include <information_server/results_server_worker.h>

#include <information_server/d_information_server.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/sequence_file_infos.h>

#include <QTcpSocket>

namespace {

const QString c_appNameKey = QStringLiteral("appName");
const QString c_versionKey = QStringLiteral("version");
const QString c_sequenceStatusKey = QStringLiteral("sequenceStatus");
const QString c_sequenceNameKey = QStringLiteral("sequenceName");

} // namespace

bool ResultsServer::canAnswer(const QTcpSocket *socket) const
{
    if (socket && socket->isOpen())
        return true;
    D_LOG(critical) << "[ResultsServer] Socket is null or not open. Unable to send response.";
    return false;
}

bool ResultsServer::hasInformationServer(QTcpSocket *socket)
{
    if (m_informationServer)
        return true;
    // Never so in the station, whose information server makes the worker.
    D_LOG(critical) << "ERROR: information server pointer in invalid";
    sendErrorResponse(socket, 500, CeApiInternalError);
    return false;
}

void ResultsServer::handleGetStatus(QTcpSocket *socket, const QVariantMap &params)
{
    Q_UNUSED(params)
    if (!canAnswer(socket))
        return;

    // The trimmed name only decides whether the station is configured; the
    // reply carries the name as it is stored.
    if (m_parameters.value(c_appNameKey).toString().trimmed().isEmpty()) {
        D_LOG(critical) << "[ResultsServer] handleGetStatus refused \u2014 mandatory fields missing:"
                        << "appName.empty=" << true;
        sendErrorResponse(socket, 503, CeApiServerNotConfigured);
        return;
    }

    // An absent version becomes JSON null, not an empty text.
    const QVariantMap status{{c_appNameKey, m_parameters.value(c_appNameKey)},
                             {c_versionKey, m_parameters.value(c_versionKey)}};
    sendJsonResponse(socket, status);
}

void ResultsServer::handleGetSequenceStatus(QTcpSocket *socket, const QVariantMap &params)
{
    Q_UNUSED(params)
    if (!canAnswer(socket) || !hasInformationServer(socket))
        return;
    // One snapshot, taken under the information server's lock.
    sendJsonResponse(socket, m_informationServer->getInfoSystem());
}

void ResultsServer::handleStartSequence(QTcpSocket *socket, const QVariantMap &params)
{
    if (!canAnswer(socket) || !hasInformationServer(socket))
        return;

    // A run in progress refuses every start, whatever was asked; no report
    // yet, or a value that is no number, means no run.
    if (m_informationServer->getInfoSystem().value(c_sequenceStatusKey).toInt() != 0) {
        sendErrorResponse(socket, 500, CeApiSequencerNotAvailable);
        return;
    }

    SequenceFileInfos found;
    if (!findListedSequence(socket, params, &found))
        return;

    emit sigStartSequence(params.value(c_sequenceNameKey).toString());
    sendHttpResponse(socket, 200, QByteArrayLiteral("OK"), QByteArray(),
                     {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
}
