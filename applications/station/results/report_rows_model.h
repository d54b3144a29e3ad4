#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QString>
#include <QVector>

/*!
 * The PDF reports of a report list as a person reads them: beside the
 * file's own roles ("reference", "baseName", "filePath") each row tells
 * the run its report belongs to, read from the report's name as the
 * station names reports (DResultsFileInfo::extractReportData()), under the
 * role names of the results databases' list, so that one list view shows
 * either:
 *
 * | Role               | Value                                                  |
 * |--------------------|--------------------------------------------------------|
 * | "serialNumber"     | the product ID; the base name for a report named otherwise |
 * | "sequenceId"       | the sequence reference                                 |
 * | "sequenceName"     | the sequence name                                      |
 * | "version"          | the sequence version (an integer, 0 when unknown)      |
 * | "status"           | "O", "K" or "P": the name's, else that of the run's results database in databasesFolder, else empty |
 * | "copy"             | the report's number among its run's reports, else empty |
 * | "lastModifiedDate" | when the file last changed, as a date and time         |
 *
 * The roles are the same whatever the source model (or none): the views
 * bound to it never see them change. Set the source, the report models'
 * filtered list, through the "sourceModel" property; its rows, filter and
 * order pass through unchanged.
 *
 * QML type "ReportRowsModel" of the module "Station.Results" 1.0.
 */
class ReportRowsModel : public QIdentityProxyModel
{
    Q_OBJECT

    /*!
     * Where the runs' results databases are: a report whose name does not
     * tell how its run stands ("SN1_J1_1_door.pdf") takes the state of the
     * run's database there ("SN1_J1_1_door_K.sqlite"). Empty: no such state.
     */
    Q_PROPERTY(QString databasesFolder READ databasesFolder WRITE setDatabasesFolder NOTIFY databasesFolderChanged)

public:
    enum Roles {
        ReferenceRole = Qt::UserRole + 1,
        BaseNameRole,
        FilePathRole,
        LastModifiedDateRole,
        SerialNumberRole,
        SequenceIdRole,
        SequenceNameRole,
        VersionRole,
        StatusRole,
        CopyRole,
    };

    explicit ReportRowsModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *sourceModel) override;
    QString databasesFolder() const { return m_databasesFolder; }
    void setDatabasesFolder(const QString &folder);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    //! Registers the QML type, once per process.
    static void registerQmlType();

Q_SIGNALS:
    void databasesFolderChanged();

private:
    //! The status letter of the run \a run ("SN1_J1_1_door") read from its database's name; empty when none is there.
    QString databaseStatus(const QString &run) const;

    //! The source's role of the same name as \a role; -1 when it has none.
    int sourceRole(int role) const;

    // The source's roles by name, read again with each new source.
    QHash<QByteArray, int> m_sourceRoles;
    QString m_databasesFolder;
    // The databases' states by run, looked up once until the rows change.
    mutable QHash<QString, QString> m_databaseStatus;
};
