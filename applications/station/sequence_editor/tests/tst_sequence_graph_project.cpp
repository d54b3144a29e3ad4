// The sequence editor's project and files over real sequence files: a
// temporary sequences directory filled through the sequence model, and a
// temporary TMPDIR that receives the opened sequences.
#include <utilities/io/d_utilities_files.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>
#include <station/sequence_editor/sequence_project_files.h>

#include <test_support/log_capture.h>

#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/workspace_properties.h>

#include <sequencer/sequencer_errors.h>
#include <utilities/ui/gui_engine.h>
#include <station/workplace/workspace/workspace.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>

using StationTest::LogCapture;

namespace {

// Upper bound in milliseconds for the waits on the file list. The list fills through the event
// loop, so the tests poll it; a wait ends as soon as the rows fit, and the full 20 seconds pass
// only when they never do.
constexpr int c_listingMs = 20000;

//! One step of a written sequence: its type and the media data of its step record.
struct StepSpec
{
    // Becomes the node's type as it stands and, in upper case, the node's label.
    QString type;
    // When empty, the node keeps the media data it was created with; writeVersion() loads the map
    // only if it holds something.
    QVariantMap mediaData;
};

//! Media data of one full panel whose instruction text is sized in percent, the old way.
QVariantMap legacyTextMedia(int percent)
{
    // The text below carries the role this panel lists. Its size stands under "size" and there is
    // no "textSizePx" member, the one textPixelSizes() looks for once a conversion has run.
    const QVariantMap panel { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 100 }, { "roles", "1" } };
    const QVariantMap text { { "type", "text" }, { "text", "Tighten" }, { "size", percent }, { "role", "1" } };
    return { { "template", "full" }, { "panels", QVariantList { panel } }, { "stepMedia", QVariantList { text } } };
}

/*!
 * Writes one version of the sequence \a id / \a label with \a status into
 * \a directory through the sequence model, one above those already there,
 * holding the start, \a steps and the end in one chain.
 */
bool writeVersion(const QString &directory, const QString &id, const QString &label, const QString &status,
    const QList<StepSpec> &steps)
{
    // Declared before the nodes because each of them is given its address; they are deleted before
    // it goes out of scope.
    Sequence sequence;
    sequence.newProject(directory);
    // A refused id or label returns here, before any node is allocated, so there is nothing to
    // delete on this path.
    if (!sequence.setId(id) || !sequence.setLabel(label))
        return false;
    sequence.setStatus(status);

    Graph graph(1000);
    // Owns the nodes until qDeleteAll() below. The key is the step id, the same text that names
    // the vertex in the graph, so both sides of the saved sequence agree.
    QMap<std::string, NodeInfo *> nodes;
    // The editor under test has no step plug-ins: its files name none either.
    const WorkspaceProperties workspace;
    // Enters one step in both the node map and the graph. The returned pointer is only for filling
    // in the node; the map keeps the ownership.
    const auto add = [&](const QString &stepId, const QString &type, const QString &stepLabel) {
        auto *node = new NodeInfo(stepId, type, stepLabel, &sequence);
        nodes.insert(stepId.toStdString(), node);
        graph.addVertex(stepId.toUtf8());
        return node;
    };
    // Holds the step ids in running order. The start and the end use their type as a fixed id,
    // while the steps between get a fresh UUID each, so two steps of one type remain two vertices.
    QStringList chain { QStringLiteral("link in") };
    add(chain.last(), QStringLiteral("link in"), QStringLiteral("start"));
    for (const StepSpec &step : steps) {
        chain.append(QUuid::createUuid().toString());
        NodeInfo *node = add(chain.last(), step.type, step.type.toUpper());
        if (!step.mediaData.isEmpty())
            node->getMediaData()->loadFromMap(step.mediaData);
    }
    chain.append(QStringLiteral("link out"));
    add(chain.last(), QStringLiteral("link out"), QStringLiteral("end"));
    // Begins at 1 and ties each id to the one before it. Two steps give four ids and three edges;
    // without steps a single edge runs from the start to the end.
    for (int index = 1; index < chain.size(); ++index)
        graph.insertEdge(chain.at(index - 1).toUtf8(), chain.at(index).toUtf8(), 0);

    // A new identity starts above the versions already in the directory.
    SaveDecision decision;
    decision.resetToOne = true;
    sequence.applyVersionChanges(decision);
    // The result is kept in a variable because the nodes must live through the save and still be
    // deleted before the return.
    const bool written = sequence.saveFile(graph, nodes, workspace, QString(), true);
    qDeleteAll(nodes);
    return written;
}

//! Versions 1 to \a versions of a sequence, as writeVersion() writes them.
bool writeSequence(const QString &directory, const QString &id, const QString &label, const QString &status,
    int versions, const QList<StepSpec> &steps = {})
{
    // The counter only sets how often writeVersion() runs; the version number comes from the files
    // already there. Names run from 1 to the given count only if the directory holds no version of
    // this sequence yet. A failure stops the loop and leaves the earlier versions on disk.
    for (int version = 1; version <= versions; ++version) {
        if (!writeVersion(directory, id, label, status, steps))
            return false;
    }
    return true;
}

//! The base names the editor's file list shows, in its order.
QStringList shownRows(const SequenceGraph &editor)
{
    // Reads through the proxy, not its source model, so the filter and the sort order are part of
    // what the callers compare.
    QStringList rows;
    const QSortFilterProxyModel *model = editor.sequenceFilesModel();
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(model->index(row, 0).data(SequenceFilesModel::BaseNameRole).toString());
    return rows;
}

//! Every "textSizePx" found at any depth of \a value.
QList<int> textPixelSizes(const QJsonValue &value)
{
    // Walks arrays and objects recursively; plain values add nothing and end the descent. The
    // order follows the nesting and the member keys rather than the sizes, so a caller that
    // compares the list sorts it first.
    QList<int> sizes;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            sizes += textPixelSizes(item);
    } else if (value.isObject()) {
        // A local copy, so that both iterators of the loop below belong to the same object.
        const QJsonObject object = value.toObject();
        for (auto member = object.constBegin(); member != object.constEnd(); ++member) {
            if (member.key() == QLatin1String("textSizePx"))
                sizes.append(member.value().toInt());
            else
                sizes += textPixelSizes(member.value());
        }
    }
    return sizes;
}

// A file that cannot be opened reads the same as an empty one, so a comparison of contents proves
// something only after the file is known to exist.
QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs each test function, and each data row, between init() and cleanup(), which give it
// directories of its own. The usual path is to write sequences, point an editor at the directory,
// wait in listed() until the rows are there, act, then check the rows, the signals, the log and
// the disk. The wait has to come before the action where a test opens, copies or deletes by name,
// since those calls work on the names in the list. A few tests read or plant state in
// SequenceGraphPrivate directly.
class TestSequenceGraphProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction_data();
    void construction();
    void sequencesDirectoryChangesOnce();
    void listingShowsTheHighestVersionOfEachSequence();
    void filter_data();
    void filter();
    void newProjectStartsAnEmptyOpenedSequence();
    void editProjectOpensTheListedFile_data();
    void editProjectOpensTheListedFile();
    void editProjectOfAnUnlistedName();
    void editProjectOfAnUnreadableArchive();
    void openingErrorFallsBackToCannotLoad_data();
    void openingErrorFallsBackToCannotLoad();
    void changesOfTheSequenceReachTheScreens();
    void duplicate_data();
    void duplicate();
    void deleteRemovesOnlyThatVersion();
    void deleteFailures_data();
    void deleteFailures();
    void checkRegex_data();
    void checkRegex();
    void identifiers();
    void acceptedNames_data();
    void acceptedNames();
    void legacyTextSizes();
    void miniModeAndHelpers();

private:
    // Path of a sequence file from its base name, which reads id, version, label and status joined
    // by underscores: "AB12_3_body_T" is version 3 of AB12, labelled body, with status T. Whether
    // the file exists is not looked at.
    QString seqPath(const QString &baseName) const { return QDir(m_sequences->path()).filePath(baseName + ".seq"); }
    //! Makes the editor over the sequences directory and waits for \a expected rows.
    bool listed(SequenceGraph &editor, const QStringList &expected);

    // Stands in for the system's temporary directory during one test. It contains m_sequences and
    // therefore has to go last.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_sequences;
    // TMPDIR as it was before init() redirected it; cleanup() puts it back.
    QByteArray m_previousTmp;
};

void TestSequenceGraphProject::initTestCase()
{
    // Once for the whole run, before the tests that compare error codes, messages and visibility.
    SequencerErrors::registerAll();
}

void TestSequenceGraphProject::init()
{
    // Created while TMPDIR still has its former value; only afterwards is the variable pointed at
    // it.
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    // Confirms that Qt follows the redirect. A failure in init() skips the test body, so no test
    // goes on to open sequences in the real temporary directory.
    QCOMPARE(QDir::tempPath(), QDir(m_tmp->path()).canonicalPath());
    // Qt replaces the XXXXXX with characters that make the name unique. The directory lies inside
    // m_tmp, next to whatever the editor unpacks.
    m_sequences = std::make_unique<QTemporaryDir>(QDir(m_tmp->path()).filePath("sequences-XXXXXX"));
    QVERIFY(m_sequences->isValid());
}

void TestSequenceGraphProject::cleanup()
{
    // The inner directory goes before the one that contains it.
    m_sequences.reset();
    // Step records go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Restored before m_tmp is removed, so TMPDIR does not name a deleted directory when the next
    // init() creates its own.
    qputenv("TMPDIR", m_previousTmp);
    m_tmp.reset();
}

bool TestSequenceGraphProject::listed(SequenceGraph &editor, const QStringList &expected)
{
    // Asks for a new listing on each call, so a test can change the directory or the accepted
    // status and simply call this again.
    editor.listSequenceFiles();
    // Rows are compared with their order. On a timeout the comma expression logs both lists and
    // yields false, so the caller's QVERIFY fails with the actual rows in the output.
    return QTest::qWaitFor([&] { return shownRows(editor) == expected; }, c_listingMs)
        || (qWarning() << "rows" << shownRows(editor) << "expected" << expected, false);
}

void TestSequenceGraphProject::construction_data()
{
    // 0 makes no GuiEngine, 1 makes one around a null engine and 2 one around a real engine. An
    // empty log line means that no complaint is expected.
    QTest::addColumn<int>("helper");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("no helper") << 0 << "Failure to get instance of GuiEngine";
    QTest::newRow("helper without engine") << 1 << "GuiEngine instance is not valid";
    QTest::newRow("valid helper") << 2 << QString();
}

void TestSequenceGraphProject::construction()
{
    QFETCH(int, helper);
    QFETCH(QString, logLine);

    // Declared before the helper that is given its address, so it is destroyed after it.
    QQmlApplicationEngine engine;
    std::unique_ptr<GuiEngine> guiEngine;
    if (helper > 0)
        guiEngine = std::make_unique<GuiEngine>(helper == 2 ? &engine : nullptr);
    // Holds for every row: null when no helper was made, which also shows that none is left over
    // from an earlier row, and otherwise the helper just created.
    QCOMPARE(GuiEngine::s_instance, guiEngine.get());

    // Has to start before the editor is made, because the expected lines are written during its
    // construction.
    LogCapture log;
    SequenceGraph editor;
    QVERIFY(!editor.parent());
    if (logLine.isEmpty()) {
        QCOMPARE(log.count("GuiEngine"), 0);
        // With a usable engine the constructor alone publishes the editor's own sequence to QML
        // under this name; in the two other rows the property stays unset.
        QCOMPARE(engine.rootContext()->contextProperty("sequence").value<QObject *>(), editor.sequence());
    } else {
        QCOMPARE(log.count(logLine), 1);
        QVERIFY(!engine.rootContext()->contextProperty("sequence").isValid());
    }

    // The file list: filtered on the base name whatever the case, sorted on the sorting value.
    const QSortFilterProxyModel *proxy = editor.sequenceFilesModel();
    QVERIFY(proxy->sourceModel());
    // Written as a number, Qt::UserRole + 1, like the sort role Qt::UserRole + 7 below. A shift of
    // the model's role values shows up here even where the enum names still fit.
    QCOMPARE(proxy->filterRole(), 257);
    QCOMPARE(proxy->sortRole(), 263);
    QCOMPARE(proxy->filterCaseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(proxy->sortColumn(), 0);
    QCOMPARE(proxy->sortOrder(), Qt::AscendingOrder);
    QCOMPARE(editor.property("sequence_files_model").value<QObject *>(), proxy);
    // Looked up by name, which finds a pointer type only once it has been registered; an existing
    // editor must be enough for that.
    QVERIFY(QMetaType::type("NodeInfo*") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("ActionData*") != QMetaType::UnknownType);
    QVERIFY(!editor.isGraphMinified());
    QVERIFY(!editor.isValidProject());
    QVERIFY(editor.currentSequenceKey().isEmpty());
}

void TestSequenceGraphProject::sequencesDirectoryChangesOnce()
{
    SequenceGraph editor;
    QSignalSpy changes(&editor, &SequenceGraph::sigSequenceFilesChanged);
    editor.setSequencesDirectory(m_sequences->path());
    QCOMPARE(changes.count(), 1);
    // The same path again is no change, so the count stays at 1.
    editor.setSequencesDirectory(m_sequences->path());
    QCOMPARE(changes.count(), 1);

    // initialize() takes the directory without a change of its own, then announces the list once.
    // The tools of a workspace that is gone stay; the step names are the plug-in manager's again.
    SequenceGraphPrivate *d = SequenceGraphPrivate::get(editor);
    const QUuid press = QUuid::createUuid();
    // Planted by the test, as is the step below, so that what initialize() keeps and what it drops
    // can be told apart.
    d->m_workspaceProperties.tools.insert(QStringLiteral("Press"), press);
    d->m_workspaceProperties.steps.insert(QStringLiteral("no such step"), QUuid::createUuid());
    // The path differs from the one set above. A signal for the new directory plus one for the
    // list would bring the count to 3; it must be 2.
    editor.initialize(m_tmp->path(), nullptr);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(d->m_sequencesDirectory, m_tmp->path());
    QCOMPARE(d->m_workspaceProperties.tools, (QMap<QString, QUuid> { { QStringLiteral("Press"), press } }));
    QVERIFY(!d->m_workspaceProperties.steps.contains(QStringLiteral("no such step")));
    // Silent only because initialize() stored the path that this call compares with.
    editor.setSequencesDirectory(m_tmp->path());
    QCOMPARE(changes.count(), 2);
}

void TestSequenceGraphProject::listingShowsTheHighestVersionOfEachSequence()
{
    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 3));
    QVERIFY(writeSequence(m_sequences->path(), "CD34", "door", "V", 1));
    // The lower versions really are on disk, so their absence from the rows below is the listing's
    // doing.
    QVERIFY(QFileInfo::exists(seqPath("AB12_1_body_T")));
    QVERIFY(QFileInfo::exists(seqPath("AB12_2_body_T")));

    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_3_body_T", "CD34_1_door_V" }));

    // Only the door sequence was written with status V, so the body sequence drops out as a whole.
    editor.setAcceptedStatus({ "V" });
    QVERIFY(listed(editor, { "CD34_1_door_V" }));
    // An empty list accepts every status again instead of none.
    editor.setAcceptedStatus({});
    QVERIFY(listed(editor, { "AB12_3_body_T", "CD34_1_door_V" }));
}

void TestSequenceGraphProject::filter_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("rows");
    const QStringList all { "AB12_3_body_T", "CD34_1_door_V" };
    QTest::newRow("empty input shows every row") << "" << "" << all;
    QTest::newRow("no validator, any case") << "ab" << "" << QStringList { "AB12_3_body_T" };
    // "ab" has no digit for the validator to match, so the whole input serves as the filter and
    // finds AB12 whatever the case.
    QTest::newRow("no match: the input as typed") << "ab" << "[0-9]+" << QStringList { "AB12_3_body_T" };
    // The validator picks "34" out of "x34y", and only CD34_1_door_V contains it. The input as
    // typed would have matched no row.
    QTest::newRow("the matched part") << "x34y" << "[0-9]+" << QStringList { "CD34_1_door_V" };
    QTest::newRow("found anywhere in the name") << "door" << "" << QStringList { "CD34_1_door_V" };
    // The star stands for "12_3_" here, and the pattern need not cover the whole name.
    QTest::newRow("wildcard") << "ab*body" << "" << QStringList { "AB12_3_body_T" };
    QTest::newRow("nothing") << "zz" << "" << QStringList {};
}

void TestSequenceGraphProject::filter()
{
    QFETCH(QString, input);
    QFETCH(QString, validator);
    QFETCH(QStringList, rows);

    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 3));
    QVERIFY(writeSequence(m_sequences->path(), "CD34", "door", "V", 1));
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_3_body_T", "CD34_1_door_V" }));

    // The rows are compared without a wait: the filter works on the list already there and needs
    // no new listing.
    editor.setSequencesFilter(input, validator);
    QCOMPARE(shownRows(editor), rows);
    editor.setSequencesFilter(QString(), QString());
    QCOMPARE(shownRows(editor).size(), 2);
}

void TestSequenceGraphProject::newProjectStartsAnEmptyOpenedSequence()
{
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    // A static counter shared by all editors. The value planted here differs from 0, so the check
    // below proves that newProject() resets it.
    SequenceGraphPrivate::m_unique = 9;
    editor.newProject();

    QCOMPARE(SequenceGraphPrivate::m_unique, 0);
    QVERIFY(editor.sequence()->isOpened());
    QCOMPARE(editor.sequence()->sequencesDirectory(), m_sequences->path());
    QCOMPARE(editor.sequence()->status(), QStringLiteral("T"));
    // The sequence is open and has a status, yet without an id and a label it is no valid project
    // and has no key.
    QVERIFY(!editor.isValidProject());
    QVERIFY(editor.currentSequenceKey().isEmpty());

    // Its working copy lies under openedSequences of the station's own folder, which the editor removes whole...
    const QString opened = QDir(privateStationFolder()).filePath("openedSequences");
    const QString working = editor.sequence()->unpackedSequenceDirectoryPath();
    QVERIFY2(working.startsWith(opened + '/'), qPrintable(working));
    QVERIFY(QFileInfo(working).isDir());
    // ... and only that: another station of the account keeps its working copies.
    const QString otherStation = QDir(privateRuntimeFolder()).filePath("station-other/openedSequences/{running}-1");
    // Laid out like a working copy of another station, beside this station's folder.
    QVERIFY(QDir().mkpath(otherStation));
    editor.deleteTempOpenedSequences();
    QVERIFY(!QFileInfo::exists(opened));
    QVERIFY(QFileInfo(otherStation).isDir());
    // Taken away by the test itself, since the editor must leave it alone.
    QVERIFY(QDir(QDir(privateRuntimeFolder()).filePath("station-other")).removeRecursively());

    // Id and label are all that was missing; the project becomes valid without being saved.
    editor.sequence()->setId("AB12");
    editor.sequence()->setLabel("body");
    QVERIFY(editor.isValidProject());
}

void TestSequenceGraphProject::editProjectOpensTheListedFile_data()
{
    QTest::addColumn<int>("steps");
    // The expected value counts the steps without the start and the end: seven vertices give 5.
    QTest::addColumn<int>("counter");
    QTest::newRow("start and end only") << 0 << 0;
    QTest::newRow("one step") << 1 << 1;
    QTest::newRow("seven vertices") << 5 << 5;
}

void TestSequenceGraphProject::editProjectOpensTheListedFile()
{
    QFETCH(int, steps);
    QFETCH(int, counter);

    QList<StepSpec> specs;
    for (int step = 0; step < steps; ++step)
        specs.append({ QStringLiteral("tightening"), {} });
    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 2, specs));
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_2_body_T" }));

    QSignalSpy errors(&editor, &SequenceGraph::sigSetError);
    // Planted so that a counter left untouched by the opening fails for every row, the one that
    // expects 0 included.
    SequenceGraphPrivate::m_unique = 99;
    QCOMPARE(editor.editProject("AB12_2_body_T"), QStringLiteral("OK"));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(SequenceGraphPrivate::m_unique, counter);
    QCOMPARE(editor.currentSequenceKey(), QStringLiteral("AB12_2_body_T"));
    QVERIFY(editor.isValidProject());
    QCOMPARE(editor.sequence()->id(), QStringLiteral("AB12"));
    QCOMPARE(editor.sequence()->version(), QStringLiteral("2"));

    // Unpacked into the temporary directory of opened sequences.
    const QString working = editor.sequence()->unpackedSequenceDirectoryPath();
    QVERIFY2(working.startsWith(QDir(privateStationFolder()).filePath("openedSequences") + '/'), qPrintable(working));
    // Shows that the archive's content was really unpacked and not just a folder created.
    QVERIFY(QFileInfo::exists(QDir(working).filePath("sequence.json")));
    // Opening is no change.
    QSignalSpy updates(&editor, &SequenceGraph::sigSequenceUpdated);
    // An explicit check straight after opening must find no difference between the opened sequence
    // and its file, and so send nothing.
    editor.checkProjectModified();
    QCOMPARE(updates.count(), 0);
    QCOMPARE(editor.sequence()->lastComparison(), JsonTools::CeCdNoDiff);
    QVERIFY(!editor.sequence()->hasChangedSinceLoad());
}

void TestSequenceGraphProject::editProjectOfAnUnlistedName()
{
    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 1));
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_1_body_T" }));

    QSignalSpy errors(&editor, &SequenceGraph::sigSetError);
    QSignalSpy messages(&editor, &SequenceGraph::sigSetErrorMessage);
    // A name outside the list yields an empty result and no error signal, unlike a listed file
    // that fails to open. The second name, with its path part, is treated the same although its
    // last part is listed.
    QCOMPARE(editor.editProject("AB12_9_body_T"), QString());
    QCOMPARE(editor.editProject("../AB12_1_body_T"), QString());
    QCOMPARE(errors.count(), 0);
    QCOMPARE(messages.count(), 0);
    QVERIFY(editor.currentSequenceKey().isEmpty());
}

void TestSequenceGraphProject::editProjectOfAnUnreadableArchive()
{
    // The name follows the usual pattern, so the listing shows the file; that its content is no
    // archive comes out only on opening.
    QFile broken(seqPath("AB99_1_bad_T"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QVERIFY(broken.write("this is no zip archive") > 0);
    // Closed before the listing starts, so that the bytes are written out.
    broken.close();
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB99_1_bad_T" }));

    LogCapture log;
    QSignalSpy errors(&editor, &SequenceGraph::sigSetError);
    QSignalSpy messages(&editor, &SequenceGraph::sigSetErrorMessage);
    QCOMPARE(editor.editProject("AB99_1_bad_T"), QString());
    QCOMPARE(errors.count(), 1);
    const DErrorInfo error = errors.first().first().value<DErrorInfo>();
    // The sequence model says why: the archive does not open.
    QCOMPARE(error.code(), QStringLiteral("SEQ-001"));
    QCOMPARE(error.params(), QStringList { "AB99_1_bad_T" });
    QVERIFY(error.isUserVisible());
    // The same failure goes out twice, as the error object above and as plain text here, and both
    // must say the same.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.first().first().toString(), error.message());
    // One critical line in the log, however many signals carry the error.
    QCOMPARE(log.linesContaining("SEQ-001").size(), 1);
    QCOMPARE(log.linesContaining("SEQ-001").first().type, QtCriticalMsg);
    // The file list stays.
    QCOMPARE(shownRows(editor), QStringList { "AB99_1_bad_T" });
}

void TestSequenceGraphProject::openingErrorFallsBackToCannotLoad_data()
{
    QTest::addColumn<QString>("modelCode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("params");
    // An error without a code is replaced by SEQ-006 with the file's base name as its parameter.
    // In the row below the model has named a code, so its code and its own parameters stay and the
    // base name is not used.
    QTest::newRow("the model named none") << "" << "SEQ-006" << QStringList { "AB12_1_body_T" };
    QTest::newRow("the model's own") << "SEQ-003" << "SEQ-003" << QStringList { "model" };
}

void TestSequenceGraphProject::openingErrorFallsBackToCannotLoad()
{
    QFETCH(QString, modelCode);
    QFETCH(QString, code);
    QFETCH(QStringList, params);
    // A default-constructed error has an empty code, which stands for a model that gave no reason.
    const DErrorInfo model
        = modelCode.isEmpty() ? DErrorInfo() : DErrorInfo(modelCode, { "model" }, __FILE__, __LINE__);
    const DErrorInfo error = SequenceProjectFiles::openingError(model, "AB12_1_body_T");
    QCOMPARE(error.code(), code);
    QCOMPARE(error.params(), params);
    QVERIFY(error.isUserVisible());
    if (code == "SEQ-006") {
        QCOMPARE(error.message(), QStringLiteral("Sequencer_ERROR__Cannot_load_sequence_file"));
        QCOMPARE(error.logText(), QStringLiteral("Cannot load sequence file"));
    }
}

void TestSequenceGraphProject::changesOfTheSequenceReachTheScreens()
{
    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 1));
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_1_body_T" }));
    QCOMPARE(editor.editProject("AB12_1_body_T"), QStringLiteral("OK"));

    // A parameter changed from the screen is checked at once: the level rises, the screens hear it once.
    QSignalSpy updates(&editor, &SequenceGraph::sigSequenceUpdated);
    // No explicit check follows; the setter alone has to lead to the comparison and the signal.
    editor.sequence()->setInfo("a note");
    QCOMPARE(updates.count(), 1);
    QVERIFY(editor.sequence()->lastComparison() > JsonTools::CeCdIgnored);
    QVERIFY(editor.sequence()->hasChangedSinceLoad());
    // The signal marks a change of level, not each check: with the level as before, the count
    // stays at 1.
    editor.checkProjectModified();
    QCOMPARE(updates.count(), 1);
    // Back to the opened text: the level falls again.
    editor.sequence()->setInfo(QString());
    QCOMPARE(updates.count(), 2);
}

void TestSequenceGraphProject::duplicate_data()
{
    // Files lying next to version 3 before the copy is made. The new name takes the lowest free
    // number from 2 up after the id: with #2 present it is #3, with only #3 present it is #2. Only
    // copies of the same version occupy a number.
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first copy") << QStringList {} << "AB12#2_3_body_T";
    QTest::newRow("next to a copy") << QStringList { "AB12#2_3_body_T" } << "AB12#3_3_body_T";
    QTest::newRow("a freed number comes back") << QStringList { "AB12#3_3_body_T" } << "AB12#2_3_body_T";
    QTest::newRow("a copy of another version does not count")
        << QStringList { "AB12#2_1_body_T" } << "AB12#2_3_body_T";
}

void TestSequenceGraphProject::duplicate()
{
    QFETCH(QStringList, copies);
    QFETCH(QString, expected);

    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 3));
    for (const QString &copy : qAsConst(copies))
        QVERIFY(QFile::copy(seqPath("AB12_3_body_T"), seqPath(copy)));
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    // Not listed(), because the rows differ with the copies of each data row; the original being
    // there is enough to go on.
    editor.listSequenceFiles();
    QVERIFY(QTest::qWaitFor([&] { return shownRows(editor).contains("AB12_3_body_T"); }, c_listingMs));
    // Taken before the call, so that the count below shows exactly one more file.
    const QStringList before = QDir(m_sequences->path()).entryList(QDir::Files);

    editor.duplicateSequenceFile("AB12_3_body_T");
    QVERIFY(QFileInfo::exists(seqPath(expected)));
    QCOMPARE(fileContents(seqPath(expected)), fileContents(seqPath("AB12_3_body_T")));
    QCOMPARE(QDir(m_sequences->path()).entryList(QDir::Files).size(), before.size() + 1);
    // The list follows by itself.
    QVERIFY(QTest::qWaitFor([&] { return shownRows(editor).contains(expected); }, c_listingMs));

    // A copy opens as the sequence it copies, under its own name.
    QCOMPARE(editor.editProject(expected), QStringLiteral("OK"));
    // The bytes equal those of AB12_3_body_T, so this id has to follow the file name. For
    // "AB12#2_3_body_T" the part before the first underscore is "AB12#2".
    QCOMPARE(editor.sequence()->id(), expected.section('_', 0, 0));

    // A name that is not listed copies nothing.
    const QStringList after = QDir(m_sequences->path()).entryList(QDir::Files);
    editor.duplicateSequenceFile("ZZ99_1_none_T");
    QCOMPARE(QDir(m_sequences->path()).entryList(QDir::Files), after);
}

void TestSequenceGraphProject::deleteRemovesOnlyThatVersion()
{
    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 3));
    QVERIFY(writeSequence(m_sequences->path(), "CD34", "door", "V", 1));
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_3_body_T", "CD34_1_door_V" }));

    LogCapture log;
    editor.deleteSequenceFile("AB12_3_body_T");
    // The test learns of a failed deletion through the log, where each failure has a line with
    // this word.
    QCOMPARE(log.count("ERROR"), 0);
    QVERIFY(!QFileInfo::exists(seqPath("AB12_3_body_T")));
    // The lower versions of the same sequence stay, as does the other sequence.
    QCOMPARE(QDir(m_sequences->path()).entryList(QDir::Files),
        QStringList({ "AB12_1_body_T.seq", "AB12_2_body_T.seq", "CD34_1_door_V.seq" }));
    // The list was asked again and shows the next lower version.
    QVERIFY(QTest::qWaitFor(
        [&] { return shownRows(editor) == QStringList { "AB12_2_body_T", "CD34_1_door_V" }; }, c_listingMs));
}

void TestSequenceGraphProject::deleteFailures_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("logLine");
    // Whether nothing is left at the path afterwards, be it through the editor or because the test
    // removed it before.
    QTest::addColumn<bool>("fileGoes");
    QTest::newRow("not listed") << "unlisted" << "ERROR: No sequence file found with baseName: \"AB12_1_body_T\""
                                << false;
    QTest::newRow("removed behind the editor") << "removed" << "ERROR: File does not exist:" << true;
    // The missing permission is reported, yet the file goes: on Unix, removing a file depends on
    // the rights of its directory, not on its own.
    QTest::newRow("read-only file") << "readOnly" << "ERROR:  No write permission for file:" << true;
    QTest::newRow("removal fails") << "folder" << "ERROR: Failed to delete file:" << false;
}

void TestSequenceGraphProject::deleteFailures()
{
    QFETCH(QString, damage);
    QFETCH(QString, logLine);
    QFETCH(bool, fileGoes);

    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 1));
    QVERIFY(writeSequence(m_sequences->path(), "CD34", "door", "V", 1));
    const QString path = seqPath("AB12_1_body_T");
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_1_body_T", "CD34_1_door_V" }));

    QString target = "AB12_1_body_T";
    if (damage == "unlisted") {
        // Takes the file off the list while it stays on disk, so the deletion finds no row with
        // that name.
        editor.setAcceptedStatus({ "V" });
        QVERIFY(listed(editor, { "CD34_1_door_V" }));
    } else if (damage == "removed") {
        // The list was read before this and still holds the row, so the editor gets as far as
        // looking for the file.
        QVERIFY(QFile::remove(path));
    } else if (damage == "readOnly") {
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (damage == "folder") {
        // Something that cannot go as a file stands in its place.
        QVERIFY(QFile::remove(path));
        // A directory with something in it: the path exists, but removing it as a file fails.
        QVERIFY(QDir().mkpath(QDir(path).filePath("inside")));
    }

    LogCapture log;
    editor.deleteSequenceFile(target);
    const QList<LogCapture::Line> lines = log.linesContaining(logLine);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().type, QtCriticalMsg);
    // An unlisted name has no row to take a path from, so that line quotes the base name only.
    if (damage != "unlisted")
        QVERIFY2(lines.first().text.contains(path), qPrintable(lines.first().text));
    if (damage == "folder")
        QVERIFY(lines.first().text.contains("| Error:"));
    // Each case leaves a single error line. In particular, the read-only file is not followed by a
    // failed removal.
    QCOMPARE(log.count("ERROR"), 1);
    // Something remains in two cases: the unlisted file, left untouched, and the folder that could
    // not be removed. The folder is still no row in the list read below.
    QCOMPARE(QFileInfo::exists(path), !fileGoes && damage != "removed");
    QVERIFY(QFileInfo::exists(seqPath("CD34_1_door_V")));

    // In every case the list is read again.
    QVERIFY(QTest::qWaitFor([&] { return shownRows(editor) == QStringList { "CD34_1_door_V" }; }, c_listingMs));
}

void TestSequenceGraphProject::checkRegex_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    // The words "Match found", the whole match and then each group, joined by semicolons. "x12-ab"
    // gives "12-ab", "12" and "ab"; the match may begin anywhere in the text.
    QTest::addColumn<QString>("result");
    QTest::newRow("groups") << "(\\d+)-(\\w+)" << "x12-ab" << "Match found;12-ab;12;ab";
    QTest::newRow("no group") << "\\d+" << "ab345" << "Match found;345";
    // A group that matched nothing still takes its place, hence the semicolon at the end.
    QTest::newRow("empty group") << "a(\\d*)b" << "ab" << "Match found;ab;";
    QTest::newRow("no match") << "\\d+" << "abc" << "";
    // An invalid pattern gives the same empty result as a text without a match, so a caller cannot
    // tell the two apart.
    QTest::newRow("invalid pattern") << "(\\d+" << "123" << "";
}

void TestSequenceGraphProject::checkRegex()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(QString, result);
    SequenceGraph editor;
    QCOMPARE(editor.checkRegex(pattern, text), result);
}

void TestSequenceGraphProject::identifiers()
{
    SequenceGraph editor;
    const QString first = editor.generateUuid();
    const QString second = editor.generateUuid();
    // 32 hexadecimal digits, 4 hyphens and 2 braces.
    QCOMPARE(first.size(), 38);
    QVERIFY(first.startsWith('{') && first.endsWith('}'));
    // QUuid turns malformed text into a null id, so this checks the whole form and not only the
    // braces.
    QVERIFY(!QUuid(first).isNull());
    QVERIFY(first != second);
    // No plug-in manager element carries this name.
    QVERIFY(editor.getUuidFromToolName("no such tool").isNull());
}

void TestSequenceGraphProject::acceptedNames_data()
{
    QTest::addColumn<QString>("name");
    // Identifier and label accept the same signs and differ in length alone: at most 20 characters
    // for the first, 25 for the second, and at least one for both.
    QTest::addColumn<bool>("identifier");
    QTest::addColumn<bool>("label");
    QTest::newRow("plain") << "AB12" << true << true;
    QTest::newRow("every accepted sign") << "a$%#+-Z9" << true << true;
    QTest::newRow("20 characters") << QString(20, 'A') << true << true;
    QTest::newRow("21 characters") << QString(21, 'A') << false << true;
    QTest::newRow("25 characters") << QString(25, 'a') << false << true;
    QTest::newRow("26 characters") << QString(26, 'a') << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("separator") << "a/b" << false << false;
    QTest::newRow("parent folder") << ".." << false << false;
    // The underscore separates the parts of a file's base name, so one inside an id or a label
    // would shift the parts after it.
    QTest::newRow("underscore") << "a_b" << false << false;
    QTest::newRow("star") << "a*" << false << false;
    QTest::newRow("question mark") << "a?" << false << false;
    QTest::newRow("bracket") << "a[1]" << false << false;
    QTest::newRow("blank") << "a b" << false << false;
    // A letter to Unicode, but not one of the accepted ones; a test for letters in general would
    // let it through.
    QTest::newRow("accented") << QString::fromUtf8("é") << false << false;
    // In a regular expression, "$" also matches before a final line end. A check anchored that way
    // would accept this name.
    QTest::newRow("line end") << "ab\n" << false << false;
}

void TestSequenceGraphProject::acceptedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, identifier);
    QFETCH(bool, label);
    QCOMPARE(SequenceProjectFiles::isAcceptedIdentifier(name), identifier);
    QCOMPARE(SequenceProjectFiles::isAcceptedLabel(name), label);
}

void TestSequenceGraphProject::legacyTextSizes()
{
    // A tightening step and a message step with texts sized in percent, a tightening step without.
    QVERIFY(writeSequence(m_sequences->path(), "AB12", "body", "T", 1,
        { { "tightening", legacyTextMedia(30) }, { "message", legacyTextMedia(20) }, { "tightening", {} } }));
    QVERIFY(writeSequence(m_sequences->path(), "CD34", "door", "V", 1, { { "tightening", {} } }));
    SequenceGraph editor;
    editor.setSequencesDirectory(m_sequences->path());
    QVERIFY(listed(editor, { "AB12_1_body_T", "CD34_1_door_V" }));

    // Nothing open, nothing counted.
    QCOMPARE(editor.countLegacyTextSizeSteps(), 0);

    QCOMPARE(editor.editProject("AB12_1_body_T"), QStringLiteral("OK"));
    // The message step is not counted.
    QCOMPARE(editor.countLegacyTextSizeSteps(), 1);

    LogCapture log;
    QSignalSpy updates(&editor, &SequenceGraph::sigSequenceUpdated);
    // Zero and negative heights are refused: nothing is converted, counted differently or
    // announced.
    QCOMPARE(editor.convertAllLegacyTextSizes(0), 0);
    QCOMPARE(log.count("convertAllLegacyTextSizes : invalid mediaZoneHeightPx = 0"), 1);
    QCOMPARE(editor.convertAllLegacyTextSizes(-5), 0);
    QCOMPARE(editor.countLegacyTextSizeSteps(), 1);
    QCOMPARE(updates.count(), 0);

    // Both steps convert; the conversion is a change to save.
    QCOMPARE(editor.convertAllLegacyTextSizes(400), 2);
    QCOMPARE(editor.countLegacyTextSizeSteps(), 0);
    // One signal for the whole conversion, not one for each step.
    QCOMPARE(updates.count(), 1);
    QVERIFY(editor.sequence()->lastComparison() > JsonTools::CeCdIgnored);
    QVERIFY(editor.sequence()->hasChangedSinceLoad());
    // 30 % of 400 pixels is 120, kept at 96 at most; 20 % is 80.
    QList<int> sizes = textPixelSizes(editor.sequence()->jsonArray());
    // Sorted because the order found depends on how the records lie in the sequence, which is not
    // what is tested.
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, QList<int>({ 80, 96 }));
    // A second run finds no percent sizes left, so converting again changes nothing.
    QCOMPARE(editor.convertAllLegacyTextSizes(400), 0);

    // A sequence without such texts converts nothing and checks nothing.
    QCOMPARE(editor.editProject("CD34_1_door_V"), QStringLiteral("OK"));
    // Drops whatever was recorded up to the opening, so that only the conversion below is counted.
    updates.clear();
    QCOMPARE(editor.convertAllLegacyTextSizes(400), 0);
    QCOMPARE(updates.count(), 0);

    // A height of 0 or less leaves the kept one, which the next save converts with.
    const SequenceGraphPrivate *d = SequenceGraphPrivate::get(editor);
    // Still 0 after the conversions with 400: the height passed to them is not kept, only the one
    // given to setMediaZoneHeight().
    QCOMPARE(d->m_mediaZoneHeight, 0);
    editor.setMediaZoneHeight(600);
    QCOMPARE(d->m_mediaZoneHeight, 600);
    editor.setMediaZoneHeight(0);
    QCOMPARE(d->m_mediaZoneHeight, 600);
    editor.setMediaZoneHeight(-1);
    QCOMPARE(d->m_mediaZoneHeight, 600);
    // A valid height replaces the kept one even when it is smaller.
    editor.setMediaZoneHeight(450);
    QCOMPARE(d->m_mediaZoneHeight, 450);
}

void TestSequenceGraphProject::miniModeAndHelpers()
{
    SequenceGraph editor;
    QSignalSpy mini(&editor, &SequenceGraph::sigGraphMinifiedChanged);
    editor.toggleMiniMode();
    QVERIFY(editor.isGraphMinified());
    QVERIFY(editor.property("graphMinified").toBool());
    editor.toggleMiniMode();
    QVERIFY(!editor.isGraphMinified());
    // One signal for each switch, on and off.
    QCOMPARE(mini.count(), 2);

    // Mini mode survives projects.
    editor.toggleMiniMode();
    editor.setSequencesDirectory(m_sequences->path());
    editor.newProject();
    QVERIFY(editor.isGraphMinified());

    // Attached after newProject(), so the counts cover only the calls below.
    QSignalSpy files(&editor, &SequenceGraph::sigSequenceFilesChanged);
    QSignalSpy updates(&editor, &SequenceGraph::sigSequenceUpdated);
    editor.setTemplatesPath(m_tmp->path());
    editor.setTemplatesPath(m_tmp->path());
    // The id is freshly made and belongs to no step of the sequence; previewing it must not
    // announce any change of the sequence or the file list.
    editor.previewStep(editor.generateUuid(), "tightening");
    QCOMPARE(files.count(), 0);
    QCOMPARE(updates.count(), 0);
}

// Provides the application object whose event loop the waits depend on. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSequenceGraphProject)
#include "tst_sequence_graph_project.moc"
