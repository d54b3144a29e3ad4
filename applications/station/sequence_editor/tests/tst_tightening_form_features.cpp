// The tightening step form over a real application: its tool list is the
// workspace's tightening tools, and what it offers follows the features
// their plug-in instances describe ("allow_loosening", "hide_bit_socket_tray").
// The form is shown offscreen and used with the mouse; the sequence
// editor is the test's recording stand-in.
#include <station/sequence_editor/tests/tightening_tools_station.h>

#include <sequencer/model/node_info.h>
#include <test_support/quick_item_search.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

/*!
 * The test's stand-in for the sequence editor: what the form asks of it
 * is done to the step it edits and recorded.
 */
class RecordingEditor : public QObject
{
    Q_OBJECT

public:
    // Borrowed: loadForm() points it at a step that is a local of the test function, and cleanup()
    // sets it back to null. While null, edits are still recorded but change nothing.
    NodeInfo *node = nullptr;
    Application *application = nullptr;
    // One entry per call in call order: the method's name, then its key or tool name after a
    // space. Tests match the whole text, so changing the format breaks them.
    QStringList calls;

    Q_INVOKABLE void checkProjectModified() { calls.append(QStringLiteral("checkProjectModified")); }
    // The call is recorded before the step is touched, so a refused change still shows in the
    // list. Without a step the form gets false.
    Q_INVOKABLE bool setSelectedStepInfoData(const QString &key, const QVariant &value)
    {
        calls.append(QStringLiteral("setSelectedStepInfoData ") + key);
        return node && node->setNodeData(key, value);
    }
    Q_INVOKABLE void setSelectedUsedTool(const QString &key, const QString &toolName)
    {
        calls.append(QStringLiteral("setSelectedUsedTool ") + key + QLatin1Char(' ') + toolName);
        if (node)
            node->setToolUsed(key, toolName);
    }
    // Only the fact of the call is kept; the values are dropped.
    Q_INVOKABLE void saveLastActionValues(const QVariantMap &) { calls.append(QStringLiteral("saveLastActionValues")); }
    // The editor finds the element through the application, as for a run.
    Q_INVOKABLE QString getUuidFromToolName(const QString &toolName)
    {
        calls.append(QStringLiteral("getUuidFromToolName ") + toolName);
        const QUuid id = application ? application->getToolObjectIdFromName(toolName) : QUuid();
        // A null id would print as a braced string of zeros, which is not empty, so an unknown
        // tool is turned into an empty string here.
        return id.isNull() ? QString() : id.toString();
    }
};

} // namespace

// One station, window and context serve all tests, because starting them is done once in
// initTestCase(). The form and the step are made anew for each data row, and cleanup() runs after
// each row.
class TestTighteningFormFeatures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void directionFollowsTheStoredTool_data();
    void directionFollowsTheStoredTool();
    void pickingARiveterRemovesTheTray();
    void externalStepLosesTheBitIdWithTheTray_data();
    void externalStepLosesTheBitIdWithTheTray();

private:
    QQuickItem *loadForm(NodeInfo *node, const QString &form = QStringLiteral("TighteningStepParameters"));
    QQuickItem *item(const QString &objectName) const;
    bool click(QQuickItem *item);
    bool choose(const QString &selectorName, const QString &toolName);

    std::unique_ptr<SequenceEditorTest::TighteningToolsStation> m_station;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlContext> m_context;
    RecordingEditor m_editor;
    // Clears itself when the form is deleted, so cleanup() can delete it without checking whether
    // a form was loaded.
    QPointer<QQuickItem> m_form;
};

void TestTighteningFormFeatures::initTestCase()
{
    // The offscreen platform has no OpenGL: windows draw in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    m_station = std::make_unique<SequenceEditorTest::TighteningToolsStation>();
    QVERIFY(m_station->start(true));
    m_editor.application = m_station->application();
    // A child of the engine's root context: "editor" set here is seen by the forms created in it
    // and hides a root property of the same name.
    m_context = std::make_unique<QQmlContext>(m_station->engine().rootContext());
    m_context->setContextProperty(QStringLiteral("editor"), &m_editor);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(800, 700);
    m_window->show();
    // Clicks are sent to this window, so the tests wait until it is really on show.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTighteningFormFeatures::cleanupTestCase()
{
    // The reverse of the order of creation: the context was made from the station's engine and has
    // to go before the station.
    m_window.reset();
    m_context.reset();
    m_station.reset();
}

void TestTighteningFormFeatures::cleanup()
{
    delete m_form.data();
    // The step was a local of the test function that has just returned, so the pointer must not
    // outlive this call.
    m_editor.node = nullptr;
    m_editor.calls.clear();
}

// Returns null, with the QML error in the log, when the form cannot be loaded or its root is not
// an item. \a form is the file's name without ".qml".
QQuickItem *TestTighteningFormFeatures::loadForm(NodeInfo *node, const QString &form)
{
    // Set before the form is created, so that what the form asks of the editor while it opens
    // already reaches the step.
    m_editor.node = node;
    QQmlComponent component(&m_station->engine(),
                            QUrl(QStringLiteral("qrc:/view-sequence-editor/step-edition-parameters/%1.qml").arg(form)));
    if (!component.isReady()) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // Initial properties are in place before the form's bindings are first evaluated and before it
    // completes; setting currentNode afterwards would let it open without a step.
    QObject *object = component.createWithInitialProperties(
        { { QStringLiteral("currentNode"), QVariant::fromValue(node) }, { QStringLiteral("width"), 760 },
          { QStringLiteral("height"), 640 } },
        m_context.get());
    m_form = qobject_cast<QQuickItem *>(object);
    if (!m_form) {
        qWarning() << component.errorString();
        delete object;
        return nullptr;
    }
    // This makes the form part of the window's scene, which drawing and clicks need. It is a
    // visual parent only and takes no ownership, hence the delete in cleanup().
    m_form->setParentItem(m_window->contentItem());
    return m_form;
}

QQuickItem *TestTighteningFormFeatures::item(const QString &objectName) const
{
    if (QQuickItem *found = StationTest::findVisualItem(m_form, objectName))
        return found;
    // The lists of the tool boxes open in the window's overlay.
    return StationTest::findVisualItem(m_window->contentItem(), objectName);
}

bool TestTighteningFormFeatures::click(QQuickItem *target)
{
    // A hidden target is refused, since the click would land on whatever else lies at that place.
    if (!target || !target->isVisible())
        return false;
    // The item's centre in window coordinates, however deeply it is nested: an unscaled item of
    // 200 x 40 at (20, 100) in the scene is clicked at (120, 120).
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                      target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    return true;
}

// Opens the tool box \a selectorName and clicks the row of \a toolName.
bool TestTighteningFormFeatures::choose(const QString &selectorName, const QString &toolName)
{
    QQuickItem *selector = item(selectorName);
    if (!selector)
        return false;
    // Stays -1 when no row has the text, and the tool box is then not even opened. If two rows had
    // the same text, the last would be taken.
    int row = -1;
    const QVariantList choices = selector->property("model").toList();
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i).toMap().value(QStringLiteral("text")).toString() == toolName)
            row = i;
    }
    QObject *popup = selector->findChild<QObject *>(QStringLiteral("comboBoxPopup"));
    // The checks run left to right, so the click happens only once a row and a popup are known.
    // The rows are looked for after the popup reports itself open.
    if (row < 0 || !popup || !click(selector)
        || !StationTest::waitUntil([&] { return popup->property("opened").toBool(); }))
        return false;
    QQuickItem *rowItem = nullptr;
    // Rows are found by their index in the model. The result of the wait can be ignored: on a
    // timeout rowItem is null and click() returns false.
    StationTest::waitUntil([&] { return (rowItem = item(QStringLiteral("comboBoxRow_%1").arg(row))) != nullptr; });
    // Waiting for the popup to close keeps it from catching the test's next click.
    return click(rowItem) && StationTest::waitUntil([&] { return !popup->property("opened").toBool(); });
}

void TestTighteningFormFeatures::directionFollowsTheStoredTool_data()
{
    QTest::addColumn<QString>("toolName");
    QTest::addColumn<bool>("directionShown");
    QTest::addColumn<bool>("switchOnFastening");
    QTest::addColumn<QString>("actionType");

    // Each row opens a step stored as "loosening"; just the tool that may loosen leaves it so.
    QTest::newRow("a tool that may loosen") << SequenceEditorTest::c_screwdriver << true << false << "loosening";
    QTest::newRow("a tool that may not") << SequenceEditorTest::c_nutrunner << false << true << "fastening";
    QTest::newRow("a riveter") << SequenceEditorTest::c_riveter << false << true << "fastening";
}

void TestTighteningFormFeatures::directionFollowsTheStoredTool()
{
    QFETCH(QString, toolName);
    QFETCH(bool, directionShown);
    QFETCH(bool, switchOnFastening);
    QFETCH(QString, actionType);

    NodeInfo node(QUuid::createUuid().toString(), QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"),
                  nullptr);
    node.setToolUsed(NodeInfo::C_ToolFieldName(), toolName);
    // The opposite of what two of the tools allow, so that a correction made by the form shows in
    // the step.
    node.setActionType(QStringLiteral("loosening"));
    QVERIFY(loadForm(&node));
    // Row 0 stands for no tool, so an index above 0 means that the stored tool was found in the
    // list. The checks below depend on that.
    QTRY_COMPARE(item(QStringLiteral("toolSelector"))->property("currentIndex").toInt() > 0, true);
    QCOMPARE(item(QStringLiteral("toolDirectionRow"))->isVisible(), directionShown);
    QCOMPARE(item(QStringLiteral("toolDirectionSwitch"))->property("checked").toBool(), switchOnFastening);
    // Read from the step, not the switch: opening the form must have changed the stored value as
    // well.
    QCOMPARE(node.getActionType(), actionType);
}

void TestTighteningFormFeatures::pickingARiveterRemovesTheTray()
{
    NodeInfo node(QUuid::createUuid().toString(), QStringLiteral("tightening"), QStringLiteral("TIGHTENING 1"),
                  nullptr);
    node.setToolUsed(NodeInfo::C_ToolFieldName(), SequenceEditorTest::c_screwdriver);
    node.setToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QStringLiteral("Tray 1"));
    QQuickItem *form = loadForm(&node);
    QVERIFY(form);
    // The signal is declared in QML and has no C++ member to point to, hence the string form. The
    // spy has to exist before connectionsReady is invoked, or the first panel is missed.
    QSignalSpy panels(form, SIGNAL(setRightPanel(QString, QVariant)));
    QVERIFY(QMetaObject::invokeMethod(form, "connectionsReady"));
    QCOMPARE(panels.count(), 1);
    QCOMPARE(panels.last().at(1).value<QVariant>().toMap().value(QStringLiteral("columnWidthModel")).toStringList(),
             QStringList({ QStringLiteral("40%"), QStringLiteral("30%"), QStringLiteral("30%") }));
    QTRY_VERIFY(item(QStringLiteral("bitSocketSelector"))->isVisible());
    QVERIFY(item(QStringLiteral("toolDirectionRow"))->isVisible());

    // The workspace's tightening tools are offered, the first row standing for none.
    const QVariantList choices = item(QStringLiteral("toolSelector"))->property("model").toList();
    // Three tools, the screwdriver, the nutrunner and the riveter, plus the row for none.
    QCOMPARE(choices.size(), 4);
    QVERIFY(choose(QStringLiteral("toolSelector"), SequenceEditorTest::c_riveter));
    QCOMPARE(node.getToolUsed(NodeInfo::C_ToolFieldName(), QString()).toString(), SequenceEditorTest::c_riveter);
    QTRY_VERIFY(!item(QStringLiteral("bitSocketSelector"))->isVisible());
    QCOMPARE(node.getToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QStringLiteral("<none>")).toString(), QString());
    QVERIFY(!item(QStringLiteral("toolDirectionRow"))->isVisible());
    // The actions list loses its bit column.
    QCOMPARE(panels.count(), 2);
    QCOMPARE(panels.last().at(1).value<QVariant>().toMap().value(QStringLiteral("columnWidthModel")).toStringList(),
             QStringList({ QStringLiteral("65%"), QStringLiteral("35%") }));
}

void TestTighteningFormFeatures::externalStepLosesTheBitIdWithTheTray_data()
{
    QTest::addColumn<QString>("storedTool");
    QTest::addColumn<bool>("trayAtOpening");

    QTest::newRow("the riveter picked") << SequenceEditorTest::c_screwdriver << true;
    QTest::newRow("the riveter stored") << SequenceEditorTest::c_riveter << false;
}

void TestTighteningFormFeatures::externalStepLosesTheBitIdWithTheTray()
{
    QFETCH(QString, storedTool);
    QFETCH(bool, trayAtOpening);

    NodeInfo node(QUuid::createUuid().toString(), QStringLiteral("externalTightening"),
                  QStringLiteral("EXTERNALTIGHTENING 1"), nullptr);
    node.setToolUsed(NodeInfo::C_ToolFieldName(), storedTool);
    // Stored in both rows, also beside the riveter, where opening the form alone has to empty it.
    node.setToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QStringLiteral("Tray 1"));
    QVERIFY(loadForm(&node, QStringLiteral("ExternalTighteningStepParameters")));
    // Parses the step's JSON text afresh at each call, so it can be used before and after the
    // pick. The order of the entries is kept; text that is not a JSON array gives an empty list.
    const auto parameterNames = [&node] {
        QStringList names;
        const QJsonArray list
            = QJsonDocument::fromJson(node.getNodeValue(QStringLiteral("parametersList"), QString()).toString().toUtf8())
                  .array();
        for (const QJsonValue &entry : list)
            names.append(entry.toObject().value(QStringLiteral("name")).toString());
        return names;
    };
    const QStringList withBitId { QStringLiteral("Label"), QStringLiteral("Program"), QStringLiteral("Bit Id"),
                                  QStringLiteral("Retries"), QStringLiteral("Retry Prog") };
    // Derived by removal, so the other four names must also keep their order: Label, Program,
    // Retries, Retry Prog.
    QStringList withoutBitId = withBitId;
    withoutBitId.removeAll(QStringLiteral("Bit Id"));

    QCOMPARE(parameterNames(), trayAtOpening ? withBitId : withoutBitId);
    QCOMPARE(item(QStringLiteral("bitSocketSelector"))->isVisible(), trayAtOpening);
    if (trayAtOpening) {
        QVERIFY(choose(QStringLiteral("toolSelector"), SequenceEditorTest::c_riveter));
        QVERIFY(m_editor.calls.contains(QStringLiteral("getUuidFromToolName ") + SequenceEditorTest::c_riveter));
        QCOMPARE(node.getToolUsed(NodeInfo::C_ToolFieldName(), QString()).toString(), SequenceEditorTest::c_riveter);
    }
    // From here both rows must agree, whether the riveter was picked just now or was stored from
    // the start.
    QCOMPARE(node.getToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QStringLiteral("<none>")).toString(), QString());
    QCOMPARE(parameterNames(), withoutBitId);
    QTRY_VERIFY(!item(QStringLiteral("bitSocketSelector"))->isVisible());
}

// The moc file is included below because the classes with Q_OBJECT are declared in this source and
// not in a header.
QTEST_MAIN(TestTighteningFormFeatures)
#include "tst_tightening_form_features.moc"
