#include <information_server/results_server_worker.h>

#include <utilities/logging/d_utilities_log.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace {

//! The parameter \a value as a JSON object, whether it was given as one or as a map; empty otherwise.
QJsonObject jsonObject(const QVariant &value)
{
    if (value.userType() == QMetaType::QJsonObject)
        return value.toJsonObject();
    return QJsonObject::fromVariantMap(value.toMap());
}

} // namespace

void ResultsServer::handleGetElements(QTcpSocket *socket, const QVariantMap &)
{
    if (!canAnswer(socket))
        return;
    const QString elementsFilePath = m_parameters.value(QStringLiteral("elementsFilePath")).toString();
    if (elementsFilePath.isEmpty()) {
        sendErrorResponse(socket, 404, CeApiFileNotFound);
        return;
    }
    // The editor that fetches the element file needs the station's printers beside it.
    const QJsonObject config{{QStringLiteral("printers"), jsonObject(m_parameters.value(QStringLiteral("printers")))}};
    const QString configText = QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact));
    sendFileResponse(socket, {{QStringLiteral("filePath"), elementsFilePath},
                              {QStringLiteral("extraHeaders"), QVariantMap{{QStringLiteral("X-Config"), configText}}}});
}

void ResultsServer::handleUploadElements(QTcpSocket *socket, const QVariantMap &params)
{
    if (!canAnswer(socket))
        return;
    // An export is only stored beside the sequences; the element file in use stays as it is.
    UploadTarget target;
    target.directory = m_sequencesDirectoryPath + QStringLiteral("/exportsElements");
    target.extension = QStringLiteral(".cfg");
    target.wrongNameLog = QStringLiteral("[ResultsServer] received file name extension is incorrect");
    target.emptyDataLog = QStringLiteral("[ResultsServer] received file data is empty");
    target.createDirectory = true;
    if (storeUploadedFile(socket, params, target))
        emit sigNewConfigLoaded();
}
