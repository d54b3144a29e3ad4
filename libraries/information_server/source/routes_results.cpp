#include <information_server/results_server_worker.h>

#include <results_management/d_results_file_info.h>
#include <results_management/d_results_files_model.h>
#include <utilities/logging/d_utilities_log.h>
#include "file_reply_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace {

const QString c_sequenceIdKey = QStringLiteral("sequenceId");
const QString c_serialNumberKey = QStringLiteral("serialNumber");
const QString c_labelKey = QStringLiteral("label");

const QString c_errorCodeKey = QStringLiteral("errorCode");
const QString c_sequenceStatusKey = QStringLiteral("sequenceStatus");
const QString c_fileNameKey = QStringLiteral("fileName");
const QString c_filePathKey = QStringLiteral("filePath");
const QString c_extraHeadersKey = QStringLiteral("extraHeaders");

const QString c_contentTypeHeader = QStringLiteral("Content-Type");
const QString c_contentDispositionHeader = QStringLiteral("Content-Disposition");

/*!
 * The values of a request become parts of the wildcard file names the results
 * folder is listed with, so a value must name exactly one product and one
 * sequence: no wildcard, no bracket set and no path separator.
 */
bool isPlainNamePart(const QString &value)
{
    static const QString forbidden = QStringLiteral("*?[]/\\");
    // A query value comes partly decoded: "%2A" reaches here as those three
    // characters. The value the client meant is checked as well, so that an
    // encoded "*" is refused like a plain one.
    const QString meant = QUrl::fromPercentEncoding(value.toUtf8());
    for (const QString &text : {value, meant}) {
        for (const QChar character : text) {
            if (forbidden.contains(character))
                return false;
        }
    }
    return true;
}

} // namespace

QVariantMap ResultsServer::findResultFile(const QVariantMap &params) const
{
    const QString label = params.value(c_labelKey).toString();
    const QString sequenceId = params.value(c_sequenceIdKey).toString();
    const QString serialNumber = params.value(c_serialNumberKey).toString();

    if (sequenceId.isEmpty() || serialNumber.isEmpty()) {
        D_LOG(critical) << "[ResultsServer] ERROR: sequenceId or serialNumber is empty";
        return {{c_errorCodeKey, int(CeApiInvalidSequenceInformation)}};
    }
    // A serial number "*" would otherwise match every product's run.
    if (!isPlainNamePart(sequenceId) || !isPlainNamePart(serialNumber) || !isPlainNamePart(label)) {
        D_LOG(critical) << "[ResultsServer] ERROR: invalid character in sequenceId, serialNumber or label";
        return {{c_errorCodeKey, int(CeApiInvalidSequenceInformation)}};
    }

    const pDResultsFileInfo run = DResultsFilesModel::getDatabaseFileFromModel(m_parameters, sequenceId, label,
                                                                               serialNumber);
    if (!run) {
        D_LOG(critical) << "ERROR: result file is not found";
        return {{c_errorCodeKey, int(CeApiFileNotFound)}};
    }

    // Whether the report exists is the download's concern.
    return {{c_sequenceStatusKey, run->getStatus()},
            {c_fileNameKey, run->getProdReportFileName(false)},
            {c_filePathKey, run->getProdReportFilePathToLoad(false)}};
}

void ResultsServer::handleCheckStatus(QTcpSocket *socket, const QVariantMap &params)
{
    if (!canAnswer(socket))
        return;
    // Always 200: a refusal is told by "errorCode" in the body.
    QVariantMap answer = findResultFile(params);
    // A report that was not made (yet) is named by nothing, the members kept:
    // the download would answer 404 for it.
    if (!answer.contains(c_errorCodeKey) && !QFileInfo(answer.value(c_filePathKey).toString()).isFile()) {
        answer.insert(c_fileNameKey, QString());
        answer.insert(c_filePathKey, QString());
    }
    sendJsonResponse(socket, answer);
}

void ResultsServer::handleGetResultfile(QTcpSocket *socket, const QVariantMap &params)
{
    if (!canAnswer(socket))
        return;
    sendFileResponse(socket, findResultFile(params));
}

void ResultsServer::sendFileResponse(QTcpSocket *socket, const QVariantMap &request)
{
    if (!canAnswer(socket))
        return;

    if (request.contains(c_errorCodeKey)) {
        const int code = request.value(c_errorCodeKey).toInt();
        if (code == CeApiFileNotFound)
            sendErrorResponse(socket, 404, CeApiFileNotFound);
        else
            sendErrorResponse(socket, 400, static_cast<EnApiErrorCode>(code));
        return;
    }

    const QString filePath = request.value(c_filePathKey).toString();
    if (filePath.isEmpty()) {
        sendErrorResponse(socket, 500, CeApiInternalError);
        return;
    }

    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "[ResultsServer] Failed to open file:" << filePath;
        sendErrorResponse(socket, 404, CeApiFileNotFound);
        return;
    }
    const qint64 length = file->size();

    QString offeredName = request.value(c_fileNameKey).toString();
    if (offeredName.isEmpty())
        offeredName = QFileInfo(filePath).fileName();

    QVariantMap headers{
        {c_contentTypeHeader, QStringLiteral("application/octet-stream")},
        {c_contentDispositionHeader, QStringLiteral("attachment; filename=\"%1\"").arg(offeredName)},
    };
    const QVariantMap extraHeaders = request.value(c_extraHeadersKey).toMap();
    for (auto it = extraHeaders.cbegin(); it != extraHeaders.cend(); ++it) {
        // Header names know no letter case: one given in another case still replaces the standard one.
        for (const QString &standard : {c_contentTypeHeader, c_contentDispositionHeader}) {
            if (it.key().compare(standard, Qt::CaseInsensitive) == 0)
                headers.remove(standard);
        }
        headers.insert(it.key(), it.value());
    }

    // The file goes as the peer takes it, never whole into memory.
    socket->write(replyHead(200, QByteArrayLiteral("OK"), length, headers));
    auto *stream = new FileReplyStream(socket, std::move(file), length, m_limits.maxUnsentReplyBytes());
    connect(stream, &FileReplyStream::finished, this, [this, socket] { endReply(socket, 200, QByteArray()); });
    stream->start();
}
