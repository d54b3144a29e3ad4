// Saving and quitting in the sequence editor, over real sequence files: the
// version each kind of change leads to, the questions and their answers,
// the files a save leaves in the sequences directory (read back with
// python3's zipfile), failed saves and the quit flow.

#include <utilities/io/d_utilities_files.h>
#include <station/sequence_editor/tests/sequence_archive_reader.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>

#include <access_management/access_control_manager.h>
#include <test_support/log_capture.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/sequence_file_infos.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Picks the single edit that makeChange() applies, and with it the path a save takes. From version
// 3, None rewrites version 3 and Major writes version 4. Minor first asks whether to go to 4 or
// 3.1, and Micro keeps version 3 under the new status.
enum class Change {
    None,
    //! A step parameter that no rule softens.
    Major,
    //! A step's description.
    Minor,
    //! The status alone.
    Micro,
};

// Archive base names read identifier, version, label, status: here "AB12", 3, "body", "T". init()
// writes this file beside version 2, so the tests that raise its version expect 4.
const QString c_opened = QStringLiteral("AB12_3_body_T");

// The order is part of what is tested, since userResponse() takes the index of the chosen entry: 0
// leads to version 4, 1 to revision 3.1, and 2 leaves the files as they were.
const QStringList c_minorChoices { "SequenceEditor_save_and_update", "SequenceEditor_save_in_current_revision",
    "_Cancel" };
const QStringList c_minorIcons { "icon-angle-double-up", "icon-angle-up", "icon-cancel" };
// Index 0 keeps the archives of the old identity and index 1 removes them. This question has no
// cancel entry, unlike the other three lists.
const QStringList c_identityChoices { "SequenceGraph_Copy__keep_original_",
    "SequenceGraph_Replace__delete_history_" };
const QStringList c_identityIcons { "icon-clone", "icon-trash" };
// Index 0 saves and then quits, 1 quits and drops the edits, 2 stays in the editor.
const QStringList c_quitChoices { "SequenceGraph_Save_and_quit", "SequenceGraph_Quit_without_saving", "_Cancel" };
const QStringList c_quitIcons { "icon-floppy", "icon-logout", "icon-cancel" };
// With no save entry the indexes shift by one against c_quitChoices: 0 now quits without saving
// and 1 cancels. The same answer number therefore means something else in the two quit questions.
const QStringList c_unsavableQuitChoices { "SequenceGraph_Quit_without_saving", "_Cancel" };
const QStringList c_unsavableQuitIcons { "icon-logout", "icon-cancel" };

//! The signals of one editor, caught from the start.
struct EditorSpies
{
    // A QSignalSpy records only what is emitted after it is built. The tests create this after
    // open() or newProject(), so the counts start at zero for the step under test.
    explicit EditorSpies(SequenceGraph &editor)
        : questions(&editor, &SequenceGraph::sigAskUserChoice)
        , saved(&editor, &SequenceGraph::sigSaveCompleted)
        , quit(&editor, &SequenceGraph::sigQuitCompleted)
        , busy(&editor, &SequenceGraph::sigBusyStateChanged)
    {
    }

    // The count is the total since construction, not the number of new questions: the second
    // question of a test is awaited with 2. The wait ends at count or above, and the equality
    // check then turns a surplus question into a failure.
    bool waitForQuestion(int count = 1)
    {
        return StationTest::waitUntil([&] { return questions.count() >= count; }) && questions.count() == count;
    }
    // The signal's arguments are compared in order: type, message, choices, icons. The types seen
    // here are 0 for quitting, 1 for a minor change and 2 for a changed identity. The index must
    // already be recorded, so callers check or await the count first. A failed QCOMPARE returns
    // from this helper alone; the calling test is marked failed but runs on.
    void verifyQuestion(int index, int type, const QString &message, const QStringList &choices,
        const QStringList &icons) const
    {
        const QList<QVariant> question = questions.at(index);
        QCOMPARE(question.at(0).toInt(), type);
        QCOMPARE(question.at(1).toString(), message);
        QCOMPARE(question.at(2).toStringList(), choices);
        QCOMPARE(question.at(3).toStringList(), icons);
    }

    QSignalSpy questions;
    QSignalSpy saved;
    QSignalSpy quit;
    QSignalSpy busy;
};

} // namespace

// Lets Change travel through QVariant, which addColumn<Change>() and QFETCH need. The macro
// specialises a template of the global namespace, so it has to stand outside the anonymous
// namespace above.
Q_DECLARE_METATYPE(Change)

class TestSequenceGraphSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Qt Test pairs functions by name: the one ending in _data fills a table, and the one without
    // the suffix then runs once per row. init() runs before each of those rows, so no row sees the
    // files of another.
    void savesByChangeLevel_data();
    void savesByChangeLevel();
    void newSequenceFirstSave_data();
    void newSequenceFirstSave();
    void secondSaveRewritesTheNewVersion();
    void fifthVersionLeavesTheThreeHighest();
    void minorChangeQuestion_data();
    void minorChangeQuestion();
    void minorChangeAfterSavingInTheCurrentRevision();
    void minorChangeWithANewStatusKeepsTheOldStatus_data();
    void minorChangeWithANewStatusKeepsTheOldStatus();
    void identityChangeQuestion_data();
    void identityChangeQuestion();
    void unsavableIdentityIsRefused_data();
    void unsavableIdentityIsRefused();
    void identityEditedDuringTheQuestionIsRefused_data();
    void identityEditedDuringTheQuestionIsRefused();
    void failedSaveKeepsThePreviousVersion_data();
    void failedSaveKeepsThePreviousVersion();
    void saveWithoutSequencesDirectoryIsRefused();
    void quit_data();
    void quit();
    void quitAsksAboutAnEditNotYetChecked_data();
    void quitAsksAboutAnEditNotYetChecked();
    void quitAfterSavingOnlyTheWorkingCopy_data();
    void quitAfterSavingOnlyTheWorkingCopy();
    void saveAndQuitThenMinorQuestionCancelled();
    void failedSaveAndQuitStaysOpen();
    void answerWithoutQuestionIsLogged();
    void forceResetWhileAQuestionIsPending();

private:
    // Gives the helpers the editor's private object, through which they set the sequences
    // directory, edit nodes and run the change check without any form.
    static SequenceGraphPrivate &state(SequenceGraph &editor) { return *editor.d; }

    QString sequencesDirectory() const { return m_temp.filePath(QStringLiteral("sequences")); }
    QString archive(const QString &baseName) const
    {
        // Takes the name without its suffix, so baseName of the sequence's file infos can be
        // passed straight in.
        return QDir(sequencesDirectory()).filePath(baseName + QStringLiteral(".seq"));
    }
    QStringList archives() const
    {
        return QDir(sequencesDirectory()).entryList({ QStringLiteral("*.seq") }, QDir::Files, QDir::Name);
    }
    //! Every file of the sequences directory, hidden ones included: nothing half-written stays.
    QStringList allFiles() const
    {
        // QDir::Files leaves folders out, so the folder called "AB12_4_body_T.seq" that the
        // failing saves run into is not listed. The result is sorted by name, and lists compared
        // with it must be in that order too.
        return QDir(sequencesDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    //! A refused or failed save: reported so, and the sequences directory as it was.
    void verifyRefusedSave(const SequenceGraph &editor, const EditorSpies &spies, const QStringList &filesBefore,
        const QByteArray &openedBefore) const
    {
        // Expects exactly one save result since the spies were built, so this fits only a test
        // that has finished a single save.
        QCOMPARE(spies.saved.count(), 1);
        QCOMPARE(spies.saved.at(0).at(0).toBool(), false);
        QVERIFY(!editor.isBusy());
        QCOMPARE(allFiles(), filesBefore);
        QCOMPARE(bytesOf(archive(c_opened)), openedBefore);
    }
    // A file that can't be opened gives an empty array. An archive that was removed therefore
    // differs from the bytes taken before the save, and the comparison fails as it should.
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    //! Writes the archive "<baseName>.seq": "link in" → tightening step "{t1}" → "link out".
    bool writeVersion(const QString &baseName);
    //! Opens "<baseName>.seq" in \a editor as the file panel's Edit does.
    bool open(SequenceGraph &editor, const QString &baseName);
    //! Makes \a change in the open sequence and re-evaluates the change level, as the forms do after an edit.
    static void makeChange(SequenceGraph &editor, Change change, bool reevaluated = true);
    static void reevaluate(SequenceGraph &editor);

    //! {"names": [...], "json": <sequence.json>} of an archive, read by python3.
    static QJsonObject inspect(const QString &path);
    // The first element of sequence.json holds the data of the whole sequence, such as version,
    // author and status; steps are found by stepObject(). If the archive could not be read, the
    // lookups end in an empty object, and the caller's comparison fails instead of the program
    // crashing.
    static QJsonObject generalObject(const QString &path)
    {
        return inspect(path).value(QStringLiteral("json")).toArray().at(0).toObject();
    }
    static QJsonObject stepObject(const QString &path, const QString &id);

    // Holds everything the tests write under it: "sequences", "staging", "tmp" and the obstacles
    // of single tests. The destructor removes the tree.
    QTemporaryDir m_temp;
};

void TestSequenceGraphSave::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The opened sequences' working copies land under the temporary directory.
    QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("tmp"))));
    // On Unix QDir::tempPath() reads this variable, so it must be set before the first sequence is
    // opened. The check below confirms that the redirection took effect; m_temp itself already
    // exists and does not move.
    qputenv("TMPDIR", QFile::encodeName(m_temp.filePath(QStringLiteral("tmp"))));
    QVERIFY(QDir::tempPath().startsWith(m_temp.path()));
}

void TestSequenceGraphSave::init()
{
    // Removes folders as well as files, so an obstacle left by a failing save can't block the next
    // row. The start is then the same each time: versions 2 and 3 of AB12, label "body", status
    // "T".
    QDir(sequencesDirectory()).removeRecursively();
    QVERIFY(QDir().mkpath(sequencesDirectory()));
    QVERIFY(writeVersion(QStringLiteral("AB12_2_body_T")));
    QVERIFY(writeVersion(c_opened));
    // Must come after the writeVersion() calls, which switch the user to "fixture". An archive
    // whose author is "alice" was therefore written by the editor under test and not by the
    // fixture.
    AccessControlManager::getInstance(QString())->loadEditorUser(QStringLiteral("alice"));
}

bool TestSequenceGraphSave::writeVersion(const QString &baseName)
{
    // The identifier, label and status of the new sequence come from the requested name itself. An
    // empty map means the name could not be split, and the function then returns false.
    const QVariantMap parts = decomposeSequenceFileName(baseName + QStringLiteral(".seq"));
    const QString staging = m_temp.filePath(QStringLiteral("staging"));
    // The folder is shared by all calls, so it is emptied first; otherwise files of the version
    // written before could remain in it.
    QDir(staging).removeRecursively();
    if (parts.isEmpty() || !QDir().mkpath(staging))
        return false;
    // This user stays loaded after the call. A test that writes further versions and then cares
    // about the author has to load its own user again.
    AccessControlManager::getInstance(QString())->loadEditorUser(QStringLiteral("fixture"));

    Sequence sequence;
    Graph graph(1000);
    QMap<std::string, NodeInfo *> nodes;
    // Registers a node in both structures that saveFile() receives: the map from id to node data
    // and the graph's vertex of the same id. The edges below refer to these ids, so the nodes are
    // added first.
    const auto add = [&](const QString &id, const QString &type, const QString &label) {
        auto *node = new NodeInfo(id, type, label, &sequence);
        nodes.insert(id.toStdString(), node);
        graph.addVertex(id.toUtf8());
        return node;
    };
    sequence.newProject(staging);
    sequence.setId(parts.value(QStringLiteral("sequenceId")).toString());
    sequence.setLabel(parts.value(QStringLiteral("sequenceName")).toString());
    sequence.setStatus(parts.value(QStringLiteral("status")).toString());
    add(QStringLiteral("link in"), QStringLiteral("link in"), QStringLiteral("start"));
    NodeInfo *step = add(QStringLiteral("{t1}"), QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    add(QStringLiteral("link out"), QStringLiteral("link out"), QStringLiteral("end"));
    step->setNodeData(QStringLiteral("sequenceType"), QStringLiteral("sequential"));
    step->createAction(QVariantMap { { QStringLiteral("label"), QStringLiteral("A-1") } });
    graph.insertEdge("link in", "{t1}", 0);
    graph.insertEdge("{t1}", "link out", 0);
    // Runs once whatever version baseName asks for. The version in the archive's name comes from
    // the rename below.
    sequence.incrementMajorVersion();

    // The sequence picks its own file name when saving, and the rename moves the archive to the
    // requested one. QFile::rename() refuses to overwrite, so writing a version that is already
    // there returns false.
    const bool saved = sequence.saveFile(graph, nodes, WorkspaceProperties(), QString(), true)
        && QFile::rename(sequence.fileInfos().filePath, archive(baseName));
    // The nodes were created with a pointer to the local sequence, so they are deleted while it
    // still exists, and on the failure path as well.
    qDeleteAll(nodes);
    return saved;
}

bool TestSequenceGraphSave::open(SequenceGraph &editor, const QString &baseName)
{
    SequenceGraphPrivate &d = state(editor);
    SequenceFileInfos infos;
    if (!infos.setFilePath(archive(baseName)))
        return false;
    // Saves go to this directory. Without it they are refused, as
    // saveWithoutSequencesDirectoryIsRefused() shows.
    d.m_sequencesDirectory = sequencesDirectory();
    DErrorInfo error;
    // setProject() fills the graph model and the node map. The check for "{t1}" is what allows
    // makeChange() to use that node without testing the pointer.
    return d.m_sequence.setProject(sequencesDirectory(), infos, d.m_graphModel, d.m_nodes, error)
        && d.m_nodes.contains("{t1}");
}

// With reevaluated set to false the data changes but the editor's change flags stay as they were,
// which is the state between a form's write and the next check. It also lets two edits be combined
// before a single check.
void TestSequenceGraphSave::makeChange(SequenceGraph &editor, Change change, bool reevaluated)
{
    SequenceGraphPrivate &d = state(editor);
    NodeInfo *step = d.m_nodes.value("{t1}");
    switch (change) {
    case Change::None:
        break;
    case Change::Major:
        step->setNodeData(QStringLiteral("sequenceType"), QStringLiteral("parallel"));
        break;
    case Change::Minor:
        step->setNodeData(QStringLiteral("info"), QStringLiteral("check the seal"));
        break;
    case Change::Micro:
        // The fixtures used with this edit have status "T", so "V" is a real change. It shows in
        // the file name: AB12_3_body_T becomes AB12_3_body_V.
        d.m_sequence.setStatus(QStringLiteral("V"));
        break;
    }
    if (reevaluated)
        reevaluate(editor);
}

void TestSequenceGraphSave::reevaluate(SequenceGraph &editor)
{
    // Runs the check over the current graph, nodes and workspace properties. projectHasChanges()
    // and the queries for the single levels reflect an edit only after this, or after a request
    // that runs the check itself.
    SequenceGraphPrivate &d = state(editor);
    d.m_sequence.checkChanges(d.m_graphModel, d.m_nodes, d.m_workspaceProperties);
}

QJsonObject TestSequenceGraphSave::inspect(const QString &path)
{
    return SequenceEditorTest::readSequenceArchive(path);
}

QJsonObject TestSequenceGraphSave::stepObject(const QString &path, const QString &id)
{
    // Searches the whole array by id. An unknown id yields an empty object, whose values read as
    // empty strings, so a missing step shows up as a failed comparison.
    const QJsonArray document = inspect(path).value(QStringLiteral("json")).toArray();
    for (const QJsonValue &element : document) {
        if (element.toObject().value(QStringLiteral("id")).toString() == id)
            return element.toObject();
    }
    return QJsonObject();
}

void TestSequenceGraphSave::savesByChangeLevel_data()
{
    QTest::addColumn<Change>("change");
    // Tells whether the change check ran between the edit and the save. When false, the flags
    // still say "no changes" as the save is requested.
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("files");
    // The version as getFullVersion() writes it: "3" for a plain version, "3.1" once a revision
    // has been saved in it.
    QTest::addColumn<QString>("fullVersion");
    // Tells whether the save raised the version during this opening. Rewriting version 3 or
    // changing only its status does not count.
    QTest::addColumn<bool>("versionChanged");

    QTest::newRow("unchanged: written again, same version")
        << Change::None << true << c_opened << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" } << "3" << false;
    QTest::newRow("major: next version, the opened one stays")
        << Change::Major << true << "AB12_4_body_T"
        << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" } << "4" << true;
    // The Save button may come before the edit was re-evaluated: the version follows what is written.
    QTest::newRow("major, not yet re-evaluated: next version all the same")
        << Change::Major << false << "AB12_4_body_T"
        << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" } << "4" << true;
    // The status is part of the name, so the save produces a new file and takes away the one under
    // the old status. Version 2 has status "T" as well and stays.
    QTest::newRow("status only: same version under the new status, the old file goes")
        << Change::Micro << true << "AB12_3_body_V" << QStringList { "AB12_2_body_T.seq", "AB12_3_body_V.seq" } << "3"
        << false;
}

void TestSequenceGraphSave::savesByChangeLevel()
{
    QFETCH(Change, change);
    QFETCH(bool, checked);
    QFETCH(QString, written);
    QFETCH(QStringList, files);
    QFETCH(QString, fullVersion);
    QFETCH(bool, versionChanged);

    const QByteArray opened = bytesOf(archive(c_opened));
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    makeChange(editor, change, checked);
    // An edit that was not checked is still invisible here, so all three queries answer false in
    // that row. The levels exclude each other: a major edit does not also count as micro.
    QCOMPARE(editor.projectHasChanges(), checked && change != Change::None);
    QCOMPARE(editor.projectHasMajorChanges(), checked && change == Change::Major);
    QCOMPARE(editor.projectHasMicroChanges(), checked && change == Change::Micro);

    // A save that needs no question is finished when this call returns. The results can be read at
    // once, and the busy signal is not emitted at all.
    editor.requestSave();
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), true);
    QCOMPARE(spies.questions.count(), 0);
    QCOMPARE(spies.busy.count(), 0);
    QVERIFY(!editor.isBusy());

    QCOMPARE(archives(), files);
    QCOMPARE(allFiles(), files);
    const Sequence &sequence = *editor.sequence();
    QCOMPARE(sequence.getFullVersion(), fullVersion);
    QCOMPARE(sequence.versionAlreadyChanged(), versionChanged);
    QCOMPARE(sequence.fileInfos().baseName, written);
    // What was written is the new reference: nothing is left to save.
    QVERIFY(!editor.projectHasChanges());

    const QJsonObject contents = inspect(archive(written));
    QVERIFY(contents.value(QStringLiteral("names")).toVariant().toStringList().contains(QStringLiteral("sequence.json")));
    const QJsonObject general = generalObject(archive(written));
    // Reading the version with toInt() works because the rows of this table have no revision part;
    // "3.1" would convert to 0.
    QCOMPARE(general.value(QStringLiteral("version")).toInt(), fullVersion.toInt());
    QCOMPARE(general.value(QStringLiteral("author")).toString(), QStringLiteral("alice"));
    // The status is the last character of the base name, for example "V" in "AB12_3_body_V".
    QCOMPARE(general.value(QStringLiteral("status")).toString(), written.right(1));
    QCOMPARE(stepObject(archive(written), QStringLiteral("{t1}")).value(QStringLiteral("sequenceType")).toString(),
        QLatin1String(change == Change::Major ? "parallel" : "sequential"));
    // Only the two major rows get here. The unchanged row writes the opened file itself, and the
    // status row removes it.
    if (written != c_opened && QFileInfo::exists(archive(c_opened)))
        QCOMPARE(bytesOf(archive(c_opened)), opened);
}

void TestSequenceGraphSave::newSequenceFirstSave_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("written");

    QTest::newRow("a new identity starts at version 1") << "EF56" << "EF56_1_body_T";
    // An archive of the same identity is never replaced by a new sequence.
    QTest::newRow("an identity already on disk goes above it") << "AB12" << "AB12_4_body_T";
}

void TestSequenceGraphSave::newSequenceFirstSave()
{
    QFETCH(QString, id);
    QFETCH(QString, written);
    const QStringList before = allFiles();
    const QByteArray opened = bytesOf(archive(c_opened));

    SequenceGraph editor;
    // open() is not used for a new sequence, so the directory it would set has to be given here.
    state(editor).m_sequencesDirectory = sequencesDirectory();
    editor.newProject();
    EditorSpies spies(editor);
    QVERIFY(editor.sequence()->setId(id));
    QVERIFY(editor.sequence()->setLabel(QStringLiteral("body")));

    editor.requestSave();
    QCOMPARE(spies.questions.count(), 0);
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), true);
    QCOMPARE(editor.sequence()->fileInfos().baseName, written);
    QStringList files = before + QStringList { written + QStringLiteral(".seq") };
    // allFiles() returns names in sorted order, and the new name was simply appended.
    std::sort(files.begin(), files.end());
    QCOMPARE(allFiles(), files);
    QCOMPARE(bytesOf(archive(c_opened)), opened);
    const QJsonObject general = generalObject(archive(written));
    QCOMPARE(general.value(QStringLiteral("id")).toString(), id);
    QCOMPARE(general.value(QStringLiteral("label")).toString(), QStringLiteral("body"));
    QVERIFY(!editor.projectHasChanges());
}

void TestSequenceGraphSave::secondSaveRewritesTheNewVersion()
{
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    makeChange(editor, Change::Major);
    editor.requestSave();
    QCOMPARE(editor.sequence()->fileInfos().baseName, QStringLiteral("AB12_4_body_T"));
    QVERIFY(editor.sequence()->versionAlreadyChanged());

    // Another edit in the same opening, after version 3 was saved as 4. The version has already
    // been raised once, so the next save overwrites version 4 instead of creating 5.
    state(editor).m_nodes.value("{t1}")->setNodeData(QStringLiteral("repeatAction"), true);
    reevaluate(editor);
    editor.requestSave();

    QCOMPARE(spies.questions.count(), 0);
    QCOMPARE(spies.saved.count(), 2);
    QCOMPARE(spies.saved.at(1).at(0).toBool(), true);
    QCOMPARE(archives(), (QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" }));
    QCOMPARE(editor.sequence()->getFullVersion(), QStringLiteral("4"));
    // The rewritten archive must hold both edits: "parallel" from the first save and the repeat
    // flag from the second.
    const QJsonObject step = stepObject(archive(QStringLiteral("AB12_4_body_T")), QStringLiteral("{t1}"));
    QCOMPARE(step.value(QStringLiteral("repeatAction")).toBool(), true);
    QCOMPARE(step.value(QStringLiteral("sequenceType")).toString(), QStringLiteral("parallel"));
}

// With versions 1 to 4 on disk, saving 5 removes 1 and 2 and leaves 3, 4 and 5. The removal is
// limited to the saved identity: the EF56 sequence and the plain text file are there to show that
// they stay.
void TestSequenceGraphSave::fifthVersionLeavesTheThreeHighest()
{
    QVERIFY(writeVersion(QStringLiteral("AB12_1_body_T")));
    QVERIFY(writeVersion(QStringLiteral("AB12_4_body_T")));
    QVERIFY(writeVersion(QStringLiteral("EF56_1_door_T")));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. The same idiom makes the other placeholder files below.
    QVERIFY(QFile(m_temp.filePath(QStringLiteral("sequences/notes.txt"))).open(QIODevice::WriteOnly));

    SequenceGraph editor;
    QVERIFY(open(editor, QStringLiteral("AB12_4_body_T")));
    EditorSpies spies(editor);
    makeChange(editor, Change::Major);
    editor.requestSave();

    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), true);
    QCOMPARE(allFiles(),
        (QStringList { "AB12_3_body_T.seq", "AB12_4_body_T.seq", "AB12_5_body_T.seq", "EF56_1_door_T.seq",
            "notes.txt" }));
}

void TestSequenceGraphSave::minorChangeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("fullVersion");

    QTest::newRow("0: save and update") << 0 << true
                                        << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" }
                                        << "4";
    // The name carries only the main version, so revision 3.1 replaces the contents of
    // AB12_3_body_T.seq and the list of files does not change.
    QTest::newRow("1: save in the current revision")
        << 1 << true << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" } << "3.1";
    QTest::newRow("2: cancel") << 2 << false << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" } << "3";
}

void TestSequenceGraphSave::minorChangeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(QStringList, files);
    QFETCH(QString, fullVersion);

    const QByteArray opened = bytesOf(archive(c_opened));
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    makeChange(editor, Change::Minor);
    QVERIFY(editor.projectHasMinorChanges());

    // The editor turns busy within this call, but the question is delivered later, through the
    // event loop. That is why the busy state is checked at once and the question is waited for.
    editor.requestSave();
    QVERIFY(editor.isBusy());
    QCOMPARE(spies.busy.count(), 1);
    QVERIFY(spies.waitForQuestion());
    spies.verifyQuestion(0, 1, QStringLiteral("SequenceEditor_Minor_change_detected"), c_minorChoices, c_minorIcons);

    // While the question is pending, further requests go unheard.
    editor.requestSave();
    editor.requestQuit();
    QCOMPARE(spies.saved.count(), 0);
    QCOMPARE(spies.quit.count(), 0);
    QCOMPARE(spies.questions.count(), 1);

    // The answer is carried out before this returns, so the outcome needs no wait. The second busy
    // signal marks the return to idle, after a cancel too.
    editor.userResponse(answer);
    QVERIFY(!editor.isBusy());
    QCOMPARE(spies.busy.count(), 2);
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), saved);
    QCOMPARE(spies.quit.count(), 0);
    QCOMPARE(archives(), files);
    QCOMPARE(allFiles(), files);
    QCOMPARE(editor.sequence()->getFullVersion(), fullVersion);
    // Also true after saving as 3.1: a new revision counts as a version change of this opening.
    // After a cancel it stays false.
    QCOMPARE(editor.sequence()->versionAlreadyChanged(), saved);

    const QString written = editor.sequence()->fileInfos().baseName;
    // A cancelled save still reports through the signal, with false. The archive must then be the
    // same byte for byte.
    if (!saved) {
        QCOMPARE(bytesOf(archive(c_opened)), opened);
        return;
    }
    const QJsonObject general = generalObject(archive(written));
    // The version text is split at the dot: "3.1" gives 3 and 1. For "4" the second section is
    // empty and converts to 0, which is the revision expected after a full version step.
    QCOMPARE(general.value(QStringLiteral("version")).toInt(), fullVersion.section('.', 0, 0).toInt());
    QCOMPARE(general.value(QStringLiteral("minorVersion")).toInt(), fullVersion.section('.', 1, 1).toInt());
    QCOMPARE(stepObject(archive(written), QStringLiteral("{t1}")).value(QStringLiteral("info")).toString(),
        QStringLiteral("check the seal"));
}

void TestSequenceGraphSave::minorChangeAfterSavingInTheCurrentRevision()
{
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    makeChange(editor, Change::Minor);
    editor.requestSave();
    QVERIFY(spies.waitForQuestion());
    editor.userResponse(1);
    QCOMPARE(editor.sequence()->getFullVersion(), QStringLiteral("3.1"));

    // The revision is already this opening's own: a further minor change goes in without asking.
    state(editor).m_nodes.value("{t1}")->setNodeData(QStringLiteral("info"), QStringLiteral("check it twice"));
    reevaluate(editor);
    editor.requestSave();
    QCOMPARE(spies.saved.count(), 2);
    QCOMPARE(spies.saved.at(1).at(0).toBool(), true);
    // Still the one question of the first save. The revision moves from 3.1 to 3.2 without another
    // one.
    QCOMPARE(spies.questions.count(), 1);
    QCOMPARE(editor.sequence()->getFullVersion(), QStringLiteral("3.2"));
    QCOMPARE(archives(), (QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" }));
    // Both saves went into the same file, so the revision in its contents is the only trace of the
    // second one on disk.
    QCOMPARE(generalObject(archive(c_opened)).value(QStringLiteral("minorVersion")).toInt(), 2);
}

void TestSequenceGraphSave::minorChangeWithANewStatusKeepsTheOldStatus_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("written");

    QTest::newRow("0: save and update")
        << 0 << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_V.seq" } << "AB12_4_body_V";
    // Here version 3 exists under both statuses afterwards. A save of the status alone removes the
    // old file, while a minor change saved with it does not.
    QTest::newRow("1: save in the current revision")
        << 1 << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_3_body_V.seq" } << "AB12_3_body_V";
}

void TestSequenceGraphSave::minorChangeWithANewStatusKeepsTheOldStatus()
{
    QFETCH(int, answer);
    QFETCH(QStringList, files);
    QFETCH(QString, written);

    const QByteArray opened = bytesOf(archive(c_opened));
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    // The status edit is left unchecked so that the next call's check sees both edits together.
    // The result is the minor level: the status change does not hide the description change, and
    // the question is still asked.
    makeChange(editor, Change::Micro, false);
    makeChange(editor, Change::Minor);
    QVERIFY(editor.projectHasMinorChanges());

    editor.requestSave();
    QVERIFY(spies.waitForQuestion());
    spies.verifyQuestion(0, 1, QStringLiteral("SequenceEditor_Minor_change_detected"), c_minorChoices, c_minorIcons);
    editor.userResponse(answer);

    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), true);
    QCOMPARE(allFiles(), files);
    QCOMPARE(editor.sequence()->fileInfos().baseName, written);
    // The file under the old status is the user's to remove: it stays whole.
    QCOMPARE(bytesOf(archive(c_opened)), opened);
    QCOMPARE(generalObject(archive(written)).value(QStringLiteral("status")).toString(), QStringLiteral("V"));
}

void TestSequenceGraphSave::identityChangeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("files");

    // Names close to the old identity that only a wildcard would take.
    const QStringList others { "AB12#2_3_body_T.seq", "AB12_1_body-2_T.seq", "AB12_1_bodyx_T.seq", "XAB12_1_body_T.seq" };
    QStringList kept = others + QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_3_body_V.seq",
                                    "CD34_1_body_T.seq" };
    std::sort(kept.begin(), kept.end());
    // Replacing removes the archives of AB12 with label "body" across versions and statuses, so
    // AB12_3_body_V goes too. The similar names stay: AB12_1_bodyx_T, for instance, has the label
    // "bodyx" and belongs to another sequence.
    QStringList replaced = others + QStringList { "CD34_1_body_T.seq" };
    std::sort(replaced.begin(), replaced.end());

    QTest::newRow("0: copy, the old files stay") << 0 << kept;
    QTest::newRow("1: replace, the old history goes") << 1 << replaced;
}

void TestSequenceGraphSave::identityChangeQuestion()
{
    QFETCH(int, answer);
    QFETCH(QStringList, files);
    for (const char *name : { "AB12#2_3_body_T", "AB12_1_body-2_T", "AB12_1_bodyx_T", "XAB12_1_body_T",
             "AB12_3_body_V" })
        QVERIFY(writeVersion(QString::fromLatin1(name)));
    // The writeVersion() calls above left "fixture" loaded, so the editor's user is put back
    // before the save.
    AccessControlManager::getInstance(QString())->loadEditorUser(QStringLiteral("alice"));

    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    // The lower-case text is deliberate: the sequence stores identifiers in capitals, so the file
    // is CD34_1_body_T and the saved id reads "CD34".
    QVERIFY(editor.sequence()->setId(QStringLiteral("cd34")));
    reevaluate(editor);

    editor.requestSave();
    QVERIFY(editor.isBusy());
    QVERIFY(spies.waitForQuestion());
    spies.verifyQuestion(0, 2, QStringLiteral("SequenceGraph_ID_or_Label_changed"), c_identityChoices,
        c_identityIcons);
    editor.userResponse(answer);

    QVERIFY(!editor.isBusy());
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), true);
    QCOMPARE(allFiles(), files);
    // The version restarts with the new identity. No CD34 archive was on disk, so it is 1 and not
    // 4, whichever answer was given.
    QCOMPARE(editor.sequence()->getFullVersion(), QStringLiteral("1"));
    const QJsonObject general = generalObject(archive(QStringLiteral("CD34_1_body_T")));
    QCOMPARE(general.value(QStringLiteral("id")).toString(), QStringLiteral("CD34"));
    QCOMPARE(general.value(QStringLiteral("version")).toInt(), 1);
}

void TestSequenceGraphSave::unsavableIdentityIsRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("label");

    QTest::newRow("empty label") << "AB12" << "";
    QTest::newRow("empty identifier") << "" << "body";
    QTest::newRow("colon in the identifier") << "AB:12" << "body";
    // The C++ escape stands for one backslash, so the label is five characters long and fails
    // because of its content, not its length.
    QTest::newRow("backslash in the label") << "AB12" << "bo\\dy";
    // The two escaped bytes are the UTF-8 form of a single accented letter, so the label has two
    // characters.
    QTest::newRow("non-ASCII letter in the label") << "AB12" << QString::fromUtf8("b\xc3\xa9");
    QTest::newRow("identifier of 21 characters") << QString(21, 'A') << "body";
    QTest::newRow("label of 26 characters") << "AB12" << QString(26, 'b');
}

void TestSequenceGraphSave::unsavableIdentityIsRefused()
{
    QFETCH(QString, id);
    QFETCH(QString, label);
    const QStringList before = allFiles();
    const QByteArray opened = bytesOf(archive(c_opened));

    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    // The back-end setters take any text a caller sends; the save is what guards the file names.
    QVERIFY(editor.sequence()->setId(id));
    QVERIFY(editor.sequence()->setLabel(label));
    reevaluate(editor);

    StationTest::LogCapture log;
    // The identity is checked before a question is chosen. In the rows with another identifier or
    // label the save fails at once and does not first ask about copying or replacing.
    editor.requestSave();
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), false);
    QCOMPARE(spies.questions.count(), 0);
    QVERIFY(!editor.isBusy());
    QVERIFY(log.contains(QStringLiteral("ERROR: Cannot save invalid project")));
    QCOMPARE(allFiles(), before);
    QCOMPARE(bytesOf(archive(c_opened)), opened);

    // Quitting offers no save for such an identity.
    editor.requestQuit();
    QCOMPARE(spies.questions.count(), 1);
    spies.verifyQuestion(0, 0, QStringLiteral("SequenceGraph_They_are_unsavable_changes"), c_unsavableQuitChoices,
        c_unsavableQuitIcons);
    // In this shorter list 1 is the cancel entry, so the quit is reported with false.
    editor.userResponse(1);
    QCOMPARE(spies.quit.count(), 1);
    QCOMPARE(spies.quit.at(0).at(0).toBool(), false);
}

void TestSequenceGraphSave::identityEditedDuringTheQuestionIsRefused_data()
{
    QTest::addColumn<int>("questionType");
    QTest::addColumn<int>("answer");

    QTest::newRow("minor change, save in the current revision") << 1 << 1;
    QTest::newRow("new identifier, replace the history") << 2 << 1;
}

void TestSequenceGraphSave::identityEditedDuringTheQuestionIsRefused()
{
    QFETCH(int, questionType);
    QFETCH(int, answer);
    const QStringList before = allFiles();
    const QByteArray opened = bytesOf(archive(c_opened));

    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    if (questionType == 1)
        makeChange(editor, Change::Minor);
    else
        QVERIFY(editor.sequence()->setId(QStringLiteral("CD34")));
    reevaluate(editor);
    editor.requestSave();
    QVERIFY(spies.waitForQuestion());
    QCOMPARE(spies.questions.at(0).at(0).toInt(), questionType);

    // The question was raised for an identity that could be saved, and the text turns invalid
    // while it is open. No change check follows here: the answer itself has to look at the current
    // identifier again before it writes or deletes.
    QVERIFY(editor.sequence()->setId(QStringLiteral("CD:34")));
    StationTest::LogCapture log;
    editor.userResponse(answer);

    // Neither a file under that name nor the removal of the old history.
    verifyRefusedSave(editor, spies, before, opened);
    QVERIFY(log.contains(QStringLiteral("ERROR: Cannot save invalid project")));
}

void TestSequenceGraphSave::failedSaveKeepsThePreviousVersion_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<Change>("change");

    // A major change is needed for this obstacle, because only then does the save aim at
    // AB12_4_body_T.seq. The other two fail while rewriting the opened version and need no edit.
    QTest::newRow("the new version's name is taken by a folder") << "version folder" << Change::Major;
    QTest::newRow("the report template is under a plain file") << "template path" << Change::None;
    QTest::newRow("the working copy is a plain file") << "working copy" << Change::None;
}

void TestSequenceGraphSave::failedSaveKeepsThePreviousVersion()
{
    QFETCH(QString, obstacle);
    QFETCH(Change, change);
    const QStringList before = allFiles();
    const QByteArray opened = bytesOf(archive(c_opened));

    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    SequenceGraphPrivate &d = state(editor);
    EditorSpies spies(editor);
    makeChange(editor, change);

    if (obstacle == QLatin1String("version folder")) {
        // The inner folder keeps the obstacle from being empty, so neither a rename nor a plain
        // rmdir can clear it out of the way.
        QVERIFY(QDir().mkpath(archive(QStringLiteral("AB12_4_body_T")) + QStringLiteral("/inside")));
    } else if (obstacle == QLatin1String("template path")) {
        // Tests may run as root: a path whose parent is a file fails for everyone.
        QVERIFY(QFile(m_temp.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly));
        d.m_templatesPath = m_temp.filePath(QStringLiteral("plain/templates"));
        d.m_sequence.setReportTemplate(QStringLiteral("report.html"));
        reevaluate(editor);
    } else {
        // The path is read first, then the directory is replaced by a file of the same name. The
        // save finds the expected path but can't use it as a folder.
        const QString working = d.m_sequence.unpackedSequenceDirectoryPath();
        QVERIFY(QDir(working).removeRecursively());
        QVERIFY(QFile(working).open(QIODevice::WriteOnly));
    }

    editor.requestSave();
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), false);
    QVERIFY(!editor.isBusy());
    QCOMPARE(allFiles(), before);
    QCOMPARE(bytesOf(archive(c_opened)), opened);
    // The editor stays open on the sequence, its edits still unsaved.
    QCOMPARE(editor.sequence()->id(), QStringLiteral("AB12"));
    // Only the row with a real edit can show that the edit is still pending. The other two start
    // without one, so their change flags are not judged.
    QVERIFY(editor.projectHasChanges() || change == Change::None);
}

void TestSequenceGraphSave::saveWithoutSequencesDirectoryIsRefused()
{
    // An editor that was never given its directory: the file would land in
    // the working directory of the program.
    const QString working = m_temp.filePath(QStringLiteral("working"));
    QVERIFY(QDir().mkpath(working));
    const QString previous = QDir::currentPath();
    // A path built from an empty directory would be relative to the current folder. Moving into a
    // fresh one makes a stray file visible in the last check.
    QVERIFY(QDir::setCurrent(working));

    SequenceGraph editor;
    editor.newProject();
    QVERIFY(editor.sequence()->setId(QStringLiteral("CD34")));
    QVERIFY(editor.sequence()->setLabel(QStringLiteral("door")));
    EditorSpies spies(editor);
    editor.requestSave();
    // Put back before the outcome is checked, because a failed check leaves the test function at
    // once and the following tests would then run in this folder.
    QVERIFY(QDir::setCurrent(previous));

    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), false);
    QVERIFY(spies.questions.isEmpty());
    QVERIFY(!editor.isBusy());
    QCOMPARE(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestSequenceGraphSave::quit_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("unsavable");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QStringList>("icons");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("canQuit");
    QTest::addColumn<QStringList>("files");

    const QStringList unchanged { "AB12_2_body_T.seq", "AB12_3_body_T.seq" };
    const QStringList saved { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" };
    const QString unsaved = QStringLiteral("SequenceGraph_You_have_unsaved_changes");
    const QString unsavable = QStringLiteral("SequenceGraph_They_are_unsavable_changes");

    // The answer -1 is not used: an empty message makes the test expect no question at all.
    QTest::newRow("no changes: quits at once")
        << Change::None << false << QString() << QStringList() << QStringList() << -1 << true << unchanged;
    QTest::newRow("changes, 0: save and quit")
        << Change::Major << false << unsaved << c_quitChoices << c_quitIcons << 0 << true << saved;
    QTest::newRow("changes, 1: quit without saving")
        << Change::Major << false << unsaved << c_quitChoices << c_quitIcons << 1 << true << unchanged;
    QTest::newRow("changes, 2: cancel")
        << Change::Major << false << unsaved << c_quitChoices << c_quitIcons << 2 << false << unchanged;
    QTest::newRow("status changed, 1: quit without saving")
        << Change::Micro << false << unsaved << c_quitChoices << c_quitIcons << 1 << true << unchanged;
    // Clearing the label makes the identity unsavable, so the shorter list is shown. Answer 0 here
    // quits and loses the major change, while 0 in the rows above saves it as version 4.
    QTest::newRow("no label, 0: quit without saving") << Change::Major << true << unsavable << c_unsavableQuitChoices
                                                       << c_unsavableQuitIcons << 0 << true << unchanged;
    QTest::newRow("no label, 1: cancel") << Change::Major << true << unsavable << c_unsavableQuitChoices
                                          << c_unsavableQuitIcons << 1 << false << unchanged;
}

void TestSequenceGraphSave::quit()
{
    QFETCH(Change, change);
    QFETCH(bool, unsavable);
    QFETCH(QString, message);
    QFETCH(QStringList, choices);
    QFETCH(QStringList, icons);
    QFETCH(int, answer);
    QFETCH(bool, canQuit);
    QFETCH(QStringList, files);

    // The sequencer's running sequence keeps its working copy next to the editor's.
    const QString neighbour = privateStationFolder() + QStringLiteral("/openedSequences/{running}-1/media");
    QVERIFY(QDir().mkpath(neighbour));
    QVERIFY(QFile(neighbour + QStringLiteral("/picture.png")).open(QIODevice::WriteOnly));

    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    // Taken before the quit, since a completed quit clears the sequence and the path could no
    // longer be asked for.
    const QString working = editor.sequence()->unpackedSequenceDirectoryPath();
    QVERIFY(QFileInfo(working).isDir());
    EditorSpies spies(editor);
    makeChange(editor, change);
    if (unsavable) {
        QVERIFY(editor.sequence()->setLabel(QString()));
        reevaluate(editor);
    }

    // The quit question is there as soon as this call returns, unlike the questions of a save, so
    // its count is checked without waiting.
    editor.requestQuit();
    if (!message.isEmpty()) {
        QVERIFY(editor.isBusy());
        QCOMPARE(spies.questions.count(), 1);
        spies.verifyQuestion(0, 0, message, choices, icons);
        QCOMPARE(spies.quit.count(), 0);
        editor.userResponse(answer);
    } else {
        QCOMPARE(spies.questions.count(), 0);
    }

    QVERIFY(!editor.isBusy());
    // A cancelled quit is also reported, with false, so whoever requested it learns that the
    // editor stays.
    QCOMPARE(spies.quit.count(), 1);
    QCOMPARE(spies.quit.at(0).at(0).toBool(), canQuit);
    // A save is expected in one case only: answer 0 from the list that offers saving. With an
    // unsavable identity the same number means quitting without one.
    QCOMPARE(spies.saved.count(), answer == 0 && !unsavable ? 1 : 0);
    QCOMPARE(allFiles(), files);
    QVERIFY(QFileInfo::exists(neighbour + QStringLiteral("/picture.png")));
    // After a real quit the working copy is gone and the sequence is empty. After a cancel both
    // must be as they were, so that editing can continue.
    if (canQuit) {
        QVERIFY(!QFileInfo::exists(working));
        QCOMPARE(editor.sequence()->id(), QString());
    } else {
        QVERIFY(QFileInfo(working).isDir());
        QCOMPARE(editor.sequence()->id(), QStringLiteral("AB12"));
    }
}

void TestSequenceGraphSave::quitAsksAboutAnEditNotYetChecked_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("canQuit");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("major, 0: save and quit")
        << Change::Major << 0 << true << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" };
    QTest::newRow("major, 2: cancel") << Change::Major << 2 << false
                                      << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" };
    QTest::newRow("minor, 1: quit without saving")
        << Change::Minor << 1 << true << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" };
}

void TestSequenceGraphSave::quitAsksAboutAnEditNotYetChecked()
{
    QFETCH(Change, change);
    QFETCH(int, answer);
    QFETCH(bool, canQuit);
    QFETCH(QStringList, files);

    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    // A form wrote into the step record; no check has followed yet.
    makeChange(editor, change, false);
    QVERIFY(!editor.projectHasChanges());

    // The flags still say that nothing changed, so the question can only appear because the quit
    // request runs the change check itself. Relying on the flags would drop the edit silently.
    editor.requestQuit();
    QVERIFY(editor.isBusy());
    QCOMPARE(spies.questions.count(), 1);
    spies.verifyQuestion(0, 0, QStringLiteral("SequenceGraph_You_have_unsaved_changes"), c_quitChoices, c_quitIcons);
    editor.userResponse(answer);

    QVERIFY(!editor.isBusy());
    QCOMPARE(spies.quit.count(), 1);
    QCOMPARE(spies.quit.at(0).at(0).toBool(), canQuit);
    QCOMPARE(allFiles(), files);
    if (!canQuit)
        return;

    // Once quit, there is nothing left to ask about.
    editor.requestQuit();
    // The question count stays at 1 while the quit count grows to 2: the sequence is empty now,
    // and a repeated request goes straight through.
    QCOMPARE(spies.questions.count(), 1);
    QCOMPARE(spies.quit.count(), 2);
    QCOMPARE(spies.quit.at(1).at(0).toBool(), true);
    QVERIFY(!editor.isBusy());
}

void TestSequenceGraphSave::quitAfterSavingOnlyTheWorkingCopy_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("0: save and quit")
        << 0 << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" };
    QTest::newRow("1: quit without saving") << 1 << QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" };
}

void TestSequenceGraphSave::quitAfterSavingOnlyTheWorkingCopy()
{
    QFETCH(int, answer);
    QFETCH(QStringList, files);

    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    makeChange(editor, Change::Major);
    // With false the save reports success but writes only the sequence file of the working copy.
    // The sequences directory keeps versions 2 and 3.
    editor.requestSave(false);
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), true);
    QCOMPARE(allFiles(), (QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" }));
    QVERIFY(QFileInfo::exists(editor.sequence()->sequenceFileNamePath()));

    // The edit is in the working copy only, which the quit removes: the user is asked.
    editor.requestQuit();
    QCOMPARE(spies.questions.count(), 1);
    spies.verifyQuestion(0, 0, QStringLiteral("SequenceGraph_You_have_unsaved_changes"), c_quitChoices, c_quitIcons);
    editor.userResponse(answer);

    QCOMPARE(spies.quit.count(), 1);
    QCOMPARE(spies.quit.at(0).at(0).toBool(), true);
    QCOMPARE(allFiles(), files);
    if (answer == 0) {
        // The earlier partial save must not make the edit count as already stored: version 4 has
        // to contain "parallel".
        QCOMPARE(stepObject(archive(QStringLiteral("AB12_4_body_T")), QStringLiteral("{t1}"))
                     .value(QStringLiteral("sequenceType"))
                     .toString(),
            QStringLiteral("parallel"));
    }
}

void TestSequenceGraphSave::saveAndQuitThenMinorQuestionCancelled()
{
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    makeChange(editor, Change::Minor);

    editor.requestQuit();
    QCOMPARE(spies.questions.count(), 1);
    // Answer 0 starts a save, and for a minor change that save has a question of its own. The
    // editor stays busy in between and the quit waits for the outcome.
    editor.userResponse(0);
    // The save started by the quit asks its own question once the quit question is gone.
    QVERIFY(editor.isBusy());
    QVERIFY(spies.waitForQuestion(2));
    spies.verifyQuestion(1, 1, QStringLiteral("SequenceEditor_Minor_change_detected"), c_minorChoices, c_minorIcons);
    editor.userResponse(2);
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), false);
    // Cancelling the second question ends the quit without any quit signal, only the failed save
    // is reported. A save that fails for another reason does emit one, as
    // failedSaveAndQuitStaysOpen() checks.
    QCOMPARE(spies.quit.count(), 0);
    QCOMPARE(editor.sequence()->id(), QStringLiteral("AB12"));

    // A later plain save does not quit.
    editor.requestSave();
    QVERIFY(spies.waitForQuestion(3));
    editor.userResponse(1);
    QCOMPARE(spies.saved.count(), 2);
    QCOMPARE(spies.saved.at(1).at(0).toBool(), true);
    QCOMPARE(spies.quit.count(), 0);
    QCOMPARE(editor.sequence()->getFullVersion(), QStringLiteral("3.1"));
}

void TestSequenceGraphSave::failedSaveAndQuitStaysOpen()
{
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    makeChange(editor, Change::Major);
    const QString blocker = archive(QStringLiteral("AB12_4_body_T"));
    // A folder that is not empty takes the name of version 4, so the save started by the quit
    // can't put its archive there.
    QVERIFY(QDir().mkpath(blocker + QStringLiteral("/inside")));

    editor.requestQuit();
    QCOMPARE(spies.questions.count(), 1);
    editor.userResponse(0);
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), false);
    // The quit is answered with false after the failed save. The sequence and its working copy
    // must survive, since they hold the only copy of the edit.
    QCOMPARE(spies.quit.count(), 1);
    QCOMPARE(spies.quit.at(0).at(0).toBool(), false);
    QVERIFY(!editor.isBusy());
    QCOMPARE(editor.sequence()->id(), QStringLiteral("AB12"));
    QVERIFY(QFileInfo(editor.sequence()->unpackedSequenceDirectoryPath()).isDir());

    // Once the way is clear a plain save succeeds and the editor stays.
    QVERIFY(QDir(blocker).removeRecursively());
    editor.requestSave();
    QCOMPARE(spies.saved.count(), 2);
    QCOMPARE(spies.saved.at(1).at(0).toBool(), true);
    // Still the single signal of the failed attempt: the later save does not pick the quit up
    // again.
    QCOMPARE(spies.quit.count(), 1);
    QCOMPARE(archives(), (QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq", "AB12_4_body_T.seq" }));
}

void TestSequenceGraphSave::answerWithoutQuestionIsLogged()
{
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    StationTest::LogCapture log;

    // With no question pending the answer is ignored apart from one critical log line. No signal
    // is emitted and no file changes, although 0 would mean saving in three of the four lists.
    editor.userResponse(0);

    const QList<StationTest::LogCapture::Line> lines = log.linesContaining(QStringLiteral("ERROR: Unexpected state in userResponse:"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).type, QtCriticalMsg);
    QVERIFY(lines.at(0).message().endsWith(QStringLiteral("userResponse: 0")));
    QCOMPARE(spies.saved.count() + spies.quit.count() + spies.busy.count() + spies.questions.count(), 0);
    QVERIFY(!editor.isBusy());
    QCOMPARE(archives(), (QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" }));
}

void TestSequenceGraphSave::forceResetWhileAQuestionIsPending()
{
    SequenceGraph editor;
    QVERIFY(open(editor, c_opened));
    EditorSpies spies(editor);
    // Separate spies give counts but not the order between different signals, so both write into
    // one list. The flag is printed as a number, which makes a permitted quit read "quit 1".
    QStringList order;
    connect(&editor, &SequenceGraph::sigBusyStateChanged, this, [&] { order << QStringLiteral("busy"); });
    connect(&editor, &SequenceGraph::sigQuitCompleted, this,
        [&](bool canQuit) { order << QStringLiteral("quit %1").arg(canQuit); });
    makeChange(editor, Change::Minor);
    StationTest::LogCapture log;

    // Reset before the question reached the screen: it is taken back.
    editor.requestSave();
    QVERIFY(editor.isBusy());
    editor.forceReset();
    QVERIFY(!editor.isBusy());
    // The first "busy" comes from the save request and the second from the reset, which returns to
    // idle before it reports the quit.
    QCOMPARE(order, (QStringList { "busy", "busy", "quit 1" }));
    QVERIFY(log.contains(QStringLiteral("WARNING: Force reset requested by user - resetting state machine")));

    // Reset while the question is shown.
    editor.requestSave();
    QVERIFY(spies.waitForQuestion());
    editor.forceReset();
    QCOMPARE(order, (QStringList { "busy", "busy", "quit 1", "busy", "busy", "quit 1" }));
    // Two saves were requested but only the second question was seen, so the first one was really
    // withdrawn and did not arrive late.
    QCOMPARE(spies.questions.count(), 1);

    // Nothing was saved, removed or cleared.
    QCOMPARE(spies.saved.count(), 0);
    QCOMPARE(archives(), (QStringList { "AB12_2_body_T.seq", "AB12_3_body_T.seq" }));
    // The reset reports a permitted quit yet touches no data, unlike a normal quit, which removes
    // the working copy and clears the sequence.
    QCOMPARE(editor.sequence()->id(), QStringLiteral("AB12"));
    QVERIFY(QFileInfo(editor.sequence()->unpackedSequenceDirectoryPath()).isDir());
    QVERIFY(editor.projectHasMinorChanges());

    // The flow works again afterwards.
    editor.userResponse(0);
    QVERIFY(log.contains(QStringLiteral("ERROR: Unexpected state in userResponse:")));
    editor.requestSave();
    QVERIFY(spies.waitForQuestion(2));
    editor.userResponse(1);
    QCOMPARE(spies.saved.count(), 1);
    QCOMPARE(spies.saved.at(0).at(0).toBool(), true);
}

// Runs the tests with a QCoreApplication, which gives the waits an event loop without needing a
// display. The generated moc code is included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestSequenceGraphSave)
#include "tst_sequence_graph_save.moc"
