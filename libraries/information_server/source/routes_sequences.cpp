#include <information_server/results_server_worker.h>

#include "spooled_upload.h"

#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <sequencer/model/sequence_files_model.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpSocket>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

const QString c_sequenceExtension = QStringLiteral(".seq");

/*!
 * Whether \a name may be stored as it stands: it ends with \a extension and
 * is a plain name of the directory. A separator would lead elsewhere; a
 * control character or '"' would break the header line that offers the
 * file for download later.
 */
bool isStorableName(const QString &name, const QString &extension)
{
    if (!name.endsWith(extension, Qt::CaseSensitive))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('"') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

/*!
 * Puts the uploaded \a spool in the place of \a targetPath in one step,
 * once it is on the disk: readers of the folder see the old file or the
 * new one, never a part; a failure leaves the old file. The file gets the
 * permissions of the one it replaces, or those a saved file gets.
 */
bool renameIntoPlace(QTemporaryFile &spool, const QString &targetPath, QString *error)
{
    if (!spool.flush() || ::fsync(int(spool.handle())) != 0) {
        *error = spool.errorString();
        return false;
    }
    const QFileInfo target(targetPath);
    spool.setPermissions(target.exists() ? target.permissions()
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                             | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (renameOver(spool.fileName(), targetPath)) {
        spool.setAutoRemove(false);
        return true;
    }
    if (errno != EXDEV) {
        *error = qt_error_string(errno);
        return false;
    }
    // Another file system (a folder mounted there): copied whole, then replaced in one step.
    QSaveFile copy(targetPath);
    if (!copy.open(QIODevice::WriteOnly) || !spool.seek(0)) {
        *error = copy.errorString();
        return false;
    }
    char chunk[64 * 1024];
    for (qint64 n = spool.read(chunk, sizeof chunk); n > 0; n = spool.read(chunk, sizeof chunk)) {
        if (copy.write(chunk, n) != n) {
            *error = copy.errorString();
            copy.cancelWriting();
            return false;
        }
    }
    if (!commitSaveFile(copy)) {
        *error = copy.errorString();
        return false;
    }
    return true;
}

} // namespace

void ResultsServer::handleGetSequencesList(QTcpSocket *socket, const QVariantMap &)
{
    if (!socket) {
        D_LOG(critical) << __FUNCTION__ << ": socket is null";
        return;
    }
    SequenceFilesModel sequences(nullptr);
    sendJsonResponse(socket, {{QStringLiteral("sequencesList"), sequences.getSequencesList(m_sequencesDirectoryPath)}});
}

void ResultsServer::handleGetSequencefile(QTcpSocket *socket, const QVariantMap &params)
{
    if (!canAnswer(socket))
        return;
    SequenceFileInfos entry;
    if (!findListedSequence(socket, params, &entry))
        return;
    sendFileResponse(socket, {{QStringLiteral("filePath"), entry.filePath},
                              {QStringLiteral("fileName"), QString(entry.baseName + c_sequenceExtension)}});
}

void ResultsServer::handleUploadSequence(QTcpSocket *socket, const QVariantMap &params)
{
    if (!canAnswer(socket))
        return;
    UploadTarget target;
    target.directory = m_sequencesDirectoryPath;
    target.extension = c_sequenceExtension;
    target.wrongNameLog = QStringLiteral("[ResultsServer] recieved file name extension is incorrect");
    target.emptyDataLog = QStringLiteral("[ResultsServer] recieved file data is empty");
    storeUploadedFile(socket, params, target);
}

void ResultsServer::handleDeleteSequence(QTcpSocket *socket, const QVariantMap &params)
{
    if (!canAnswer(socket))
        return;
    SequenceFileInfos entry;
    if (!findListedSequence(socket, params, &entry))
        return;
    // The listed file only: other versions of the sequence stay.
    if (!QFile::remove(entry.filePath)) {
        sendErrorResponse(socket, 500, CeApiInternalError);
        return;
    }
    sendJsonResponse(socket, {{QStringLiteral("status"), true}});
}

bool ResultsServer::findListedSequence(QTcpSocket *socket, const QVariantMap &params, SequenceFileInfos *entry)
{
    const QString baseName = params.value(QStringLiteral("sequenceName")).toString();
    if (baseName.isEmpty()) {
        sendErrorResponse(socket, 400, CeApiInvalidSequenceInformation);
        return false;
    }
    // Only a name the listing gives is served, so a request never names a path
    // of its own. The folder is read again: files come and go without notice.
    SequenceFilesModel sequences(nullptr);
    sequences.getSequencesList(m_sequencesDirectoryPath);
    if (!sequences.getByBaseName(baseName, *entry)) {
        sendErrorResponse(socket, 404, CeApiFileNotFound);
        return false;
    }
    return true;
}

bool ResultsServer::storeUploadedFile(QTcpSocket *socket, const QVariantMap &params, const UploadTarget &target)
{
    if (!params.contains(QStringLiteral("file")) || !params.contains(QStringLiteral("fileName"))) {
        sendErrorResponse(socket, 404, CeApiFileNotFound);
        return false;
    }
    // A file is bytes (an octet-stream body, on disk already) or a JSON
    // string, and its name a string: a number or an object would be stored
    // as its text form.
    const QVariant content = params.value(QStringLiteral("file"));
    const QVariant name = params.value(QStringLiteral("fileName"));
    const bool spooled = content.userType() == qMetaTypeId<SpooledUpload>();
    if ((!spooled && content.userType() != QMetaType::QByteArray && content.userType() != QMetaType::QString)
        || name.userType() != QMetaType::QString) {
        D_LOG(critical) << "[ResultsServer] ERROR: \"file\" and \"fileName\" must be texts, got"
                        << content.typeName() << "and" << name.typeName();
        sendErrorResponse(socket, 400, CeApiInvalidSequenceInformation);
        return false;
    }
    const QString fileName = name.toString();
    if (!isStorableName(fileName, target.extension)) {
        D_LOG(critical) << qUtf8Printable(target.wrongNameLog);
        sendErrorResponse(socket, 400, CeApiInvalidSequenceInformation);
        return false;
    }
    // A JSON body carries the file as a string: its UTF-8 bytes are the file.
    const std::shared_ptr<QTemporaryFile> spool = spooled ? content.value<SpooledUpload>().file : nullptr;
    const QByteArray data = spooled ? QByteArray() : content.toByteArray();
    if (spooled ? (!spool || spool->size() == 0) : data.isEmpty()) {
        D_LOG(critical) << qUtf8Printable(target.emptyDataLog);
        sendErrorResponse(socket, 404, CeApiFileNotFound);
        return false;
    }
    if (target.createDirectory && !QDir(target.directory).exists() && !QDir().mkpath(target.directory)) {
        D_LOG(critical) << "[ResultsServer] Cannot create directory:" << target.directory;
        sendErrorResponse(socket, 500, CeApiInternalError);
        return false;
    }
    if (spooled) {
        const QString targetPath = entryPath(target.directory, fileName);
        QString error;
        if (!renameIntoPlace(*spool, targetPath, &error)) {
            D_LOG(critical) << "[ResultsServer] Unable to put the upload in place of:" << targetPath << error;
            sendErrorResponse(socket, 500, CeApiInternalError);
            return false;
        }
        sendJsonResponse(socket, {{QStringLiteral("status"), true}});
        return true;
    }

    // The new content goes to a temporary file beside the target and takes the
    // target's place in one rename: readers of the directory see the old file
    // or the new one, never a part, and a failure leaves the old file and no
    // temporary file behind.
    const QString targetPath = entryPath(target.directory, fileName);
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly)) {
        D_LOG(critical) << "[ResultsServer] Cannot create temporary file for:" << targetPath << file.errorString();
        sendErrorResponse(socket, 500, CeApiInternalError);
        return false;
    }
    if (file.write(data) != data.size()) {
        D_LOG(critical) << "[ResultsServer] Failed to write complete data to temporary file for:" << targetPath
                        << file.errorString();
        file.cancelWriting();
        sendErrorResponse(socket, 500, CeApiInternalError);
        return false;
    }
    if (!commitSaveFile(file)) {
        D_LOG(critical) << "[ResultsServer] Unable to rename temporary file to:" << targetPath << file.errorString();
        sendErrorResponse(socket, 500, CeApiInternalError);
        return false;
    }
    sendJsonResponse(socket, {{QStringLiteral("status"), true}});
    return true;
}
