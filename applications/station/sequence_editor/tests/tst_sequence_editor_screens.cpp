// The sequence editor's screens as the user works with them: the file
// panel and the editor page of the program's own QML (from the resources),
// offscreen, over a real editor whose sequences directory and working
// copies live in temporary folders. Items are found by object name and
// driven with mouse and key events; the verdicts are read from the editor,
// the open sequence and the files left on disk.

#include <access_management/access_control_manager.h>
#include <sequencer/controller/lib_sequencer.h>
#include <graph_kit/custom_graph.h>
#include <core/d_app_data.h>
#include <station/shell/glyph.h>
#include <test_support/log_capture.h>
#include <utilities/ui/gui_engine.h>
#include <sequencer/model/constants_model.h>
#include <sequencer/media/d_media_data.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/workspace_properties.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/sequence_files_model.h>
#include <graph_kit/qan_edge_item.h>
#include <test_support/quick_item_search.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/shell/station_qml_types.h>
#include <graph_kit/step_edge.h>
#include <station/sequence_editor/step_node.h>
#include <test_support/wait_helpers.h>

#include <QDir>
#include <QJsonValue>
#include <QUuid>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

//! Stands for the application object: the log lines and the station's
//! commands. The step forms ask the workplace module's own controller,
//! which has no workspace here: no tools.
class StandInApplication : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEditorOnly READ isEditorOnly CONSTANT)
public:
    using QObject::QObject;
    QStringList lines;
    // The screens call this by name on the context property "application"; the line is kept in
    // memory, so logging from QML works without the real application.
    Q_INVOKABLE void log(const QString &line) { lines << line; }
    bool isEditorOnly() const { return false; }
Q_SIGNALS:
    // The tests emit these two signals themselves to play the station's commands: validate stands
    // in for a press on a choice popup's first button, and open-main-screen asks the editor page
    // to leave.
    void sigCmdCbValidate();
    void sigCmdCbOpenMainScreen();
};

//! Stands for the access control: the logout timer's pauses and the logged user's rights.
class StandInAccessControl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The pauses and resumes in the order they came, so a test can check both that the timer was
    // paused and that the last call resumed it.
    QStringList calls;
    // A plain field without a notification: a test that changes it has to emit
    // sigCurrentLoggedUserChanged() itself before the page asks for the right again.
    bool allowed = true;
    Q_INVOKABLE void pauseLogoutTimer() { calls << QStringLiteral("pause"); }
    Q_INVOKABLE void resumeLogoutTimer() { calls << QStringLiteral("resume"); }
    // The right asked for is ignored, so one switch grants or refuses them all.
    Q_INVOKABLE bool isLoggedUserAllowed(const QString &) const { return allowed; }
Q_SIGNALS:
    void sigCurrentLoggedUserChanged();
};

//! Stands for the operating system: a fixed list of printers.
class StandInSystem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The positions matter to the printer tests: index 0 is the empty name, 1 is "default" and 2
    // is "P1". A stored "P1" must therefore show as index 2, and ticking the print box must select
    // index 1.
    Q_INVOKABLE QStringList listPrinterNames() const { return { QString(), QStringLiteral("default"), QStringLiteral("P1") }; }
};

//! Stands for the folders: the report templates.
class StandInDirectories : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList templatesList READ templatesList NOTIFY sigDirectoriesChanged)
public:
    using QObject::QObject;
    // Set by init() before a screen is shown. writeSequence() passes the same folder to the save,
    // so the templates named in the list and the files on disk agree.
    QString templates;
    // Templates fetched into the folder since the start.
    QStringList fetched;
    QStringList templatesList() const
    {
        // Fetched names go behind the two fixed ones, so the first template fetched gets index 2,
        // which missingReportTemplateIsFetchedFirst() expects in the box.
        return QStringList { QStringLiteral("report_a.html"), QStringLiteral("report_b.html") } + fetched;
    }
    Q_INVOKABLE QString getTemplatesDirectoryPath() const { return templates; }
Q_SIGNALS:
    void sigDirectoriesChanged();
};

//! Stands for the sequencer: available unless told otherwise; every template
//! present, or one fetched from the sequence into the templates folder.
class StandInSequencer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sequencerAvailable READ sequencerAvailable NOTIFY sigSequencerAvailableChange)
public:
    using QObject::QObject;
    // Changing this field tells nobody: a test that makes the sequencer available afterwards must
    // also emit sigSequencerAvailableChange().
    bool available = true;
    // Not owned. It points at the fixture's folders object, which cleanup() destroys after this
    // one.
    StandInDirectories *directories = nullptr;
    // The one template name that a fetch succeeds for; a test sets it before it shows the page.
    QString missing;
    // The names asked for, in order and including the refused ones. A test compares the whole
    // list, so a second request for the same template would show up as a failure.
    QStringList asked;
    bool sequencerAvailable() const { return available; }
    // A fetch is played by adding the name to the folders' list; no file is written.
    // sigDirectoriesChanged() is not emitted here, so a caller that gets true has to read
    // templatesList again to see the new name.
    Q_INVOKABLE bool getTemplateIfMissing(const QString &name, const QString &)
    {
        asked << name;
        if (name != missing || !directories)
            return false;
        directories->fetched << name;
        return true;
    }
Q_SIGNALS:
    void sigSequencerAvailableChange();
};

} // namespace

class TestSequenceEditorScreens : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared here. initTestCase() runs once, while
    // init() and cleanup() run around each test function and again around each row of a function
    // that has a matching _data slot. Rows therefore share no editor, engine or sequence file.
    void initTestCase();
    void init();
    void cleanup();

    void filePanelListsAndFilters();
    void filePanelDuplicatesAndDeletes();
    void filePanelOpensOnDoubleClick_data();
    void filePanelOpensOnDoubleClick();
    void filePanelShowsWhyAFileDidNotOpen();
    void filePanelWaitsForTheSequencer();
    void filePanelNamesTheSequencesAsTheirPeopleDo();
    void createDrawAndSave();
    void quitWithUnsavedChangesAsksFirst_data();
    void quitWithUnsavedChangesAsksFirst();
    void emergencyExitAfterALongQuestion();
    void saveButtonTellsTheChangeLevel();
    void failedSaveShowsTheErrorNotice();
    void stepsToolBarScrollsByTiles();
    void editorToolBarActsOnTheSelectedStep_data();
    void editorToolBarActsOnTheSelectedStep();
    void miniModeFollowsTheSelectionAndIsLeft_data();
    void miniModeFollowsTheSelectionAndIsLeft();
    void actionPopupOfATighteningStepLoadsNoContent();
    void parametersWriteTheSequence();
    void jobNameSaysWhatItCannotHold();
    void storedPrinterIsShownWithoutChange();
    void printBoxSelectsTheDefaultPrinter();
    void missingReportTemplateIsFetchedFirst();
    void variablesAreAddedEditedAndDeleted();
    void userWithoutTheRightLeavesAtOnce();
    void legacyTextSizesAreOfferedOncePerSequence_data();
    void legacyTextSizesAreOfferedOncePerSequence();
    void checkAllChecksOnlyTheFilteredRows();
    void everyStepKindOpensItsForm_data();
    void everyStepKindOpensItsForm();
    void formsShowTheMediaOfTheirKind_data();
    void formsShowTheMediaOfTheirKind();

private:
    // Gives null after a warning when the window or the screen cannot be made. The item returned
    // is also kept in m_page; it dies at the next show() or in cleanup(), so a pointer to it or to
    // one of its children must not be kept across either.
    QQuickItem *show(const QString &url, const QVariantMap &properties = {});
    QQuickItem *showEditorPage();
    void waitForFrame();
    // Looks once, without waiting, and also finds items that are hidden, which the checks on
    // invisible buttons rely on. It is null when nothing on the screen has that object name.
    QQuickItem *item(const QString &name) const;
    QQuickItem *waitForItem(const QString &name) const;
    // This helper and the other void ones check with QVERIFY, which records the failure and
    // returns from the helper alone: the calling test goes on with its next line.
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton);
    void typeText(const QString &text);
    void typeInto(const QString &fieldName, const QString &text);
    bool writeSequence(const QString &id, const QString &label, const QString &printer = QString(),
                       bool legacyTexts = false);
    bool openOnlySequence();
    QStringList files() const;
    void waitForRows(int rows);
    QStringList rows() const;
    CustomGraph *graph() const;
    QQuickItem *nodeItem(const QString &uuid) const;
    QQuickItem *dropAreaAfter(const QString &uuid) const;
    void dragTile(QQuickItem *tile, QQuickItem *target);
    QQuickItem *stepTile(const QString &type);
    QString stepAfter(const QString &uuid) const;
    QString openWithTwoSteps();
    bool isCentredOn(const QString &uuid) const;
    bool popupOpened(const QString &name) const;
    bool popupClosed(const QString &name) const;
    void answerChoice(int index);
    QString openFormOfNewStep(const QString &type);

    // One folder for the whole run. Its "sequences" part is emptied before each test, whereas
    // "tmp" and "templates" stay, and the folder is removed with the fixture.
    QTemporaryDir m_temp;
    QString m_sequences;
    // Made once in initTestCase() and handed to the engine of each test; the fixture does not
    // delete it.
    Glyph *m_glyph = nullptr;
    // Has to outlive the engine, because the QML context holds a plain pointer to it and to its
    // sequence.
    std::unique_ptr<SequenceGraph> m_editor;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Built on the engine's pointer, so it is released before m_engine.
    std::unique_ptr<GuiEngine> m_guiEngine;
    // The engine owns the window. The guarded pointer turns null when the engine goes, and item()
    // then finds nothing instead of reading a dead window.
    QPointer<QQuickWindow> m_window;
    // A guarded pointer because the page can be deleted in several places: by show(), by a test or
    // by cleanup(). Once the page is gone the pointer is null, and deleting null does nothing.
    QPointer<QQuickItem> m_page;
    std::unique_ptr<StandInApplication> m_application;
    std::unique_ptr<StandInAccessControl> m_access;
    std::unique_ptr<StandInSystem> m_system;
    std::unique_ptr<StandInDirectories> m_directories;
    std::unique_ptr<StandInSequencer> m_sequencer;
};

// Runs before any editor, window or engine exists. The temporary directory, the drawing backend
// and the QML types all have to be settled by then, since objects made earlier would not pick them
// up.
void TestSequenceEditorScreens::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The opened sequences' working copies land under the temporary directory.
    QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("tmp"))));
    // QDir::tempPath() reads TMPDIR on Unix. The check on the next line proves that the change
    // took effect, so a run cannot go on and leave working copies in the user's own temporary
    // folder.
    qputenv("TMPDIR", QFile::encodeName(m_temp.filePath(QStringLiteral("tmp"))));
    QVERIFY(QDir::tempPath().startsWith(m_temp.path()));
    m_sequences = m_temp.filePath(QStringLiteral("sequences"));
    // The offscreen platform has no OpenGL: the screens draw in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    // The types must be registered before show() loads the first screen: a QML file that uses an
    // unknown type does not load at all.
    registerStationQmlTypes();
    NodeInfo::registerQmlTypes();
    Sequencer::registerQmlTypes();
    CustomGraph::registerQmlTypes();
    m_glyph = Glyph::registerClass(QStringLiteral(":/fonts/"));
    QVERIFY(m_glyph);
}

void TestSequenceEditorScreens::init()
{
    // Files left by the test before would spoil the exact counts: openOnlySequence() waits for
    // precisely one row, and many tests compare files().size().
    QDir(m_sequences).removeRecursively();
    QVERIFY(QDir().mkpath(m_sequences));
    // The author of the versions saved.
    AccessControlManager::getInstance(QString())->loadEditorUser(QStringLiteral("alice"));
    m_editor = std::make_unique<SequenceGraph>();
    m_editor->setSequencesDirectory(m_sequences);
    m_application = std::make_unique<StandInApplication>();
    m_access = std::make_unique<StandInAccessControl>();
    m_system = std::make_unique<StandInSystem>();
    m_directories = std::make_unique<StandInDirectories>();
    m_directories->templates = m_temp.filePath(QStringLiteral("templates"));
    QVERIFY(QDir().mkpath(m_directories->templates));
    // No template has been fetched yet, so the loop writes the two fixed names. The folder is not
    // emptied between tests; opening with WriteOnly replaces the earlier content.
    for (const QString &name : m_directories->templatesList()) {
        QFile report(m_directories->templates + QLatin1Char('/') + name);
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.write("<html><body>{{sequenceId}}</body></html>");
    }
    m_sequencer = std::make_unique<StandInSequencer>();
    m_sequencer->directories = m_directories.get();
}

void TestSequenceEditorScreens::cleanup()
{
    delete m_page.data();
    // Objects that asked for deletion with deleteLater() would normally wait for the event loop.
    // Sending those events now destroys them while the engine and the editor still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_guiEngine.reset();
    m_engine.reset();
    m_editor.reset();
    // Goes before the folders object, which it points at.
    m_sequencer.reset();
    m_directories.reset();
    m_system.reset();
    m_access.reset();
    m_application.reset();
}

// Shows the screen of url, made with properties, in the window of an
// application engine: the editor finds its graph item among the engine's
// root objects, as in the program.
QQuickItem *TestSequenceEditorScreens::show(const QString &url, const QVariantMap &properties)
{
    // The engine and its window are made at the first call in a test and reused by later ones.
    // createDrawAndSave() counts on this: it shows the file panel and then the editor page in the
    // same window, over the same editor.
    if (!m_engine) {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_guiEngine = std::make_unique<GuiEngine>(m_engine.get());
        QQmlContext *context = m_engine->rootContext();
        // These names are what the screens' QML looks up, so they are set before any screen is
        // created. The sequence object is taken from the editor once, here, and is not set again
        // when the editor opens another file.
        context->setContextProperty(QStringLiteral("editor"), m_editor.get());
        context->setContextProperty(QStringLiteral("sequence"), m_editor->sequence());
        context->setContextProperty(QStringLiteral("application"), m_application.get());
        context->setContextProperty(QStringLiteral("accessControlManager"), m_access.get());
        context->setContextProperty(QStringLiteral("system"), m_system.get());
        context->setContextProperty(QStringLiteral("directories"), m_directories.get());
        context->setContextProperty(QStringLiteral("sequencer"), m_sequencer.get());
        context->setContextProperty(QStringLiteral("glyphFont"), m_glyph);
        m_engine->loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                           "Window { width: 1600; height: 900; visible: true }");
        // When the window's QML does not load there is no root object, and the null pointer leads
        // to the warning below instead of a crash.
        m_window = m_engine->rootObjects().isEmpty()
            ? nullptr
            : qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        // Until the window is exposed no frames are drawn, and waitForFrame() and the mouse clicks
        // depend on them.
        if (!m_window || !QTest::qWaitForWindowExposed(m_window)) {
            qWarning("The test window was not shown");
            return nullptr;
        }
    }
    // The old screen goes before the new one is built. Both would hang under the same window, and
    // a search by object name, or the lookup of the graph by its name, could find the item of the
    // wrong screen.
    delete m_page.data();
    QQmlComponent component(m_engine.get(), QUrl(url));
    // As a loader does: the screen is in the window before it completes.
    QObject *object = component.isReady() ? component.beginCreate(m_engine->rootContext()) : nullptr;
    m_page = qobject_cast<QQuickItem *>(object);
    // Covers two failures: a component that did not load, where object is null, and a root object
    // that is not an item, which has to be deleted here because nothing else owns it yet.
    if (!m_page) {
        qWarning("%s", qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    // The properties must be set between beginCreate() and completeCreate(). That way the bindings
    // and the completion handlers already see them, for instance isActive being true, as if they
    // were written in the QML that uses the screen.
    component.setInitialProperties(m_page, properties);
    // Without this the QML garbage collector might claim the page. It belongs to C++: to its
    // parent window, and to the explicit deletes of m_page.
    QQmlEngine::setObjectOwnership(m_page, QQmlEngine::CppOwnership);
    // Two separate trees need the page. The object parent puts it under the engine's root object
    // and gives it an owner; the parent item on the next line makes it drawn and lets item() find
    // it.
    m_page->setParent(m_window);
    m_page->setParentItem(m_window->contentItem());
    // The size is set once and is not bound to the window. The page gets 1600 by 900, and checks
    // on fixed popup sizes or on the number of visible tiles build on that.
    m_page->setSize(m_window->size());
    component.completeCreate();
    waitForFrame();
    return m_page;
}

// Positioners and layouts place their items when a frame is made: the
// next frame shows the screen as the user sees it.
void TestSequenceEditorScreens::waitForFrame()
{
    // The spy exists before the update is asked for, so the frame cannot be missed. A wait that
    // runs out only warns; the check that follows in the test then decides.
    QSignalSpy swapped(m_window.data(), &QQuickWindow::frameSwapped);
    m_window->update();
    if (!swapped.wait())
        qWarning("No frame was drawn");
}

// The editor needs a sequence before this call, from newProject(), editProject() or the file
// panel's create button, because the page draws what the editor holds when it appears. isActive is
// what the page's host sets when it comes to the front.
QQuickItem *TestSequenceEditorScreens::showEditorPage()
{
    return show(QStringLiteral("qrc:/view-sequence-editor/SequenceEditor.qml"), { { QStringLiteral("isActive"), true } });
}

QQuickItem *TestSequenceEditorScreens::item(const QString &name) const
{
    return m_window ? StationTest::findVisualItem(m_window->contentItem(), name) : nullptr;
}

// Waits until the item is there, visible and wider than zero, as a positioner may give it its size
// late. When the wait runs out, the item comes back as last seen: null if it was not found, but
// possibly a hidden one if it was.
QQuickItem *TestSequenceEditorScreens::waitForItem(const QString &name) const
{
    QQuickItem *found = nullptr;
    StationTest::waitUntil([&] {
        found = item(name);
        return found && found->isVisible() && found->width() > 0;
    });
    return found;
}

void TestSequenceEditorScreens::click(QQuickItem *target, Qt::MouseButton button)
{
    // Where the item is once its positioner has placed it.
    waitForFrame();
    QVERIFY(target);
    // A click on a hidden or disabled item would be swallowed without a trace, and the test would
    // fail later in a place that explains nothing; the object name in the message points at the
    // cause.
    QVERIFY2(target->isVisible() && target->isEnabled(), qPrintable(target->objectName()));
    // The event goes to the window at the item's centre, not to the item itself, so anything lying
    // on top receives it, as it would from a user. An item of 100 by 40 whose corner is at (200,
    // 300) is clicked at (250, 320).
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window, button, Qt::NoModifier, centre.toPoint());
}

// Types text into the item with the focus, one key after the other.
void TestSequenceEditorScreens::typeText(const QString &text)
{
    // toLatin1() turns a character outside Latin-1 into zero, so the texts typed by the tests have
    // to stay within that set. Keys go to whatever item has the focus; the caller sees to that
    // first.
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
}

// Replaces a field's text the way a user does. The steps depend on each other: the click gives the
// focus, the wait makes sure that it has arrived, Ctrl+A and Backspace empty the field, and Return
// ends the edit so that the value is written to the sequence.
void TestSequenceEditorScreens::typeInto(const QString &fieldName, const QString &text)
{
    QQuickItem *field = waitForItem(fieldName);
    QVERIFY(field);
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_Backspace);
    typeText(text);
    QTest::keyClick(m_window, Qt::Key_Return);
}

// A sequence file of the sequences directory: the start, one tightening
// step "{t1}" and the end, saved as version 1 by the sequence model.
bool TestSequenceEditorScreens::writeSequence(const QString &id, const QString &label, const QString &printer,
                                              bool legacyTexts)
{
    Sequence sequence;
    Graph graph(1000);
    QMap<std::string, NodeInfo *> nodes;
    // Each step is entered twice under the same id, as a record in the map and as a vertex of the
    // graph. The edges and the save refer to steps by that id, so the two must match.
    const auto add = [&](const QString &nodeId, const QString &type, const QString &nodeLabel) {
        nodes.insert(nodeId.toStdString(), new NodeInfo(nodeId, type, nodeLabel, &sequence));
        graph.addVertex(nodeId.toUtf8());
    };
    sequence.newProject(m_sequences);
    // The model may refuse an identifier or a label. No step record has been allocated at this
    // point, so returning early leaves nothing to free.
    if (!sequence.setId(id) || !sequence.setLabel(label))
        return false;
    // filePanelNamesTheSequencesAsTheirPeopleDo() looks for the words that belong to this status
    // tag, so a change here must be made there too.
    sequence.setStatus(QStringLiteral("T"));
    sequence.setPrinterName(printer);
    sequence.setReportTemplate(QStringLiteral("report_a.html"));
    // The start and the end use their type as their id as well. The tests rely on it when they
    // look for "link in" and "link out" among the drawn nodes.
    add(QStringLiteral("link in"), QStringLiteral("link in"), QStringLiteral("start"));
    add(QStringLiteral("{t1}"), QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"));
    add(QStringLiteral("link out"), QStringLiteral("link out"), QStringLiteral("end"));
    if (legacyTexts) {
        // One full panel whose instruction text is sized in percent, the old way.
        const QVariantMap panel { { "x", 0 }, { "y", 0 }, { "width", 100 }, { "height", 100 }, { "roles", "1" } };
        // The text's role "1" is the one its panel lists, which ties the two together. This single
        // text makes countLegacyTextSizeSteps() give 1, and the notice after the conversion ends
        // in 1.
        const QVariantMap text { { "type", "text" }, { "text", "Tighten" }, { "size", 30 }, { "role", "1" } };
        nodes.value("{t1}")->getMediaData()->loadFromMap(
            { { "template", "full" }, { "panels", QVariantList { panel } }, { "stepMedia", QVariantList { text } } });
    }
    // Together the two edges make the chain link in, {t1}, link out. stepAfter() and the toolbar
    // tests start from exactly this order.
    graph.insertEdge("link in", "{t1}", 0);
    graph.insertEdge("{t1}", "link out", 0);
    // Must come before the save: the version is part of the file name, so the file gets a name
    // such as AB12_1_body_T.seq.
    sequence.incrementMajorVersion();
    const bool saved = sequence.saveFile(graph, nodes, WorkspaceProperties(), m_directories->templates, true);
    // The records belong to this function. They are freed after the save has read them, whether or
    // not it succeeded, and while the sequence they were created with is still alive.
    qDeleteAll(nodes);
    // Both signs of success are needed: the model's own answer and a file that really exists at
    // the path it reports.
    return saved && QFileInfo::exists(sequence.fileInfos().filePath);
}

// Lists the one sequence of the directory, opens it and shows the editor page.
bool TestSequenceEditorScreens::openOnlySequence()
{
    // The rows may arrive after the call returns, hence the wait. It asks for exactly one row, so
    // with no file or with two the wait runs out and the result is false.
    m_editor->listSequenceFiles();
    if (!StationTest::waitUntil([&] { return m_editor->sequenceFilesModel()->rowCount() == 1; }))
        return false;
    // The project is opened first and the page shown second; the && keeps the page from appearing
    // over an editor whose file did not open. editProject() answers "OK" on success and some other
    // text otherwise.
    return m_editor->editProject(rows().constFirst()) == QLatin1String("OK") && showEditorPage();
}

// Sorted by name, so that two lists taken at different times can be compared directly. The names
// keep their extension; tests that need the base name cut the last four characters, ".seq".
QStringList TestSequenceEditorScreens::files() const
{
    return QDir(m_sequences).entryList({ QStringLiteral("*.seq") }, QDir::Files, QDir::Name);
}

// Reads the filtered model, so the result is what the panel shows: fewer names while a filter is
// typed, in the view's order and without the extension.
QStringList TestSequenceEditorScreens::rows() const
{
    QStringList names;
    const QSortFilterProxyModel *model = m_editor->sequenceFilesModel();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data(SequenceFilesModel::BaseNameRole).toString();
    return names;
}

// The count must match exactly. On failure the message gives the names that were listed, which
// tells a missing row from an unexpected one.
void TestSequenceEditorScreens::waitForRows(int count)
{
    QVERIFY2(StationTest::waitUntil([&] { return m_editor->sequenceFilesModel()->rowCount() == count; }),
             qPrintable(rows().join(QLatin1Char(','))));
}

// Looked up afresh at each call, because the graph belongs to the page and is replaced with it. It
// is null while no editor page is shown, and the helpers below test for that.
CustomGraph *TestSequenceEditorScreens::graph() const
{
    QPointer<CustomGraph> found;
    CustomGraph::findGraph(QStringLiteral("sequenceGraph"), &found);
    return found;
}

// Goes through the drawn nodes and compares the step ids; a node of another class is skipped by
// the cast. It gives null until the step has been drawn, so tests wait for a result before they
// click on it.
QQuickItem *TestSequenceEditorScreens::nodeItem(const QString &uuid) const
{
    if (CustomGraph *g = graph()) {
        for (const QPointer<qan::Node> &node : g->getNodes()) {
            auto *step = qobject_cast<StepNode *>(node.data());
            if (step && step->uuid() == uuid)
                return step->getItem();
        }
    }
    return nullptr;
}

// A step is inserted by dropping a tile on a link, so the target lies inside the item of the edge
// that leaves the given step. With several such edges the first one drawn is taken; an edge
// without an item yet is passed over.
QQuickItem *TestSequenceEditorScreens::dropAreaAfter(const QString &uuid) const
{
    if (CustomGraph *g = graph()) {
        for (const QPointer<qan::Edge> &edge : g->getEdges()) {
            auto *step = qobject_cast<StepEdge *>(edge.data());
            if (step && step->sourceUuid() == uuid && step->getItem())
                return StationTest::findVisualItem(step->getItem(), QStringLiteral("stepDropArea"));
        }
    }
    return nullptr;
}

// Presses the tile, moves past the drag threshold to the target and releases there.
void TestSequenceEditorScreens::dragTile(QQuickItem *tile, QQuickItem *target)
{
    QVERIFY(tile);
    QVERIFY(target);
    // Both points are worked out before the button goes down, so nothing that moves during the
    // drag can change the path.
    const QPoint start = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
    const QPoint end = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    const int moves = 20;
    // Twenty small moves make the drag area see a real drag instead of a jump. From (100, 800) to
    // (300, 400) the first move lands on (110, 780) and the last exactly on the target.
    // Multiplying before dividing keeps rounding errors from adding up along the way.
    for (int i = 1; i <= moves; ++i)
        QTest::mouseMove(m_window, start + (end - start) * i / moves);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, end);
}

// The tile of the steps toolbar for type, scrolled into view with the
// toolbar's overflow button.
QQuickItem *TestSequenceEditorScreens::stepTile(const QString &type)
{
    QQuickItem *tile = waitForItem(QStringLiteral("stepTile_") + type);
    QQuickItem *list = item(QStringLiteral("stepsTiles"));
    if (!tile || !list)
        return nullptr;
    // A tile counts as shown when it lies wholly inside the list. The mapping already includes the
    // scroll position: in a list 900 wide, a tile from 880 to 940 is cut off and does not count.
    const auto shown = [&] {
        const QRectF area = tile->mapRectToItem(list, QRectF(0, 0, tile->width(), tile->height()));
        return area.left() >= 0 && area.right() <= list->width();
    };
    // The limit of 30 clicks ends the loop if the bar stops moving. A missing or hidden button
    // means that there is nothing left to scroll to, and the tile is reported as not reachable.
    for (int i = 0; i < 30 && !shown(); ++i) {
        QQuickItem *right = item(QStringLiteral("stepsScrollRightButton"));
        if (!right || !right->isVisible())
            return nullptr;
        // Where this click should bring the list: three tiles further, but not past the end. With
        // contentX 200, tileStep 80 and maxContentX 400 that is 400, not 440. It is computed
        // before the click because the position starts to change with it.
        const qreal target = qMin(list->property("contentX").toReal() + 3 * list->property("tileStep").toReal(),
                                  list->property("maxContentX").toReal());
        click(right);
        // Waits for the scroll to finish, so that the next click starts from a settled position.
        // Adding 1 to both sides is needed because qFuzzyCompare() compares relatively and does
        // not work when a value is zero.
        if (!StationTest::waitUntil([&] { return qFuzzyCompare(list->property("contentX").toReal() + 1, target + 1); }))
            return nullptr;
    }
    return shown() ? tile : nullptr;
}

// The step the link out of uuid leads to, as drawn (no switch here: one link per step).
QString TestSequenceEditorScreens::stepAfter(const QString &uuid) const
{
    // Follows the drawn edges, not the editor's records, so the toolbar tests check what the user
    // would see. "link out" means that the step is the last one; an empty string means that no
    // such edge is drawn.
    if (CustomGraph *g = graph()) {
        for (const QPointer<qan::Edge> &edge : g->getEdges()) {
            auto *step = qobject_cast<StepEdge *>(edge.data());
            auto *destination = step ? qobject_cast<StepNode *>(step->getDestination()) : nullptr;
            if (destination && step->sourceUuid() == uuid)
                return destination->uuid();
        }
    }
    return QString();
}

// Opens a sequence whose tightening step "{t1}" is followed by a new
// message step, drawn; the message step's id, or empty on failure.
QString TestSequenceEditorScreens::openWithTwoSteps()
{
    if (!writeSequence(QStringLiteral("AB12"), QStringLiteral("body")) || !openOnlySequence())
        return QString();
    // Added through the editor instead of by dragging a tile: the drag has its own test, and the
    // tests that start here need only the result.
    m_editor->addStep(QStringLiteral("{t1}"), QStringLiteral("message"));
    if (!StationTest::waitUntil([&] { return nodeItem(QStringLiteral("{t1}")) != nullptr; }))
        return QString();
    const QString next = stepAfter(QStringLiteral("{t1}"));
    // If the end still follows "{t1}", the new step was not inserted behind it, and that is
    // reported as a failure.
    return next == QLatin1String("link out") ? QString() : next;
}

// Whether the graph view shows the step uuid at full size in its middle.
bool TestSequenceEditorScreens::isCentredOn(const QString &uuid) const
{
    // Three things have to hold: the view and the step exist, the zoom is 1, and the centres lie
    // less than a pixel apart in both directions. In a view of 800 by 600 a step centred on
    // (400.4, 299.7) passes.
    QQuickItem *view = item(QStringLiteral("graphView"));
    QQuickItem *node = nodeItem(uuid);
    if (!view || !node || !qFuzzyCompare(view->property("zoom").toReal(), 1.0))
        return false;
    const QPointF centre = node->mapToItem(view, QPointF(node->width() / 2, node->height() / 2));
    return qAbs(centre.x() - view->width() / 2) < 1 && qAbs(centre.y() - view->height() / 2) < 1;
}

// A popup is an object but not an item of the visual tree, so it is looked up among the page's
// children instead of with item(). Its "opened" turns true once the enter transition has ended,
// which is when its buttons can be clicked reliably.
bool TestSequenceEditorScreens::popupOpened(const QString &name) const
{
    QObject *popup = m_page ? m_page->findChild<QObject *>(name) : nullptr;
    return popup && popup->property("opened").toBool();
}

// Closed and gone from the screen, its exit transition over.
bool TestSequenceEditorScreens::popupClosed(const QString &name) const
{
    // A popup that cannot be found counts as neither opened nor closed, so a wrong name makes this
    // check fail instead of pass.
    QObject *popup = m_page ? m_page->findChild<QObject *>(name) : nullptr;
    return popup && !popup->property("visible").toBool();
}

// Buttons are numbered from 0 in the order of the popup's choices. Which one confirms and which
// one cancels depends on the popup: deleting has OK at 0 and Cancel at 1, quitting has Cancel at
// 2.
void TestSequenceEditorScreens::answerChoice(int index)
{
    QQuickItem *button = waitForItem(QStringLiteral("choiceButton") + QString::number(index));
    QVERIFY(button);
    click(button);
}

void TestSequenceEditorScreens::filePanelListsAndFilters()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    QVERIFY(writeSequence(QStringLiteral("CD34"), QStringLiteral("door")));
    QVERIFY(writeSequence(QStringLiteral("XY99"), QStringLiteral("cab")));
    QVERIFY(show(QStringLiteral("qrc:/panels/EditSequencePanel.qml"), { { QStringLiteral("isActive"), true } }));

    // Opening lists the directory with an empty filter and focuses the name.
    waitForRows(3);
    QQuickItem *field = waitForItem(QStringLiteral("jobNameField"));
    QTRY_VERIFY(field->hasActiveFocus());
    // Nothing is selected yet. The three operations that need a file stay disabled, whereas
    // creating a sequence needs none.
    QVERIFY(!item(QStringLiteral("editButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("deleteButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("duplicateButton"))->isEnabled());
    QVERIFY(item(QStringLiteral("createButton"))->isEnabled());

    // Typing "ab" leaves the rows whose names hold it in any case.
    typeText(QStringLiteral("ab"));
    // The filter looks anywhere in the name: "ab" is found in AB12 and in the label "cab" of XY99,
    // but not in CD34 with "door", which leaves two rows out of three.
    QTRY_COMPARE(rows().size(), 2);
    for (const QString &row : rows())
        QVERIFY2(row.contains(QLatin1String("ab"), Qt::CaseInsensitive), qPrintable(row));
}

void TestSequenceEditorScreens::filePanelDuplicatesAndDeletes()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    const QStringList before = files();
    QCOMPARE(before.size(), 1);
    const QString original = before.constFirst();
    QVERIFY(show(QStringLiteral("qrc:/panels/EditSequencePanel.qml"), { { QStringLiteral("isActive"), true } }));
    waitForRows(1);

    // Duplicate the selected row: its first free copy name, then both listed.
    QQuickItem *list = waitForItem(QStringLiteral("sequenceFilesList"));
    // The clickable area exists only after the list has built its rows, so it is waited for before
    // its position is taken.
    QTRY_VERIFY(StationTest::findVisualItem(list, QStringLiteral("rowsArea")));
    QQuickItem *rowsArea = StationTest::findVisualItem(list, QStringLiteral("rowsArea"));
    // A point 20 to the right and 10 down from the corner of the rows' area falls in the first
    // row. It is reused after the duplication, when another file may have moved to that place.
    const QPoint firstRow = rowsArea->mapToScene(QPointF(20, 10)).toPoint();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, firstRow);
    QTRY_VERIFY(item(QStringLiteral("duplicateButton"))->isEnabled());
    click(item(QStringLiteral("duplicateButton")));
    QTRY_COMPARE(files().size(), 2);
    // The copy's identifier gets "#2" and the rest of the name stays: AB12_1_body_T.seq is copied
    // to AB12#2_1_body_T.seq.
    const QString copy = QString(original).replace(QStringLiteral("AB12_"), QStringLiteral("AB12#2_"));
    QVERIFY2(files().contains(copy), qPrintable(files().join(QLatin1Char(','))));
    waitForRows(2);

    // Delete asks first, naming the row; Cancel deletes nothing.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, firstRow);
    QTRY_VERIFY(item(QStringLiteral("deleteButton"))->isEnabled());
    // Read from the page instead of assumed, since the sorting of the two names decides which of
    // them is in the first row.
    const QString selected = m_page->property("selectedBaseName").toString();
    QVERIFY(!selected.isEmpty());
    click(item(QStringLiteral("deleteButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("deleteSequencePopup")));
    QObject *popup = m_page->findChild<QObject *>(QStringLiteral("deleteSequencePopup"));
    QVERIFY(popup->property("messageText").toString().contains(selected));
    answerChoice(1);
    QTRY_VERIFY(popupClosed(QStringLiteral("deleteSequencePopup")));
    QCOMPARE(files().size(), 2);

    // OK deletes that row's file only.
    click(item(QStringLiteral("deleteButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("deleteSequencePopup")));
    answerChoice(0);
    QTRY_COMPARE(files().size(), 1);
    // Checks which file went, not just that one did: deleting the other row's file would also
    // leave one.
    QVERIFY(!files().contains(selected + QStringLiteral(".seq")));
    waitForRows(1);
}

void TestSequenceEditorScreens::filePanelOpensOnDoubleClick_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("double click") << false;
    QTest::newRow("Enter on the selected row") << true;
}

void TestSequenceEditorScreens::filePanelOpensOnDoubleClick()
{
    // Both ways of opening must end the same: the panel reports OK once, and the editor holds the
    // file.
    QFETCH(bool, byEnter);
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    QVERIFY(show(QStringLiteral("qrc:/panels/EditSequencePanel.qml"), { { QStringLiteral("isActive"), true } }));
    waitForRows(1);
    // The page's signal is declared in QML and has no C++ member to point to, so the spy needs the
    // text form of the signature.
    QSignalSpy opened(m_page.data(), SIGNAL(sigPanelOkClicked()));
    QQuickItem *rowsArea = StationTest::findVisualItem(waitForItem(QStringLiteral("sequenceFilesList")),
                                                      QStringLiteral("rowsArea"));
    QVERIFY(rowsArea);
    const QPoint row = rowsArea->mapToScene(QPointF(20, 10)).toPoint();
    if (byEnter) {
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, row);
        QTRY_VERIFY(item(QStringLiteral("editButton"))->isEnabled());
        // A single click selects the row and opens nothing; without this check the Enter row could
        // pass although the click alone had opened the file.
        QCOMPARE(opened.count(), 0);
        QTest::keyClick(m_window, Qt::Key_Return);
    } else {
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, row);
    }
    QTRY_COMPARE(opened.count(), 1);
    QCOMPARE(m_editor->sequence()->id(), QStringLiteral("AB12"));
    // chopped(4) removes ".seq": the editor's key is the file name without its extension.
    QCOMPARE(m_editor->currentSequenceKey(), files().constFirst().chopped(4));
}

void TestSequenceEditorScreens::filePanelShowsWhyAFileDidNotOpen()
{
    // The name follows the pattern of a sequence file, so the panel lists it as a row; the content
    // is no archive, so the failure comes when the file is opened.
    QFile broken(m_sequences + QStringLiteral("/ZZ99_1_bad_T.seq"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not an archive");
    broken.close();
    QVERIFY(show(QStringLiteral("qrc:/panels/EditSequencePanel.qml"), { { QStringLiteral("isActive"), true } }));
    waitForRows(1);
    QSignalSpy opened(m_page.data(), SIGNAL(sigPanelOkClicked()));
    QSignalSpy errors(m_editor.get(), &SequenceGraph::sigSetError);

    QQuickItem *rowsArea = StationTest::findVisualItem(waitForItem(QStringLiteral("sequenceFilesList")),
                                                      QStringLiteral("rowsArea"));
    QVERIFY(rowsArea);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowsArea->mapToScene(QPointF(20, 10)).toPoint());
    QTRY_VERIFY(item(QStringLiteral("editButton"))->isEnabled());
    click(item(QStringLiteral("editButton")));
    QTRY_COMPARE(errors.count(), 1);
    // The signal carries the whole error. The panel's line and its details are compared with this
    // object, so the test does not depend on the wording or the language.
    const DErrorInfo error = errors.at(0).at(0).value<DErrorInfo>();
    QVERIFY(!error.message().isEmpty());

    // The panel stays, with the error's message and details.
    QCOMPARE(opened.count(), 0);
    QQuickItem *errorLine = waitForItem(QStringLiteral("errorLine"));
    QTRY_COMPARE(errorLine->property("text").toString(), error.message());
    QCOMPARE(m_page->property("detailsText").toString(), error.details());
    // A later message alone does not replace it.
    QVERIFY(QMetaObject::invokeMethod(m_editor.get(), "sigSetErrorMessage", Q_ARG(QString, QStringLiteral("later"))));
    // The message was sent within the same thread and handled before the call returned, so a line
    // that was going to change would have changed by now; no wait is needed.
    QCOMPARE(errorLine->property("text").toString(), error.message());
}

void TestSequenceEditorScreens::filePanelWaitsForTheSequencer()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    // Set before the panel is shown, so that the panel starts in its waiting state. The files are
    // listed all the same; just the content is disabled and hidden.
    m_sequencer->available = false;
    QVERIFY(show(QStringLiteral("qrc:/panels/EditSequencePanel.qml"), { { QStringLiteral("isActive"), true } }));
    waitForRows(1);
    QQuickItem *content = item(QStringLiteral("editSequenceContent"));
    QVERIFY(content);
    QVERIFY(!content->isEnabled());
    QVERIFY(!content->isVisible());

    m_sequencer->available = true;
    emit m_sequencer->sigSequencerAvailableChange();
    QTRY_VERIFY(content->isEnabled() && content->isVisible());
    QSignalSpy opened(m_page.data(), SIGNAL(sigPanelOkClicked()));
    click(waitForItem(QStringLiteral("createButton")));
    QCOMPARE(opened.count(), 1);
}

// A row of the job manager reads as the sequence's reference and name, its
// version and its edit status in words, never as the name of its file;
// the file stays the row's own for the editor's operations.
void TestSequenceEditorScreens::filePanelNamesTheSequencesAsTheirPeopleDo()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    QVERIFY(show(QStringLiteral("qrc:/panels/EditSequencePanel.qml"), { { QStringLiteral("isActive"), true } }));
    waitForRows(1);
    QString inTest;
    // Takes the status words from the application's own table, so the expected text follows the
    // language the test runs in. The check below also demands that the words differ from the raw
    // tag; otherwise a row showing the plain tag would pass.
    for (const QVariant &status : DAppData::getSequenceStatusModel()) {
        if (status.toMap().value(DAppData::C_ModelKeyTag).toString() == QLatin1String("T"))
            inTest = status.toMap().value(DAppData::C_ModelKeyName).toString();
    }
    QVERIFY(!inTest.isEmpty() && inTest != QLatin1String("T"));

    QQuickItem *view = StationTest::findVisualItem(waitForItem(QStringLiteral("sequenceFilesList")),
                                                   QStringLiteral("listView"));
    QVERIFY(view);
    QQuickItem *row = nullptr;
    // A list view creates its rows late and answers null until then, so the call itself is
    // repeated until it gives a row.
    QTRY_VERIFY(QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0)) && row);
    QStringList cells;
    for (int column = 0; column < 3; ++column) {
        // A cell that is missing, hidden or without width is entered as an empty text. The
        // comparison then shows which column went wrong, and nothing is read through a null
        // pointer.
        QQuickItem *cell = StationTest::findVisualItem(row, QStringLiteral("itemCell") + QString::number(column));
        cells << (cell && cell->isVisible() && cell->width() > 0 ? cell->property("text").toString() : QString());
    }
    QCOMPARE(cells, (QStringList { QStringLiteral("AB12 – body"), QStringLiteral("1"), inTest }));
    QCOMPARE(row->property("rowBaseName").toString(), rows().constFirst());

    // Picked, the row names its file to the editor's operations.
    QQuickItem *rowsArea = StationTest::findVisualItem(waitForItem(QStringLiteral("sequenceFilesList")),
                                                      QStringLiteral("rowsArea"));
    QVERIFY(rowsArea);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, rowsArea->mapToScene(QPointF(20, 10)).toPoint());
    QTRY_COMPARE(m_page->property("selectedBaseName").toString(), rows().constFirst());
}

// Walks the whole path of a new sequence through one editor: create in the panel, name it, drop a
// step, open its form, save, return to the graph and read the file back. Later parts need the
// state left by earlier ones, so the order of the blocks cannot be changed.
void TestSequenceEditorScreens::createDrawAndSave()
{
    // Create new, from the file panel.
    QVERIFY(show(QStringLiteral("qrc:/panels/EditSequencePanel.qml"), { { QStringLiteral("isActive"), true } }));
    QSignalSpy opened(m_page.data(), SIGNAL(sigPanelOkClicked()));
    click(waitForItem(QStringLiteral("createButton")));
    QCOMPARE(opened.count(), 1);

    // The editor page: name the sequence in its parameters.
    QVERIFY(showEditorPage());
    QVERIFY(graph());
    QTRY_VERIFY(nodeItem(QStringLiteral("link in")));
    typeInto(QStringLiteral("sequenceIdField"), QStringLiteral("ab12"));
    QTRY_COMPARE(m_editor->sequence()->id(), QStringLiteral("AB12"));
    typeInto(QStringLiteral("sequenceLabelField"), QStringLiteral("body"));
    QTRY_COMPARE(m_editor->sequence()->label(), QStringLiteral("body"));

    // Drag a tightening tile onto the edge out of the start.
    QQuickItem *tile = stepTile(QStringLiteral("tightening"));
    QVERIFY(tile);
    QQuickItem *dropArea = dropAreaAfter(QStringLiteral("link in"));
    QVERIFY(dropArea);
    dragTile(tile, dropArea);
    // Start, end and the step just dropped.
    QTRY_COMPARE(m_editor->getNodes().size(), 3);
    QString stepId;
    // The new step's id is made by the editor and cannot be known beforehand; it is the one that
    // is neither the start nor the end.
    for (const QString &id : m_editor->getNodes().keys()) {
        if (id != QLatin1String("link in") && id != QLatin1String("link out"))
            stepId = id;
    }
    auto *record = qvariant_cast<NodeInfo *>(m_editor->getNodes().value(stepId));
    QVERIFY(record);
    QCOMPARE(record->getType(), QStringLiteral("tightening"));
    const QString label = record->getLabel();
    QCOMPARE(label, m_editor->getNewStepLabel(QStringLiteral("tightening"), 1, QString()));
    // The floating copy went with the drop.
    QVERIFY(!item(QStringLiteral("draggedStepTile")));

    // Select it, then open its parameters: mini mode, the step view in the right column.
    QTRY_VERIFY(nodeItem(stepId));
    click(nodeItem(stepId));
    QObject *view = item(QStringLiteral("graphView"));
    QTRY_COMPARE(view->property("selectedNodeUid").toString(), stepId);
    // The edges into and out of the selected step are drawn three times as wide.
    QVERIFY(StationTest::waitUntil([&] {
        int wide = 0;
        for (const QPointer<qan::Edge> &edge : graph()->getEdges()) {
            auto *stepEdge = qobject_cast<StepEdge *>(edge.data());
            auto *destination = qobject_cast<StepNode *>(edge->getDestination());
            const bool touches = (stepEdge && stepEdge->sourceUuid() == stepId)
                || (destination && destination->uuid() == stepId);
            // An edge that has no item yet gives the width 0, which is neither 6 nor 2, so the
            // wait goes on until all edges are drawn.
            const qreal width = edge->getItem() ? edge->getItem()->lineWidth() : 0;
            if (width != (touches ? 6.0 : 2.0))
                return false;
            if (touches)
                ++wide;
        }
        // The selected step lies between the start and the end, so exactly two edges touch it.
        // Without this count the check would also pass on a graph in which no edge touches the
        // step.
        return wide == 2;
    }));
    QVERIFY(item(QStringLiteral("editStepButton"))->isEnabled());
    click(item(QStringLiteral("editStepButton")));
    QTRY_VERIFY(m_editor->isGraphMinified());
    QTRY_VERIFY(item(QStringLiteral("stepEditionView"))->width() > 0);
    QCOMPARE(m_page->property("state").toString(), QStringLiteral("stepEdition"));
    // Mini mode shows the selected step at full size.
    QTRY_COMPARE(view->property("zoom").toReal(), 1.0);
    QCOMPARE(item(QStringLiteral("stepEditionTitle"))->property("text").toString(),
             qtTrId("StepEditionView_Step") + QLatin1Char(' ') + DAppData::getStepNameTranslatedFromTag(QStringLiteral("tightening")));
    QVERIFY(item(QStringLiteral("backToGraphButton"))->isVisible());
    QVERIFY(!item(QStringLiteral("quitButton"))->isVisible());
    QTRY_VERIFY(!item(QStringLiteral("sequenceParametersTile"))->isVisible());

    // Save: the question, when there is one, is answered with its first choice.
    QSignalSpy saved(m_editor.get(), &SequenceGraph::sigSaveCompleted);
    // The spy above exists before the click, so a save that completes during the click is counted
    // as well.
    click(item(QStringLiteral("saveButton")));
    if (saved.isEmpty() && popupOpened(QStringLiteral("editorChoicePopup")))
        answerChoice(0);
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(saved.at(0).at(0).toBool());
    QObject *notifier = m_page->findChild<QObject *>(QStringLiteral("editorNotifier"));
    QTRY_COMPARE(notifier->property("kind").toString(), QStringLiteral("success"));
    QCOMPARE(notifier->property("message").toString(), qtTrId("SequenceEditor_Project_saved_"));
    QVERIFY(!m_editor->projectHasChanges());

    // Back to the graph view.
    click(item(QStringLiteral("backToGraphButton")));
    QTRY_VERIFY(!m_editor->isGraphMinified());
    QTRY_COMPARE(item(QStringLiteral("stepEditionView"))->width(), 0.0);

    // The file on disk opens again with its step, in an editor of its own
    // once the screens are gone (an editor publishes its sequence to them).
    const QStringList written = files();
    QCOMPARE(written.size(), 1);
    QVERIFY2(written.constFirst().startsWith(QLatin1String("AB12_1_body_")), qPrintable(written.constFirst()));
    // cleanup() deletes m_page again later; the guarded pointer is null by then.
    delete m_page.data();
    m_guiEngine.reset();
    // A second editor that knows the directory and nothing else. What it finds must have come from
    // the file, not from the memory of the first editor.
    SequenceGraph reader;
    reader.setSequencesDirectory(m_sequences);
    reader.listSequenceFiles();
    QVERIFY(StationTest::waitUntil([&] { return reader.sequenceFilesModel()->rowCount() == 1; }));
    QCOMPARE(reader.editProject(written.constFirst().chopped(4)), QStringLiteral("OK"));
    auto *reopened = qvariant_cast<NodeInfo *>(reader.getNodes().value(stepId));
    QVERIFY(reopened);
    QCOMPARE(reopened->getType(), QStringLiteral("tightening"));
    QCOMPARE(reopened->getLabel(), label);
}

void TestSequenceEditorScreens::quitWithUnsavedChangesAsksFirst_data()
{
    // Values from 0 to 2 are the index of the button pressed. The negative ones are other ways to
    // answer: -1 sends the station's validate command and -2 presses Escape. newFiles is 1 where
    // the answer saves, because a save adds a new version next to the old file.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("newFiles");

    QTest::newRow("save and quit") << 0 << true << 1;
    QTest::newRow("the station's validate command: the first choice") << -1 << true << 1;
    QTest::newRow("quit without saving") << 1 << true << 0;
    QTest::newRow("cancel") << 2 << false << 0;
    QTest::newRow("Escape: cancel") << -2 << false << 0;
}

void TestSequenceEditorScreens::quitWithUnsavedChangesAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, leaves);
    QFETCH(int, newFiles);

    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    // One file so far. After an answer that saves the directory must hold two, after the others
    // still one.
    const int before = files().size();
    QVERIFY(openOnlySequence());
    QSignalSpy left(m_page.data(), SIGNAL(sigQuitPage()));

    // A new step is an unsaved change.
    const int steps = m_editor->getNodes().size();
    QTRY_VERIFY(dropAreaAfter(QStringLiteral("link in")));
    dragTile(stepTile(QStringLiteral("tightening")), dropAreaAfter(QStringLiteral("link in")));
    QTRY_COMPARE(m_editor->getNodes().size(), steps + 1);
    QTRY_VERIFY(m_editor->projectHasChanges());

    click(item(QStringLiteral("quitButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("editorChoicePopup")));
    // While a question is open the editor is busy, and both buttons are disabled so that a second
    // quit or save cannot start before the answer.
    QVERIFY(m_editor->isBusy());
    QVERIFY(!item(QStringLiteral("quitButton"))->isEnabled());
    QVERIFY(!item(QStringLiteral("saveButton"))->isEnabled());
    QObject *popup = m_page->findChild<QObject *>(QStringLiteral("editorChoicePopup"));
    QCOMPARE(popup->property("buttonsCount").toInt(), 3);
    // These two indexes are why the rows expect what they do: the validate command takes button 0,
    // save and quit, and Escape takes button 2, cancel.
    QCOMPARE(popup->property("okButtonIndex").toInt(), 0);
    QCOMPARE(popup->property("cancelButtonIndex").toInt(), 2);
    QCOMPARE(left.count(), 0);

    // The test for -2 must come before the one for negative values, which would otherwise send the
    // validate command for Escape too.
    if (answer == -2)
        QTest::keyClick(m_window, Qt::Key_Escape);
    else if (answer < 0)
        emit m_application->sigCmdCbValidate();
    else
        answerChoice(answer);
    // Waits for whichever comes first, the end of the save or another question, and answers only
    // if the editor is still busy.
    if (answer == 0 || answer == -1) {
        // Saving a major change may ask nothing more; a further question takes its first choice.
        StationTest::waitUntil([&] { return !m_editor->isBusy() || popupOpened(QStringLiteral("editorChoicePopup")); });
        if (m_editor->isBusy())
            answerChoice(0);
    }
    QTRY_VERIFY(!m_editor->isBusy());
    if (leaves)
        QTRY_COMPARE(left.count(), 1);
    else {
        // Gives events that are already queued a chance to run, so that a page that wrongly leaves
        // a little later is still counted before the comparison with 0.
        QTest::qWait(0);
        QCOMPARE(left.count(), 0);
        QVERIFY(item(QStringLiteral("quitButton"))->isEnabled());
    }
    QCOMPARE(files().size(), before + newFiles);
}

void TestSequenceEditorScreens::emergencyExitAfterALongQuestion()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    QVERIFY(openOnlySequence());
    // Twenty seconds of an unanswered question, shortened here.
    QCOMPARE(m_page->property("emergencyExitDelay").toInt(), 20000);
    QObject *busyTimer = m_page->findChild<QObject *>(QStringLiteral("emergencyExitTimer"));
    QVERIFY(busyTimer);
    QCOMPARE(busyTimer->property("interval").toInt(), 20000);
    // QTRY_VERIFY waits five seconds by default, so the real delay of 20 seconds would not pass
    // within it. The delay is shortened only after the two checks on its normal value.
    m_page->setProperty("emergencyExitDelay", 300);
    QSignalSpy left(m_page.data(), SIGNAL(sigQuitPage()));
    m_editor->addStep(QStringLiteral("link in"), QStringLiteral("tightening"));
    QTRY_VERIFY(m_editor->projectHasChanges());

    // A question left pending: the emergency exit replaces Quit; answering hides it.
    click(waitForItem(QStringLiteral("quitButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("editorChoicePopup")));
    QTRY_VERIFY(item(QStringLiteral("emergencyExitButton"))->isVisible());
    QVERIFY(!item(QStringLiteral("quitButton"))->isVisible());
    // Button 2 cancels, which leaves the change unsaved; the second half of the test needs that to
    // get the question again.
    answerChoice(2);
    QTRY_VERIFY(!m_editor->isBusy());
    QTRY_VERIFY(!item(QStringLiteral("emergencyExitButton"))->isVisible());
    QVERIFY(item(QStringLiteral("quitButton"))->isVisible());
    QTRY_VERIFY(popupClosed(QStringLiteral("editorChoicePopup")));

    // A question that went missing from the screen: the emergency exit
    // resets the flow and leaves without saving.
    const QStringList before = files();
    click(item(QStringLiteral("quitButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("editorChoicePopup")));
    // Closes the popup without giving the editor an answer. The editor goes on waiting and stays
    // busy, which is the state the emergency exit is made for.
    QMetaObject::invokeMethod(m_page->findChild<QObject *>(QStringLiteral("editorChoicePopup")), "close");
    QTRY_VERIFY(popupClosed(QStringLiteral("editorChoicePopup")));
    QVERIFY(m_editor->isBusy());
    QTRY_VERIFY(item(QStringLiteral("emergencyExitButton"))->isVisible());
    click(item(QStringLiteral("emergencyExitButton")));
    QTRY_COMPARE(left.count(), 1);
    QVERIFY(!m_editor->isBusy());
    // Leaving this way must not write a version behind the user's back.
    QCOMPARE(files(), before);
}

void TestSequenceEditorScreens::saveButtonTellsTheChangeLevel()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    QVERIFY(openOnlySequence());
    QObject *toolBar = waitForItem(QStringLiteral("mainToolBar"));
    QObject *save = waitForItem(QStringLiteral("saveButton"));
    QVERIFY(!save->property("highlight").toBool());
    QVERIFY(!item(QStringLiteral("versionChangedMarker"))->isVisible());

    // A status change is of micro level: yellow.
    m_editor->sequence()->setStatus(m_editor->sequence()->status() == QLatin1String("V") ? QStringLiteral("T")
                                                                                          : QStringLiteral("V"));
    // The check is asked for explicitly, so that the test does not depend on when the editor would
    // make it on its own.
    m_editor->checkProjectModified();
    QTRY_VERIFY(save->property("highlight").toBool());
    QVERIFY(m_editor->projectHasMicroChanges());
    QCOMPARE(toolBar->property("saveHighlightColor").value<QColor>(), QColor(0xf1, 0xc4, 0x0f));

    // A step's information is of minor level: dark orange.
    auto *step = qvariant_cast<NodeInfo *>(m_editor->getNodes().value(QStringLiteral("{t1}")));
    QVERIFY(step);
    step->setNodeData(QStringLiteral("info"), QStringLiteral("check the seal"));
    m_editor->checkProjectModified();
    // The three changes pile up without a save between them, each of a higher level than the last.
    // The colour therefore has to follow the highest level reached, not the first one found.
    QTRY_VERIFY(m_editor->projectHasMinorChanges());
    QCOMPARE(toolBar->property("saveHighlightColor").value<QColor>(), QColor(0xe6, 0x7e, 0x22));

    // A new step is of major level: pumpkin.
    m_editor->addStep(QStringLiteral("link in"), QStringLiteral("tightening"));
    m_editor->checkProjectModified();
    QTRY_VERIFY(m_editor->projectHasMajorChanges());
    QCOMPARE(toolBar->property("saveHighlightColor").value<QColor>(), QColor(0xd3, 0x54, 0x00));

    // Saved: no highlight.
    QSignalSpy saved(m_editor.get(), &SequenceGraph::sigSaveCompleted);
    // The button was kept as a plain object to read its properties; clicking needs the item.
    click(qobject_cast<QQuickItem *>(save));
    if (saved.isEmpty() && popupOpened(QStringLiteral("editorChoicePopup")))
        answerChoice(0);
    QTRY_COMPARE(saved.count(), 1);
    QTRY_VERIFY(!save->property("highlight").toBool());
    QVERIFY(item(QStringLiteral("versionLabel"))->property("text").toString().endsWith(m_editor->sequence()->getFullVersion()));
    // The new version is marked until the sequence is opened again.
    QTRY_VERIFY(item(QStringLiteral("versionChangedMarker"))->isVisible());
}

void TestSequenceEditorScreens::actionPopupOfATighteningStepLoadsNoContent()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    QVERIFY(openOnlySequence());
    QTRY_VERIFY(nodeItem(QStringLiteral("{t1}")));
    click(nodeItem(QStringLiteral("{t1}")));
    QObject *view = item(QStringLiteral("stepEditionView"));
    QTRY_VERIFY(view->property("currentNode").value<QObject *>());
    // Its actions are edited in the tightening-actions editor.
    QVERIFY(view->property("useNewTighteningEditor").toBool());
    QCOMPARE(view->property("stepKind").toInt(), int(DAppData::CeSstTightening));

    // The step's own form may complete the step's data when it opens; the
    // popup must add nothing to that.
    QTRY_VERIFY(view->property("currentNode").value<NodeInfo *>()->containsValue(QStringLiteral("sequenceType")));
    // The step's data as one compact line of JSON. The same text is made again after the popup has
    // closed, so any added, removed or changed value shows up as a difference.
    const QString dataBefore = QString::fromUtf8(QJsonDocument(
        view->property("currentNode").value<NodeInfo *>()->getJsonNodeData()).toJson(QJsonDocument::Compact));
    const int actionsBefore = view->property("currentNode").value<NodeInfo *>()->getJsonActions().size();

    StationTest::LogCapture log;
    QObject *popup = m_page->findChild<QObject *>(QStringLiteral("actionCreationPopup"));
    QVERIFY(popup);
    // The invalid variant stands for no existing action, so the popup opens to add one; isEditing
    // and the title below confirm it.
    QVERIFY(QMetaObject::invokeMethod(popup, "openFor", Q_ARG(QVariant, QVariant())));
    QTRY_VERIFY(popupOpened(QStringLiteral("actionCreationPopup")));
    QCOMPARE(log.count(QStringLiteral("WARNING: Open Action Creation Popup for step Tightening")), 1);
    QCOMPARE(popup->property("width").toReal(), 1200.0);
    QCOMPARE(popup->property("height").toReal(), 900.0);
    QVERIFY(!popup->property("isEditing").toBool());
    QVERIFY(!popup->property("content").value<QObject *>());
    QCOMPARE(item(QStringLiteral("actionPopupTitle"))->property("text").toString(), qtTrId("ActionCreationPopup_Add_action"));
    // Without a content page there is nothing to confirm: Cancel only.
    QVERIFY(!item(QStringLiteral("actionOkButton"))->isVisible());
    click(item(QStringLiteral("actionCancelButton")));
    QTRY_VERIFY(popupClosed(QStringLiteral("actionCreationPopup")));
    // The view is asked again for its step instead of reusing an earlier pointer, and the result
    // is checked before it is read.
    NodeInfo *node = view->property("currentNode").value<NodeInfo *>();
    QVERIFY(node);
    QCOMPARE(QString::fromUtf8(QJsonDocument(node->getJsonNodeData()).toJson(QJsonDocument::Compact)), dataBefore);
    QCOMPARE(node->getJsonActions().size(), actionsBefore);
}

void TestSequenceEditorScreens::stepsToolBarScrollsByTiles()
{
    m_editor->newProject();
    QVERIFY(showEditorPage());
    QQuickItem *list = waitForItem(QStringLiteral("stepsTiles"));
    QQuickItem *left = item(QStringLiteral("stepsScrollLeftButton"));
    QQuickItem *right = item(QStringLiteral("stepsScrollRightButton"));
    // tileStep is the width of one tile plus one spacing, the unit in which the bar scrolls;
    // maxContentX is the position at which the last tile is fully shown.
    const qreal step = list->property("tileStep").toReal();
    const qreal end = list->property("maxContentX").toReal();
    // Every step is offered: more tiles than the bar shows.
    QVERIFY(end > 3 * step);
    QCOMPARE(list->property("contentX").toReal(), 0.0);
    QVERIFY(!left->isVisible());
    QVERIFY(right->isVisible());

    // One wheel notch down: one tile and one spacing to the right; up past the start: the start.
    const auto wheel = [&](int delta) {
        // A wheel event is built by hand and sent straight to the window. It has been handled when
        // sendEvent() returns, so the position can be compared at once. A delta of 120 is one
        // notch of an ordinary wheel, and a negative one turns it towards the user.
        const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
        QWheelEvent event(at, m_window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &event);
    };
    wheel(-120);
    QCOMPARE(list->property("contentX").toReal(), step);
    QTRY_VERIFY(left->isVisible());
    // Two notches back from a position of one tile would lead to minus one tile; the list must
    // stop at 0.
    wheel(240);
    QCOMPARE(list->property("contentX").toReal(), 0.0);

    // The overflow button: three tiles at a time, never past the end.
    click(right);
    // The button scrolls with a movement that takes time, unlike the wheel, so the end position is
    // waited for.
    QTRY_COMPARE(list->property("contentX").toReal(), qMin(3 * step, end));
    // Clicks on to the end, checking the landing place each time; the limit of 30 keeps a bar that
    // does not move from looping for ever.
    for (int i = 0; i < 30 && list->property("contentX").toReal() < end; ++i) {
        const qreal target = qMin(list->property("contentX").toReal() + 3 * step, end);
        click(right);
        QTRY_COMPARE(list->property("contentX").toReal(), target);
    }
    QCOMPARE(list->property("contentX").toReal(), end);
    QTRY_VERIFY(!right->isVisible());
    wheel(-120);
    QCOMPARE(list->property("contentX").toReal(), end);
}

void TestSequenceEditorScreens::editorToolBarActsOnTheSelectedStep_data()
{
    // nodesAdded is the change in the number of steps: a duplicate adds one, a deletion takes one
    // away and a sub-sequence brings two. The order of the steps is checked through the one that
    // follows the start.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("nodesAdded");
    // The step after the start once done: "{t1}", the second step ("next") or the end.
    QTest::addColumn<QString>("firstStep");

    QTest::newRow("duplicate") << "duplicateStepButton" << 1 << "{t1}";
    QTest::newRow("move down") << "moveDownButton" << 0 << "next";
    QTest::newRow("move up the first: no change") << "moveUpButton" << 0 << "{t1}";
    QTest::newRow("delete, without a question") << "deleteStepButton" << -1 << "next";
    QTest::newRow("add a sub-sequence") << "addSubSequenceButton" << 2 << "{t1}";
}

void TestSequenceEditorScreens::editorToolBarActsOnTheSelectedStep()
{
    QFETCH(QString, button);
    QFETCH(int, nodesAdded);
    QFETCH(QString, firstStep);

    const QString next = openWithTwoSteps();
    QVERIFY(!next.isEmpty());
    // The second step's id is generated while the test runs, so the rows can only hold the word
    // "next", which is replaced here by the real id.
    if (firstStep == QLatin1String("next"))
        firstStep = next;

    // Without a selection only the sub-sequence can be added.
    const QStringList stepOperations { "editStepButton", "duplicateStepButton", "moveUpButton", "moveDownButton",
                                       "deleteStepButton" };
    for (const QString &name : stepOperations)
        QVERIFY2(!waitForItem(name)->isEnabled(), qPrintable(name));
    QVERIFY(item(QStringLiteral("addSubSequenceButton"))->isEnabled());

    click(nodeItem(QStringLiteral("{t1}")));
    QTRY_COMPARE(item(QStringLiteral("graphView"))->property("selectedNodeUid").toString(), QStringLiteral("{t1}"));
    for (const QString &name : stepOperations)
        QTRY_VERIFY2(item(name)->isEnabled(), qPrintable(name));

    const int nodes = m_editor->getNodes().size();
    QSignalSpy questions(m_editor.get(), &SequenceGraph::sigAskUserChoice);
    click(item(button));
    QTRY_COMPARE(m_editor->getNodes().size(), nodes + nodesAdded);
    // The chain starts as start, {t1}, next, end. Moving "{t1}" down gives start, next, {t1}, end,
    // and deleting it gives start, next, end; in both cases "next" follows the start.
    QTRY_COMPARE(stepAfter(QStringLiteral("link in")), firstStep);
    // Neither button may ask for confirmation, deletion included.
    QCOMPARE(questions.count(), 0);
    QCOMPARE(m_page->property("state").toString(), QStringLiteral("sequenceEdition"));
}

void TestSequenceEditorScreens::miniModeFollowsTheSelectionAndIsLeft_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("leavesThePage");

    QTest::newRow("back button") << "back" << false;
    QTest::newRow("click on the graph's background") << "background" << false;
    QTest::newRow("the station's command to open the main screen") << "mainScreen" << true;
}

void TestSequenceEditorScreens::miniModeFollowsTheSelectionAndIsLeft()
{
    QFETCH(QString, way);
    QFETCH(bool, leavesThePage);

    const QString next = openWithTwoSteps();
    QVERIFY(!next.isEmpty());
    QSignalSpy left(m_page.data(), SIGNAL(sigQuitPage()));
    QObject *view = item(QStringLiteral("graphView"));
    // Starts away from full size, so that the zoom of 1 found later must have been set by mini
    // mode.
    view->setProperty("zoom", 0.5);

    // A double click on a step asks for its edition: mini mode, the step in the middle at full size.
    QQuickItem *node = nodeItem(QStringLiteral("{t1}"));
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier,
                       node->mapToScene(QPointF(node->width() / 2, node->height() / 2)).toPoint());
    QTRY_VERIFY(m_editor->isGraphMinified());
    QTRY_COMPARE(m_page->property("state").toString(), QStringLiteral("stepEdition"));
    QTRY_VERIFY(isCentredOn(QStringLiteral("{t1}")));
    // The graph's own toolbar keeps only the zoom, which follows the view.
    for (const char *name : { "addSubSequenceButton", "editStepButton", "duplicateStepButton", "moveUpButton",
                              "moveDownButton", "deleteStepButton" })
        QVERIFY2(!item(QString::fromLatin1(name))->isVisible(), name);
    QQuickItem *zoom = item(QStringLiteral("zoomSlider"));
    QVERIFY(zoom->isVisible() && item(QStringLiteral("fitButton"))->isVisible());
    QCOMPARE(zoom->property("from").toReal(), 0.1);
    QCOMPARE(zoom->property("to").toReal(), 3.0);
    QCOMPARE(zoom->property("value").toReal(), 1.0);
    // What the narrow bar keeps lies wholly on it, no separator left at its edge.
    QVERIFY(!item(QStringLiteral("fitSeparator"))->isVisible());
    QQuickItem *bar = item(QStringLiteral("editorToolBar"));
    // The bar and its items have different parents, so their rectangles are compared in the
    // window's coordinates.
    const auto placeOf = [](QQuickItem *shown) { return shown->mapRectToScene(shown->boundingRect()); };
    for (const char *name : { "zoomSlider", "fitButton" })
        QTRY_VERIFY2(placeOf(bar).contains(placeOf(item(QString::fromLatin1(name)))), name);

    // Another step selected in mini mode comes to the middle too.
    QTRY_VERIFY(nodeItem(next) && nodeItem(next)->isVisible());
    click(nodeItem(next));
    QTRY_COMPARE(view->property("selectedNodeUid").toString(), next);
    QTRY_VERIFY(isCentredOn(next));
    // The form must edit the record the editor keeps for the newly selected step; comparing the
    // objects themselves rules out a copy or the record of the step before.
    QTRY_COMPARE(item(QStringLiteral("stepEditionView"))->property("currentNode").value<QObject *>(),
                 m_editor->getNodes().value(next).value<QObject *>());

    if (way == QLatin1String("back")) {
        click(item(QStringLiteral("backToGraphButton")));
    } else if (way == QLatin1String("background")) {
        // The lower left corner of the view is free of steps and links, so the click there hits
        // the background.
        QQuickItem *graphView = item(QStringLiteral("graphView"));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          graphView->mapToScene(QPointF(5, graphView->height() - 5)).toPoint());
    } else {
        emit m_application->sigCmdCbOpenMainScreen();
        // Leaving with changes asks first: leave them.
        if (StationTest::waitUntil([&] { return !m_editor->isBusy() || popupOpened(QStringLiteral("editorChoicePopup")); })
            && m_editor->isBusy())
            answerChoice(1);
    }
    QTRY_VERIFY(!m_editor->isGraphMinified());
    QTRY_COMPARE(m_page->property("state").toString(), QStringLiteral("sequenceEdition"));
    QTRY_COMPARE(left.count(), leavesThePage ? 1 : 0);
    if (way == QLatin1String("background"))
        QCOMPARE(view->property("selectedNodeUid").toString(), QString());
}

void TestSequenceEditorScreens::failedSaveShowsTheErrorNotice()
{
    // A new sequence without identifier or label cannot be saved.
    m_editor->newProject();
    QVERIFY(showEditorPage());
    // The step gives the sequence an unsaved change, so the save has something to write and fails
    // for want of the name.
    m_editor->addStep(QStringLiteral("link in"), QStringLiteral("tightening"));
    QSignalSpy left(m_page.data(), SIGNAL(sigQuitPage()));
    QSignalSpy saved(m_editor.get(), &SequenceGraph::sigSaveCompleted);
    click(waitForItem(QStringLiteral("saveButton")));
    if (saved.isEmpty() && popupOpened(QStringLiteral("editorChoicePopup")))
        answerChoice(0);
    QTRY_COMPARE(saved.count(), 1);
    QVERIFY(!saved.at(0).at(0).toBool());
    QObject *notifier = m_page->findChild<QObject *>(QStringLiteral("editorNotifier"));
    QTRY_COMPARE(notifier->property("kind").toString(), QStringLiteral("error"));
    QCOMPARE(notifier->property("message").toString(), qtTrId("SequenceEditor_Cannot_save_project_"));
    // A failed save must leave no half-written file in the directory, and the page stays open so
    // that the work is not lost.
    QVERIFY(files().isEmpty());
    QCOMPARE(left.count(), 0);
}

void TestSequenceEditorScreens::parametersWriteTheSequence()
{
    m_editor->newProject();
    QVERIFY(showEditorPage());

    // The identifier is upper case, at most 20 of its characters; the label at most 25.
    typeInto(QStringLiteral("sequenceIdField"), QStringLiteral("ab/12*cd$%#+-efghijklmnopqrstu"));
    // The "/" and the "*" are dropped and the rest is put in upper case. AB12CD makes 6
    // characters, the signs $%#+- bring it to 11, and EFGHIJKLM fills it up to 20; the remaining
    // letters are cut off.
    QTRY_COMPARE(m_editor->sequence()->id(), QStringLiteral("AB12CD$%#+-EFGHIJKLM"));
    typeInto(QStringLiteral("sequenceLabelField"), QStringLiteral("door_left-1234567890abcdefghij"));
    // The underscore is dropped. "doorleft-" makes 9 characters, the ten digits make 19, and
    // "abcdef" completes the 25.
    QTRY_COMPARE(m_editor->sequence()->label(), QStringLiteral("doorleft-1234567890abcdef"));
    typeInto(QStringLiteral("sequenceInfoField"), QStringLiteral("front door"));
    QTRY_COMPARE(m_editor->sequence()->info(), QStringLiteral("front door"));
    typeInto(QStringLiteral("sequenceTimeField"), QStringLiteral("12x5"));
    // The letter is refused and the digits around it join to 125.
    QTRY_COMPARE(m_editor->sequence()->sequenceTime(), 125);

    // Without a template stored, the first one is selected and written.
    QCOMPARE(m_editor->sequence()->reportTemplate(), QStringLiteral("report_a.html"));
}

// The job name is a part of the sequence's file name: a space or a sign the
// name cannot hold is dropped, and the note under the field says so.
void TestSequenceEditorScreens::jobNameSaysWhatItCannotHold()
{
    m_editor->newProject();
    QVERIFY(showEditorPage());

    QQuickItem *field = waitForItem(QStringLiteral("sequenceLabelField"));
    QVERIFY(field);
    QQuickItem *note = item(QStringLiteral("sequenceLabelNote"));
    QVERIFY(note);
    // Before the field has the focus there is no note; it appears with the focus and goes when the
    // field is left.
    QVERIFY(!note->isVisible());
    click(field);
    QTRY_VERIFY(field->hasActiveFocus());
    // While the name is typed, what it may hold.
    QTRY_VERIFY(note->isVisible());
    QCOMPARE(note->property("text").toString(), qtTrId("SequenceEditor_Job_Name_rule"));
    QVERIFY(!note->property("isError").toBool());

    typeText(QStringLiteral("Demo one"));
    // The capital becomes small and the space disappears. The sequence already holds the name
    // while the field still has the focus, so the note and the stored name change together.
    QTRY_COMPARE(m_editor->sequence()->label(), QStringLiteral("demoone"));
    QVERIFY(note->isVisible());
    QVERIFY(note->property("isError").toBool());
    QCOMPARE(note->property("text").toString(), qtTrId("SequenceEditor_Job_Name_no_spaces"));
    typeText(QStringLiteral("_2"));
    // Of the two characters typed only the digit is kept.
    QTRY_COMPARE(m_editor->sequence()->label(), QStringLiteral("demoone2"));
    // The note names the sign it refused.
    const QString refused = note->property("text").toString();
    // The translated sentence has a place for the character, marked %1. The text before that mark
    // is compared, so the check holds in any language in which the sentence does not begin with
    // it.
    QVERIFY2(refused.startsWith(qtTrId("SequenceEditor_Job_Name_refused_character").section(QStringLiteral("%1"), 0, 0))
            && refused.contains(QLatin1Char('_')),
        qPrintable(refused));

    // Once the field is left, the name shows as it is kept, and the note goes.
    click(item(QStringLiteral("sequenceInfoField")));
    QTRY_VERIFY(!note->isVisible());
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("demoone2"));
}

void TestSequenceEditorScreens::storedPrinterIsShownWithoutChange()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body"), QStringLiteral("P1")));
    QVERIFY(openOnlySequence());
    QQuickItem *box = waitForItem(QStringLiteral("printReportBox"));
    QVERIFY(box->property("checked").toBool());
    QQuickItem *printers = waitForItem(QStringLiteral("printerBox"));
    QCOMPARE(printers->property("currentIndex").toInt(), 2);
    // Filling the form must not write anything back. The comparison is asked for after the page
    // has loaded, so a value that the form had changed would be found.
    m_editor->checkProjectModified();
    QCOMPARE(m_editor->sequence()->printerName(), QStringLiteral("P1"));
    QVERIFY(!m_editor->projectHasChanges());
}

void TestSequenceEditorScreens::printBoxSelectsTheDefaultPrinter()
{
    m_editor->newProject();
    QVERIFY(showEditorPage());
    QQuickItem *box = waitForItem(QStringLiteral("printReportBox"));
    QQuickItem *printers = item(QStringLiteral("printerBox"));
    QVERIFY(!box->property("checked").toBool());
    QVERIFY(!printers->isVisible());

    click(box);
    QTRY_VERIFY(printers->isVisible());
    // The entry after the empty one, "default". Unticking the box must undo both things: no entry
    // selected, and no printer left in the sequence.
    QCOMPARE(printers->property("currentIndex").toInt(), 1);
    QCOMPARE(m_editor->sequence()->printerName(), QStringLiteral("default"));

    click(box);
    QTRY_VERIFY(!printers->isVisible());
    QCOMPARE(printers->property("currentIndex").toInt(), -1);
    QCOMPARE(m_editor->sequence()->printerName(), QString());
}

void TestSequenceEditorScreens::missingReportTemplateIsFetchedFirst()
{
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body")));
    m_editor->listSequenceFiles();
    waitForRows(1);
    QCOMPARE(m_editor->editProject(rows().constFirst()), QStringLiteral("OK"));
    // The sequence names a template this station's folder lacks.
    m_editor->sequence()->setReportTemplate(QStringLiteral("report_c.html"));
    // Set before the page is shown, since the page asks for the template while it loads.
    m_sequencer->missing = QStringLiteral("report_c.html");
    QVERIFY(showEditorPage());
    QQuickItem *templates = waitForItem(QStringLiteral("reportTemplateBox"));
    QCOMPARE(m_sequencer->asked, QStringList { QStringLiteral("report_c.html") });
    // The two templates of the folder have the indexes 0 and 1; the fetched one is added behind
    // them. The sequence keeps its template and is not switched to the first in the list.
    QCOMPARE(templates->property("currentIndex").toInt(), 2);
    QCOMPARE(m_editor->sequence()->reportTemplate(), QStringLiteral("report_c.html"));
}

void TestSequenceEditorScreens::variablesAreAddedEditedAndDeleted()
{
    m_editor->newProject();
    QVERIFY(showEditorPage());
    QAbstractItemModel *constants = m_editor->sequence()->getEditableConstants();
    // A new project may bring constants of its own, so the test counts from what it finds.
    const int initial = constants->rowCount();

    click(waitForItem(QStringLiteral("editVariablesButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("variablesPopup")));
    click(waitForItem(QStringLiteral("addConstantButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("editConstantPopup")));
    QObject *popup = m_page->findChild<QObject *>(QStringLiteral("editConstantPopup"));
    QQuickItem *ok = waitForItem(QStringLiteral("constantOkButton"));
    // The popup opens with an empty name, which must block OK at once and say why.
    QVERIFY(!ok->isEnabled());
    QCOMPARE(popup->property("errorText").toString(), qtTrId("EditConstantPopup_Name_cannot_be_empty"));

    QTRY_VERIFY(item(QStringLiteral("constantNameField"))->hasActiveFocus());
    typeText(QStringLiteral("torque_max"));
    click(item(QStringLiteral("constantValueField")));
    typeText(QStringLiteral("12"));
    QTRY_VERIFY(ok->isEnabled());
    click(ok);
    QTRY_COMPARE(constants->rowCount(), initial + 1);
    QTRY_VERIFY(popupClosed(QStringLiteral("editConstantPopup")));

    // The same name again cannot be confirmed.
    click(waitForItem(QStringLiteral("addConstantButton")));
    QTRY_VERIFY(item(QStringLiteral("constantNameField"))->hasActiveFocus());
    typeText(QStringLiteral("torque_max"));
    QTRY_COMPARE(popup->property("errorText").toString(), qtTrId("EditConstantPopup_Name_already_exists"));
    // The check runs while the name is typed, so a duplicate cannot be confirmed, and the count
    // after Cancel shows that nothing was added.
    QVERIFY(!ok->isEnabled());
    click(waitForItem(QStringLiteral("constantCancelButton")));
    QTRY_VERIFY(popupClosed(QStringLiteral("editConstantPopup")));
    QCOMPARE(constants->rowCount(), initial + 1);

    // Edit: the name cannot change; the value is written.
    int row = -1;
    // The model decides where a new constant goes, so its row is searched by name.
    for (int r = 0; r < constants->rowCount(); ++r)
        if (constants->index(r, 0).data(ConstantsModel::NameRole).toString() == QLatin1String("torque_max"))
            row = r;
    QVERIFY(row >= 0);
    // The row is chosen with a click on it.
    QQuickItem *rowsArea = StationTest::findVisualItem(item(QStringLiteral("constantsView")), QStringLiteral("rowsArea"));
    QQuickItem *rowsList = StationTest::findVisualItem(item(QStringLiteral("constantsView")), QStringLiteral("listView"));
    QVERIFY(rowsArea && rowsList);
    QObject *constantsView = item(QStringLiteral("constantsView"));
    // The rows share the content's height equally. With a height of 200 and four rows each is 50
    // high, and row 2 is clicked at 125, the middle of the third row.
    const qreal rowHeight = rowsList->property("contentHeight").toReal() / constants->rowCount();
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      rowsArea->mapToScene(QPointF(20, rowHeight * (row + 0.5))).toPoint());
    QTRY_COMPARE(constantsView->property("currentIndex").toInt(), row);
    QTRY_VERIFY(item(QStringLiteral("editConstantButton"))->isEnabled());
    click(item(QStringLiteral("editConstantButton")));
    QTRY_VERIFY(popupOpened(QStringLiteral("editConstantPopup")));
    QVERIFY(item(QStringLiteral("constantNameField"))->property("readOnly").toBool());
    QCOMPARE(item(QStringLiteral("constantNameField"))->property("text").toString(), QStringLiteral("torque_max"));
    QTRY_VERIFY(item(QStringLiteral("constantValueField"))->hasActiveFocus());
    // The old value is selected, so the first character typed replaces it.
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("15"));
    click(ok);
    QTRY_COMPARE(constants->index(row, 0).data(ConstantsModel::ValueRole).toString(), QStringLiteral("15"));

    // Delete at once, without a question.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      rowsArea->mapToScene(QPointF(20, rowHeight * (row + 0.5))).toPoint());
    QTRY_VERIFY(item(QStringLiteral("deleteConstantButton"))->isEnabled());
    click(item(QStringLiteral("deleteConstantButton")));
    QTRY_COMPARE(constants->rowCount(), initial);
}

void TestSequenceEditorScreens::userWithoutTheRightLeavesAtOnce()
{
    m_editor->newProject();
    QVERIFY(showEditorPage());
    // The logout timer is paused while the page is active.
    QTRY_VERIFY(m_access->calls.contains(QStringLiteral("pause")));
    QSignalSpy left(m_page.data(), SIGNAL(sigQuitPage()));
    QSignalSpy questions(m_editor.get(), &SequenceGraph::sigAskUserChoice);
    // An unsaved change would normally make the page ask before it leaves; here the lost right
    // must come first.
    m_editor->addStep(QStringLiteral("link in"), QStringLiteral("tightening"));
    m_access->allowed = false;
    emit m_access->sigCurrentLoggedUserChanged();
    // Compared without waiting: the page has to leave while the signal is being handled, and
    // without any question from the editor.
    QCOMPARE(left.count(), 1);
    QCOMPARE(questions.count(), 0);
    m_page->setProperty("isActive", false);
    // The page's host sets isActive to false after the page has asked to leave, and the pause of
    // the logout timer has to end with it.
    QCOMPARE(m_access->calls.last(), QStringLiteral("resume"));
}

void TestSequenceEditorScreens::legacyTextSizesAreOfferedOncePerSequence_data()
{
    QTest::addColumn<bool>("byValidateCommand");
    QTest::newRow("its OK button") << false;
    QTest::newRow("the station's validate command") << true;
}

void TestSequenceEditorScreens::legacyTextSizesAreOfferedOncePerSequence()
{
    QFETCH(bool, byValidateCommand);
    QVERIFY(writeSequence(QStringLiteral("AB12"), QStringLiteral("body"), QString(), true));
    m_editor->listSequenceFiles();
    waitForRows(1);
    const QString baseName = rows().constFirst();
    QCOMPARE(m_editor->editProject(baseName), QStringLiteral("OK"));
    // Counted before the page exists, so the offer below is known to have a real cause.
    QCOMPARE(m_editor->countLegacyTextSizeSteps(), 1);
    QVERIFY(showEditorPage());

    // Offered at once for the sequence's one step; OK converts it for the step view's height.
    QTRY_VERIFY(popupOpened(QStringLiteral("legacyTextSizePopup")));
    QObject *popup = m_page->findChild<QObject *>(QStringLiteral("legacyTextSizePopup"));
    QCOMPARE(popup->property("buttonsCount").toInt(), 1);
    // The popup remembers the base name it was offered for; this is what keeps it from coming back
    // when the same sequence is opened again below.
    QCOMPARE(popup->property("proposedForSequenceKey").toString(), baseName);
    // The old sizes are percentages, so the conversion needs a height in pixels, and the step
    // view's is the one used.
    QCOMPARE(popup->property("mediaZoneHeightPx").toInt(), qRound(item(QStringLiteral("stepEditionView"))->height()));
    if (byValidateCommand)
        emit m_application->sigCmdCbValidate();
    else
        answerChoice(0);
    QTRY_COMPARE(m_editor->countLegacyTextSizeSteps(), 0);
    QObject *notifier = m_page->findChild<QObject *>(QStringLiteral("editorNotifier"));
    QTRY_COMPARE(notifier->property("kind").toString(), QStringLiteral("success"));
    // The notice counts the one media converted.
    const QString notice = notifier->property("message").toString();
    QVERIFY2(notice.startsWith(qtTrId("SequenceEditor_TextSize_migrated_")) && notice.endsWith(QLatin1Char('1')),
             qPrintable(notice));
    m_editor->checkProjectModified();
    QTRY_VERIFY(item(QStringLiteral("saveButton"))->property("highlight").toBool());

    // The same sequence again, unsaved: no second offer.
    QCOMPARE(m_editor->editProject(baseName), QStringLiteral("OK"));
    // The conversion was not saved, so reading the file again brings the old size back. The
    // sequence would thus qualify for an offer, and only the remembered name prevents it.
    QCOMPARE(m_editor->countLegacyTextSizeSteps(), 1);
    m_editor->drawGraph();
    QCoreApplication::processEvents();
    QVERIFY(!popupOpened(QStringLiteral("legacyTextSizePopup")));
    // While its opening transition runs, a popup is visible but not yet opened; checking both
    // properties catches it in either state.
    QVERIFY(!popup->property("visible").toBool());
}

void TestSequenceEditorScreens::checkAllChecksOnlyTheFilteredRows()
{
    QStandardItemModel model;
    // The list's QML reads each row through these two role names, so the model must offer them
    // before the page is made.
    model.setItemRoleNames({ { Qt::UserRole + 1, "name" }, { Qt::UserRole + 2, "checked" } });
    const QStringList names { "AB12_body", "CD34_door", "XY99_cab", "EF56_hood" };
    for (const QString &name : names) {
        auto *row = new QStandardItem;
        row->setData(name, Qt::UserRole + 1);
        row->setData(false, Qt::UserRole + 2);
        model.appendRow(row);
    }
    QVERIFY(show(QStringLiteral("qrc:/panels/SequencesList.qml"), { { QStringLiteral("model"), QVariant::fromValue(&model) } }));
    QVERIFY(m_page);
    QSignalSpy toggled(m_page.data(), SIGNAL(sigToggleSelectionClicked()));
    QSignalSpy checkedRow(m_page.data(), SIGNAL(sigCheckItem(int)));

    QTRY_VERIFY(item(QStringLiteral("sequencesFilterField"))->hasActiveFocus());
    // "A" is found in any case and anywhere in the name: AB12_body and XY99_cab stay, CD34_door
    // and EF56_hood are hidden.
    typeText(QStringLiteral("A"));
    QTRY_VERIFY(!item(QStringLiteral("sequenceRow_1"))->isVisible());
    click(item(QStringLiteral("checkAllButton")));
    QCOMPARE(toggled.count(), 1);
    QStringList checked;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.item(row)->data(Qt::UserRole + 2).toBool())
            checked << names.at(row);
    QCOMPARE(checked, (QStringList { "AB12_body", "XY99_cab" }));

    click(item(QStringLiteral("sequenceRow_2")));
    QCOMPARE(checkedRow.count(), 1);
    // The signal carries the row of the whole model, 2 for XY99_cab, although this row is the
    // second of those still shown.
    QCOMPARE(checkedRow.at(0).at(0).toInt(), 2);

    click(item(QStringLiteral("uncheckAllButton")));
    QCOMPARE(toggled.count(), 2);
    for (int row = 0; row < model.rowCount(); ++row)
        QVERIFY(!model.item(row)->data(Qt::UserRole + 2).toBool());
}

// The functions defined below this line run as well: Qt Test takes the list of tests from the
// class declaration, not from their place in the text.
QTEST_MAIN(TestSequenceEditorScreens)
// Each step kind dropped into a new sequence opens its own form in the step
// edition view, and no form reports a QML error while it loads and writes
// its defaults.
void TestSequenceEditorScreens::everyStepKindOpensItsForm_data()
{
    QTest::addColumn<QString>("type");
    for (const char *type : { "tightening", "externalTightening", "vision", "digitalInput", "digitalOutput",
             "inputPolling", "stopInputPolling", "analogInput", "measurement", "picking", "userInput",
             "buttonInput", "message", "photoInput", "switch", "variablesExtractor", "externalResults",
             "externalData", "toolBackup", "labelPrint" })
        QTest::newRow(type) << QString::fromLatin1(type);
}

namespace {
// At file scope because a Qt message handler is a plain function and cannot carry the test object
// with it. It outlives a data row, so each row clears it.
QStringList s_qmlProblems;
// Kept for two reasons: to pass messages on while collecting, and to put the handler back
// afterwards.
QtMessageHandler s_previousHandler = nullptr;
void collectQmlProblems(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message counts when it is a warning or worse, names a place in a QML file and holds one of
    // four words, in this exact case. "Form.qml:12: ReferenceError: x is not defined" is
    // collected; a debug line with the same text is not.
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String(".qml:"))
        && (message.contains(QLatin1String("Error")) || message.contains(QLatin1String("is not defined"))
            || message.contains(QLatin1String("Cannot")) || message.contains(QLatin1String("Unable"))))
        s_qmlProblems << message;
    // The message still reaches the earlier handler, so the test's output shows it as usual.
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}
} // namespace

void TestSequenceEditorScreens::everyStepKindOpensItsForm()
{
    QFETCH(QString, type);
    m_editor->newProject();
    QVERIFY(showEditorPage());
    QTRY_VERIFY(nodeItem(QStringLiteral("link in")));

    // The page has loaded by now, so what is collected from here on belongs to adding the step and
    // opening its form.
    s_qmlProblems.clear();
    s_previousHandler = qInstallMessageHandler(collectQmlProblems);
    // A failed QVERIFY returns from the function at once; the guard puts the earlier handler back
    // on that path too, so the next row does not collect through this one.
    const auto restore = qScopeGuard([] { qInstallMessageHandler(s_previousHandler); });

    QVERIFY(!openFormOfNewStep(type).isEmpty());
    // The form has loaded and written what a new step gets; its bindings settle by the next frame.
    QObject *view = item(QStringLiteral("stepEditionView"));
    // formItem cannot be null here: openFormOfNewStep() gives an id only after it has seen the
    // form.
    QTRY_VERIFY(view->property("formItem").value<QObject *>()->property("isLoaded").toBool());
    waitForFrame();
    QVERIFY2(s_qmlProblems.isEmpty(), qPrintable(s_qmlProblems.join(QLatin1Char('\n'))));
}

// Adds a step of `type` to the sequence drawn on the editor page, selects
// it and opens the step edition view on it; the step's id, or "" when the
// form did not open.
QString TestSequenceEditorScreens::openFormOfNewStep(const QString &type)
{
    // The path a user takes, with a wait between the stages because each depends on the one
    // before: the step is drawn, then selected, then opened.
    m_editor->addStep(QStringLiteral("link in"), type);
    QString stepId;
    const bool drawn = StationTest::waitUntil([&] {
        for (const QString &id : m_editor->getNodes().keys()) {
            auto *record = qvariant_cast<NodeInfo *>(m_editor->getNodes().value(id));
            // The step is recognised by its type, which is enough because the callers start from a
            // new sequence that holds no other step of that kind.
            if (record && record->getType() == type)
                stepId = id;
        }
        return !stepId.isEmpty() && nodeItem(stepId);
    });
    if (!drawn)
        return QString();
    click(nodeItem(stepId));
    if (!StationTest::waitUntil([&] {
            // The edit button works on the selected step, so the selection must have reached the
            // view before the button is pressed.
            return item(QStringLiteral("graphView"))->property("selectedNodeUid").toString() == stepId;
        }))
        return QString();
    click(item(QStringLiteral("editStepButton")));
    QObject *record = m_editor->getNodes().value(stepId).value<QObject *>();
    const bool opened = StationTest::waitUntil([&] {
        QObject *view = item(QStringLiteral("stepEditionView"));
        // The state alone is not proof. The form must also be loaded and the view must show this
        // very record, or the caller would examine a form that is still empty or belongs to
        // another step.
        return m_page->property("state").toString() == QLatin1String("stepEdition") && view
               && view->property("formItem").value<QObject *>()
               && view->property("currentNode").value<QObject *>() == record;
    });
    return opened ? stepId : QString();
}

// The generic part of the step edition view shows the media section that
// the step kind's instructions need: direct media for the operator's
// texts, templated media for a picture to take, none for the steps that
// only exchange data or route the run.
void TestSequenceEditorScreens::formsShowTheMediaOfTheirKind_data()
{
    // Qt Test runs the function below once per row: "direct" expects a media section without
    // templates, "templated" one with them, and "none" a section that stays hidden.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("media");
    QTest::newRow("userInput") << "userInput" << "direct";
    QTest::newRow("buttonInput") << "buttonInput" << "direct";
    QTest::newRow("message") << "message" << "direct";
    QTest::newRow("photoInput") << "photoInput" << "templated";
    QTest::newRow("externalResults") << "externalResults" << "none";
    QTest::newRow("externalData") << "externalData" << "none";
    QTest::newRow("toolBackup") << "toolBackup" << "none";
    QTest::newRow("labelPrint") << "labelPrint" << "none";
    QTest::newRow("switch") << "switch" << "none";
    QTest::newRow("variablesExtractor") << "variablesExtractor" << "none";
}

void TestSequenceEditorScreens::formsShowTheMediaOfTheirKind()
{
    QFETCH(QString, type);
    QFETCH(QString, media);
    m_editor->newProject();
    QVERIFY(showEditorPage());
    QTRY_VERIFY(nodeItem(QStringLiteral("link in")));
    QVERIFY(!openFormOfNewStep(type).isEmpty());
    QQuickItem *loader = item(QStringLiteral("mediaSectionLoader"));
    QVERIFY(loader);
    QTRY_COMPARE(loader->isVisible(), media != QLatin1String("none"));
    // With no section shown the loader has nothing further to check.
    if (media == QLatin1String("none"))
        return;
    QObject *section = loader->property("item").value<QObject *>();
    QVERIFY(section);
    QCOMPARE(section->property("enableMedia").toBool(), true);
    // The same section serves both kinds: "direct" must switch its templates off and "templated"
    // must leave them on.
    QCOMPARE(section->property("noTemplateMode").toBool(), media == QLatin1String("direct"));
}

#include "tst_sequence_editor_screens.moc"
