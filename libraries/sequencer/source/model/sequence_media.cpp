/*
 * Brings files into the sequence's unpacked directories and keeps the list of links to files on
 * shares. Pictures are rewritten with a checksum text, by which addMediaFile recognises one it
 * already holds; PDFs, scripts and backups are copied as they are. m_externalLinks ties a file
 * name to the ids of the steps using it: links are added and deleted step by step, pruned by
 * filterExternalLinks and fetched by loadExternalMediaFiles. The name returned by an add method
 * can differ from the given one, so callers have to store the returned name.
 */
#include <sequencer/model/sequence.h>

#include <pdfdoclib/d_pdf_document.h>
#include <utilities/io/d_utilities_files.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/tools/d_utilities_maps.h>
#include <utilities/tools/d_utilities_versions.h>
#include <sequencer/printing/label_printer.h>
#include "sequence_names.h"
#include <sequencer/sequencer_errors.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

namespace {

const QString c_keyName = QStringLiteral("name");
const QString c_keyAdress = QStringLiteral("adress");
const QString c_keyPath = QStringLiteral("path");
const QString c_keyType = QStringLiteral("type");
const QString c_keyPageNumber = QStringLiteral("pageNumber");
const QString c_keyLastModification = QStringLiteral("lastModification");
const QString c_keyStepIds = QStringLiteral("stepIds");
const QString c_keyUuid = QStringLiteral("uuid");
const QString c_keyCrc = QStringLiteral("CRC");
const QString c_nonAvailable = QStringLiteral("nonAvailable");
const QString c_mediaType = QStringLiteral("media");
const QString c_pagePrefix = QStringLiteral("_page_");

constexpr int c_maximumPictureSide = 2000;

QStringList filesOf(const QString &directory)
{
    return QDir(directory).entryList({ QStringLiteral("*.*") }, QDir::Files, QDir::Unsorted);
}

//! The name under which a file dropped into the sequence is kept: as the local encoding holds it, blanks as "_".
QString storedNameOf(const QString &path)
{
    return QString::fromLocal8Bit(QFileInfo(path).fileName().toLocal8Bit()).replace(QLatin1Char(' '), QLatin1Char('_'));
}

//! Writes \a image to \a path in \a format and \a quality with \a texts, all or nothing.
bool writePicture(const QString &path, const QImage &image, const QByteArray &format, int quality,
    const QMap<QString, QString> &texts)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the earlier file as it was. addMetaData depends on this when it rewrites a
    // picture in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    writer.setQuality(quality);
    // The texts have to be set before write, which puts them into the file.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        writer.setText(it.key(), it.value());
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file);
}

QMap<QString, QString> textsOf(const QImage &image)
{
    QMap<QString, QString> texts;
    for (const QString &key : image.textKeys())
        texts.insert(key, image.text(key));
    return texts;
}

//! Whether a link to \a name is still used by one of \a mediaFiles: a PDF by one of its page pictures.
bool isLinkInUse(const QString &name, const QStringList &mediaFiles)
{
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return mediaFiles.contains(name);
    // For "plan.pdf" the prefix is "plan_page_", so "plan_page_3.png" keeps the link in use while
    // "planning.png" does not.
    const QString pagePrefix = name.left(name.size() - 4) + c_pagePrefix;
    return std::any_of(mediaFiles.cbegin(), mediaFiles.cend(),
        [&pagePrefix](const QString &file) { return file.startsWith(pagePrefix); });
}

QStringList stepIdsOf(const QVariantMap &link)
{
    return link.value(c_keyStepIds).toStringList();
}

//! Whether \a relativePath, a link's folder and name as the sequence file gives them, stays below the share's root.
bool staysInsideShare(const QString &relativePath)
{
    // Cleaning comes first because ".." may stand in the middle: "a/../b" becomes "b" and passes,
    // "a/../../b" becomes "../b" and fails. A folder named "..a" passes, since only a whole ".."
    // part counts.
    const QString cleaned = QDir::cleanPath(relativePath);
    return !QDir::isAbsolutePath(cleaned) && cleaned != QLatin1String("..")
        && !cleaned.startsWith(QLatin1String("../"));
}

// Gives the preview as a URL string, or an empty string if no such file exists.
QString labelPreviewSource()
{
    const QString preview = LabelPrinter::previewFilePath();
    return !preview.isEmpty() && QFileInfo::exists(preview) ? QUrl::fromLocalFile(preview).toString() : QString();
}

} // namespace

// Returns the name the file has in the media directory, or an empty string on failure. A PDF
// replaces its namesake. A picture ends as the name of an identical earlier import, its own name,
// or a numbered one.
QString Sequence::addMediaFile(const QString &path)
{
    const QString storedName = storedNameOf(path);
    const QString mediaDirectory = addLastPathSepIfNeeded(unpackedMediaDirectoryPath());
    if (!QFileInfo(path).isFile() || unpackedMediaDirectoryPath().isEmpty())
        return {};

    if (QFileInfo(path).suffix().toLower() == QLatin1String("pdf")) {
        // QFile::copy does not overwrite, so the former file of that name has to go first.
        QFile::remove(mediaDirectory + storedName);
        if (!QFile::copy(path, mediaDirectory + storedName)) {
            D_LOG(critical) << "ERROR: Failure to save PDF file in the sequence";
            return {};
        }
        return storedName;
    }

    QImageReader reader(path);
    // The content decides, not the suffix: a JPEG named "a.png" is read, and written again, as
    // JPEG.
    reader.setDecideFormatFromContent(true);
    // The reader forgets the format once it has read.
    const QByteArray format = reader.format();
    const QImage picture = reader.read();
    if (picture.isNull()) {
        D_LOG(critical) << "ERROR: Failure to save an invalid media file in the sequence";
        return {};
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        D_LOG(critical) << "ERROR: Cannot open file to calculate CRC";
        return {};
    }
    // Taken over the bytes of the source file, because the stored picture is scaled and encoded
    // anew and its own bytes say nothing about the source.
    const QString crc = QString::number(checksum(source.readAll()));

    const QFileInfo stored(storedName);
    const QString base = stored.completeBaseName();
    const QString suffix = stored.suffix();
    // The wildcard finds "photo.png" and its numbered siblings such as "photo-2.png", but also
    // "photography.png"; the checksum tells them apart. The same picture under another base name
    // is not recognised and is stored again.
    const QStringList candidates = QDir(mediaDirectory).entryList(
        { base + QStringLiteral("*.") + suffix }, QDir::Files, QDir::Unsorted);
    for (const QString &candidate : candidates) {
        if (QImageReader(mediaDirectory + candidate).text(c_keyCrc) == crc)
            return candidate;
    }

    QString target = storedName;
    // With "photo.png" and "photo-2.png" taken, the target becomes "photo-3.png", so a different
    // picture of the same name does not overwrite an earlier one.
    for (int n = 2; QFileInfo::exists(mediaDirectory + target); ++n)
        target = base + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + suffix;

    // The longer side becomes 2000 and the ratio is kept: 4000 x 3000 and 800 x 600 both give 2000
    // x 1500.
    const QImage scaled = picture.scaled(
        c_maximumPictureSide, c_maximumPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QMap<QString, QString> texts = textsOf(picture);
    // The search through the candidates above reads this text when a file of this base name is
    // added again.
    texts.insert(c_keyCrc, crc);
    if (!writePicture(mediaDirectory + target, scaled, format, reader.quality(), texts)) {
        D_LOG(critical) << "ERROR: Failure to save the media file in the sequence";
        return {};
    }
    return target;
}

namespace {

//! Copies \a path into \a directory under its name with blanks as "_", replacing a file of that name.
QString copyIntoDirectory(const QString &path, const QString &directory)
{
    // An empty result stands for failure: no directory, no regular file at the path, or a copy
    // that did not succeed.
    if (directory.isEmpty() || !QFileInfo(path).isFile())
        return {};
    const QString storedName = QFileInfo(path).fileName().replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString target = addLastPathSepIfNeeded(directory) + storedName;
    QFile::remove(target);
    return QFile::copy(path, target) ? storedName : QString();
}

} // namespace

QString Sequence::addScriptFile(const QString &path)
{
    return copyIntoDirectory(path, unpackedScriptsDirectoryPath());
}

QString Sequence::addBackupFile(const QString &path)
{
    return copyIntoDirectory(path, unpackedToolBackupsDirectoryPath());
}

void Sequence::removeMediaFile(const QString &fileName)
{
    // Names reach here from sequence files: only a file of the media directory itself may go.
    if (!SequenceNames::isPlainFileName(fileName) || unpackedMediaDirectoryPath().isEmpty())
        return;
    QFile::remove(addLastPathSepIfNeeded(unpackedMediaDirectoryPath()) + fileName);
}

QStringList Sequence::listMediaFiles() const
{
    return filesOf(unpackedMediaDirectoryPath());
}

// An unreadable file, or a format that does not tell its size, gives an invalid QSize.
QSize Sequence::getImageSize(const QString &fileName) const
{
    return QImageReader(addLastPathSepIfNeeded(unpackedMediaDirectoryPath()) + fileName).size();
}

// Each key is stored with itself as its value, so its mere presence is the information. The texts
// already in the picture are carried over, the checksum among them, so addMediaFile still
// recognises the picture.
bool Sequence::addMetaData(const QString &path, const QStringList &keys)
{
    QImageReader reader(path);
    const QByteArray format = reader.format();
    const QImage picture = reader.read();
    if (picture.isNull()) {
        D_LOG(critical) << "Cannot add meta data to external media:" << path;
        return false;
    }
    QMap<QString, QString> texts = textsOf(picture);
    for (const QString &key : keys)
        texts.insert(key, key);
    return writePicture(path, picture, format, reader.quality(), texts);
}

// Walks the whole JSON tree and appends each string found under the three keys, duplicates
// included. The flag counts only for names in the same object: "externalMedia" true beside
// "source" "a.png" puts "a.png" in both lists, but an object nested inside needs its own flag.
void Sequence::extractMediaSources(const QJsonValue &value, QStringList &sources, QStringList &externalSources)
{
    if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            extractMediaSources(element, sources, externalSources);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    const bool external = object.value(QStringLiteral("externalMedia")).toBool();
    for (const char *key : { "source", "preprocess", "backupFileName" }) {
        const QJsonValue name = object.value(QLatin1String(key));
        if (!name.isString())
            continue;
        sources.append(name.toString());
        if (external)
            externalSources.append(name.toString());
    }
    for (const QJsonValue &member : object)
        extractMediaSources(member, sources, externalSources);
}

// The link brings the id of the step under "uuid". Steps share an entry by name: adding "plan.pdf"
// for "s1" and then for "s2" leaves one entry with both ids.
void Sequence::addExternalLink(const QVariantMap &link)
{
    const QString name = link.value(c_keyName).toString();
    const QString stepId = link.value(c_keyUuid).toString();
    for (QVariantMap &stored : m_externalLinks) {
        if (stored.value(c_keyName).toString() != name)
            continue;
        // The stamps are compared for difference, not age, so an older one replaces the stored
        // location too. With equal stamps the stored address and folder stay.
        if (link.value(c_keyLastModification).toString() != stored.value(c_keyLastModification).toString()) {
            for (const QString &key : { c_keyLastModification, c_keyAdress, c_keyPath, c_keyType })
                stored.insert(key, link.value(key));
        }
        QStringList stepIds = stored.contains(c_keyStepIds) ? stepIdsOf(stored) : QStringList();
        if (!stepIds.contains(stepId))
            stepIds.append(stepId);
        stored.insert(c_keyStepIds, stepIds);
        return;
    }
    QVariantMap added = link;
    added.insert(c_keyStepIds, QStringList { stepId });
    m_externalLinks.append(added);
}

void Sequence::deleteExternalLink(const QString &name, const QString &stepId)
{
    for (int index = 0; index < m_externalLinks.size(); ++index) {
        QVariantMap &link = m_externalLinks[index];
        if (link.value(c_keyName).toString() != name)
            continue;
        QStringList stepIds = stepIdsOf(link);
        if (!stepIds.contains(stepId))
            return;
        // The step is known to be in the list, so a size of 1 means it was the last user and the
        // whole link goes. The function returns at once, because removeAt leaves the reference to
        // the link invalid.
        if (stepIds.size() == 1) {
            m_externalLinks.removeAt(index);
            return;
        }
        stepIds.removeAll(stepId);
        link.insert(c_keyStepIds, stepIds);
        return;
    }
}

// Edits the links in place and returns the same entries as JSON, so that list and file agree. A
// link stays if its file is in use and at least one of its steps is in stepIds: with users "s1"
// and "s2" and only "s2" written, "s2" remains.
QJsonArray Sequence::filterExternalLinks(
    QList<QVariantMap> &links, const QStringList &mediaFiles, const QStringList &stepIds)
{
    QJsonArray kept;
    for (auto it = links.begin(); it != links.end();) {
        if (isLinkInUse(it->value(c_keyName).toString(), mediaFiles)) {
            QStringList remaining;
            for (const QString &stepId : stepIdsOf(*it)) {
                if (stepIds.contains(stepId))
                    remaining.append(stepId);
            }
            if (!remaining.isEmpty()) {
                it->insert(c_keyStepIds, remaining);
                kept.append(QJsonObject::fromVariantMap(*it));
                ++it;
                continue;
            }
        }
        // Reached by links out of use and by those without a remaining step. erase already returns
        // the next element, so the iterator is not advanced again.
        it = links.erase(it);
    }
    return kept;
}

// In strict mode the first failure ends the work with false. In tolerant mode all links are tried
// and the result is true whatever happened, so the caller has to look at error, which then holds
// the last failure; without a failure it is left untouched.
bool Sequence::loadExternalMediaFiles(DErrorInfo &error, bool tolerant)
{
    const ShareResolver resolver = m_shareResolver;
    QStringList unavailable;
    const QString mediaDirectory = unpackedMediaDirectoryPath();

    // Going through a copy keeps the loop valid even if the list changes while the resolver runs.
    for (const QVariantMap &link : QList<QVariantMap>(m_externalLinks)) {
        // Not counted as a failure: without address or folder there is nothing to fetch.
        if (!link.contains(c_keyAdress) || !link.contains(c_keyPath))
            continue;
        const QString path = link.value(c_keyPath).toString();
        const QString name = link.value(c_keyName).toString();
        const QString adress = link.value(c_keyAdress).toString();
        const QString type = link.contains(c_keyType) ? link.value(c_keyType).toString() : c_mediaType;
        const int pageNumber = link.contains(c_keyPageNumber) ? link.value(c_keyPageNumber).toInt() : 1;
        const bool isPdf = name.toLower().endsWith(QLatin1String("pdf"));
        // DPdfDocument counts pages from 0; links count them from 1.
        const int pageIndex = pageNumber - 1;

        // A name from the sequence file decides what is written, and removed, in the working directory.
        if (!SequenceNames::isPlainFileName(name)) {
            D_LOG(critical) << "ERROR: External link name is not a plain file name:" << name;
            // Set directly so that the name does not get into the unavailable list, from which
            // file paths are built at the end.
            error = DErrorInfo(SequencerErrors::MED_001, { name }, __FILE__, __LINE__);
            if (!tolerant)
                return false;
            continue;
        }
        // Only links of type media are remembered, because the marking at the end works in the
        // media directory. For a PDF the name is that of the page picture, as the PDF itself is
        // not what gets copied there.
        const auto fail = [&](const DErrorInfo &failure) {
            error = failure;
            if (type == c_mediaType)
                unavailable.append(isPdf ? DPdfDocument::getFileNameWithPageNumber(name, pageIndex) : name);
        };

        bool ok = false;
        QString root;
        if (!resolver) {
            fail(DErrorInfo(SequencerErrors::MNT_002, {}, __FILE__, __LINE__));
        } else {
            root = resolver(adress, ok);
            if (!ok)
                fail(DErrorInfo(SequencerErrors::MNT_001, { adress }, __FILE__, __LINE__));
        }
        // Covers both a missing resolver and an address it could not resolve; error has been set
        // by then.
        if (!ok) {
            if (!tolerant)
                return false;
            continue;
        }

        // The folder comes from the sequence file too: whatever it names is
        // copied into the sequence, so it must not reach beyond the share.
        const bool inside = staysInsideShare(path + name);
        if (!inside)
            D_LOG(critical) << "ERROR: External link leads outside its share:" << path + name;
        // The three parts are joined without separators, so root and folder each have to bring
        // their own at the end.
        const QString source = root + path + name;
        if (!inside || !QFileInfo(source).isFile()) {
            fail(DErrorInfo(SequencerErrors::MED_001, { name }, __FILE__, __LINE__));
            if (!tolerant)
                return false;
            continue;
        }

        const QString targetDirectory = getUnpackedDirectoryPathByType(type);
        // The file to copy and its name in the target directory; for a PDF both are exchanged for
        // the picture of the linked page.
        QString copied = source;
        QString fileName = name;
        bool fetched = false;
        if (targetDirectory.isEmpty() || !QFileInfo(targetDirectory).isDir()) {
            fail(DErrorInfo(SequencerErrors::MED_005, {}, __FILE__, __LINE__));
        } else if (isPdf) {
            DPdfDocument document;
            const bool loaded = document.load(QFileInfo(source).absoluteFilePath());
            // A failed load is noted, but the page is still tried. If no picture comes out,
            // MED_003 takes the place of MED_002; otherwise MED_002 is passed on below.
            if (!loaded)
                error = DErrorInfo(SequencerErrors::MED_002, { name }, __FILE__, __LINE__);
            document.setPageNumber(pageIndex);
            const QString image = document.saveToImage();
            document.close();
            if (image.isEmpty() || !QFileInfo(image).isFile())
                fail(DErrorInfo(SequencerErrors::MED_003, { name, QString::number(pageNumber) }, __FILE__, __LINE__));
            else if (!loaded)
                fail(error);
            else {
                copied = image;
                fileName = QFileInfo(image).fileName();
                fetched = true;
            }
        } else {
            fetched = true;
        }

        if (fetched) {
            const QString target = targetDirectory + QLatin1Char('/') + fileName;
            const bool existed = QFileInfo::exists(target);
            // A copy from an earlier load has to go before QFile::copy can write the new one; if
            // it cannot be removed, this link fails.
            if (existed && !QFile::remove(target)) {
                fail(DErrorInfo(SequencerErrors::MED_004, { name }, __FILE__, __LINE__));
                fetched = false;
            } else {
                if (!existed && !isPdf)
                    D_LOG(info) << "unpacked media file does not exist: " << target;
                if (!QFile::copy(copied, target)) {
                    fail(DErrorInfo(SequencerErrors::MED_004, { name }, __FILE__, __LINE__));
                    fetched = false;
                }
            }
        }
        if (!fetched && !tolerant)
            return false;
    }

    // Local pictures that could not be fetched anew are marked with a text. Where there is no
    // local picture, addMetaData just logs, and its result is not used. A later successful fetch
    // replaces the file and with it the mark.
    if (tolerant) {
        for (const QString &name : qAsConst(unavailable))
            addMetaData(mediaDirectory + QLatin1Char('/') + name, { c_nonAvailable });
    }
    return true;
}

// The signal comes after the printing calls and carries the preview as it is then, the same value
// getPrintLabelSrc gives; it is empty if there is no preview file.
void Sequence::printLabel(const QString &jsonLabel, const QString &dynamicFields, bool preview)
{
    LabelPrinter printer(unpackedMediaDirectoryPath());
    printer.setOutputPdfFile(m_labelOutputPdfFile);
    printer.Execute(jsonLabel, dynamicFields, preview);
    printer.StartPrint();
    Q_EMIT sigLabelPrinterGenerated(labelPreviewSource());
}

QString Sequence::getPrintLabelSrc() const
{
    return labelPreviewSource();
}
