// The reports as the results panel lists them: over the report models' own
// file list of a real folder, each row tells the run its report belongs
// to, the roles stay the same whether or not a list is shown (the list is
// withdrawn while a listing runs), and the file list's filter and its
// reference-to-file lookup are untouched.
#include <station/results/report_rows_model.h>

#include <utilities/models/d_proxy_files_model.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeReport(const QTemporaryDir &folder, const QString &name)
{
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4 report") > 0;
}

// The rows' values of \a roles (by name), joined, in the view's order.
QStringList rowTexts(const ReportRowsModel &model, const QList<QByteArray> &roles)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList values;
        for (const QByteArray &name : roles)
            values << model.index(row, 0).data(model.roleNames().key(name)).toString();
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

} // namespace

class TestReportRowsModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsTellTheirRun();
};

void TestReportRowsModel::rowsTellTheirRun()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString &name : { "SN5_J1_1_door.pdf", "SN5_J1_1_door_2.pdf", "SN6_K2_3_lid_K.pdf", "notes.pdf" })
        QVERIFY(writeReport(folder, name));
    // The report models' own list: every PDF, its whole base name its reference.
    DProxyFilesModel files(QStringLiteral("^(?<ref>.*$)"), QStringLiteral("^[pP][dD][fF]$"), QStringLiteral("ref"));
    ReportRowsModel model;
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(model.rowCount(), 0);

    QSignalSpy changed(&files, &DProxyFilesModel::modelChanged);
    QCOMPARE(files.listFiles(folder.path(), QDir::Name), 4);
    model.setSourceModel(files.getFilteredFilesModel());
    QTRY_COMPARE(model.rowCount(), 4);
    QCOMPARE(model.roleNames(), roles);
    QStringList expected { "SN5|J1|door|1|||SN5_J1_1_door", "SN5|J1|door|1||2|SN5_J1_1_door_2",
        "SN6|K2|lid|3|K||SN6_K2_3_lid_K", "notes|||0|||notes" };
    expected.sort();
    QCOMPARE(rowTexts(model, { "serialNumber", "sequenceId", "sequenceName", "version", "status", "copy", "reference" }),
             expected);
    const QModelIndex first = model.index(0, 0);
    const QVariant date = first.data(ReportRowsModel::LastModifiedDateRole);
    QCOMPARE(date.userType(), int(QMetaType::QDateTime));
    QCOMPARE(date.toDateTime(), QFileInfo(first.data(ReportRowsModel::FilePathRole).toString()).lastModified());

    // The filter of the file list is the list's.
    files.setFilterWildcard(QStringLiteral("SN6"));
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data(ReportRowsModel::SerialNumberRole).toString(), QStringLiteral("SN6"));
    const QString reference = model.index(0, 0).data(ReportRowsModel::ReferenceRole).toString();
    QCOMPARE(files.getFilePathByReference(reference), QFileInfo(folder.filePath("SN6_K2_3_lid_K.pdf")).canonicalFilePath());

    // Withdrawn while a listing runs, and back: the roles never change.
    model.setSourceModel(nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.roleNames(), roles);
    model.setSourceModel(files.getFilteredFilesModel());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.roleNames(), roles);
}

QTEST_GUILESS_MAIN(TestReportRowsModel)
#include "tst_report_rows_model.moc"
