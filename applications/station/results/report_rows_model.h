#pragma once

#include <QHash>
#include <QIdentityProxyModel>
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
 * | "status"           | "O", "K" or "P" when the name carries it, else empty   |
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
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    //! Registers the QML type, once per process.
    static void registerQmlType();

private:
    //! The source's role of the same name as \a role; -1 when it has none.
    int sourceRole(int role) const;

    // The source's roles by name, read again with each new source.
    QHash<QByteArray, int> m_sourceRoles;
};
