/*
 * Backs a page that lists update log files and keeps one of them chosen. The file model does the
 * listing, matching and filtering, while this object passes its changes on to QML and turns a base
 * name into a path. The constructor gives the model no folder: refresh() does, so it has to run
 * before selectFile() can find a log.
 */
#include <station/maintenance/be_update_logs.h>

#include <utilities/configuration/pre_configuration_management.h>
#include <utilities/logging/d_utilities_log.h>
#include <utilities/models/d_proxy_files_model.h>
#include <utilities/models/q_object_list_model.h>

#include <QQmlEngine>

const QString BeUpdateLogs::c_filenameRegExp = QStringLiteral("^(?<ref>.*$)");
// The anchors demand the whole suffix: "log" and "LOG" pass, "log1" does not.
const QString BeUpdateLogs::c_extensionRegExp = QStringLiteral("^[lL][oO][gG]$");
const QString BeUpdateLogs::c_referenceGroup = QStringLiteral("ref");

BeUpdateLogs::BeUpdateLogs(QObject *parent)
    : QObject(parent)
    , m_files(new DProxyFilesModel(c_filenameRegExp, c_extensionRegExp, c_referenceGroup, this))
{
    // Every relisting, whoever asked for it, reaches the page.
    connect(m_files.data(), &DProxyFilesModel::modelChanged, this, &BeUpdateLogs::filesChanged);
}

BeUpdateLogs::~BeUpdateLogs() = default;

void BeUpdateLogs::registerClass()
{
    // The initialiser of a local static runs once, so later calls register nothing.
    static const bool registered = [] {
        qmlRegisterType<BeUpdateLogs>(__qobjectsqmllist::QML_MODULE_URI, 1, 0, "BeUpdateLogs");
        return true;
    }();
    Q_UNUSED(registered)
}

QSortFilterProxyModel *BeUpdateLogs::filesModel() const
{
    if (!m_files) {
        D_LOG(critical) << "BeUpdateLogs: files model is null in getFilesModel()";
        return nullptr;
    }
    return m_files->getFilteredFilesModel();
}

int BeUpdateLogs::count() const
{
    if (!m_files) {
        D_LOG(critical) << "BeUpdateLogs: files model is null in getCount()";
        return 0;
    }
    return m_files->size();
}

void BeUpdateLogs::refresh()
{
    if (!m_files) {
        D_LOG(critical) << "BeUpdateLogs: files model is null in refresh()";
        return;
    }
    // Reversed name order puts the newest log first only as long as the file names sort by time.
    m_files->listFiles(PreConfiguration::getUpdateLogsDirectoryPath(), QDir::Name | QDir::Reversed);
    Q_EMIT filesChanged();
}

void BeUpdateLogs::setFilter(const QString &pattern)
{
    if (!m_files) {
        D_LOG(critical) << "BeUpdateLogs: files model is null in setFilter()";
        return;
    }
    // The text "usb" becomes "*usb*" and so matches anywhere in the name; an empty text sets an
    // empty pattern instead of "**".
    m_files->setFilterWildcard(pattern.isEmpty() ? QString() : QLatin1Char('*') + pattern + QLatin1Char('*'));
    Q_EMIT filesChanged();
}

void BeUpdateLogs::selectFile(const QString &baseName)
{
    if (baseName.isEmpty()) {
        clearSelection();
        return;
    }
    if (!m_files) {
        D_LOG(critical) << "BeUpdateLogs: files model is null in selectFile()";
        return;
    }

    const QString path = m_files->getFilePathByReference(baseName);
    if (path.isEmpty()) {
        D_LOG(critical).noquote() << "BeUpdateLogs: no update log file matching" << baseName;
        clearSelection();
        return;
    }
    // Name and path are both set before the signal, so that a page reading them in its handler
    // gets a matching pair.
    m_currentName = baseName;
    m_currentPath = path;
    Q_EMIT currentChanged();
}

void BeUpdateLogs::clearSelection()
{
    // Clearing twice stays silent: the signal goes out only when something was chosen.
    if (m_currentName.isEmpty() && m_currentPath.isEmpty())
        return;
    m_currentName.clear();
    m_currentPath.clear();
    Q_EMIT currentChanged();
}
