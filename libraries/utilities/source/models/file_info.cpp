/*
 * Presents one file or folder to QML through properties that ask the file system at each read, and
 * ties it to a reference folder. Relative paths are computed against that folder, and
 * recordingDirPath() stores one together with the reference's name, which recordedDirPath() takes
 * apart again. Validity means having a path, not that the file exists. The role definitions list
 * these properties for the QML list models.
 */
#include <utilities/models/file_info.h>

#include <utilities/logging/d_utilities_log.h>

#include <QDir>
#include <QRegularExpression>

using __qobjectsqmllist::makeRoleDefinition;
using __qobjectsqmllist::RoleDefinition;

int FileInfo::m_lastRoleIndex = Qt::UserRole;
int FileInfo::m_lastColumnIndex = -1;

namespace {

// Properties are read from the file system at each read, as the file may
// change between two reads of a list that QML keeps open. An item without
// a path never asks the file system: an uncached empty QFileInfo would
// stat "" and answer the current folder.
QFileInfo uncached(const QFileInfo &file)
{
    // Works on a copy, so the caller's QFileInfo keeps its own caching mode.
    QFileInfo result(file);
    result.setCaching(false);
    return result;
}

} // namespace

QString getRelPathToRef(const QString &path, const QString &referenceDir)
{
    // Computed from the text of the paths: "/data/a/b.txt" against "/data" gives "a/b.txt",
    // against "/data/c" it gives "../a/b.txt". A relative path is not resolved, so an empty one
    // stays empty.
    return QDir(referenceDir).relativeFilePath(path);
}

FileInfo::FileInfo(
    const QFileInfo &file, const QString &referenceDirPath, const QString &referenceName, QObject *parent)
    : QObject(parent)
    , m_file(uncached(file))
    , m_referenceDirPath(referenceDirPath)
    , m_referenceName(referenceName)
{
}

QSharedPointer<FileInfo> FileInfo::create(
    const QFileInfo &file, const QString &referenceDirPath, const QString &referenceName)
{
    return QSharedPointer<FileInfo>::create(file, referenceDirPath, referenceName);
}

QString FileInfo::fName() const
{
    // Up to the last dot: "a.tar.gz" gives "a.tar".
    return m_file.completeBaseName();
}

QString FileInfo::name() const
{
    return m_file.fileName();
}

QString FileInfo::fExt() const
{
    // From the first dot on: "a.tar.gz" gives "tar.gz".
    return m_file.completeSuffix();
}

QString FileInfo::fPath() const
{
    // The relative path of the containing folder; rlFFP() gives that of the file itself.
    return getRelPathToRef(fAPth(), m_referenceDirPath);
}

FileInfo::EnFType FileInfo::fType() const
{
    if (!isValid())
        return CeFtUnknown;
    if (m_file.isDir())
        return CeFtFolder;
    if (m_file.isFile())
        return CeFtFile;
    // Reached, for instance, when the path is set but nothing exists there.
    return CeFtUnknown;
}

QDateTime FileInfo::fLMdD() const
{
    return isValid() ? m_file.lastModified() : QDateTime();
}

QString FileInfo::fAPth() const
{
    return isValid() ? m_file.absolutePath() : QString();
}

QString FileInfo::fFPth() const
{
    return isValid() ? m_file.absoluteFilePath() : QString();
}

QString FileInfo::rfPth() const
{
    return m_referenceDirPath;
}

QString FileInfo::rlFFP() const
{
    return getRelPathToRef(fFPth(), m_referenceDirPath);
}

QString FileInfo::icon() const
{
    switch (fType()) {
    case CeFtFolder:
        return QStringLiteral("icon-folder-empty");
    case CeFtFile:
        return QStringLiteral("icon-doc");
    case CeFtUnknown:
        break;
    }
    return QString();
}

bool FileInfo::isValid() const
{
    return !m_file.filePath().isEmpty();
}

bool FileInfo::needUpdate(const FileInfo *other)
{
    if (!other) {
        D_LOG(critical) << "FileInfo::needUpdate: other is null";
        return false;
    }
    // Compares which file is meant and the reference folder. A new date or size under the same
    // path is no difference, since those are read live, and the reference name is not compared.
    return !(m_file == other->m_file && m_referenceDirPath == other->m_referenceDirPath);
}

bool FileInfo::updateItem(const FileInfo *other)
{
    if (!other) {
        D_LOG(critical) << "function: other is null";
        return false;
    }
    // Taken before the members change, as the result tells whether the two differed on entry.
    const bool differs = needUpdate(other);
    if (differs) {
        m_file = uncached(QFileInfo(other->m_file.absoluteFilePath()));
        // A reference folder already set is kept; the other's is taken over only to fill an empty
        // one.
        if (m_referenceDirPath.isEmpty())
            m_referenceDirPath = other->m_referenceDirPath;
    }
    return differs;
}

QString FileInfo::recordingDirPath() const
{
    // With reference name "data" and relative path "a/b.txt" this gives "{data}/a/b.txt".
    return QStringLiteral("{%1}/%2").arg(m_referenceName, rlFFP());
}

QString FileInfo::recordedDirPath(const QString &referencePath, QString &referenceName)
{
    // The name may not hold a slash and the relative path may not be empty: "{data}/a/b.txt"
    // splits into "data" and "a/b.txt", while "{data}/" does not match.
    static const QRegularExpression referencePathPattern(QStringLiteral("^{(?<refName>[^/]+)}/(?<relativePath>.+)$"));
    const QRegularExpressionMatch match = referencePathPattern.match(referencePath);
    // Without a match the caller's referenceName is left untouched.
    if (!match.hasMatch())
        return QString();
    referenceName = match.captured(QStringLiteral("refName"));
    return match.captured(QStringLiteral("relativePath"));
}

void FileInfo::registerClass()
{
    __qobjectsqmllist::registerQmlTypesOnce<FileInfo, OLM_FileInfo, OLPM_FileInfo>();
}

const QList<RoleDefinition> &FileInfo::getRoleDefinitions()
{
    // Built once, on the first call, and shared by later callers through the returned reference.
    static const QList<RoleDefinition> definitions = [] {
        QList<RoleDefinition> list { makeRoleDefinition<FileInfo>(
            QStringLiteral("name"), true, QStringLiteral("Name")) };
        // The strings repeat the getter names above; a property missing here gets no role
        // definition.
        for (const char *property :
            { "fName", "fExt", "fPath", "fType", "fLMdD", "fAPth", "fFPth", "rfPth", "rlFFP", "icon" }) {
            const QString propertyName = QString::fromLatin1(property);
            list.append(makeRoleDefinition<FileInfo>(propertyName, false, propertyName));
        }
        return list;
    }();
    return definitions;
}
