/*
 * Checks how file names are turned into descriptions by two patterns and a group name, and how a
 * list model built on those descriptions fills, looks up and clears its rows. Most cases write
 * real files into a temporary station folder, list it with set(), then read the rows through model
 * roles or look up a path by reference. The role table is shared by all models in the process, so
 * initTestCase() has to build the first model before any other case runs. Signal cases tell
 * notices sent inside the call from those that need the event loop. The last case hands
 * descriptions to a small QML scene.
 */
#include <utilities/models/d_file_info.h>
#include <utilities/models/d_files_model.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// The patterns of the update-log list: the whole base name is the reference.
const QString c_wholeName = QStringLiteral("^(?<ref>.*$)");
// Anchored at both ends, so "LOG" and "log" match but "logs" does not. The case is spelled out
// letter by letter because the patterns themselves are case-sensitive.
const QString c_logExtension = QStringLiteral("^[lL][oO][gG]$");
const QString c_ref = QStringLiteral("ref");

// These numbers repeat the order of the fixed keys that roleTableOfFirstModel() expects after
// Qt::UserRole. If that order changes, these constants must change with it, or the role checks
// read the wrong key.
const int c_referenceRole = Qt::UserRole;
const int c_filePathRole = Qt::UserRole + 1;
const int c_directoryRole = Qt::UserRole + 2;
const int c_extensionRole = Qt::UserRole + 3;
const int c_dateRole = Qt::UserRole + 4;

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data twin runs
// once for each row of that twin's table.
class TestFilesModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void describeFile_data();
    void describeFile();
    void descriptionKeys();
    void groupReplacesFixedKey();
    void propertiesAndClear();

    void roleTableOfFirstModel();
    void listsFittingFilesInOrder();
    void rolesReadDescriptionAsText();
    void laterFileWinsSharedReference_data();
    void laterFileWinsSharedReference();
    void listingAgainReplacesReferences();
    void setPostsModelChanged_data();
    void setPostsModelChanged();
    void clearItemsNotifiesOnRequest();
    void destructorNotifies();
    void descriptionListInQml();

private:
    // A model watched by Qt's model tester for its whole life.
    static std::unique_ptr<DFilesModel> watchedModel(const QString &fileNameRegExp = c_wholeName,
        const QString &extensionRegExp = c_logExtension, const QString &referenceGroup = c_ref);
    // The text of one role for the rows from top to bottom, so a single comparison checks both
    // content and order.
    static QStringList column(const QAbstractItemModel &model, int role);
};

void TestFilesModel::initTestCase()
{
    // The role table belongs to the first model that asks for it: make that
    // the update-log model, whatever order the cases run in.
    DFilesModel first(c_wholeName, c_logExtension, c_ref);
    // Capture groups are numbered from 0, the whole match, which has no name. The first named
    // group therefore sits one above c_firstGroupRole.
    QCOMPARE(first.roleNames().value(DFilesModel::c_firstGroupRole + 1), QByteArray("ref"));
}

std::unique_ptr<DFilesModel> TestFilesModel::watchedModel(
    const QString &fileNameRegExp, const QString &extensionRegExp, const QString &referenceGroup)
{
    auto model = std::make_unique<DFilesModel>(fileNameRegExp, extensionRegExp, referenceGroup);
    // The model is also the tester's parent, so the tester is deleted with it and needs no owner
    // here. In QtTest mode a broken model rule fails the running test instead of only being
    // logged.
    new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
    return model;
}

QStringList TestFilesModel::column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

void TestFilesModel::describeFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("fileNameRegExp");
    QTest::addColumn<QString>("extensionRegExp");
    QTest::addColumn<QString>("referenceGroup");
    // Base name, extension and reference of a file that fits; empty when it does not.
    QTest::addColumn<QStringList>("expected");

    // Takes the arguments in the order of the columns above. The tag and file name are plain
    // Latin-1 literals, while the patterns are QString so that the shared constants can be passed
    // as they are.
    const auto row = [](const char *tag, const char *fileName, const QString &fileNameRegExp,
                         const QString &extensionRegExp, const QString &referenceGroup, const QStringList &expected) {
        QTest::newRow(tag) << QString::fromLatin1(fileName) << fileNameRegExp << extensionRegExp << referenceGroup
                           << expected;
    };
    // An empty list marks a file that must yield no description. It can't be mistaken for a
    // fitting one, which has three entries even when one of them is empty text.
    const QStringList refused;
    row("upper-case suffix", "a.LOG", c_wholeName, c_logExtension, c_ref, { "a", "LOG", "a" });
    row("lower-case suffix", "b.log", c_wholeName, c_logExtension, c_ref, { "b", "log", "b" });
    // The extension is what follows the last dot, here "1", so the "log" before it does not count.
    row("log is not the last suffix", "c.log.1", c_wholeName, c_logExtension, c_ref, refused);
    row("no suffix", "d", c_wholeName, c_logExtension, c_ref, refused);
    row("empty suffix", "log.", c_wholeName, c_logExtension, c_ref, refused);
    // An empty pattern matches any text, including an empty suffix. The same file name is refused
    // in the row above because that pattern needs three letters.
    row("empty extension pattern, empty suffix", "log.", c_wholeName, "", c_ref, { "log", "", "log" });
    row("only the last suffix is cut", "x.tar.gz", c_wholeName, "", c_ref, { "x.tar", "gz", "x.tar" });
    // Without anchors the expression finds "42" inside "run_42", while the base name stays whole.
    row("unanchored pattern matches inside", "run_42.log", "(?<ref>\\d+)", c_logExtension, c_ref,
        { "run_42", "log", "42" });
    row("pattern is case-sensitive", "Run_1.log", "^run_(?<ref>\\d+)$", c_logExtension, c_ref, refused);
    // The name pattern does match here, but it has no group called "serial", so there is no
    // reference to file the description under.
    row("no group of that name", "a.log", c_wholeName, c_logExtension, "serial", refused);
    row("no reference group at all", "a.log", c_wholeName, c_logExtension, "", refused);
    // "a" matches with the optional "z" skipped, which leaves "ref" empty. A match alone is not
    // enough: the reference must have text.
    row("group takes no part in the match", "a.log", "^(?<ref>z)?a$", c_logExtension, c_ref, refused);
    row("invalid name pattern matches nothing", "a.log", "(?<ref>", c_logExtension, c_ref, refused);
    row("invalid extension pattern matches nothing", "a.log", c_wholeName, "[", c_ref, refused);
}

void TestFilesModel::describeFile()
{
    QFETCH(QString, fileName);
    QFETCH(QString, fileNameRegExp);
    QFETCH(QString, extensionRegExp);
    QFETCH(QString, referenceGroup);
    QFETCH(QStringList, expected);

    TemporaryStation station;
    const QString path = station.writeFile(fileName, "x");
    // Started after the file is written, so the lines counted are those logged while the
    // description is made.
    LogCapture log;
    const QSharedPointer<DFileInfo> info
        = DFileInfo::createIfValid(fileNameRegExp, extensionRegExp, referenceGroup, QFileInfo(path));
    QCOMPARE(log.lines().size(), 0); // a file that does not fit is skipped silently
    if (expected.isEmpty()) {
        QVERIFY(info.isNull());
        return;
    }
    QVERIFY(info);
    QCOMPARE(QStringList({ info->baseName(), info->extension(), info->reference() }), expected);
    // The path has its links resolved, while the directory is the plain absolute one. The two can
    // differ, as descriptionKeys() shows with a link.
    QCOMPARE(info->filePath(), QFileInfo(path).canonicalFilePath());
    QCOMPARE(info->directory(), QFileInfo(path).absolutePath());
}

void TestFilesModel::descriptionKeys()
{
    TemporaryStation station;
    const QString target = station.writeFile(QStringLiteral("logs/update.log"), "x");
    const QString link = station.filePath(QStringLiteral("links/latest.log"));
    // QFile::link() does not create missing folders, so the one for the link has to exist first.
    QVERIFY(QDir().mkpath(station.filePath(QStringLiteral("links"))));
    QVERIFY(QFile::link(target, link));

    const QSharedPointer<DFileInfo> info
        = DFileInfo::createIfValid(c_wholeName, c_logExtension, c_ref, QFileInfo(link));
    QVERIFY(info);
    const QVariantMap data = info->data();
    // QVariantMap keeps its keys sorted, so this list must be alphabetical. The group adds its own
    // key "ref" beside the fixed key "reference".
    QCOMPARE(data.keys(),
        QStringList({ "baseName", "directory", "extension", "filePath", "lastModifiedDate", "ref", "reference" }));
    // For a link, the file path leads to the target in "logs", but the directory and base name
    // stay those of the link: "links" and "latest", not "update".
    QCOMPARE(data.value("filePath").toString(), QFileInfo(target).canonicalFilePath());
    QCOMPARE(data.value("directory").toString(), station.filePath(QStringLiteral("links")));
    QCOMPARE(data.value("baseName").toString(), QStringLiteral("latest"));
    QCOMPARE(data.value("reference"), data.value("ref"));
    QCOMPARE(data.value("lastModifiedDate").userType(), int(QMetaType::QDateTime));
    QCOMPARE(data.value("lastModifiedDate").toDateTime(), QFileInfo(link).lastModified());
}

void TestFilesModel::groupReplacesFixedKey()
{
    TemporaryStation station;
    const QString path = station.writeFile(QStringLiteral("7_motor.log"), "x");
    // The second group bears the name of a fixed key, so its capture takes that key's place:
    // "7_motor.log" gives the base name "motor" instead of "7_motor".
    const QSharedPointer<DFileInfo> info = DFileInfo::createIfValid(
        QStringLiteral("^(?<ref>\\d+)_(?<baseName>.+)$"), c_logExtension, c_ref, QFileInfo(path));
    QVERIFY(info);
    QCOMPARE(info->reference(), QStringLiteral("7"));
    QCOMPARE(info->baseName(), QStringLiteral("motor"));
}

void TestFilesModel::propertiesAndClear()
{
    // The reference is stored as a number on purpose: the property must still read as the text
    // "12". A key that is absent, such as the extension, reads as empty text.
    DFileInfo info({ { "filePath", "/data/a.log" }, { "reference", 12 } });
    QCOMPARE(info.property("filePath").toString(), QStringLiteral("/data/a.log"));
    QCOMPARE(info.property("reference").toString(), QStringLiteral("12"));
    QCOMPARE(info.property("extension").toString(), QString());

    QSignalSpy changed(&info, &DFileInfo::sigDataChanged);
    info.clear();
    QCOMPARE(changed.count(), 1);
    QVERIFY(info.data().isEmpty());
    QCOMPARE(info.filePath(), QString());
}

void TestFilesModel::roleTableOfFirstModel()
{
    // The empty name at Qt::UserRole + 5 belongs to group 0, the whole match, and "ref" follows as
    // group 1. The table maps roles to description keys, with the base name shown as display text.
    const QHash<int, QByteArray> expected {
        { Qt::DisplayRole, "baseName" },
        { Qt::UserRole, "reference" },
        { Qt::UserRole + 1, "filePath" },
        { Qt::UserRole + 2, "directory" },
        { Qt::UserRole + 3, "extension" },
        { Qt::UserRole + 4, "lastModifiedDate" },
        { Qt::UserRole + 5, "" },
        { Qt::UserRole + 6, "ref" },
    };
    QCOMPARE(DFilesModel(c_wholeName, c_logExtension, c_ref).roleNames(), expected);
    // A model with other groups still answers with the table of the first.
    QCOMPARE(DFilesModel(QStringLiteral("^(?<serial>\\d+)_(?<ref>.+)$"), QString(), c_ref).roleNames(), expected);
}

void TestFilesModel::listsFittingFilesInOrder()
{
    TemporaryStation station;
    // Two of these fit. "c.log.1" ends in "1", "d" and "log." have no suffix text, and ".log" has
    // nothing before its dot to serve as a reference.
    for (const char *name : { "b.log", "a.LOG", "c.log.1", "d", ".log", "log." })
        station.writeFile(QStringLiteral("logs/") + name, "x");
    // The name fits both patterns, so its absence from the rows shows that folders are left out.
    station.makeFolder(QStringLiteral("logs/e.log"));

    auto model = watchedModel();
    QDir dir(station.filePath(QStringLiteral("logs")));
    // If this filter took effect, "a.LOG" would be missing and the count would be 1.
    dir.setNameFilters({ QStringLiteral("b*") }); // ignored: the patterns decide
    QCOMPARE(model->set(dir, QDir::Name), 2);
    QCOMPARE(column(*model, Qt::DisplayRole), QStringList({ "a", "b" }));

    // The second listing replaces the rows instead of adding to them: the count stays 2, and the
    // order follows the new sort flags.
    QCOMPARE(model->set(dir, QDir::Name | QDir::Reversed), 2);
    QCOMPARE(column(*model, Qt::DisplayRole), QStringList({ "b", "a" }));
}

void TestFilesModel::rolesReadDescriptionAsText()
{
    TemporaryStation station;
    const QString path = station.writeFile(QStringLiteral("update.log"), "x");
    // Three days back, so the date can't be confused with the moment the file was written.
    const QDateTime modified = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // setFileTime() needs an open file. The enclosing block closes it again before the model
        // lists the folder.
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    auto model = watchedModel();
    QCOMPARE(model->set(QDir(station.path()), QDir::Name), 1);
    const QModelIndex row = model->index(0, 0);
    QCOMPARE(row.data(Qt::DisplayRole), QVariant(QStringLiteral("update")));
    QCOMPARE(row.data(c_referenceRole), QVariant(QStringLiteral("update")));
    QCOMPARE(row.data(c_filePathRole), QVariant(QFileInfo(path).canonicalFilePath()));
    QCOMPARE(row.data(c_directoryRole), QVariant(station.path()));
    QCOMPARE(row.data(c_extensionRole), QVariant(QStringLiteral("log")));
    // The date is served as ISO text with milliseconds, although the description itself holds a
    // QDateTime.
    QCOMPARE(row.data(c_dateRole), QVariant(modified.toString(Qt::ISODateWithMs)));
    QCOMPARE(row.data(DFilesModel::c_firstGroupRole + 1), QVariant(QStringLiteral("update")));
    // A role of the table without a key reads as empty text; roles outside
    // the table are not served.
    QCOMPARE(row.data(DFilesModel::c_firstGroupRole), QVariant(QString()));
    QVERIFY(!row.data(Qt::SizeHintRole).isValid());
    QVERIFY(!row.data(Qt::UserRole + 100).isValid());
    // The list is flat, so a row has no children. A tree-style answer here would make views look
    // for rows below each row.
    QCOMPARE(model->rowCount(row), 0);

    // With one row, -1 and 1 lie just outside the range on either side. index() gives an invalid
    // index for both, and data() must answer that with an invalid value.
    QVERIFY(!model->data(model->index(-1, 0), Qt::DisplayRole).isValid());
    QVERIFY(!model->data(model->index(1, 0), Qt::DisplayRole).isValid());
}

void TestFilesModel::laterFileWinsSharedReference_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QString>("winner");
    // By name the order is a_1, a_2, so a_2 is entered last and takes the reference. Reversed, a_1
    // comes last and wins.
    QTest::newRow("by name") << int(QDir::Name) << "a_2.log";
    QTest::newRow("by name, reversed") << int(QDir::Name | QDir::Reversed) << "a_1.log";
}

void TestFilesModel::laterFileWinsSharedReference()
{
    QFETCH(int, sort);
    QFETCH(QString, winner);

    TemporaryStation station;
    station.writeFile(QStringLiteral("a_1.log"), "x");
    station.writeFile(QStringLiteral("a_2.log"), "x");
    // Captures what stands before the first underscore, so "a_1" and "a_2" both get the reference
    // "a".
    auto model = watchedModel(QStringLiteral("^(?<ref>[^_]+)_"));
    // Both files keep their rows. Sharing a reference affects the lookup, not the list.
    QCOMPARE(model->set(QDir(station.path()), QDir::SortFlags(sort)), 2);

    QString path;
    QVERIFY(model->getFilePathByReference(QStringLiteral("a"), path));
    QCOMPARE(path, QFileInfo(station.filePath(winner)).canonicalFilePath());
}

void TestFilesModel::listingAgainReplacesReferences()
{
    TemporaryStation station;
    const QString kept = station.writeFile(QStringLiteral("kept.log"), "x");
    const QString gone = station.writeFile(QStringLiteral("gone.log"), "x");
    auto model = watchedModel();
    QCOMPARE(model->set(QDir(station.path()), QDir::Name), 2);

    QString path;
    QVERIFY(model->getFilePathByReference(QStringLiteral("gone"), path));
    // References are compared with case. The failed lookup must also leave the path from the line
    // above as it was, which the next comparison checks.
    QVERIFY(!model->getFilePathByReference(QStringLiteral("GONE"), path));
    QCOMPARE(path, QFileInfo(gone).canonicalFilePath());

    QVERIFY(QFile::remove(gone));
    QCOMPARE(model->set(QDir(station.path()), QDir::Name), 1);
    // A marker value: if a failed lookup cleared or overwrote its output, the comparison below
    // would show it.
    path = QStringLiteral("untouched");
    QVERIFY(!model->getFilePathByReference(QStringLiteral("gone"), path));
    QCOMPARE(path, QStringLiteral("untouched"));
    QVERIFY(model->getFilePathByReference(QStringLiteral("kept"), path));
    QCOMPARE(path, QFileInfo(kept).canonicalFilePath());
}

void TestFilesModel::setPostsModelChanged_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<int>("rows");
    QTest::newRow("missing folder") << false << 0;
    QTest::newRow("folder with a log") << true << 1;
}

void TestFilesModel::setPostsModelChanged()
{
    QFETCH(bool, folderExists);
    QFETCH(int, rows);

    TemporaryStation station;
    // Writing the file also creates "logs", so for the other row the folder is simply not there
    // and set() has to cope with 0 rows.
    if (folderExists)
        station.writeFile(QStringLiteral("logs/a.log"), "x");
    auto model = watchedModel();
    QSignalSpy updating(model.get(), &DFilesModel::modelUpdating);
    QSignalSpy changed(model.get(), &DFilesModel::modelChanged);

    QCOMPARE(model->set(QDir(station.filePath(QStringLiteral("logs"))), QDir::Name), rows);
    QCOMPARE(model->rowCount(), rows);
    // modelUpdating is sent inside set(), but modelChanged waits for the event loop. A listener
    // that needs the latter hears nothing until control returns there.
    QCOMPARE(updating.count(), 1);
    QCOMPARE(changed.count(), 0);
    // Runs the event loop until the posted notice arrives, and fails if it does not come within
    // the default time.
    QVERIFY(changed.wait());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(updating.count(), 1);
}

void TestFilesModel::clearItemsNotifiesOnRequest()
{
    TemporaryStation station;
    station.writeFile(QStringLiteral("a.log"), "x");
    auto model = watchedModel();
    model->set(QDir(station.path()), QDir::Name);
    QSignalSpy changed(model.get(), &DFilesModel::modelChanged);
    // Taking the posted notice here gives a known starting count of 1. Left pending, it could be
    // mistaken for one sent by clearItems().
    QVERIFY(changed.wait()); // the posted notice of set()

    QSignalSpy updating(model.get(), &DFilesModel::modelUpdating);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // With false the rows and references go and views get the usual model reset, but neither of
    // the model's own two signals is sent.
    model->clearItems(false);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(updating.count(), 0);
    QCOMPARE(changed.count(), 1);
    QString path;
    QVERIFY(!model->getFilePathByReference(QStringLiteral("a"), path));

    model->set(QDir(station.path()), QDir::Name);
    model->clearItems(true);
    QCOMPARE(model->rowCount(), 0);
    // One from set() and one from clearItems(true), as the spy heard nothing from the quiet clear
    // before.
    QCOMPARE(updating.count(), 2);
    QCOMPARE(changed.count(), 2); // direct, before the one set() posted
}

void TestFilesModel::destructorNotifies()
{
    auto model = std::make_unique<DFilesModel>(c_wholeName, c_logExtension, c_ref);
    QStringList heard;
    // The slots run directly, since sender and receiver share a thread. They touch just the local
    // list, not the model, which is already being destroyed when they run.
    connect(model.get(), &DFilesModel::modelUpdating, this, [&heard] { heard << "updating"; });
    connect(model.get(), &DFilesModel::modelChanged, this, [&heard] { heard << "changed"; });
    model.reset();
    QCOMPARE(heard, QStringList({ "updating", "changed" }));
}

// Descriptions reach QML through their list model's modelData and item(i).
void TestFilesModel::descriptionListInQml()
{
    TemporaryStation station;
    // Declared before the engine, so it is destroyed after it. The engine does not take ownership
    // of a context property, and QML must not outlive the list it reads.
    OLM_DFileInfo list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char *name : { "first.log", "second.log" }) {
        const QString path = station.writeFile(QString::fromLatin1(name), "x");
        list.append(DFileInfo::createIfValid(c_wholeName, c_logExtension, c_ref, QFileInfo(path)));
    }
    QVERIFY(!list.header(0).isValid());

    QQmlEngine engine;
    // Must be set before create(), because the bindings look up "descriptions" as soon as the
    // scene is built.
    engine.rootContext()->setContextProperty(QStringLiteral("descriptions"), &list);
    QQmlComponent component(&engine);
    // The rows text is gathered as each delegate completes, so it checks both modelData and the
    // order. item(2) is one past the last of two entries and must be undefined.
    component.setData("import QtQuick 2.15\n"
                      "Item {\n"
                      "    property string rows: ''\n"
                      "    property string picked: descriptions.item(1).filePath\n"
                      "    property bool pastTheEnd: descriptions.item(2) === undefined\n"
                      "    property int length: descriptions.length\n"
                      "    property int empty: descriptions.isEmpty\n"
                      "    Repeater {\n"
                      "        model: descriptions\n"
                      "        Item { Component.onCompleted: rows += modelData.reference + ';' }\n"
                      "    }\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    // create() returns null when the QML does not compile, and the component's error text then
    // tells why.
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("rows").toString(), QStringLiteral("first;second;"));
    QCOMPARE(root->property("picked").toString(), QFileInfo(station.filePath("second.log")).canonicalFilePath());
    QCOMPARE(root->property("pastTheEnd").toBool(), true);
    QCOMPARE(root->property("length").toInt(), 2);
    QCOMPARE(root->property("empty").toInt(), 0);

    // The scene is still alive, so its bindings must follow the list: length goes from 2 to 0 and
    // empty from 0 to 1, which needs change notices from both properties.
    list.clear();
    QCOMPARE(root->property("length").toInt(), 0);
    QCOMPARE(root->property("empty").toInt(), 1);
}

// Supplies the application object whose event loop delivers the posted modelChanged and on which
// the QML scene depends.
QTEST_MAIN(TestFilesModel)
#include "tst_d_files_model.moc"
