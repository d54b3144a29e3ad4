// The way into the sequence editor and back out in the whole program:
// main.qml of the program's resources over the real application, with the
// workspace test plug-ins loaded, offscreen. A supervisor opens the home
// page's editor tile, creates a sequence from the file panel, lands on the
// editor page and quits it back to the home page.
#include <station/shell/tests/application/application_workspace_fixture.h>

#include <access_management/access_control_manager.h>
#include <station/shell/glyph.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/shell/tests/process/test_users.h>

#include <test_support/quick_item_search.h>
#include <test_support/wait_helpers.h>

#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

using ApplicationTest::ApplicationStation;

class TestSequenceEditorMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void editorTileLeadsToTheEditorAndBack();

private:
    QQuickItem *shown(const QString &name) const;
    bool click(const QString &name);

    QQuickWindow *m_window = nullptr;
};

QQuickItem *TestSequenceEditorMainWindow::shown(const QString &name) const
{
    QQuickItem *item = m_window ? StationTest::findVisualItem(m_window->contentItem(), name) : nullptr;
    return item && item->isVisible() && item->width() > 0 ? item : nullptr;
}

// Clicks the item once it is shown, enabled and placed (after a frame).
bool TestSequenceEditorMainWindow::click(const QString &name)
{
    if (!StationTest::waitUntil([&] { return shown(name) && shown(name)->isEnabled(); }))
        return false;
    QSignalSpy swapped(m_window, &QQuickWindow::frameSwapped);
    m_window->update();
    swapped.wait();
    QQuickItem *item = shown(name);
    if (!item)
        return false;
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

void TestSequenceEditorMainWindow::editorTileLeadsToTheEditorAndBack()
{
    ApplicationStation station;
    QVERIFY(station.isValid());
    QVERIFY(ApplicationTest::writeElementsFile());
    QVERIFY(loadApplicationsFonts(QStringLiteral(":/fonts/")));
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);

    Application *application = station.makeApplication();
    QVERIFY(application);
    station.engine().load(QUrl(QStringLiteral("qrc:/main.qml")));
    QVERIFY(!station.engine().rootObjects().isEmpty());
    m_window = qobject_cast<QQuickWindow *>(station.engine().rootObjects().constFirst());
    QVERIFY(m_window);
    int count = 0;
    QVERIFY(ApplicationTest::loadPlugins(station, *application, ApplicationTest::c_workspacePlugins, &count));
    auto *editor = qobject_cast<SequenceGraph *>(
        station.engine().rootContext()->contextProperty("editor").value<QObject *>());
    QVERIFY(editor);
    QVERIFY(StationTest::waitUntil([&] { return ApplicationTest::stationSequencer(station) != nullptr; }));

    // A supervisor may edit sequences.
    QVERIFY(StationTest::loadTestUsers());
    QVERIFY(AccessControlManager::getInstance(QString())->setUserFromId(StationTest::c_supervisorNumber));
    QObject *root = StationTest::findVisualItem(m_window->contentItem(), QStringLiteral("RootPage"));
    QVERIFY(root);

    // The tile opens the file panel; Create new opens the editor page on a new sequence.
    QVERIFY(click(QStringLiteral("tile_editor")));
    QVERIFY(StationTest::waitUntil([&] { return shown(QStringLiteral("EditSequencePanel")) != nullptr; }));
    QVERIFY(click(QStringLiteral("createButton")));
    QVERIFY2(StationTest::waitUntil([&] { return shown(QStringLiteral("sequenceEditorPage")) != nullptr; }),
             qPrintable(root->property("currentPageName").toString()));
    QTRY_COMPARE(root->property("currentPageName").toString(), QStringLiteral("SequenceEditor"));
    QVERIFY(application->isCurrentFunctionMode(DAppData::CeAfmEdition));
    QCOMPARE(editor->sequence()->id(), QString());
    QVERIFY(StationTest::waitUntil([&] { return shown(QStringLiteral("stepTile_tightening")) != nullptr; }));

    // Quit; should the new sequence hold changes already (the report
    // template its parameters chose), leave them unsaved: "quit without
    // saving" is the second of three choices, or the first of two for a
    // sequence that cannot be saved (no identifier or label yet).
    // The page stack takes no clicks while it moves a page in.
    QObject *stack = StationTest::findVisualItem(m_window->contentItem(), QStringLiteral("pageStack"));
    QVERIFY(stack);
    QTRY_VERIFY(!stack->property("busy").toBool());
    QSignalSpy quitDone(editor, &SequenceGraph::sigQuitCompleted);
    QSignalSpy asked(editor, &SequenceGraph::sigAskUserChoice);
    QVERIFY(click(QStringLiteral("quitButton")));
    const auto home = [&] { return root->property("currentPageName").toString() == QLatin1String("MainPage"); };
    QVERIFY(StationTest::waitUntil([&] { return home() || shown(QStringLiteral("choiceButton1")); }));
    if (!home()) {
        QVERIFY(editor->isBusy());
        QCOMPARE(asked.count(), 1);
        const int choices = asked.at(0).at(2).toStringList().size();
        QVERIFY(click(choices == 2 ? QStringLiteral("choiceButton0") : QStringLiteral("choiceButton1")));
    }
    QTRY_COMPARE(root->property("currentPageName").toString(), QStringLiteral("MainPage"));
    QVERIFY(!editor->isBusy());
    QCOMPARE(quitDone.count(), 1);
    QVERIFY(quitDone.at(0).at(0).toBool());
    QVERIFY(!application->isCurrentFunctionMode(DAppData::CeAfmEdition));
}

QTEST_MAIN(TestSequenceEditorMainWindow)
#include "tst_sequence_editor_main_window.moc"
