/*
 * Presents a proxied list of reports with extra values worked out from each report's base name.
 * setSourceModel() matches the source's roles by name, and data() uses that match to fetch the
 * base name, which DResultsFileInfo splits into the parts of a run. When a split name has no
 * status, data() rebuilds the run's name and databaseStatus() looks for a matching database file
 * on disk. The answers stay in a cache filled from const reads, which has to be emptied whenever
 * rows or the folder change.
 */
#include <station/results/report_rows_model.h>

#include <results_management/d_results_file_info.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>

#include <mutex>

namespace {

// One table serves both roleNames() and sourceRole(), so a name changed here changes what views
// bind to and also what is looked for in the source.
const QHash<int, QByteArray> &rowRoles()
{
    static const QHash<int, QByteArray> roles {
        { ReportRowsModel::ReferenceRole, QByteArrayLiteral("reference") },
        { ReportRowsModel::BaseNameRole, QByteArrayLiteral("baseName") },
        { ReportRowsModel::FilePathRole, QByteArrayLiteral("filePath") },
        { ReportRowsModel::LastModifiedDateRole, QByteArrayLiteral("lastModifiedDate") },
        { ReportRowsModel::SerialNumberRole, QByteArrayLiteral("serialNumber") },
        { ReportRowsModel::SequenceIdRole, QByteArrayLiteral("sequenceId") },
        { ReportRowsModel::SequenceNameRole, QByteArrayLiteral("sequenceName") },
        { ReportRowsModel::VersionRole, QByteArrayLiteral("version") },
        { ReportRowsModel::StatusRole, QByteArrayLiteral("status") },
        { ReportRowsModel::CopyRole, QByteArrayLiteral("copy") },
    };
    return roles;
}

// The parts of the run a report's name gives, under the keys of the name's parts.
QString partOf(const QVariantMap &parts, int role)
{
    switch (role) {
    case ReportRowsModel::SerialNumberRole:
        return parts.value(QStringLiteral("serialNumber")).toString();
    case ReportRowsModel::SequenceIdRole:
        return parts.value(QStringLiteral("sequenceId")).toString();
    case ReportRowsModel::SequenceNameRole:
        return parts.value(QStringLiteral("sequenceName")).toString();
    case ReportRowsModel::StatusRole:
        return parts.value(QStringLiteral("status")).toString();
    case ReportRowsModel::CopyRole:
        return parts.value(QStringLiteral("copy")).toString();
    // VersionRole would end here too; data() answers it as an integer before calling partOf().
    default:
        return {};
    }
}

} // namespace

ReportRowsModel::ReportRowsModel(QObject *parent)
    : QIdentityProxyModel(parent)
{
    // A run's database is renamed as it closes or is reworked: its report's row is read again.
    const auto forget = [this] { m_databaseStatus.clear(); };
    // Connected during construction, before a view can connect: direct slots run in connection
    // order, so a view that reads again on the same signal finds the cache already empty.
    connect(this, &QAbstractItemModel::modelReset, this, forget);
    connect(this, &QAbstractItemModel::rowsInserted, this, forget);
    connect(this, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(this, &QAbstractItemModel::dataChanged, this, forget);
    connect(this, &QAbstractItemModel::layoutChanged, this, forget);
}

void ReportRowsModel::setDatabasesFolder(const QString &folder)
{
    if (folder == m_databasesFolder)
        return;
    m_databasesFolder = folder;
    // Emptied before the signals, since their receivers may read the status at once and would get
    // the old folder's answer.
    m_databaseStatus.clear();
    emit databasesFolderChanged();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), { StatusRole });
}

QString ReportRowsModel::databaseStatus(const QString &run) const
{
    // QDir takes an empty path as the current directory, so an empty folder must stop here.
    if (m_databasesFolder.isEmpty() || run.isEmpty())
        return {};
    // A run without a database is cached as an empty string; the iterator tells it from a run not
    // looked up yet, which spares up to three file checks per read.
    const auto known = m_databaseStatus.constFind(run);
    if (known != m_databaseStatus.constEnd())
        return *known;
    QString status;
    const QDir folder(m_databasesFolder);
    // The first match wins: with both SN1_J1_1_door_K.sqlite and SN1_J1_1_door_P.sqlite present,
    // the status is "K".
    for (const QString &letter : { QStringLiteral("O"), QStringLiteral("K"), QStringLiteral("P") }) {
        if (QFileInfo(folder.filePath(run + QLatin1Char('_') + letter + QStringLiteral(".sqlite"))).isFile()) {
            status = letter;
            break;
        }
    }
    m_databaseStatus.insert(run, status);
    return status;
}

void ReportRowsModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    if (sourceModel == this->sourceModel())
        return;
    // The map is rebuilt before the base class switches models, because the reset it signals can
    // make views call data() straight away.
    m_sourceRoles.clear();
    if (sourceModel) {
        const QHash<int, QByteArray> roles = sourceModel->roleNames();
        for (auto it = roles.constBegin(); it != roles.constEnd(); ++it)
            m_sourceRoles.insert(it.value(), it.key());
    }
    QIdentityProxyModel::setSourceModel(sourceModel);
}

int ReportRowsModel::sourceRole(int role) const
{
    return m_sourceRoles.value(rowRoles().value(role), -1);
}

QVariant ReportRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return {};
    const QModelIndex source = mapToSource(index);
    switch (role) {
    case ReferenceRole:
    case BaseNameRole:
    case FilePathRole: {
        const int fileRole = sourceRole(role);
        return fileRole < 0 ? QVariant(QString()) : source.data(fileRole);
    }
    case LastModifiedDateRole: {
        const int dateRole = sourceRole(role);
        const QVariant date = dateRole < 0 ? QVariant() : source.data(dateRole);
        // Text is parsed as an ISO date; text that does not parse gives an invalid QDateTime, so
        // the value's type stays the same.
        return date.userType() == QMetaType::QDateTime
            ? date
            : QVariant(QDateTime::fromString(date.toString(), Qt::ISODateWithMs));
    }
    case SerialNumberRole:
    case SequenceIdRole:
    case SequenceNameRole:
    case VersionRole:
    case StatusRole:
    case CopyRole:
        break;
    default:
        return QIdentityProxyModel::data(index, role);
    }
    const int baseNameRole = sourceRole(BaseNameRole);
    const QString baseName = baseNameRole < 0 ? QString() : source.data(baseNameRole).toString();
    const QVariantMap parts = DResultsFileInfo::extractReportData(baseName);
    if (role == VersionRole)
        return parts.value(QStringLiteral("sequenceVersion")).toInt();
    // A report named otherwise is known by its name alone.
    if (parts.isEmpty() && role == SerialNumberRole)
        return baseName;
    const QString part = partOf(parts, role);
    // Only a name that was split but holds no status goes on to the disk lookup.
    if (role != StatusRole || !part.isEmpty() || parts.isEmpty())
        return part;
    // The run's parts only name its database: none of them holds a path.
    QStringList runParts { parts.value(QStringLiteral("serialNumber")).toString(),
                           parts.value(QStringLiteral("sequenceId")).toString(),
                           parts.value(QStringLiteral("sequenceVersion")).toString() };
    const QString sequenceName = parts.value(QStringLiteral("sequenceName")).toString();
    // An empty name is left out because joining it would give "SN1_J1_1_" instead of "SN1_J1_1",
    // and the lookup would miss the file.
    if (!sequenceName.isEmpty())
        runParts.append(sequenceName);
    const QString run = runParts.join(QLatin1Char('_'));
    return run.contains(QLatin1Char('/')) ? QString() : databaseStatus(run);
}

QHash<int, QByteArray> ReportRowsModel::roleNames() const
{
    return rowRoles();
}

void ReportRowsModel::registerQmlType()
{
    static std::once_flag registered;
    std::call_once(registered, [] { qmlRegisterType<ReportRowsModel>("Station.Results", 1, 0, "ReportRowsModel"); });
}
