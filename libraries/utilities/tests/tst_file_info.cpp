/*
 * Checks how a file item derives its properties from a path and a reference directory, how two
 * items are compared and merged, and how items travel through a list model and a sorting proxy
 * into QML. Real files are created below one temporary station, wrapped in FileInfo objects,
 * appended to the model and read back by role number, by property or from a QML component. The
 * static role table and the QML type registration last for the whole process, so the slots depend
 * on their order of declaration, which is the order Qt Test runs them in. Slots ending in _data
 * supply the rows for the slot of the same name.
 */
#include <utilities/models/file_info.h>
#include <test_support/log_capture.h>
#include <test_support/temporary_station.h>

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using __qobjectsqmllist::RoleDefinition;
using StationTest::LogCapture;
using StationTest::TemporaryStation;

namespace {

// Goes through the meta-object, as a QML call would, so it also proves that item() is invokable
// with an int and a QVariant result. A failed call ends in qFatal because QVERIFY returns without
// a value and cannot be used in a function that returns one.
QVariant invokeItem(QObject *model, int i)
{
    QVariant result;
    if (!QMetaObject::invokeMethod(model, "item", Q_RETURN_ARG(QVariant, result), Q_ARG(int, i)))
        qFatal("item() is not invokable");
    return result;
}

} // namespace

// One object serves the whole run, so m_station and the files in it outlive the single slots. Each
// slot that builds a list uses a folder name of its own to stay clear of the others.
class TestFileInfo : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: the role table is built once per process.
    void roleDefinitionsAreBuiltOnceOnFirstUse();

    void properties_data();
    void properties();
    void propertiesFollowTheFileSystem();
    void defaultItemIsInvalid();
    void recordedDirPath_data();
    void recordedDirPath();
    void referencePathRoundTrip_data();
    void referencePathRoundTrip();
    void needUpdateAndUpdateItem();
    void nullOtherIsLogged();
    void registersOnceInQml();
    void listModel();
    void proxyFiltersAndSortsByName();
    void modelAndProxyInQml();

private:
    TemporaryStation m_station;
};

void TestFileInfo::roleDefinitionsAreBuiltOnceOnFirstUse()
{
    // The untouched counters: Qt::UserRole is 256, and -1 means that no column has been given out.
    // Any earlier call that builds the table would make both checks fail.
    QCOMPARE(FileInfo::m_lastRoleIndex, int(Qt::UserRole));
    QCOMPARE(FileInfo::m_lastColumnIndex, -1);

    // Held by reference so that the address can be compared with that of a second call below.
    const QList<RoleDefinition> &definitions = FileInfo::getRoleDefinitions();
    const QStringList properties { "name", "fName", "fExt", "fPath", "fType", "fLMdD", "fAPth", "fFPth", "rfPth",
        "rlFFP", "icon" };
    QCOMPARE(definitions.size(), properties.size());
    for (int i = 0; i < definitions.size(); ++i) {
        const RoleDefinition &definition = definitions.at(i);
        QCOMPARE(definition.propertyName, properties.at(i));
        // Roles follow on from Qt::UserRole in list order: "name" at index 0 gets 257 and "icon"
        // at index 10 gets 267. Other tests here use these numbers directly, so inserting a
        // property in the middle shifts them.
        QCOMPARE(definition.role, 257 + i);
        // Just "name" has a column and a header text of its own; the others carry -1 and repeat
        // the property name as header.
        QCOMPARE(definition.column, i == 0 ? 0 : -1);
        QCOMPARE(definition.headerText, i == 0 ? QStringLiteral("Name") : properties.at(i));
        // indexOfProperty returns -1 for an unknown name, so this ties the table to the declared
        // properties.
        QVERIFY2(FileInfo::staticMetaObject.indexOfProperty(qPrintable(definition.propertyName)) >= 0,
            qPrintable(definition.propertyName));
    }
    QCOMPARE(FileInfo::m_lastRoleIndex, 267);
    QCOMPARE(FileInfo::m_lastColumnIndex, 0);

    // The second call must hand out the same list and leave the counters alone. A rebuild would
    // continue from 267 and give the properties new roles.
    QCOMPARE(&FileInfo::getRoleDefinitions(), &definitions);
    QCOMPARE(FileInfo::m_lastRoleIndex, 267);
    QCOMPARE(FileInfo::m_lastColumnIndex, 0);
}

// The texts are matched by index with the property list in properties(), so both must keep the
// same order.
void TestFileInfo::properties_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("fType");
    // fName, name, fExt, fPath, rlFFP, icon
    QTest::addColumn<QStringList>("texts");

    // fName drops just the last suffix while fExt holds everything after the first dot. For
    // a.tar.gz they overlap in "tar", so joining them does not give back the name.
    QTest::newRow("file with two suffixes")
        << "reports/a.tar.gz" << int(FileInfo::CeFtFile)
        << QStringList { "a.tar", "a.tar.gz", "tar.gz", "reports", "reports/a.tar.gz", "icon-doc" };
    // An entry directly below the reference directory has "." as its fPath, not an empty text.
    QTest::newRow("folder") << "reports" << int(FileInfo::CeFtFolder)
                            << QStringList { "reports", "reports", "", ".", "reports", "icon-folder-empty" };
    // Name parts and relative paths come from the path text alone, so they are filled in even when
    // nothing exists there. Type and icon need a real entry.
    QTest::newRow("nothing at the path") << "gone/b.pdf" << int(FileInfo::CeFtUnknown)
                                         << QStringList { "b", "b.pdf", "pdf", "gone", "gone/b.pdf", "" };
    // For a parent directory fPath ends in a slash, unlike "reports" in the first row.
    QTest::newRow("outside the reference")
        << "../outside.txt" << int(FileInfo::CeFtUnknown)
        << QStringList { "outside", "outside.txt", "txt", "../", "../outside.txt", "" };
}

// Builds the item for one row and reads it through property(), so the names that QML sees are
// tested together with the getters. The archive is written for every row because the folder row
// needs the reports folder to exist.
void TestFileInfo::properties()
{
    QFETCH(QString, relative);
    QFETCH(int, fType);
    QFETCH(QStringList, texts);

    const QString root = m_station.makeFolder(QStringLiteral("media"));
    m_station.writeFile(QStringLiteral("media/reports/a.tar.gz"), "x");
    // Resolves the ".." of the last row: media/../outside.txt becomes outside.txt next to media.
    // fFPth is compared with this resolved form.
    const QString absolute = QDir::cleanPath(root + QLatin1Char('/') + relative);

    const QSharedPointer<FileInfo> item = FileInfo::create(QFileInfo(absolute), root, QStringLiteral("Media"));
    // Holds for the rows without a file too: validity does not mean that the path exists.
    QVERIFY(item->isValid());
    const QStringList properties { "fName", "name", "fExt", "fPath", "rlFFP", "icon" };
    for (int i = 0; i < properties.size(); ++i)
        QCOMPARE(item->property(qPrintable(properties.at(i))).toString(), texts.at(i));
    QCOMPARE(item->property("fType").toInt(), fType);
    QCOMPARE(item->property("fAPth").toString(), QFileInfo(absolute).absolutePath());
    QCOMPARE(item->property("fFPth").toString(), absolute);
    QCOMPARE(item->property("rfPth").toString(), root);
    // A modification date is expected exactly when something exists at the path.
    QCOMPARE(item->property("fLMdD").toDateTime().isValid(), fType != FileInfo::CeFtUnknown);
}

// One item is created before its file and queried again afterwards. QFileInfo can cache what it
// has read, so the getters must not keep answering from the first look.
void TestFileInfo::propertiesFollowTheFileSystem()
{
    const QString root = m_station.makeFolder(QStringLiteral("late"));
    FileInfo item(QFileInfo(root + QStringLiteral("/c.log")), root, QStringLiteral("Logs"));
    // Asking before the file is written matters: it gives the item the chance to remember the
    // missing state, which the checks below would then reveal.
    QCOMPARE(item.fType(), FileInfo::CeFtUnknown);

    m_station.writeFile(QStringLiteral("late/c.log"), "x");
    QCOMPARE(item.fType(), FileInfo::CeFtFile);
    QCOMPARE(item.icon(), QStringLiteral("icon-doc"));
    QVERIFY(item.fLMdD().isValid());
}

void TestFileInfo::defaultItemIsInvalid()
{
    const FileInfo item;
    QVERIFY(!item.isValid());
    QCOMPARE(item.fType(), FileInfo::CeFtUnknown);
    QVERIFY(!item.fLMdD().isValid());
    // recordingDirPath() has the form {name}/path, which is "{}/" when both parts are empty.
    // mid(3) cuts off these three characters, so anything left over would be an unexpected path.
    for (const QString &text : { item.name(), item.fName(), item.fExt(), item.fPath(), item.fAPth(), item.fFPth(),
             item.rfPth(), item.rlFFP(), item.icon(), item.recordingDirPath().mid(3) })
        QVERIFY2(text.isEmpty(), qPrintable(text));
}

// Rows that cannot be parsed expect an empty path and "unchanged", the text that the test puts
// into the name beforehand.
void TestFileInfo::recordedDirPath_data()
{
    QTest::addColumn<QString>("referencePath");
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("referenceName");

    QTest::newRow("reference path") << QString("{Media}/a/b.pdf") << QString("a/b.pdf") << QString("Media");
    QTest::newRow("parent part kept") << QString("{Media}/../x.pdf") << QString("../x.pdf") << QString("Media");
    // This and the following rows each break one condition of the form {name}/path: a slash right
    // after the braces, no slash within the name, at least one character after the slash, and the
    // braces themselves.
    QTest::newRow("no slash after the braces") << QString("{Media}a/b.pdf") << QString("") << QString("unchanged");
    QTest::newRow("slash in the name") << QString("{Me/dia}/a.pdf") << QString("") << QString("unchanged");
    QTest::newRow("nothing after the slash") << QString("{Media}/") << QString("") << QString("unchanged");
    QTest::newRow("plain path") << QString("/data/media/a.pdf") << QString("") << QString("unchanged");
    QTest::newRow("empty") << QString("") << QString("") << QString("unchanged");
}

void TestFileInfo::recordedDirPath()
{
    QFETCH(QString, referencePath);
    QFETCH(QString, relativePath);
    QFETCH(QString, referenceName);

    // Filled in advance to show that a failed parse leaves the output argument alone. With an
    // empty start value a cleared name would go unnoticed.
    QString name = QStringLiteral("unchanged");
    QCOMPARE(FileInfo::recordedDirPath(referencePath, name), relativePath);
    QCOMPARE(name, referenceName);
}

void TestFileInfo::referencePathRoundTrip_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("referencePath");

    QTest::newRow("inside") << QString("reports/a.pdf") << QString("{Media}/reports/a.pdf");
    QTest::newRow("outside") << QString("../other/a.pdf") << QString("{Media}/../other/a.pdf");
}

// Writes a path with recordingDirPath() and parses it with recordedDirPath(), so a change to one
// side of the format must be matched on the other. No file is created, as the path text is enough.
void TestFileInfo::referencePathRoundTrip()
{
    QFETCH(QString, relative);
    QFETCH(QString, referencePath);

    const QString root = m_station.makeFolder(QStringLiteral("media"));
    // The ".." is passed in unresolved here, and the relative part must still come out as
    // ../other/a.pdf.
    const FileInfo item(QFileInfo(root + QLatin1Char('/') + relative), root, QStringLiteral("Media"));
    QCOMPARE(item.recordingDirPath(), referencePath);

    QString name;
    QCOMPARE(FileInfo::recordedDirPath(item.recordingDirPath(), name), relative);
    QCOMPARE(name, QStringLiteral("Media"));
}

// Covers which differences count in needUpdate() and what updateItem() takes over: the file is
// replaced, the reference name stays, and the reference directory is filled in just when it was
// empty.
void TestFileInfo::needUpdateAndUpdateItem()
{
    const QString file = m_station.writeFile(QStringLiteral("a/x.json"), "{}");
    const QString other = m_station.writeFile(QStringLiteral("b/y.json"), "{}");
    const QFileInfo fileInfo(file);

    // The two items differ in their reference name alone, which does not count as a difference.
    // updateItem() then returns false.
    FileInfo same(fileInfo, m_station.path(), QStringLiteral("One"));
    const FileInfo twin(fileInfo, m_station.path(), QStringLiteral("Two"));
    QVERIFY(!same.needUpdate(&twin));
    QVERIFY(!same.updateItem(&twin));

    // The item's own reference directory is kept, so it still differs.
    FileInfo item(fileInfo, m_station.filePath(QStringLiteral("a")), QStringLiteral("A"));
    const FileInfo elsewhere(QFileInfo(other), m_station.path(), QStringLiteral("Root"));
    QVERIFY(item.needUpdate(&elsewhere));
    QVERIFY(item.updateItem(&elsewhere));
    QCOMPARE(item.fFPth(), other);
    QCOMPARE(item.rfPth(), m_station.filePath(QStringLiteral("a")));
    // From directory a to b/y.json the relative path is ../b/y.json. The item keeps its name A, so
    // the reference path is built from the new file and the old reference.
    QCOMPARE(item.recordingDirPath(), QStringLiteral("{A}/../b/y.json"));
    // True even right after a successful update, because the directories a and the station root
    // still differ. Code that repeats the update until needUpdate() is false would not end for
    // such a pair.
    QVERIFY(item.needUpdate(&elsewhere));

    // Without a reference directory of its own the item takes the other's.
    FileInfo bare(fileInfo, QString(), QStringLiteral("Bare"));
    QVERIFY(bare.updateItem(&elsewhere));
    QCOMPARE(bare.rfPth(), m_station.path());
    QCOMPARE(bare.recordingDirPath(), QStringLiteral("{Bare}/b/y.json"));
    // File and reference directory now agree. The names Bare and Root still differ, which again
    // does not count.
    QVERIFY(!bare.needUpdate(&elsewhere));
}

// A null item is answered with false and one critical log line per call, without a crash.
void TestFileInfo::nullOtherIsLogged()
{
    FileInfo item(QFileInfo(m_station.path()), m_station.path(), QStringLiteral("Root"));
    // Created after the item, so the two lines counted below come from the two calls.
    LogCapture capture;
    QVERIFY(!item.needUpdate(nullptr));
    QVERIFY(!item.updateItem(nullptr));
    const QList<LogCapture::Line> lines = capture.lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).type, QtCriticalMsg);
    QCOMPARE(lines.at(0).message(), QStringLiteral("FileInfo::needUpdate: other is null"));
    QCOMPARE(lines.at(1).type, QtCriticalMsg);
    QCOMPARE(lines.at(1).message(), QStringLiteral("function: other is null"));
}

void TestFileInfo::registersOnceInQml()
{
    // qmlTypeId returns -1 for an unknown type. This holds as long as no earlier slot registers
    // the class, so modelAndProxyInQml(), which does, has to stay behind this one.
    QCOMPARE(qmlTypeId("App", 1, 0, "FileInfo"), -1);
    FileInfo::registerClass();
    const int itemType = qmlTypeId("App", 1, 0, "FileInfo");
    const int modelType = qmlTypeId("App", 1, 0, "OLM_FileInfo");
    const int proxyType = qmlTypeId("App", 1, 0, "OLPM_FileInfo");
    QVERIFY(itemType >= 0 && modelType >= 0 && proxyType >= 0);

    // The ids must survive a second call, since a repeated registration would show up as a new id.
    FileInfo::registerClass();
    QCOMPARE(qmlTypeId("App", 1, 0, "FileInfo"), itemType);
    QCOMPARE(qmlTypeId("App", 1, 0, "OLM_FileInfo"), modelType);
    QCOMPARE(qmlTypeId("App", 1, 0, "OLPM_FileInfo"), proxyType);

    QQmlEngine engine;
    QQmlComponent creatable(&engine);
    creatable.setData("import App 1.0\nFileInfo {}\n", QUrl());
    // create() hands the object to the caller, so the unique_ptr has to delete it.
    std::unique_ptr<QObject> item(creatable.create());
    QVERIFY2(item, qPrintable(creatable.errorString()));
    // QML builds the item without a path, which gives the same invalid state as the default
    // constructor.
    QVERIFY(!qobject_cast<FileInfo *>(item.get())->isValid());

    QQmlComponent uncreatable(&engine);
    uncreatable.setData("import App 1.0\nOLPM_FileInfo {}\n", QUrl());
    // The proxy type is known to QML but cannot be instantiated there, so the component is already
    // in error before create() is called.
    QVERIFY(uncreatable.isError());
    QVERIFY2(uncreatable.errorString().contains(QStringLiteral("interface")), qPrintable(uncreatable.errorString()));
}

void TestFileInfo::listModel()
{
    OLM_FileInfo model;
    // Checks the model's consistency whenever it emits a signal and reports a violation as a test
    // failure. Declared after the model, it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&model, &OLM_FileInfo::changed);

    // The names of an empty model: the Qt defaults plus "modelData" for Qt::UserRole, the name the
    // QML delegate further down uses.
    const QHash<int, QByteArray> expectedNames {
        { Qt::DisplayRole, "display" },
        { Qt::DecorationRole, "decoration" },
        { Qt::EditRole, "edit" },
        { Qt::ToolTipRole, "toolTip" },
        { Qt::StatusTipRole, "statusTip" },
        { Qt::WhatsThisRole, "whatsThis" },
        { Qt::UserRole, "modelData" },
    };
    QCOMPARE(model.roleNames(), expectedNames);
    // An empty model has no header; the first appended item brings it, as the check after the two
    // appends shows.
    QVERIFY(!model.header(0).isValid());

    const QString root = m_station.makeFolder(QStringLiteral("list"));
    model.append(
        FileInfo::create(QFileInfo(m_station.writeFile(QStringLiteral("list/a.pdf"), "a")), root, QStringLiteral("L")));
    model.append(
        FileInfo::create(QFileInfo(m_station.makeFolder(QStringLiteral("list/sub"))), root, QStringLiteral("L")));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.header(0), QVariant(QStringLiteral("Name")));
    QVERIFY(!model.header(1).isValid());
    // 267 is the icon and 266 is rlFFP, the path relative to the reference directory.
    QCOMPARE(model.index(1, 0).data(267), QVariant(QStringLiteral("icon-folder-empty")));
    QCOMPARE(model.index(0, 0).data(266), QVariant(QStringLiteral("a.pdf")));

    // Index 2 is one past the end of two items and gives an invalid QVariant.
    QVERIFY(!invokeItem(&model, 2).isValid());
    // The variant holds a plain pointer to the very object that the model's shared pointer
    // manages, not a copy.
    QCOMPARE(invokeItem(&model, 0).value<FileInfo *>(), model.m_items.at(0).data());

    // Watches the row signal itself, so that an out-of-range removeAt() is shown to have no effect
    // on views either.
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    model.removeAt(2);
    QCOMPARE(aboutToRemove.count(), 0);
    QCOMPARE(changed.count(), 2);
    model.removeAt(0);
    QCOMPARE(model.length(), 1);
    model.clear();
    QCOMPARE(model.isEmpty(), 1);
    // Two appends, removeAt(0) and clear() make four; the ignored removeAt(2) adds nothing.
    QCOMPARE(changed.count(), 4);
}

void TestFileInfo::proxyFiltersAndSortsByName()
{
    const QString root = m_station.makeFolder(QStringLiteral("proxy"));
    OLM_FileInfo model;
    OLPM_FileInfo proxy;
    // The source is set while still empty, so the proxy has to pick up every row from the model's
    // insert signals.
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The order is deliberately unsorted, and tab.json must remain the first: it is source row 0,
    // which is removed below.
    for (const char *name : { "tab.json", "Cab.pdf", "zz.txt", "abc.log" }) {
        const QString file = m_station.writeFile(QStringLiteral("proxy/") + QLatin1String(name), "x");
        model.append(FileInfo::create(QFileInfo(file), root, QStringLiteral("P")));
    }
    // Reads the proxy row by row with role 257, "name", so the result shows both the filter and
    // the order.
    const auto names = [&proxy] {
        QStringList result;
        for (int row = 0; row < proxy.rowCount(); ++row)
            result << proxy.index(row, 0).data(257).toString();
        return result;
    };

    proxy.setSortField(QStringLiteral("name"));
    // Capital letters come before small ones in a case-sensitive comparison, which would put
    // Cab.pdf first.
    QCOMPARE(names(), (QStringList { "abc.log", "Cab.pdf", "tab.json", "zz.txt" }));
    // The value matches anywhere in the text and in either case: abc, Cab and tab contain "ab",
    // zz.txt does not.
    proxy.setFilterValue(QStringLiteral("name"), QStringLiteral("AB"));
    QCOMPARE(names(), (QStringList { "abc.log", "Cab.pdf", "tab.json" }));
    QCOMPARE(proxy.property("length").toInt(), 3);
    proxy.setSortOrder(Qt::DescendingOrder);
    QCOMPARE(names(), (QStringList { "tab.json", "Cab.pdf", "abc.log" }));
    QCOMPARE(proxy.header(0), QVariant(QStringLiteral("Name")));
    QVERIFY(!proxy.header(1).isValid());

    proxy.setFilterValue(QStringLiteral("fExt"), QStringLiteral("json"));
    QCOMPARE(names(), QStringList { "tab.json" });
    // Takes tab.json out of the source, the one row still shown, so the proxy must become empty
    // without a new filter call.
    model.removeAt(0);
    QCOMPARE(proxy.isEmpty(), 1);
    proxy.clearFilters();
    // Three of the four files are left, and zz.txt is visible again.
    QCOMPARE(proxy.length(), 3);
}

// The file browser shows a filtered list and opens the picked item.
void TestFileInfo::modelAndProxyInQml()
{
    // Needed for the App import and for FileInfo.CeFtFile in the QML below. It works whether or
    // not an earlier slot has registered the types.
    FileInfo::registerClass();
    const QString folder = m_station.makeFolder(QStringLiteral("qml"));
    OLM_FileInfo model;
    OLPM_FileInfo proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char *name : { "b.pdf", "a.pdf", "c.log" }) {
        const QString file = m_station.writeFile(QStringLiteral("qml/") + QLatin1String(name), "x");
        model.append(FileInfo::create(QFileInfo(file), folder, QStringLiteral("Q")));
    }
    proxy.setSortField(QStringLiteral("name"));

    // Declared after model and proxy and so destroyed before them. Context properties do not own
    // their objects, and the bindings must not outlive what they read.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("files"), &model);
    engine.rootContext()->setContextProperty(QStringLiteral("shown"), &proxy);
    QQmlComponent component(&engine);
    // "files" is the source model and "shown" the proxy. item(1) therefore counts in append order
    // (b, a, c) and picks a.pdf, whatever the proxy's sorting. The delegates read modelData.name,
    // and listed() joins their texts in the order of the Repeater.
    component.setData("import QtQuick 2.15\n"
                      "import App 1.0\n"
                      "Item {\n"
                      "    property string rows: ''\n"
                      "    property string picked: files.item(1).rlFFP\n"
                      "    property bool pickedIsFile: files.item(1).fType === FileInfo.CeFtFile\n"
                      "    property int modelLength: files.length\n"
                      "    property int shownLength: shown.length\n"
                      "    property int shownEmpty: shown.isEmpty\n"
                      "    property string sortField: shown.sortField\n"
                      "    property var header: shown.header(0)\n"
                      "    function descending() { shown.sortOrder = Qt.DescendingOrder }\n"
                      "    Repeater {\n"
                      "        id: repeater\n"
                      "        model: shown\n"
                      "        Item { property string text: modelData.name }\n"
                      "    }\n"
                      "    function listed() {\n"
                      "        var names = []\n"
                      "        for (var i = 0; i < repeater.count; ++i) names.push(repeater.itemAt(i).text)\n"
                      "        return names.join(',')\n"
                      "    }\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("picked").toString(), QStringLiteral("a.pdf"));
    QCOMPARE(root->property("pickedIsFile").toBool(), true);
    QCOMPARE(root->property("modelLength").toInt(), 3);
    QCOMPARE(root->property("shownLength").toInt(), 3);
    QCOMPARE(root->property("sortField").toString(), QStringLiteral("name"));
    QCOMPARE(root->property("header").toString(), QStringLiteral("Name"));

    // Asks the Repeater's delegates and not the proxy, so it shows what a view really displays.
    const auto listed = [&root] {
        QVariant names;
        QMetaObject::invokeMethod(root.get(), "listed", Q_RETURN_ARG(QVariant, names));
        return names.toString();
    };
    QCOMPARE(listed(), QStringLiteral("a.pdf,b.pdf,c.log"));

    // "PDF" finds the pdf files thanks to the case-insensitive filter. The new shownLength shows
    // that the proxy notifies QML bindings of a changed length.
    proxy.setFilterValue(QStringLiteral("fExt"), QStringLiteral("PDF"));
    QCOMPARE(root->property("shownLength").toInt(), 2);
    // Sets the order from QML, which must reach both the C++ getter and the delegates already
    // created.
    QVERIFY(QMetaObject::invokeMethod(root.get(), "descending"));
    QCOMPARE(proxy.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(listed(), QStringLiteral("b.pdf,a.pdf"));

    proxy.setFilterValue(QStringLiteral("name"), QStringLiteral("none"));
    QCOMPARE(root->property("shownEmpty").toInt(), 1);
}

// The test creates Qt Quick items, so it needs more than a plain core application.
QTEST_MAIN(TestFileInfo)
#include "tst_file_info.moc"
