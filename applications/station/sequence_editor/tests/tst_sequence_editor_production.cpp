// A sequence drawn in the editor runs in production: the real application
// over a temporary station with the sequence test step plug-ins, its own
// editor drawing into the editor page's graph view offscreen, steps added
// and selected on the drawn graph and given their parameters, the save
// read back with python3's zipfile, then the saved file listed and
// launched by the application, its steps run by the test step plug-ins
// with the parameters set in the editor, to the run's results database. Reopened, the
// sequence asks before quitting with unsaved changes, and a save that
// cannot write its file keeps every earlier version whole.
#include <utilities/io/d_utilities_files.h>
#include <station/production/tests/panel_station.h>
#include <station/sequence_editor/tests/sequence_archive_reader.h>

#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <test_support/environment_guard.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/sequence_files_model.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/step_node.h>

#include <station/shell/application/application.h>
#include <sequencer/run/d_gui_step.h>
#include <configuration/d_be_configuration.h>
#include <sequencer/controller/lib_sequencer.h>
#include <run_database.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using PanelTest::PanelStation;

namespace {

// The editor page's graph view in a window of its own.
const char c_rootQml[] = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 1200; height: 900; visible: true
    SequenceGraph { anchors.fill: parent }
}
)";

const QString c_in = QStringLiteral("link in");
const QString c_out = QStringLiteral("link out");
const QString c_id = QStringLiteral("E2E7");
const QString c_label = QStringLiteral("hinge");
const QString c_status = QStringLiteral("V");

// Question types and choices of the editor's questions.
constexpr int c_quitQuestion = 0;
constexpr int c_minorChangeQuestion = 1;
constexpr int c_saveAndQuit = 0;
constexpr int c_cancelQuit = 2;
constexpr int c_saveAndUpdate = 0;

// The result code of an action done well, as a step plug-in reports it.
constexpr int c_actionSucceeded = 2;

//! The reply that ends the action \a actionId well.
QVariantMap actionDone(const QString &actionId)
{
    return { { QStringLiteral("eventType"), QStringLiteral("actionFinished") },
        { QStringLiteral("returns"),
            QVariantMap { { QStringLiteral("actionId"), actionId }, { QStringLiteral("doneOk"), true },
                { QStringLiteral("status"), c_actionSucceeded }, { QStringLiteral("results"), QVariantMap() } } } };
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSequenceEditorProduction : public QObject
{
    Q_OBJECT

private slots:
    void drawnSequenceRunsInProduction();
    void reopenedSequenceAsksBeforeQuitting();

private:
    //! The station, the TMPDIR of the opened sequences, the editor and its drawn graph view.
    bool setUp();
    //! Draws and saves the two-step sequence "E2E7 hinge"; its base name, empty on failure.
    QString drawAndSave();
    CustomGraph *graph() const;
    //! Selects the drawn step \a id as a click on it does; whether the editor then reads it as selected.
    bool select(const QString &id);
    //! The step ids of the main chain, from the start along port 0, as the saved file links them.
    static QStringList savedChain(const QJsonArray &document);
    //! {"names": [...], "json": <sequence.json>} of the archive \a path, read by python3.
    static QJsonObject inspect(const QString &path);
    static QJsonObject node(const QJsonArray &document, const QString &id);
    //! "<step id> <status>" of each step a run's results database \a path records, in their order, read by python3.
    static QStringList executedSteps(const QString &path);
    QString sequencesFolder() const { return m_station->sequencesFolder(); }
    QString scriptsFile() const { return m_temp.filePath(QStringLiteral("scripts.json")); }
    //! Writes the reply script of each step id for the test step plug-ins.
    bool writeScripts(const QVariantMap &scripts) const;
    QString archive(const QString &baseName) const
    {
        return QDir(sequencesFolder()).filePath(baseName + QStringLiteral(".seq"));
    }
    QStringList sequenceFiles() const { return QDir(sequencesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    //! Has the editor list its folder again and waits until \a baseName shows.
    bool editorLists(const QString &baseName);
    //! The type of question number \a seen of \a questions once it came; -1 when none came.
    int nextQuestion(QSignalSpy &questions, int seen);

    QTemporaryDir m_temp;
    std::unique_ptr<StationTest::EnvironmentGuard> m_tmpdir;
    std::unique_ptr<StationTest::EnvironmentGuard> m_scripts;
    std::unique_ptr<PanelStation> m_station;
    SequenceGraph *m_editor = nullptr;
    QStringList m_stepIds;
};

bool TestSequenceEditorProduction::setUp()
{
    if (!m_temp.isValid() || !QDir().mkpath(m_temp.filePath(QStringLiteral("tmp"))))
        return false;
    m_tmpdir = std::make_unique<StationTest::EnvironmentGuard>("TMPDIR", m_temp.filePath(QStringLiteral("tmp")).toUtf8());
    // What the test step plug-ins play for the steps the editor makes.
    m_scripts = std::make_unique<StationTest::EnvironmentGuard>(
        "SEQUENCE_TEST_STEP_SCRIPTS", scriptsFile().toUtf8());
    m_station = std::make_unique<PanelStation>();
    if (!m_station->isValid())
        return false;
    m_editor = qobject_cast<SequenceGraph *>(
        m_station->engine().rootContext()->contextProperty(QStringLiteral("editor")).value<QObject *>());
    if (!m_editor)
        return false;
    // Next to the view's own file, so that the view is found by its name.
    m_station->engine().loadData(c_rootQml, QUrl(QStringLiteral("qrc:/view-sequence-editor/tst_production_root.qml")));
    const QList<QObject *> roots = m_station->engine().rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constLast());
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        qWarning("The editor's graph view did not load");
        return false;
    }
    return graph();
}

bool TestSequenceEditorProduction::writeScripts(const QVariantMap &scripts) const
{
    QFile file(scriptsFile());
    const QByteArray content = QJsonDocument(QJsonObject::fromVariantMap(scripts)).toJson();
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

CustomGraph *TestSequenceEditorProduction::graph() const
{
    QPointer<CustomGraph> found;
    CustomGraph::findGraph(QStringLiteral("sequenceGraph"), &found);
    return found;
}

bool TestSequenceEditorProduction::select(const QString &id)
{
    CustomGraph *drawn = graph();
    if (!drawn)
        return false;
    for (const QPointer<qan::Node> &n : drawn->getNodes()) {
        auto *step = qobject_cast<StepNode *>(n.data());
        if (step && step->uuid() == id) {
            drawn->clearSelection();
            drawn->selectNode(*step);
            return m_editor->getSelectedNodeUid() == id;
        }
    }
    qWarning() << "no drawn node for step" << id;
    return false;
}

bool TestSequenceEditorProduction::editorLists(const QString &baseName)
{
    m_editor->listSequenceFiles();
    const QSortFilterProxyModel *files = m_editor->sequenceFilesModel();
    return StationTest::waitUntil([&] {
        for (int row = 0; row < files->rowCount(); ++row) {
            if (files->index(row, 0).data(SequenceFilesModel::BaseNameRole).toString() == baseName)
                return true;
        }
        return false;
    });
}

int TestSequenceEditorProduction::nextQuestion(QSignalSpy &questions, int seen)
{
    if (!StationTest::waitUntil([&] { return questions.count() > seen; }))
        return -1;
    return questions.at(seen).at(0).toInt();
}

QJsonObject TestSequenceEditorProduction::inspect(const QString &path)
{
    return SequenceEditorTest::readSequenceArchive(path);
}

QStringList TestSequenceEditorProduction::executedSteps(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
        { QStringLiteral("-c"), QStringLiteral(R"(
import sqlite3, sys
db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
for step, status in db.execute('SELECT step_id, status FROM step_exec ORDER BY step_exec_order'):
    print(step, status)
)"),
            path });
    if (!python.waitForFinished(StationTest::c_eventuallyMs) || python.exitCode() != 0) {
        qWarning().noquote() << "python3 cannot read" << path << python.readAllStandardError();
        return { QStringLiteral("unreadable") };
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QJsonObject TestSequenceEditorProduction::node(const QJsonArray &document, const QString &id)
{
    for (const QJsonValue &element : document) {
        if (element.toObject().value(QStringLiteral("id")).toString() == id)
            return element.toObject();
    }
    return QJsonObject();
}

QStringList TestSequenceEditorProduction::savedChain(const QJsonArray &document)
{
    // The start node is found by its type: its id in the file is the editor's own.
    QString current;
    for (const QJsonValue &element : document) {
        if (element.toObject().value(QStringLiteral("type")).toString() == c_in)
            current = element.toObject().value(QStringLiteral("id")).toString();
    }
    QStringList chain;
    while (!current.isEmpty() && !chain.contains(current)) {
        chain.append(current);
        QString next;
        for (const QJsonValue &wire : node(document, current).value(QStringLiteral("wires")).toArray()) {
            if (wire.toObject().value(QStringLiteral("w")).toInt(-1) == 0)
                next = wire.toObject().value(QStringLiteral("id")).toString();
        }
        current = next;
    }
    return chain;
}

QString TestSequenceEditorProduction::drawAndSave()
{
    m_editor->newProject();
    m_editor->drawGraph();
    Sequence *sequence = m_editor->sequence();
    if (!sequence->setId(c_id) || !sequence->setLabel(c_label)) {
        qWarning("the sequence refused its identifier or label");
        return QString();
    }
    sequence->setStatus(c_status);

    // An input step after the start, then a message step after it, as two
    // tiles dropped on the edges that leave the start and the first step.
    const auto addAfter = [this](const QString &after, const QString &type) {
        const QStringList before = m_editor->getNodes().keys();
        m_editor->addStep(after, type);
        const QStringList now = m_editor->getNodes().keys();
        for (const QString &id : now) {
            if (!before.contains(id))
                return id;
        }
        return QString();
    };
    m_stepIds.clear();
    m_stepIds << addAfter(c_in, QStringLiteral("userInput"));
    if (m_stepIds.constLast().isEmpty())
        return QString();
    m_stepIds << addAfter(m_stepIds.constFirst(), QStringLiteral("message"));
    if (m_stepIds.constLast().isEmpty())
        return QString();

    // Each step, selected on the drawn graph, gets parameters of its kind.
    if (!select(m_stepIds.at(0)))
        return QString();
    // The input form gives its step one action per field asked.
    m_editor->setSelectedStepInfoData(QStringLiteral("actions"),
        QStringLiteral(R"([{"id": "%1", "label": "Frame number"}])").arg(m_editor->generateUuid()));
    m_editor->setSelectedStepInfoData(QStringLiteral("errorMessage"), QStringLiteral("Frame number wrong"));
    m_editor->setSelectedStepInfoData(QStringLiteral("saveIn"), QStringLiteral("frame"));
    if (!select(m_stepIds.at(1)))
        return QString();
    m_editor->setSelectedStepInfoData(QStringLiteral("timeout"), 5);

    QSignalSpy questions(m_editor, &SequenceGraph::sigAskUserChoice);
    QSignalSpy saved(m_editor, &SequenceGraph::sigSaveCompleted);
    m_editor->requestSave();
    // A question, if one is asked, is answered with the newer version.
    if (!StationTest::waitUntil([&] {
            if (saved.isEmpty() && questions.count() == 1 && m_editor->isBusy()) {
                m_editor->userResponse(0);
            }
            return !saved.isEmpty();
        })) {
        qWarning("the save did not end");
        return QString();
    }
    if (!saved.first().at(0).toBool()) {
        qWarning("the save failed");
        return QString();
    }
    return m_editor->currentSequenceKey();
}

void TestSequenceEditorProduction::drawnSequenceRunsInProduction()
{
    QVERIFY(setUp());
    QVERIFY(m_station->login(QStringLiteral("O")));

    const QString baseName = drawAndSave();
    QCOMPARE(baseName, QStringLiteral("E2E7_1_hinge_V"));
    QCOMPARE(sequenceFiles(), QStringList { QStringLiteral("E2E7_1_hinge_V.seq") });

    // The file on disk: a sound archive whose sequence lists both steps in order, with their parameters.
    const QJsonObject archived = inspect(archive(baseName));
    QVERIFY(archived.value(QStringLiteral("sound")).toBool());
    QVERIFY(archived.value(QStringLiteral("names")).toArray().contains(QStringLiteral("sequence.json")));
    const QJsonArray document = archived.value(QStringLiteral("json")).toArray();
    QVERIFY(!document.isEmpty());
    const QJsonObject general = document.at(0).toObject();
    QCOMPARE(general.value(QStringLiteral("id")).toString(), c_id);
    QCOMPARE(general.value(QStringLiteral("label")).toString(), c_label);
    const QStringList chain = savedChain(document);
    QVERIFY2(chain.size() == 4, QJsonDocument(document).toJson().constData());
    QCOMPARE(chain.mid(1, 2), m_stepIds);
    QCOMPARE(node(document, chain.constLast()).value(QStringLiteral("type")).toString(), c_out);
    const QJsonObject input = node(document, m_stepIds.at(0));
    QCOMPARE(input.value(QStringLiteral("type")).toString(), QStringLiteral("userInput"));
    QCOMPARE(input.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("Frame number wrong"));
    QCOMPARE(input.value(QStringLiteral("saveIn")).toString(), QStringLiteral("frame"));
    const QJsonObject message = node(document, m_stepIds.at(1));
    QCOMPARE(message.value(QStringLiteral("type")).toString(), QStringLiteral("message"));
    // The message step's times are kept in milliseconds.
    QCOMPARE(message.value(QStringLiteral("timeout")).toInt(), 5000);

    // Production: the sequencer lists the folder and runs the file as the selection panel launches it.
    Sequencer *sequencer = m_station->sequencer();
    QVERIFY(sequencer);
    sequencer->loadSequencesDirectory();
    QVERIFY2(StationTest::waitUntil([&] { return sequencer->getSequenceIndexFromBaseName(baseName) >= 0; }),
        "the sequencer does not list the saved file");
    // The input step runs its field once the operator answered; the message
    // step runs its one action, the button the editor gave it, and ends by itself.
    const QJsonArray fields = input.value(QStringLiteral("actions")).toArray();
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.at(0).toObject().value(QStringLiteral("label")).toString(), QStringLiteral("Frame number"));
    const QString field = fields.at(0).toObject().value(QStringLiteral("id")).toString();
    const QJsonArray messageActions = message.value(QStringLiteral("actions")).toArray();
    QCOMPARE(messageActions.size(), 1);
    const QString button = messageActions.at(0).toObject().value(QStringLiteral("id")).toString();
    QVERIFY(!field.isEmpty() && !button.isEmpty());
    QVERIFY(writeScripts({ { m_stepIds.at(0),
                               QVariantList { PanelStation::started(1), PanelStation::actionStarted(field),
                                   PanelStation::waitFor(QStringLiteral("userInput")), actionDone(field),
                                   PanelStation::finished(true) } },
        { m_stepIds.at(1),
            QVariantList { PanelStation::started(1), PanelStation::actionStarted(button), actionDone(button),
                PanelStation::finished(true) } } }));
    QSignalSpy finished(sequencer, &Sequencer::sigSequenceFinished);
    QVERIFY(m_station->launch(baseName, QStringLiteral("SN42")));

    // The first step's plug-in was set up with the parameters set in the editor, then started.
    StationTest::SequencePluginRecords &records = m_station->records();
    const QVariantMap parameters = records.last(QUuid(m_stepIds.at(0)), QStringLiteral("Initialization"))
                                       .data.value(QStringLiteral("parameters"))
                                       .toMap();
    QCOMPARE(parameters.value(QStringLiteral("errorMessage")).toString(), QStringLiteral("Frame number wrong"));
    QCOMPARE(parameters.value(QStringLiteral("saveIn")).toString(), QStringLiteral("frame"));
    QCOMPARE(parameters.value(QStringLiteral("nextId")).toString(), m_stepIds.at(1));
    QCOMPARE(records.last(QUuid(m_stepIds.at(0)), QStringLiteral("Instruction"), QStringLiteral("startStep"))
                 .data.value(QStringLiteral("stepExecOrder")),
        QVariant(1));
    QCOMPARE(m_station->currentStep()->getId(), m_stepIds.at(0));
    QVERIFY(records.records(QUuid(m_stepIds.at(1)), QStringLiteral("Instruction"), QStringLiteral("startStep"))
                .isEmpty());

    // The operator's answer ends the input step; the message step follows and ends the run.
    m_station->currentStep()->setInput(QStringLiteral("F-1234"));
    QVERIFY(m_station->waitForInput(QStringLiteral("F-1234"), m_stepIds.at(0)));
    QVERIFY2(m_station->waitForStepRunning(m_stepIds.at(1)), "the run did not go on to the message step");
    QCOMPARE(records.last(QUuid(m_stepIds.at(1)), QStringLiteral("Initialization"))
                 .data.value(QStringLiteral("parameters"))
                 .toMap()
                 .value(QStringLiteral("timeout"))
                 .toInt(),
        5000);

    // The run ends by itself and leaves its results database: both steps done well.
    QVERIFY(StationTest::waitUntil([&] { return !finished.isEmpty(); }));
    QVERIFY(StationTest::waitUntil([&] { return !sequencer->currentSequence(); }));
    const QDir results(DBeConfiguration::getInstance()->getLocalDatabasesDirectoryPath());
    const QString pattern = QStringLiteral("SN42_E2E7_1_hinge_*.sqlite");
    QString fileName;
    QVERIFY2(StationTest::waitUntil([&] {
        fileName = results.entryList({ pattern }, QDir::Files).value(0);
        return !fileName.isEmpty();
    }),
        qPrintable(QStringLiteral("no %1 in %2").arg(pattern, results.path())));
    const QJsonObject run = StationTest::inspectRunDatabase(results.filePath(fileName));
    QCOMPARE(run.value(QStringLiteral("check")).toString(), QStringLiteral("ok"));
    // Each step's one action was done, and its event is OK.
    QStringList actions;
    for (const QJsonValue &action : run.value(QStringLiteral("actions")).toArray())
        actions << action.toObject().value(QStringLiteral("action")).toString() + QLatin1Char(' ')
                + action.toObject().value(QStringLiteral("status")).toString();
    QCOMPARE(actions, (QStringList { field + QStringLiteral(" DONE"), button + QStringLiteral(" DONE") }));
    QStringList events;
    for (const QJsonValue &event : run.value(QStringLiteral("events")).toArray())
        events << event.toObject().value(QStringLiteral("status")).toString();
    QCOMPARE(events, (QStringList { QStringLiteral("OK"), QStringLiteral("OK") }));
    QCOMPARE(executedSteps(results.filePath(fileName)).join(QLatin1Char(',')),
        (QStringList { m_stepIds.at(0) + QStringLiteral(" OK"), m_stepIds.at(1) + QStringLiteral(" OK") })
            .join(QLatin1Char(',')));
}

void TestSequenceEditorProduction::reopenedSequenceAsksBeforeQuitting()
{
    QVERIFY(setUp());
    const QString first = drawAndSave();
    QCOMPARE(first, QStringLiteral("E2E7_1_hinge_V"));

    // Quit and open again, as the file panel does.
    QSignalSpy quits(m_editor, &SequenceGraph::sigQuitCompleted);
    m_editor->requestQuit();
    QVERIFY(StationTest::waitUntil([&] { return !quits.isEmpty(); }));
    QVERIFY(quits.takeFirst().at(0).toBool());
    QVERIFY(editorLists(first));
    QCOMPARE(m_editor->editProject(first), QStringLiteral("OK"));
    m_editor->drawGraph();
    const QByteArray firstBytes = bytesOf(archive(first));
    QVERIFY(!firstBytes.isEmpty());
    // The working copy is unpacked in the private runtime folder.
    const QString workingCopy = m_editor->sequence()->unpackedSequenceDirectoryPath();
    QVERIFY2(workingCopy.startsWith(privateStationFolder() + QStringLiteral("/openedSequences/")), qPrintable(workingCopy));
    QVERIFY(QFileInfo(workingCopy).isDir());

    // A parameter changes: quitting asks first.
    QVERIFY(select(m_stepIds.at(0)));
    m_editor->setSelectedStepInfoData(QStringLiteral("errorMessage"), QStringLiteral("Frame number unknown"));
    QVERIFY(m_editor->projectHasChanges());
    QSignalSpy questions(m_editor, &SequenceGraph::sigAskUserChoice);
    QSignalSpy saves(m_editor, &SequenceGraph::sigSaveCompleted);
    m_editor->requestQuit();
    QCOMPARE(nextQuestion(questions, 0), c_quitQuestion);
    QCOMPARE(questions.at(0).at(2).toStringList().size(), 3);
    QVERIFY(m_editor->isBusy());

    // Cancel: nothing written, the editor still holds the edit.
    m_editor->userResponse(c_cancelQuit);
    QVERIFY(StationTest::waitUntil([&] { return !quits.isEmpty(); }));
    QCOMPARE(quits.takeFirst().at(0).toBool(), false);
    QVERIFY(!m_editor->isBusy());
    QCOMPARE(sequenceFiles(), QStringList { QStringLiteral("E2E7_1_hinge_V.seq") });
    QCOMPARE(bytesOf(archive(first)), firstBytes);
    QCOMPARE(m_editor->currentSequenceKey(), first);
    QVERIFY(select(m_stepIds.at(0)));
    QCOMPARE(m_editor->getSelectedStepInfo()->getNodeValue(QStringLiteral("errorMessage"), QVariant()).toString(),
        QStringLiteral("Frame number unknown"));
    QVERIFY(saves.isEmpty());

    // Save and quit: the change is saved as a new version; the first stays as it was.
    m_editor->requestQuit();
    QCOMPARE(nextQuestion(questions, 1), c_quitQuestion);
    m_editor->userResponse(c_saveAndQuit);
    // A change the editor counts as minor asks which version it goes to: the next one.
    QVERIFY(StationTest::waitUntil([&] { return !quits.isEmpty() || questions.count() > 2; }));
    if (quits.isEmpty()) {
        QCOMPARE(questions.at(2).at(0).toInt(), c_minorChangeQuestion);
        m_editor->userResponse(c_saveAndUpdate);
    }
    QVERIFY(StationTest::waitUntil([&] { return !quits.isEmpty(); }));
    QCOMPARE(saves.count(), 1);
    QVERIFY(saves.first().at(0).toBool());
    QVERIFY(quits.takeFirst().at(0).toBool());
    QVERIFY(!QFileInfo::exists(workingCopy));
    QCOMPARE(sequenceFiles(), (QStringList { QStringLiteral("E2E7_1_hinge_V.seq"), QStringLiteral("E2E7_2_hinge_V.seq") }));
    QCOMPARE(bytesOf(archive(first)), firstBytes);
    const QString second = QStringLiteral("E2E7_2_hinge_V");
    const QJsonArray saved = inspect(archive(second)).value(QStringLiteral("json")).toArray();
    QCOMPARE(node(saved, m_stepIds.at(0)).value(QStringLiteral("errorMessage")).toString(),
        QStringLiteral("Frame number unknown"));
    QCOMPARE(savedChain(saved).mid(1, 2), m_stepIds);

    // A save whose new file name is taken by a folder fails and keeps every version whole.
    QVERIFY(editorLists(second));
    QCOMPARE(m_editor->editProject(second), QStringLiteral("OK"));
    m_editor->drawGraph();
    const QByteArray secondBytes = bytesOf(archive(second));
    QVERIFY(select(m_stepIds.at(0)));
    m_editor->setSelectedStepInfoData(QStringLiteral("saveIn"), QStringLiteral("frameNumber"));
    const QString blocked = archive(QStringLiteral("E2E7_3_hinge_V"));
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    const int asked = questions.count();
    saves.clear();
    m_editor->requestSave();
    if (StationTest::waitUntil([&] { return !saves.isEmpty() || questions.count() > asked; })
        && saves.isEmpty()) {
        QCOMPARE(questions.at(asked).at(0).toInt(), c_minorChangeQuestion);
        m_editor->userResponse(c_saveAndUpdate);
    }
    QVERIFY(StationTest::waitUntil([&] { return !saves.isEmpty(); }));
    QCOMPARE(saves.first().at(0).toBool(), false);
    QVERIFY(!m_editor->isBusy());
    QCOMPARE(bytesOf(archive(first)), firstBytes);
    QCOMPARE(bytesOf(archive(second)), secondBytes);
    QVERIFY(QFileInfo(blocked).isDir());
    QVERIFY(QFileInfo::exists(blocked + QStringLiteral("/inside")));
    QCOMPARE(sequenceFiles(), (QStringList { QStringLiteral("E2E7_1_hinge_V.seq"), QStringLiteral("E2E7_2_hinge_V.seq"),
        QStringLiteral("E2E7_3_hinge_V.seq") }));
    // The editor stays open on the sequence with its edit.
    QCOMPARE(m_editor->sequence()->id(), c_id);
    QVERIFY(m_editor->projectHasChanges());

    // Once the name is free, the same edit saves as that version.
    QVERIFY(QDir(blocked).removeRecursively());
    saves.clear();
    const int askedAgain = questions.count();
    m_editor->requestSave();
    if (StationTest::waitUntil([&] { return !saves.isEmpty() || questions.count() > askedAgain; })
        && saves.isEmpty())
        m_editor->userResponse(c_saveAndUpdate);
    QVERIFY(StationTest::waitUntil([&] { return !saves.isEmpty(); }));
    QVERIFY(saves.first().at(0).toBool());
    QVERIFY(QFileInfo(blocked).isFile());
    QCOMPARE(node(inspect(blocked).value(QStringLiteral("json")).toArray(), m_stepIds.at(0))
                 .value(QStringLiteral("saveIn"))
                 .toString(),
        QStringLiteral("frameNumber"));
}

QTEST_MAIN(TestSequenceEditorProduction)
#include "tst_sequence_editor_production.moc"
