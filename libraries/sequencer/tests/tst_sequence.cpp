/*
 * Exercises Sequence from the outside: its identity setters, the private working directory it
 * unpacks into, its list of constants and the ownership of its models once QML has seen them. The
 * tests build their own Sequence and share only a temporary directory and the path of a sentinel
 * directory, both set up before the first test. A test usually calls newProject() or
 * clearSequenceData() first, attaches signal spies afterwards, and then compares signal counts,
 * paths and model rows. Whether files outside the working directory survive is judged by keep.txt
 * in the sentinel.
 */
#include <sequencer/model/sequence.h>
#include "working_directory_sentinel.h"
#include <utilities/io/d_utilities_files.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Qt Test finds the tests through the meta-object and runs the private slots in order of
// declaration. A slot ending in _data is not a test itself: it fills the table for the slot of the
// same name, which then runs once per row.
class TestSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void setIdAndLabelComposeTheFileNames_data();
    void setIdAndLabelComposeTheFileNames();
    void identityThatCannotBePartOfAFileNameIsRefused_data();
    void identityThatCannotBePartOfAFileNameIsRefused();
    void otherSetters();
    void newProjectPreparesAPrivateWorkingDirectory();
    void twoSequencesOfOneUuidKeepTheirFilesApart();
    void uuidThatIsNoPlainNameIsRefused_data();
    void uuidThatIsNoPlainNameIsRefused();
    void withoutUuidNothingIsTouched();
    void prepareWorkingDirectoryStartsAfresh();
    void linkInPlaceOfTheWorkingDirectoryIsRemovedItself();
    void clearSequenceDataEmptiesTheSequence();
    void constantsOfAClearedSequence();
    void userConstantsComeFirst();
    void deletingAndEditingConstants();
    void qmlDoesNotOwnTheModels();

private:
    // Lives as long as the test object, so paths built from it stay valid across all tests.
    // QTemporaryDir deletes its contents on destruction.
    QTemporaryDir m_temp;
    // Directory holding keep.txt, which must survive whatever a Sequence does to its working
    // directory.
    QString m_sentinel;
};

void TestSequence::initTestCase()
{
    // An empty result means the set-up failed. The failing QVERIFY then makes Qt Test skip the
    // test functions, so none of them runs without the sentinel.
    m_sentinel = keepWorkingDirectoriesIn(m_temp);
    QVERIFY(!m_sentinel.isEmpty());
}

void TestSequence::cleanupTestCase()
{
    QDir(m_sentinel).removeRecursively();
}

void TestSequence::setIdAndLabelComposeTheFileNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("baseName");
    // The base name is id, version, label and status joined by underscores. Here "ab12" is
    // upper-cased to AB12, "My Seq 1" becomes my-seq-1, the version is 0 and the status T, giving
    // AB12_0_my-seq-1_T.
    QTest::newRow("converted") << "ab12" << "My Seq 1" << "AB12_0_my-seq-1_T";
    // Text already in its stored form must pass through the conversion unchanged.
    QTest::newRow("as stored") << "AB12" << "my-seq-1" << "AB12_0_my-seq-1_T";
}

void TestSequence::setIdAndLabelComposeTheFileNames()
{
    QFETCH(QString, id);
    QFETCH(QString, label);
    QFETCH(QString, baseName);
    Sequence sequence;
    sequence.newProject(m_temp.filePath(QStringLiteral("sequences")));
    QSignalSpy parameters(&sequence, &Sequence::sigParametersChanged);
    QSignalSpy version(&sequence, &Sequence::sigVersionChanged);

    QVERIFY(sequence.setId(id));
    QVERIFY(sequence.setLabel(label));
    // One emission of each signal per setter, so two setters give two of both.
    QCOMPARE(parameters.count(), 2);
    QCOMPARE(version.count(), 2);
    QCOMPARE(sequence.id(), QStringLiteral("AB12"));
    QCOMPARE(sequence.label(), QStringLiteral("my-seq-1"));
    QVERIFY(sequence.isValid());
    QCOMPARE(sequence.fileInfos().baseName, baseName);
    QCOMPARE(sequence.fileInfos().filePath, baseName + QStringLiteral(".seq"));

    // Setting the value already held still returns true but must not signal, so the counts stay at
    // 2. The comparison has to be with the converted value for this to hold in the "converted" row
    // too.
    QVERIFY(sequence.setId(QStringLiteral("AB12")));
    QVERIFY(sequence.setLabel(QStringLiteral("my-seq-1")));
    QCOMPARE(parameters.count(), 2);
    QCOMPARE(version.count(), 2);
}

void TestSequence::identityThatCannotBePartOfAFileNameIsRefused_data()
{
    QTest::addColumn<QString>("text");
    // The underscore separates the parts of the base name, the dot starts the extension and the
    // slash separates directories, while *, ? and [ ] are wildcards in file name patterns. Each
    // text doubles as the name of its row.
    for (const char *text : { "S*", "S?", "S[1]", "S_1", "S.1", "a/b" })
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestSequence::identityThatCannotBePartOfAFileNameIsRefused()
{
    QFETCH(QString, text);
    Sequence sequence;
    sequence.newProject(m_temp.filePath(QStringLiteral("sequences")));
    // Valid values go in first so that a refusal can be seen to leave them alone. The spy is
    // created after them and therefore counts only what the refused calls emit.
    QVERIFY(sequence.setId(QStringLiteral("S12")));
    QVERIFY(sequence.setLabel(QStringLiteral("door")));
    QSignalSpy parameters(&sequence, &Sequence::sigParametersChanged);

    QVERIFY(!sequence.setId(text));
    QVERIFY(!sequence.setLabel(text));
    QCOMPARE(parameters.count(), 0);
    QCOMPARE(sequence.fileInfos().baseName, QStringLiteral("S12_0_door_T"));
}

void TestSequence::otherSetters()
{
    Sequence sequence;
    QSignalSpy parameters(&sequence, &Sequence::sigParametersChanged);
    // Neither an empty text nor one that is no number may change the time or signal.
    sequence.setSequenceTime(QString());
    sequence.setSequenceTime(QStringLiteral("soon"));
    QCOMPARE(parameters.count(), 0);
    sequence.setSequenceTime(QStringLiteral("45"));
    QCOMPARE(sequence.sequenceTime(), 45);
    sequence.setStatus(QStringLiteral("V"));
    // Id and label are still empty here, but their separators remain: "" + "_0_" + "" + "_V" gives
    // "_0__V".
    QCOMPARE(sequence.fileInfos().baseName, QStringLiteral("_0__V"));
    sequence.setInfo(QStringLiteral("left door"));
    sequence.setReportTemplate(QStringLiteral("report.lrxml"));
    sequence.setPrinterName(QStringLiteral("office"));
    // Five effective changes: time, status, info, report template and printer. The two refused
    // times add nothing.
    QCOMPARE(parameters.count(), 5);
    sequence.setStatus(QStringLiteral("V"));
    sequence.setInfo(QStringLiteral("left door"));
    QCOMPARE(parameters.count(), 5);
    // Read by name through the meta-object, the way QML reaches them, so renaming a property
    // breaks this even if the C++ getters stay.
    QCOMPARE(sequence.property("status").toString(), QStringLiteral("V"));
    QCOMPARE(sequence.property("fullVersion").toString(), QStringLiteral("0"));
}

void TestSequence::newProjectPreparesAPrivateWorkingDirectory()
{
    Sequence sequence;
    QVERIFY(!sequence.isOpened());
    const QString sequences = m_temp.filePath(QStringLiteral("sequences"));
    QSignalSpy parameters(&sequence, &Sequence::sigParametersChanged);
    QSignalSpy version(&sequence, &Sequence::sigVersionChanged);
    QSignalSpy constants(&sequence, &Sequence::sigConstantsChanged);
    sequence.newProject(sequences);
    // A new project is set up silently. Counts cannot be negative, so a sum of 0 means that none
    // of the three signals was emitted.
    QCOMPARE(parameters.count() + version.count() + constants.count(), 0);
    QCOMPARE(sequence.constants()->rowCount(), 10);
    QVERIFY(sequence.isOpened());
    QVERIFY(!sequence.isValid());
    QCOMPARE(sequence.sequencesDirectory(), sequences);
    QVERIFY(Sequence::isAcceptedUuid(sequence.uuid()));

    const QString working = sequence.unpackedSequenceDirectoryPath();
    // A uuid in braces has 38 characters; mid(1, 36) drops the braces.
    const QString uuid = sequence.uuid().mid(1, 36);
    QCOMPARE(QFileInfo(working).dir().path(), QDir(privateStationFolder()).filePath(QStringLiteral("openedSequences")));
    // The directory name continues after the dash with a part that differs between Sequence
    // objects, so only the start can be compared.
    QVERIFY(QFileInfo(working).fileName().startsWith(uuid + QLatin1Char('-')));
    QCOMPARE(sequence.unpackedMediaDirectoryPath(), working + QStringLiteral("/media"));
    QCOMPARE(sequence.unpackedScriptsDirectoryPath(), working + QStringLiteral("/scripts"));
    QCOMPARE(sequence.unpackedToolBackupsDirectoryPath(), working + QStringLiteral("/toolBackups"));
    QCOMPARE(sequence.unpackedTemplatesDirectoryPath(), working + QStringLiteral("/templates"));
    QCOMPARE(sequence.sequenceFileNamePath(), working + QStringLiteral("/sequence.json"));
    QCOMPARE(sequence.getUnpackedDirectoryPathByType(QStringLiteral("scripts")), sequence.unpackedScriptsDirectoryPath());
    // The type is matched case-sensitively, and a type that is not recognised falls back to the
    // media directory.
    QCOMPARE(sequence.getUnpackedDirectoryPathByType(QStringLiteral("Scripts")), sequence.unpackedMediaDirectoryPath());
    QCOMPARE(sequence.property("mediaDir").toString(), sequence.unpackedMediaDirectoryPath());

    QVERIFY(QFileInfo(sequence.unpackedMediaDirectoryPath()).isDir());
    QVERIFY(QFileInfo(sequence.unpackedScriptsDirectoryPath()).isDir());
    QVERIFY(QFileInfo(sequence.unpackedToolBackupsDirectoryPath()).isDir());
    // The templates path is known from the start, but preparing the directory does not create it.
    QVERIFY(!QFileInfo::exists(sequence.unpackedTemplatesDirectoryPath()));
}

void TestSequence::twoSequencesOfOneUuidKeepTheirFilesApart()
{
    Sequence running;
    running.newProject(m_temp.filePath(QStringLiteral("sequences")));
    // This file stands for the data of a sequence in use. Preparing a directory empties it, so the
    // file would vanish if the second object shared the path.
    QFile media(running.unpackedMediaDirectoryPath() + QStringLiteral("/a.png"));
    QVERIFY(media.open(QIODevice::WriteOnly));
    media.close();

    Sequence editor;
    QVERIFY(editor.setUuid(running.uuid()));
    QVERIFY(editor.prepareWorkingDirectory());
    QVERIFY(editor.unpackedSequenceDirectoryPath() != running.unpackedSequenceDirectoryPath());
    QVERIFY(media.exists());
}

void TestSequence::uuidThatIsNoPlainNameIsRefused_data()
{
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("accepted");
    // Below "openedSequences" the first ".." leads to the private station folder and the second
    // one out of it.
    QTest::newRow("climbs out") << "{../../victim}" << false;
    QTest::newRow("parent") << "{..}" << false;
    QTest::newRow("sub-directory") << "{a/b}" << false;
    QTest::newRow("dot") << "{ab.cd}" << false;
    QTest::newRow("empty") << "{}" << false;
    QTest::newRow("no braces") << "1234" << false;
    QTest::newRow("nothing") << "" << false;
    // Accepted text need not have the full length of a uuid.
    QTest::newRow("short") << "{1234}" << true;
    QTest::newRow("uuid") << "{9d2c4a10-7b7e-4f38-9a51-0c6a1b2e3f40}" << true;
}

void TestSequence::uuidThatIsNoPlainNameIsRefused()
{
    QFETCH(QString, uuid);
    QFETCH(bool, accepted);
    Sequence sequence;
    sequence.newProject(m_temp.filePath(QStringLiteral("sequences")));
    const QString before = sequence.uuid();
    QCOMPARE(sequence.setUuid(uuid), accepted);
    // A refused uuid leaves the one from newProject() in place, which is why
    // prepareWorkingDirectory() must succeed in every row.
    QCOMPARE(sequence.uuid(), accepted ? uuid : before);
    QVERIFY(sequence.prepareWorkingDirectory());
    QVERIFY(QFileInfo::exists(m_sentinel + QStringLiteral("/keep.txt")));
    // Whatever the uuid, the directory made afresh is one level below "openedSequences".
    const QString working = QDir::cleanPath(sequence.unpackedSequenceDirectoryPath());
    // cleanPath() folds any ".." in the path, so a name that climbed out would show up here as a
    // different parent.
    QCOMPARE(QFileInfo(working).dir().path(), QDir::cleanPath(QDir(privateStationFolder()).filePath(QStringLiteral("openedSequences"))));
    QVERIFY(!QFileInfo(working).fileName().startsWith(QLatin1Char('.')));
    if (accepted) {
        // Dropping the first and last character removes the braces at any length: "{1234}" has 6
        // characters, 4 remain, and the name must start with "1234-".
        QVERIFY(QFileInfo(sequence.unpackedSequenceDirectoryPath())
                    .fileName()
                    .startsWith(uuid.mid(1, uuid.size() - 2) + QLatin1Char('-')));
    }
}

void TestSequence::withoutUuidNothingIsTouched()
{
    Sequence sequence;
    QVERIFY(sequence.unpackedSequenceDirectoryPath().isEmpty());
    QVERIFY(sequence.unpackedMediaDirectoryPath().isEmpty());
    QVERIFY(sequence.sequenceFileNamePath().isEmpty());
    // With an empty uuid, a carelessly joined path would be this parent directory itself. It is
    // created first so that its survival proves something.
    const QString opened = QDir(privateStationFolder()).filePath(QStringLiteral("openedSequences"));
    QVERIFY(QDir().mkpath(opened));
    QVERIFY(!sequence.prepareWorkingDirectory());
    QVERIFY(QFileInfo(opened).isDir());
}

void TestSequence::prepareWorkingDirectoryStartsAfresh()
{
    Sequence sequence;
    sequence.newProject(m_temp.filePath(QStringLiteral("sequences")));
    const QString stale = sequence.unpackedScriptsDirectoryPath() + QStringLiteral("/old.py");
    QFile file(stale);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Made by hand because preparing does not create it; its absence afterwards shows that the
    // whole directory was emptied, not just the scripts.
    QVERIFY(QDir().mkpath(sequence.unpackedTemplatesDirectoryPath()));
    QVERIFY(sequence.prepareWorkingDirectory());
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(!QFileInfo::exists(sequence.unpackedTemplatesDirectoryPath()));
    QVERIFY(QFileInfo(sequence.unpackedScriptsDirectoryPath()).isDir());
}

void TestSequence::linkInPlaceOfTheWorkingDirectoryIsRemovedItself()
{
    Sequence sequence;
    sequence.newProject(m_temp.filePath(QStringLiteral("sequences")));
    const QString working = sequence.unpackedSequenceDirectoryPath();
    // QFile::link() does not overwrite an existing entry, so the real directory has to go first.
    QVERIFY(QDir(working).removeRecursively());
    QVERIFY(QFile::link(m_sentinel, working));

    QVERIFY(sequence.prepareWorkingDirectory());
    // The link must be removed without being followed. Deleting through it would take keep.txt
    // along, and leaving it in place would create the new media directory inside the sentinel,
    // which the last check excludes.
    QVERIFY(QFileInfo::exists(m_sentinel + QStringLiteral("/keep.txt")));
    QVERIFY(!QFileInfo(working).isSymLink());
    QVERIFY(QFileInfo(sequence.unpackedMediaDirectoryPath()).isDir());
    QVERIFY(!QFileInfo::exists(m_sentinel + QStringLiteral("/media")));
}

void TestSequence::clearSequenceDataEmptiesTheSequence()
{
    Sequence sequence;
    sequence.newProject(m_temp.filePath(QStringLiteral("sequences")));
    const QString uuid = sequence.uuid();
    sequence.setId(QStringLiteral("S12"));
    sequence.setLabel(QStringLiteral("door"));
    sequence.setStatus(QStringLiteral("V"));
    sequence.setInfo(QStringLiteral("info"));
    sequence.setSequenceTime(QStringLiteral("30"));
    sequence.addConstant(QStringLiteral("X"), QStringLiteral("1"));

    QSignalSpy parameters(&sequence, &Sequence::sigParametersChanged);
    sequence.clearSequenceData();
    QCOMPARE(parameters.count(), 0);
    // Current and previous file infos agree after clearing, so the emptied state counts as
    // unchanged.
    QCOMPARE(sequence.fileInfos(), sequence.previousFileInfos());
    QCOMPARE(sequence.status(), QStringLiteral("T"));
    QVERIFY(sequence.id().isEmpty());
    QVERIFY(sequence.info().isEmpty());
    QCOMPARE(sequence.sequenceTime(), 0);
    QCOMPARE(sequence.getFullVersion(), QStringLiteral("0"));
    QVERIFY(!sequence.versionAlreadyChanged());
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdNoDiff);
    QVERIFY(!sequence.hasChangedSinceLoad());
    // The added X is gone and the ten built-in constants are back.
    QCOMPARE(sequence.constants()->rowCount(), 10);
    // Clearing keeps the uuid and with it the working directory on disk.
    QCOMPARE(sequence.uuid(), uuid);
    QVERIFY(QFileInfo(sequence.unpackedMediaDirectoryPath()).isDir());
}

void TestSequence::constantsOfAClearedSequence()
{
    Sequence sequence;
    // A newly constructed Sequence has no constants, not even the built-in ones;
    // clearSequenceData() or newProject() fills them in.
    QCOMPARE(sequence.constants()->rowCount(), 0);
    sequence.clearSequenceData();
    ConstantsModel *constants = sequence.constants();
    // The order matters as well: rows are compared one by one, and row 6 is read below as
    // SEQUENCE_STATE.
    const QStringList names { "JOB_ID", "JOB_ID_INPUT", "JOB_NAME", "JOB_DESCRIPTION", "JOB_VERSION",
        "SERIAL_NUMBER", "SEQUENCE_STATE", "LAST_STEP_STATE", "USER_NAME", "HALVO_NAME" };
    QCOMPARE(constants->rowCount(), names.size());
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(constants->data(constants->index(row), ConstantsModel::NameRole).toString(), names.at(row));
        QCOMPARE(constants->data(constants->index(row), ConstantsModel::TypeRole).toString(),
            QStringLiteral("nonEditable"));
    }
    QCOMPARE(constants->data(constants->index(6), ConstantsModel::ValueRole).toString(),
        QStringLiteral("sequenceState"));
    // Built-in constants are neither exported to JSON nor offered for editing, yet they occupy
    // their names. Names are compared case-sensitively, so "job_id" is still free.
    QVERIFY(constants->toJson().isEmpty());
    QCOMPARE(sequence.getEditableConstants()->rowCount(), 0);
    QVERIFY(!sequence.isThisVariableAvailable(QStringLiteral("JOB_ID")));
    QVERIFY(sequence.isThisVariableAvailable(QStringLiteral("job_id")));
}

void TestSequence::userConstantsComeFirst()
{
    Sequence sequence;
    sequence.clearSequenceData();
    // The testers watch the model signals during the insertions below and report any inconsistency
    // as a test failure, so they must exist before the first addConstant().
    QAbstractItemModelTester constantsTester(sequence.constants(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester editableTester(
        sequence.getEditableConstants(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changed(&sequence, &Sequence::sigConstantsChanged);
    sequence.addConstant(QStringLiteral("b"), QStringLiteral("1"));
    sequence.addConstant(QStringLiteral("A"), QStringLiteral("2"));
    // A duplicate name is not rejected: it gets its own row and its own signal.
    sequence.addConstant(QStringLiteral("A"), QStringLiteral("3"));
    QCOMPARE(changed.count(), 3);

    ConstantsModel *constants = sequence.constants();
    QCOMPARE(constants->rowCount(), 13);
    QCOMPARE(constants->data(constants->index(0), ConstantsModel::NameRole).toString(), QStringLiteral("b"));
    QCOMPARE(constants->data(constants->index(1), ConstantsModel::NameRole).toString(), QStringLiteral("A"));
    // Rows 0 to 2 hold the user's constants in order of insertion, and the ten built-in ones
    // follow, 13 in all.
    QCOMPARE(constants->data(constants->index(3), ConstantsModel::NameRole).toString(), QStringLiteral("JOB_ID"));
    // A JSON object holds one value per key, so the later "A" with 3 replaces the one with 2.
    QCOMPARE(constants->toJson(), (QJsonObject { { "A", "3" }, { "b", "1" } }));

    QSortFilterProxyModel *editable = sequence.getEditableConstants();
    QCOMPARE(editable->rowCount(), 3);
    // Inserted as b, A, A; sorting by name gives A, A, b.
    editable->sort(0);
    QCOMPARE(editable->data(editable->index(0, 0), ConstantsModel::NameRole).toString(), QStringLiteral("A"));
    QCOMPARE(editable->data(editable->index(2, 0), ConstantsModel::NameRole).toString(), QStringLiteral("b"));
}

void TestSequence::deletingAndEditingConstants()
{
    Sequence sequence;
    sequence.clearSequenceData();
    sequence.addConstant(QStringLiteral("X"), QStringLiteral("1"));
    ConstantsModel *constants = sequence.constants();
    QAbstractItemModelTester tester(constants, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QVERIFY(!constants->getItem(-1).isValid());
    QVERIFY(!constants->getItem(constants->rowCount()).isValid());
    const QVariantMap item = constants->getItem(0).toMap();
    // QVariantMap keeps its keys sorted, so this list does not depend on the order in which the
    // model fills the map.
    QCOMPARE(QStringList(item.keys()), (QStringList { "name", "type", "uid", "value" }));
    const QString uid = item.value(QStringLiteral("uid")).toString();

    QSignalSpy changed(&sequence, &Sequence::sigConstantsChanged);
    sequence.editConstant(uid, QStringLiteral("X"), QStringLiteral("7"));
    QCOMPARE(constants->toJson(), (QJsonObject { { "X", "7" } }));
    QVERIFY(constants->setData(constants->index(0), QStringLiteral("Y"), ConstantsModel::NameRole));
    // The type cannot be changed through setData(), and a row beyond the end is refused; the JSON
    // below must show only the new name.
    QVERIFY(!constants->setData(constants->index(0), QStringLiteral("editable"), ConstantsModel::TypeRole));
    QVERIFY(!constants->setData(constants->index(99), QStringLiteral("Z"), ConstantsModel::NameRole));
    QCOMPARE(constants->toJson(), (QJsonObject { { "Y", "7" } }));

    sequence.deleteConstant(QStringLiteral("{no-such-uid}"));
    QCOMPARE(constants->rowCount(), 11);
    // The user's constant occupies row 0, so row 1 is JOB_ID. It can be deleted by uid like any
    // other, which frees its name.
    const QString jobId = constants->getItem(1).toMap().value(QStringLiteral("uid")).toString();
    sequence.deleteConstant(jobId);
    QCOMPARE(constants->rowCount(), 10);
    QVERIFY(sequence.isThisVariableAvailable(QStringLiteral("JOB_ID")));
    // Three matches the changes that took effect: the edit, the renaming and the deletion of
    // JOB_ID. The refused calls and the unknown uid add nothing.
    QCOMPARE(changed.count(), 3);
}

void TestSequence::qmlDoesNotOwnTheModels()
{
    // Declared before the engine and so destroyed after it; the context never outlives the object
    // it refers to.
    auto sequence = std::make_unique<Sequence>();
    sequence->clearSequenceData();
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("sequence"), sequence.get());
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\n"
                      "QtObject {\n"
                      "    property int constants: sequence.constants.rowCount()\n"
                      "    property int editable: sequence.editableConstants.rowCount()\n"
                      "    Component.onCompleted: { var c = sequence.constants; var e = sequence.editableConstants; }\n"
                      "}\n",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    // create() returns null when the QML has an error, and errorString() then tells why.
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("constants").toInt(), 10);
    // The QML object must go before the collection, otherwise its references could keep the models
    // alive and the test would prove nothing.
    root.reset();

    // QPointer turns null when its object is deleted, so a lost model shows up as a failed check
    // instead of a dangling pointer.
    const QPointer<QObject> constants = sequence->constants();
    const QPointer<QObject> editable = sequence->getEditableConstants();
    engine.collectGarbage();
    // The engine deletes the objects it owns with deleteLater(), and no event loop runs here, so
    // the deferred deletions have to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(constants);
    QVERIFY(editable);
    QCOMPARE(QQmlEngine::objectOwnership(constants), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(editable), QQmlEngine::CppOwnership);
    QCOMPARE(QQmlEngine::objectOwnership(sequence.get()), QQmlEngine::CppOwnership);
}

// Creates a QCoreApplication, so the tests run without a display. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSequence)
#include "tst_sequence.moc"
