/*
 * Records calls as text lines and answers path questions from string rules and values a test sets,
 * without looking at the disk. Every recorded call passes through record(), and recordImport()
 * adds the file-name answer on top of it. In FakeDirectories the const look-ups leave no line in
 * calls, while the non-const ones do.
 */
#include <station/controls/tests/fake_file_targets.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace StationQmlTest {

RecordingFake::RecordingFake(QObject *parent)
    : QObject(parent)
{
}

void RecordingFake::clearCalls()
{
    m_calls.clear();
    emit callsChanged();
}

void RecordingFake::record(const QString &function, const QString &argument)
{
    m_calls.append(function + QLatin1Char('(') + argument + QLatin1Char(')'));
    emit callsChanged();
}

QString RecordingFake::recordImport(const QString &function, const QString &path)
{
    // Recorded before the name is judged, so a refused import still shows in calls. Only the last
    // path component counts: "/tmp/unreadable.png" is refused, "/unreadable/a.png" answers
    // "a.png".
    record(function, path);
    // A back-end that cannot copy a file answers no name.
    const QString name = QFileInfo(path).fileName();
    return name.startsWith(QLatin1String("unreadable")) ? QString() : name;
}

// The synchronisation manager is a child of this object and is deleted with it.
FakeDirectories::FakeDirectories(QObject *parent)
    : RecordingFake(parent)
    , m_syncManager(new FakeSyncManager(this))
{
}

void FakeDirectories::retryFolderConnection(const QString &aliasName)
{
    record(QStringLiteral("retryFolderConnection"), aliasName);
}

QString FakeDirectories::uriToPath(const QString &uri) const
{
    const QUrl url(uri);
    return url.isLocalFile() ? url.toLocalFile() : uri;
}

bool FakeDirectories::isFileMatchingMode(const QString &filePath, bool isExternalMode) const
{
    // The added slash keeps a sibling out: under the default root "/net/share/a.png" is external,
    // "/net/shared/a.png" is not, and neither is the root itself.
    const bool external = filePath.startsWith(m_networkRoot + QLatin1Char('/'));
    return external == isExternalMode;
}

QVariantMap FakeDirectories::getWindowsNetworkPath(const QString &path)
{
    record(QStringLiteral("getWindowsNetworkPath"), path);
    return m_networkLocation;
}

QString FakeDirectories::getAddressFromPath(const QString &path) const
{
    // Only the root is cut off, so the rest keeps its leading slash: "/net/share/a.png"
    // contributes "/a.png".
    if (path.startsWith(m_networkRoot + QLatin1Char('/')))
        return QStringLiteral("192.168.1.20/share") + path.mid(m_networkRoot.size());
    return path;
}

QString FakeDirectories::getPathRelativeToItsAlias(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    QString relative = path;
    // With the defaults, "/data/media/img/" becomes "media/img/" here and "media/img" after the
    // loop below. A path outside the mount only loses its trailing slashes.
    if (path == m_mountPath || path.startsWith(m_mountPath + QLatin1Char('/')))
        relative = m_aliasName + path.mid(m_mountPath.size());
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    return relative;
}

QString FakeDirectories::getFolderPathFromAlias(const QString &alias)
{
    record(QStringLiteral("getFolderPathFromAlias"), alias);
    return alias == m_aliasName ? m_mountPath : QString();
}

int FakeDirectories::externalAliasesCountForRole(const QString &role) const
{
    Q_UNUSED(role)
    return m_externalAliasesCount;
}

void FakeEditor::addExternalLink(const QVariantMap &linkInfo)
{
    // JSON objects keep their keys sorted and the compact form has no line breaks, so equal links
    // give equal lines.
    const QJsonDocument link(QJsonObject::fromVariantMap(linkInfo));
    record(QStringLiteral("addExternalLink"), QString::fromUtf8(link.toJson(QJsonDocument::Compact)));
}

void FakeEditor::deleteExternalLink(const QString &name)
{
    record(QStringLiteral("deleteExternalLink"), name);
}

void FakeEditor::checkProjectModified()
{
    record(QStringLiteral("checkProjectModified"), QString());
}

QString FakeSequence::addScriptFile(const QString &path)
{
    return recordImport(QStringLiteral("addScriptFile"), path);
}

QString FakeSequence::addBackupFile(const QString &path)
{
    return recordImport(QStringLiteral("addBackupFile"), path);
}

QString FakeSequence::addMediaFile(const QString &path)
{
    return recordImport(QStringLiteral("addMediaFile"), path);
}

QString FakeBeConfig::addTemplateFile(const QString &path)
{
    return recordImport(QStringLiteral("addTemplateFile"), path);
}

QString FakeBeConfig::addCompanyLogo(const QString &path)
{
    return recordImport(QStringLiteral("addCompanyLogo"), path);
}

} // namespace StationQmlTest
