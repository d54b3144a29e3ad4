// The sequence editor as the real application owns it: published to the
// screens with its sequence, and initialised with the configured sequences
// directory once the workspace test plug-ins are initialised.
#include <station/shell/tests/application/application_workspace_fixture.h>

#include <station/sequence_editor/sequence_graph.h>

#include <configuration/d_be_configuration.h>
#include <utilities/configuration/element.h>
#include <test_support/log_capture.h>

#include <sequencer/model/sequence_files_model.h>

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

using ApplicationTest::ApplicationStation;

// Runs two start-ups of the application, each over its own station: one loads the workspace
// plug-ins and waits for the editor's announcement, the other is editor-only and asks for the file
// list directly. Both reach the editor through the QML root context, as screens do, and put one
// empty sequence file in the configured directory before listing.
class TestSequenceEditorApplication : public QObject
{
    Q_OBJECT

private slots:
    void applicationOwnsOneEditor();
    void editorOnlyProgramListsAtOnce();
};

void TestSequenceEditorApplication::applicationOwnsOneEditor()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    QVERIFY(ApplicationTest::writeElementsFile());

    // Capturing starts before the application is made, so that messages logged during its
    // construction count too.
    StationTest::LogCapture log;
    Application *application = station.makeApplication();
    QVERIFY(application);
    QQmlContext *context = station.engine().rootContext();
    auto *editor = qobject_cast<SequenceGraph *>(context->contextProperty("editor").value<QObject *>());
    QVERIFY(editor);
    QCOMPARE(context->contextProperty("sequence").value<QObject *>(), editor->sequence());
    // The published editor is reached through the context alone: the application's QObject child
    // tree holds none.
    QCOMPARE(application->findChildren<SequenceGraph *>().size(), 0);
    QCOMPARE(log.count("GuiEngine"), 0);

    // A sequence file in the configured sequences directory.
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QVERIFY(configuration);
    const QString sequences = configuration->sequencesDirectoryPath();
    QVERIFY(!sequences.isEmpty());
    QVERIFY(QDir().mkpath(sequences));
    // Opening for writing creates an empty file; the temporary QFile closes it at the end of the
    // statement.
    QVERIFY(QFile(QDir(sequences).filePath("AB12_1_body_T.seq")).open(QIODevice::WriteOnly));

    // The spy is in place before the plug-ins load, so an announcement made during loading is not
    // missed.
    QSignalSpy initialised(editor, &SequenceGraph::sigSequenceFilesChanged);
    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(station, *application, ApplicationTest::c_workspacePlugins, &count));
    QVERIFY(count > 0);
    // initialize() announces the file list once the workspace reports its plug-ins initialised.
    QVERIFY(QTest::qWaitFor([&] { return initialised.count() > 0; }, StationTest::c_eventuallyMs));
    // The wait ends at one or more announcements; this rejects a second one. It stands before
    // listSequenceFiles(), so a signal from that call cannot alter the count.
    QCOMPARE(initialised.count(), 1);
    QVERIFY(application->workspaceLoaded());

    editor->listSequenceFiles();
    const QSortFilterProxyModel *files = editor->sequenceFilesModel();
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The row count is tested first, so the index is read only when row 0 exists. The base
            // name drops the suffix: "AB12_1_body_T.seq" is listed as "AB12_1_body_T".
            return files->rowCount() == 1
                && files->index(0, 0).data(SequenceFilesModel::BaseNameRole).toString() == "AB12_1_body_T";
        },
        StationTest::c_eventuallyMs));

    // The editor finds the workspace's elements by name through the plug-in manager.
    Workspace *workspace = ApplicationTest::liveWorkspace();
    QVERIFY(workspace);
    QUuid press;
    for (const QUuid &id : workspace->elementIds()) {
        if (workspace->element(id) && workspace->element(id)->name == QLatin1String("Press"))
            press = id;
    }
    // Without this check, a workspace with no "Press" would let the next comparison pass on two
    // null ids.
    QVERIFY(!press.isNull());
    QCOMPARE(editor->getUuidFromToolName("Press"), press);
    QVERIFY(editor->getUuidFromToolName("Nobody").isNull());
}

void TestSequenceEditorApplication::editorOnlyProgramListsAtOnce()
{
    ApplicationStation::Options options;
    // Must be set before the station is built, as the options are handed to its constructor.
    options.editorOnly = true;
    ApplicationStation station(options);
    QVERIFY(station.isValid());

    Application *application = station.makeApplication();
    QVERIFY(application);
    QVERIFY(application->isEditorOnly());
    auto *editor = qobject_cast<SequenceGraph *>(
        station.engine().rootContext()->contextProperty("editor").value<QObject *>());
    QVERIFY(editor);

    // No plug-in is loaded, yet the file panel lists the configured directory.
    DBeConfiguration *configuration = DBeConfiguration::getInstance();
    QVERIFY(configuration);
    const QString sequences = configuration->sequencesDirectoryPath();
    QVERIFY(QDir().mkpath(sequences));
    QVERIFY(QFile(QDir(sequences).filePath("CD34_2_door_V.seq")).open(QIODevice::WriteOnly));
    editor->listSequenceFiles();
    const QSortFilterProxyModel *files = editor->sequenceFilesModel();
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The file name differs from the other test's, so a row left from that directory could
            // not satisfy this wait: either the name or the count of one would be wrong.
            return files->rowCount() == 1
                && files->index(0, 0).data(SequenceFilesModel::BaseNameRole).toString() == "CD34_2_door_V";
        },
        StationTest::c_eventuallyMs));
}

QTEST_MAIN(TestSequenceEditorApplication)
#include "tst_sequence_editor_application.moc"
