// The tightening-actions editor's screens as the set-up engineer uses them:
// the panel and its parameter column from the program's resources, shown
// offscreen in a window and driven with the mouse, over the real editor
// back-end, real steps and actions of the sequence library, and a real
// application whose workspace holds the step's tools (workspace test
// tools that answer the editor's commands and record what they receive).
// The sequence editor is the test's recording stand-in.
#include <station/sequence_editor/tests/action_editor_screens/action_editor_station.h>

#include <sequencer/model/node_info.h>
#include <test_support/quick_item_search.h>
#include <sequencer/model/tightening_action_data.h>

#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ActionEditorTest;

namespace {

//! The sequence editor as the panel sees it: what it is asked is recorded.
class RecordingEditor : public QObject
{
    Q_OBJECT

public:
    int modificationChecks = 0;
    Q_INVOKABLE void checkProjectModified() { ++modificationChecks; }
    // What the step view's forms ask when they show a step.
    Q_INVOKABLE bool setSelectedStepInfoData(const QString &, const QVariant &) { return true; }
    Q_INVOKABLE void setSelectedUsedTool(const QString &, const QString &) {}
    Q_INVOKABLE void saveLastActionValues(const QVariantMap &) {}
    Q_INVOKABLE QString getUuidFromToolName(const QString &) { return QString(); }
};

//! Every value a property of an item takes, in order, once followed.
class PropertyRecorder : public QObject
{
    Q_OBJECT

public:
    PropertyRecorder(QObject *object, const char *name)
        : m_object(object)
        , m_property(object->metaObject()->property(object->metaObject()->indexOfProperty(name)))
    {
        if (m_property.hasNotifySignal())
            m_following = connect(object, m_property.notifySignal(), this,
                metaObject()->method(metaObject()->indexOfSlot("note()")));
    }

    bool isFollowing() const { return bool(m_following); }
    QVariantList values() const { return m_values; }

public slots:
    void note() { m_values.append(m_property.read(m_object)); }

private:
    QObject *m_object;
    QMetaProperty m_property;
    QMetaObject::Connection m_following;
    QVariantList m_values;
};

//! The step's picture, in the working folder where a step of no sequence finds its media.
const QString c_pictureName = QStringLiteral("board.png");

} // namespace

class TestActionEditorScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void openingAStepWithoutActionsShowsANewAction();
    void navigationFollowsTheNumberOfTargets_data();
    void navigationFollowsTheNumberOfTargets();
    void sliderChoiceOutlivesAChangeOfTheAction();
    void deleteAndDuplicateChangeTheStep();
    void typedNameGoesToTheActionItWasTypedFor();
    void okWritesTheStepsActions();
    void clickOnThePicturePlacesTheTarget();
    void longPressWithATargetCreatesANewAction();
    void externalParametersHideTheirFields_data();
    void externalParametersHideTheirFields();
    void programChangeShowsThePresetOfTheTool();
    void toleranceKindShowsItsFieldsAndPicture_data();
    void toleranceKindShowsItsFieldsAndPicture();
    void angleControlWritesZeroWhenUnchecked();
    void armPositionButtonRecordsThePoint();
    void armFailureIsShownOnTheErrorLine();
    void cameraPositionButtonShowsTheStatusAndRecords();
    void selectedTargetIsRemovedAfterItsConfirmation();
    void duplicatePopupMakesSeveralCopies();
    void exportAndImportGoThroughTheirPopups();
    void stepViewOpensTheEditorOnTheChosenAction();

private:
    //! A tightening step with \a actions (their data maps), the picture, and the tools named.
    std::unique_ptr<NodeInfo> makeStep(const QList<QVariantMap> &actions, const QString &positioning = QString(),
                                       const QVariantMap &data = {});
    //! Opens the panel on \a node at \a index, and waits until it is shown.
    bool open(NodeInfo *node, int index = -1);
    QQuickItem *item(const QString &objectName) const;
    QObject *editor() const { return m_panel ? m_panel->property("be").value<QObject *>() : nullptr; }
    TighteningActionData *currentAction() const
    {
        return qobject_cast<TighteningActionData *>(editor()->property("currentAction").value<QObject *>());
    }
    int currentIndex() const { return editor()->property("currentActionIndex").toInt(); }
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    bool click(QQuickItem *target);
    bool clickNamed(const QString &objectName) { return click(item(objectName)); }
    //! Opens the drawer \a objectName of the parameter column.
    bool expand(const QString &objectName);
    //! Waits until the picture is painted, so that markers have their place.
    bool waitForPicture();
    //! Waits until no drawer of the parameter column is opening or closing.
    bool settle();
    /*!
     * Scrolls the parameter column so that \a target, when it lies in it, is
     * shown whole, and checks that a click on its centre reaches it: no
     * clipping item above it cuts that point away.
     */
    bool reveal(QQuickItem *target);
    //! Waits until the window has drawn its next frame.
    bool nextFrame();

    std::unique_ptr<ActionEditorStation> m_station;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQmlContext> m_context;
    QTemporaryDir m_workingFolder;
    QString m_previousFolder;
    RecordingEditor m_editor;
    std::unique_ptr<QQuickItem> m_host;
    QObject *m_panel = nullptr;
};

void TestActionEditorScreens::initTestCase()
{
    // The offscreen platform has no OpenGL: windows draw in software.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QVERIFY(m_workingFolder.isValid());
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(m_workingFolder.filePath(c_pictureName)));
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_workingFolder.path()));

    m_station = std::make_unique<ActionEditorStation>();
    QVERIFY(m_station->start());
    m_context = std::make_unique<QQmlContext>(m_station->engine().rootContext());
    m_context->setContextProperty(QStringLiteral("editor"), &m_editor);
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(1600, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestActionEditorScreens::cleanupTestCase()
{
    m_host.reset();
    m_window.reset();
    m_context.reset();
    m_station.reset();
    QDir::setCurrent(m_previousFolder);
}

void TestActionEditorScreens::init()
{
    QQmlComponent component(&m_station->engine());
    component.setData("import QtQuick 2.15\nimport \"qrc:/panels\"\n"
                      "Item { anchors.fill: parent; property alias panel: panel\n"
                      "    EditAllTighteningActionsPanel { id: panel } }",
                      QUrl(QStringLiteral("qrc:/tst_action_editor_screens.qml")));
    auto *host = qobject_cast<QQuickItem *>(component.beginCreate(m_context.get()));
    QVERIFY2(host, qPrintable(component.errorString()));
    host->setParentItem(m_window->contentItem());
    component.completeCreate();
    m_host.reset(host);
    m_panel = host->property("panel").value<QObject *>();
    QVERIFY(m_panel);
    QVERIFY(editor());
    m_editor.modificationChecks = 0;
    m_station->clearRecords();
}

void TestActionEditorScreens::cleanup()
{
    if (m_panel && m_panel->property("opened").toBool())
        QMetaObject::invokeMethod(m_panel, "closeBrowser");
    m_host.reset();
    m_panel = nullptr;
    // A marker left pressed or hovered must not reach the next case.
    QTest::mouseMove(m_window.get(), QPoint(1, 1));
}

std::unique_ptr<NodeInfo> TestActionEditorScreens::makeStep(const QList<QVariantMap> &actions,
                                                            const QString &positioning, const QVariantMap &data)
{
    auto node = std::make_unique<NodeInfo>(QUuid::createUuid().toString(), QStringLiteral("tightening"),
                                           QStringLiteral("TIGHTENING 1"), nullptr);
    node->setMediaDataFromJson(QJsonObject {
        { QStringLiteral("media"), QJsonObject { { QStringLiteral("type"), QStringLiteral("image") },
                                                 { QStringLiteral("source"), c_pictureName } } } });
    node->setToolUsed(NodeInfo::C_ToolFieldName(), c_nutrunner);
    if (!positioning.isEmpty())
        node->setToolUsed(NodeInfo::C_ToolsPositioningFieldName(), positioning);
    for (auto entry = data.constBegin(); entry != data.constEnd(); ++entry)
        node->setNodeData(entry.key(), entry.value());
    for (const QVariantMap &action : actions)
        node->createAction(action);
    return node;
}

bool TestActionEditorScreens::open(NodeInfo *node, int index)
{
    if (!QMetaObject::invokeMethod(m_panel, "openBrowser", Q_ARG(QVariant, QVariant::fromValue<QObject *>(node)),
                                   Q_ARG(QVariant, index)))
        return false;
    return StationTest::waitUntil([this] { return m_panel->property("opened").toBool(); });
}

QQuickItem *TestActionEditorScreens::item(const QString &objectName) const
{
    return StationTest::findVisualItem(m_window->contentItem(), objectName);
}

bool TestActionEditorScreens::click(QQuickItem *target)
{
    if (!target || !target->isVisible() || !target->isEnabled() || !settle() || !reveal(target))
        return false;
    QTest::mouseMove(m_window.get(), centreOf(target));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(target));
    return true;
}

bool TestActionEditorScreens::expand(const QString &objectName)
{
    QQuickItem *drawer = item(objectName);
    if (!drawer || !drawer->isVisible())
        return false;
    if (!drawer->property("expanded").toBool() && !click(StationTest::findVisualItem(drawer, QStringLiteral("drawerHeader"))))
        return false;
    return StationTest::waitUntil([drawer] { return drawer->property("expanded").toBool(); });
}

bool TestActionEditorScreens::settle()
{
    static const QStringList drawers { QStringLiteral("generalDrawer"), QStringLiteral("targetDrawer"),
                                       QStringLiteral("armPositionDrawer"), QStringLiteral("armTolerancesDrawer"),
                                       QStringLiteral("cameraPositionDrawer"), QStringLiteral("cameraTolerancesDrawer") };
    return StationTest::waitUntil([this] {
        for (const QString &name : drawers) {
            QQuickItem *drawer = item(name);
            if (drawer
                && !qFuzzyCompare(1 + drawer->implicitHeight(),
                                  1 + drawer->property("headerHeight").toReal()
                                      + drawer->property("contentHeight").toReal()))
                return false;
        }
        return true;
    });
}

bool TestActionEditorScreens::reveal(QQuickItem *target)
{
    // Positioners place their items only when the window makes a frame: an
    // item just shown stands where it stood until then, and a click worked
    // out from that place would go where the person sees nothing.
    if (!nextFrame())
        return false;
    auto *flickable = qobject_cast<QQuickItem *>(item(QStringLiteral("actionParametersScrollArea")));
    QQuickItem *content = flickable ? flickable->property("contentItem").value<QQuickItem *>() : nullptr;
    QQuickItem *ancestor = target->parentItem();
    while (ancestor && ancestor != content)
        ancestor = ancestor->parentItem();
    // The column places its items anew only on the window's next frame, after
    // a drawer changed its height: where the target stands is looked up again
    // until it is in view, since a scroll worked out from the place it had
    // would leave it out of view for good.
    if (ancestor && !StationTest::waitUntil([&] {
            const QRectF box(0, 0, target->width(), target->height());
            const qreal shown = flickable->height();
            const QRectF now = target->mapRectToItem(flickable, box);
            if (now.top() >= 0 && now.bottom() <= shown)
                return true;
            const QRectF place = target->mapRectToItem(content, box);
            const qreal room = qMax<qreal>(0, flickable->property("contentHeight").toReal() - shown);
            flickable->setProperty("contentY", qBound<qreal>(0, place.top() - shown / 4, room));
            return false;
        }))
        return false;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    for (QQuickItem *above = target->parentItem(); above; above = above->parentItem()) {
        if (above->clip() && !above->contains(above->mapFromScene(centre))) {
            qWarning() << target->objectName() << "is cut away by" << above->objectName() << "at" << centre;
            return false;
        }
    }
    return true;
}

bool TestActionEditorScreens::nextFrame()
{
    QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
    m_window->update();
    return swapped.wait(StationTest::c_eventuallyMs);
}

bool TestActionEditorScreens::waitForPicture()
{
    QQuickItem *area = item(QStringLiteral("targetsPaintArea"));
    return area && StationTest::waitUntil([area] { return area->width() > 10 && area->height() > 10; });
}

// A step without actions opens on a new one, named after the action word
// (no translation is installed), with the focus on its name.
void TestActionEditorScreens::openingAStepWithoutActionsShowsANewAction()
{
    std::unique_ptr<NodeInfo> node = makeStep({});
    QVERIFY(open(node.get()));
    QCOMPARE(node->actionList().size(), 1);
    QCOMPARE(currentIndex(), 0);
    QVERIFY(currentAction());
    QCOMPARE(currentAction()->label(), QStringLiteral("ExternalTighteningStepParameters_Action-1"));
    QCOMPARE(item(QStringLiteral("currentActionLabel"))->property("text").toString(), currentAction()->label());
    QQuickItem *name = item(QStringLiteral("tighteningActionNameField"));
    QVERIFY(name);
    QTRY_VERIFY_WITH_TIMEOUT(name->hasActiveFocus(), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(name->property("text").toString(), currentAction()->label(), StationTest::c_eventuallyMs);
    // Its own line, and the drawer's title, are texts of the operator's language.
    QCOMPARE(item(QStringLiteral("pointNumberLine"))->property("text").toString(),
             QStringLiteral("EditTighteningActionParameters_Point_number: 1 / 1"));
    QCOMPARE(item(QStringLiteral("generalDrawer"))->property("title").toString(),
             QStringLiteral("EditTighteningActionParameters_General"));
}

void TestActionEditorScreens::navigationFollowsTheNumberOfTargets_data()
{
    QTest::addColumn<int>("targets");
    QTest::addColumn<bool>("sliderShown");

    QTest::newRow("one target") << 1 << false;
    QTest::newRow("three targets") << 3 << true;
}

// With one target there is nothing to delete nor to slide through; with
// more, hovering the label shows the slider and the arrows walk the list.
void TestActionEditorScreens::navigationFollowsTheNumberOfTargets()
{
    QFETCH(int, targets);
    QFETCH(bool, sliderShown);

    QList<QVariantMap> actions;
    for (int i = 0; i < targets; ++i)
        actions.append({ { QStringLiteral("label"), QStringLiteral("P%1").arg(i + 1) } });
    std::unique_ptr<NodeInfo> node = makeStep(actions);
    QVERIFY(open(node.get(), 0));
    QCOMPARE(item(QStringLiteral("deleteActionButton"))->isEnabled(), targets > 1);
    QVERIFY(!item(QStringLiteral("previousActionButton"))->isEnabled());
    QCOMPARE(item(QStringLiteral("nextActionButton"))->isEnabled(), targets > 1);

    QQuickItem *label = item(QStringLiteral("currentActionLabel"));
    QTest::mouseMove(m_window.get(), centreOf(label));
    QObject *hover = m_panel->findChild<QObject *>(QStringLiteral("currentActionLabelHover"));
    QVERIFY(hover);
    QTRY_VERIFY_WITH_TIMEOUT(hover->property("hovered").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(item(QStringLiteral("actionsNavigationSlider"))->isVisible(), sliderShown);
    if (targets == 1)
        return;

    // The slider's end is the last action.
    QQuickItem *slider = StationTest::findVisualItem(item(QStringLiteral("actionsNavigationSlider")),
                                                     QStringLiteral("sliderControl"));
    QVERIFY(slider);
    const QPoint end = slider->mapToScene(QPointF(slider->width() - 2, slider->height() / 2)).toPoint();
    QTest::mouseMove(m_window.get(), end);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, end);
    QTRY_COMPARE_WITH_TIMEOUT(currentIndex(), targets - 1, StationTest::c_eventuallyMs);
    QVERIFY(clickNamed(QStringLiteral("firstActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(currentIndex(), 0, StationTest::c_eventuallyMs);

    QVERIFY(clickNamed(QStringLiteral("lastActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(currentIndex(), targets - 1, StationTest::c_eventuallyMs);
    QCOMPARE(label->property("text").toString(), QStringLiteral("P%1").arg(targets));
    QVERIFY(!item(QStringLiteral("nextActionButton"))->isEnabled());
    QVERIFY(clickNamed(QStringLiteral("previousActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(currentIndex(), targets - 2, StationTest::c_eventuallyMs);
    QVERIFY(clickNamed(QStringLiteral("firstActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(currentIndex(), 0, StationTest::c_eventuallyMs);
    // The slider follows the editor.
    QTRY_COMPARE_WITH_TIMEOUT(
        item(QStringLiteral("actionsNavigationSlider"))->property("value").toInt(), 0, StationTest::c_eventuallyMs);
}

// Delete removes the current action from the step; Duplicate appends a copy
// and keeps the current action.
// The slider reports the operator's choice a moment after the last move:
// a change of the action shown meanwhile (a program read from the tool, a
// typed name) leaves that choice standing.
void TestActionEditorScreens::sliderChoiceOutlivesAChangeOfTheAction()
{
    const int targets = 3;
    QList<QVariantMap> actions;
    for (int i = 0; i < targets; ++i)
        actions.append({ { QStringLiteral("label"), QStringLiteral("P%1").arg(i + 1) } });
    std::unique_ptr<NodeInfo> node = makeStep(actions);
    QVERIFY(open(node.get(), 0));
    QTest::mouseMove(m_window.get(), centreOf(item(QStringLiteral("currentActionLabel"))));
    QQuickItem *navigation = item(QStringLiteral("actionsNavigationSlider"));
    QTRY_VERIFY_WITH_TIMEOUT(navigation->isVisible(), StationTest::c_eventuallyMs);
    QQuickItem *slider = StationTest::findVisualItem(navigation, QStringLiteral("sliderControl"));
    QVERIFY(slider);

    const QPoint end = slider->mapToScene(QPointF(slider->width() - 2, slider->height() / 2)).toPoint();
    QTest::mouseMove(m_window.get(), end);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, end);
    QCOMPARE(navigation->property("value").toInt(), targets - 1);
    QVERIFY(currentAction());
    currentAction()->setLabel(QStringLiteral("renamed"));
    QCOMPARE(navigation->property("value").toInt(), targets - 1);
    QTRY_COMPARE_WITH_TIMEOUT(currentIndex(), targets - 1, StationTest::c_eventuallyMs);
    QCOMPARE(item(QStringLiteral("currentActionLabel"))->property("text").toString(), QStringLiteral("P3"));
}

void TestActionEditorScreens::deleteAndDuplicateChangeTheStep()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } },
                                                { { QStringLiteral("label"), QStringLiteral("B") } } });
    QVERIFY(open(node.get(), 0));
    QVERIFY(clickNamed(QStringLiteral("duplicateActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(node->actionList().size(), 3, StationTest::c_eventuallyMs);
    QVERIFY(node->actionList().at(2)->label().startsWith(QStringLiteral("A")));
    QCOMPARE(currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("pointNumberLine"))->property("text").toString(),
        QStringLiteral("EditTighteningActionParameters_Point_number: 1 / 3"), StationTest::c_eventuallyMs);

    QVERIFY(clickNamed(QStringLiteral("deleteActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(node->actionList().size(), 2, StationTest::c_eventuallyMs);
    QCOMPARE(node->actionList().at(0)->label(), QStringLiteral("B"));
    QCOMPARE(currentAction()->label(), QStringLiteral("B"));
    QVERIFY(clickNamed(QStringLiteral("deleteActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(node->actionList().size(), 1, StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("deleteActionButton"))->isEnabled(), StationTest::c_eventuallyMs);
}

// A name typed and not yet committed when the next action is shown is the
// name of the action it was typed for; the field then shows the next one's.
void TestActionEditorScreens::typedNameGoesToTheActionItWasTypedFor()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } },
                                                { { QStringLiteral("label"), QStringLiteral("B") } } });
    QVERIFY(open(node.get(), 0));
    QQuickItem *name = item(QStringLiteral("tighteningActionNameField"));
    QTRY_VERIFY_WITH_TIMEOUT(name->hasActiveFocus(), StationTest::c_eventuallyMs);
    QTest::keyClick(m_window.get(), Qt::Key_End);
    QTest::keyClick(m_window.get(), 'x');
    QVERIFY(clickNamed(QStringLiteral("nextActionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(currentIndex(), 1, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(node->actionList().at(0)->label(), QStringLiteral("Ax"), StationTest::c_eventuallyMs);
    QCOMPARE(node->actionList().at(1)->label(), QStringLiteral("B"));
    QTRY_COMPARE_WITH_TIMEOUT(name->property("text").toString(), QStringLiteral("B"), StationTest::c_eventuallyMs);
    QCOMPARE(item(QStringLiteral("currentActionLabel"))->property("text").toString(), QStringLiteral("B"));
}

// OK writes the step's "actions" in list order, numbered from 1, tells the
// sequence editor to look for changes and closes the panel.
void TestActionEditorScreens::okWritesTheStepsActions()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } },
                                                { { QStringLiteral("label"), QStringLiteral("B") } } });
    QVERIFY(open(node.get(), 1));
    QVERIFY(!item(QStringLiteral("cancelButton"))->isVisible());
    QVERIFY(clickNamed(QStringLiteral("okButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->property("opened").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(m_editor.modificationChecks, 1);
    const QJsonArray stored = QJsonDocument::fromJson(
        node->getNodeValue(NodeInfo::C_ActionsFieldName(), QVariant()).toString().toUtf8()).array();
    const QVariantList written = stored.isEmpty()
        ? node->getNodeValue(NodeInfo::C_ActionsFieldName(), QVariant()).toList()
        : stored.toVariantList();
    QCOMPARE(written.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QVariantMap action = written.at(i).toMap();
        QCOMPARE(action.value(QStringLiteral("label")).toString(), QString(QChar('A' + i)));
        QCOMPARE(action.value(QStringLiteral("pointId")).toInt(), i + 1);
        // An empty program becomes "1".
        QCOMPARE(action.value(QStringLiteral("prog")).toString(), QStringLiteral("1"));
    }
    // Closed, the editor has let the step go.
    QCOMPARE(editor()->property("currentNode").value<QObject *>(), nullptr);
}

// Without a target, a click on the picture places the current action's
// target there, in percent of the painted picture.
void TestActionEditorScreens::clickOnThePicturePlacesTheTarget()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } } });
    QVERIFY(open(node.get(), 0));
    QVERIFY(waitForPicture());
    QVERIFY(!currentAction()->isTargetSet());
    QTRY_VERIFY_WITH_TIMEOUT(editor()->property("addTargetsAllowed").toBool(), StationTest::c_eventuallyMs);
    QQuickItem *area = item(QStringLiteral("targetsMouseArea"));
    const QPointF at(area->width() / 4, area->height() / 2);
    QTest::mouseMove(m_window.get(), area->mapToScene(at).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("placementIndicator"))->isVisible(), StationTest::c_eventuallyMs);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, area->mapToScene(at).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(currentAction()->isTargetSet(), StationTest::c_eventuallyMs);
    QCOMPARE(qRound(currentAction()->getTargetPosition().x()), 25);
    QCOMPARE(qRound(currentAction()->getTargetPosition().y()), 50);
    QVERIFY(!editor()->property("addTargetsAllowed").toBool());
    QCOMPARE(node->actionList().size(), 1);
    // The marker stands where the click was.
    QQuickItem *marker = item(QStringLiteral("targetPoint_0"));
    QVERIFY(marker);
    QTRY_COMPARE_WITH_TIMEOUT(
        qRound(marker->property("targetX").toReal()), qRound(at.x()), StationTest::c_eventuallyMs);
    QCOMPARE(marker->property("opacity").toReal(), 1.0);
}

// A long press on the picture when the current action already has its
// target makes a new action at the end, with its target at the pressed
// point, and puts the focus on its name.
void TestActionEditorScreens::longPressWithATargetCreatesANewAction()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") },
                                                  { QStringLiteral("x"), 10 },
                                                  { QStringLiteral("y"), 10 } } });
    QVERIFY(open(node.get(), 0));
    QVERIFY(waitForPicture());
    QVERIFY(currentAction()->isTargetSet());
    QQuickItem *area = item(QStringLiteral("targetsMouseArea"));
    const QPoint at = area->mapToScene(QPointF(area->width() * 0.75, area->height() * 0.5)).toPoint();
    QTest::mouseMove(m_window.get(), at);
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE_WITH_TIMEOUT(node->actionList().size(), 2, StationTest::c_eventuallyMs);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(currentIndex(), 1);
    QCOMPARE(qRound(currentAction()->getTargetPosition().x()), 75);
    QCOMPARE(qRound(currentAction()->getTargetPosition().y()), 50);
    // The first action keeps its target.
    auto *first = qobject_cast<TighteningActionData *>(node->actionList().at(0).data());
    QCOMPARE(qRound(first->getTargetPosition().x()), 10);
    QTRY_VERIFY_WITH_TIMEOUT(
        item(QStringLiteral("tighteningActionNameField"))->hasActiveFocus(), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        item(QStringLiteral("targetPoint_0"))->property("opacity").toReal(), 0.4, StationTest::c_eventuallyMs);
}

void TestActionEditorScreens::externalParametersHideTheirFields_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("hiddenField");

    QTest::newRow("program") << "Program" << "programSpinBox";
    QTest::newRow("retries") << "Retries" << "retriesSpinBox";
}

// A value that comes from outside the step is not edited here.
void TestActionEditorScreens::externalParametersHideTheirFields()
{
    QFETCH(QString, parameter);
    QFETCH(QString, hiddenField);

    const QJsonArray parameters { QJsonObject { { QStringLiteral("name"), parameter }, { QStringLiteral("value"), QStringLiteral("7") } } };
    std::unique_ptr<NodeInfo> node = makeStep(
        { { { QStringLiteral("label"), QStringLiteral("A") } } }, QString(),
        { { NodeInfo::C_ParametersListFieldName(), QString::fromUtf8(QJsonDocument(parameters).toJson()) } });
    QVERIFY(open(node.get(), 0));
    QQuickItem *field = item(hiddenField);
    QVERIFY(field);
    QVERIFY(!field->isVisible());
    const QString other = hiddenField == QLatin1String("programSpinBox") ? QStringLiteral("retriesSpinBox")
                                                                         : QStringLiteral("programSpinBox");
    QVERIFY(item(other)->isVisible());
}

// Changing the program asks the nutrunner for its preset, whose answer
// fills the table.
void TestActionEditorScreens::programChangeShowsThePresetOfTheTool()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") },
                                                  { QStringLiteral("prog"), QStringLiteral("3") } } });
    QVERIFY(open(node.get(), 0));
    QQuickItem *program = item(QStringLiteral("programSpinBox"));
    QVERIFY(program);
    QCOMPARE(program->property("value").toInt(), 3);
    QQuickItem *table = item(QStringLiteral("presetTable"));
    QVERIFY(table);
    // The answer to the query of the opening comes first.
    QTRY_COMPARE_WITH_TIMEOUT(table->property("rowCount").toInt(), 1, 10000);
    // Every number of rows the table shows from the program's change on: the
    // former program's values go with the change, before the new ones come.
    PropertyRecorder rowCounts(table, "rowCount");
    QVERIFY(rowCounts.isFollowing());
    QVERIFY(click(StationTest::findVisualItem(program, QStringLiteral("spinBoxIncrease"))));
    QTRY_COMPARE_WITH_TIMEOUT(currentAction()->getProgram(), QStringLiteral("4"), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            for (const QVariantMap &record : m_station->instructions(c_nutrunner)) {
                if (record.value(QStringLiteral("name")).toString() == QLatin1String("getPresetInfo")
                    && record.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("prog")).toString()
                        == QLatin1String("4"))
                    return true;
            }
            return false;
        }(),
        10000);
    QTRY_COMPARE_WITH_TIMEOUT(table->property("rowCount").toInt(), 1, StationTest::c_eventuallyMs);
    QVERIFY2(rowCounts.values().contains(0), "the former program's values stay until the new ones come");
    QQuickItem *row = item(QStringLiteral("presetRow_0"));
    QVERIFY(row);
    QStringList texts;
    for (QQuickItem *cell : row->childItems())
        texts.append(cell->property("text").toString());
    QVERIFY2(texts.contains(QStringLiteral("torque")) && texts.contains(QStringLiteral("12.5")),
             qPrintable(texts.join(QLatin1Char(' '))));

    // The table takes the room of its rows, between the program and the point number.
    const auto sceneRect = [](QQuickItem *shown) { return shown->mapRectToScene(shown->boundingRect()); };
    QQuickItem *pointLine = item(QStringLiteral("pointNumberLine"));
    QVERIFY(pointLine);
    QTRY_VERIFY_WITH_TIMEOUT(table->height() >= row->height(), StationTest::c_eventuallyMs);
    QVERIFY(sceneRect(table).top() >= sceneRect(program).bottom());
    QVERIFY(sceneRect(row).top() >= sceneRect(program).bottom());
    QVERIFY(sceneRect(pointLine).top() >= sceneRect(row).bottom());
}

void TestActionEditorScreens::toleranceKindShowsItsFieldsAndPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("picture");

    QTest::newRow("sphere") << "sphere" << QStringList { "R" } << "tolerance_volume_sphere.png";
    QTest::newRow("cylinder") << "cylinder" << QStringList { "R", "H", "B" } << "tolerance_volume_cylinder.png";
    QTest::newRow("cone frustum") << "conical_frustum" << QStringList { "R1", "R2", "H", "B" }
                                  << "tolerance_volume_cone_frustum.png";
}

// With the camera positioning tool the tolerance volume is chosen; each
// shape shows its own fields and picture.
void TestActionEditorScreens::toleranceKindShowsItsFieldsAndPicture()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, fields);
    QFETCH(QString, picture);

    // Another kind first, so that the choice is seen to change it.
    const QString before = kind == QLatin1String("sphere") ? QStringLiteral("cylinder") : QStringLiteral("sphere");
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") },
                                                  { QStringLiteral("toleranceKind"), before } } },
                                              c_camera);
    QVERIFY(open(node.get(), 0));
    QVERIFY(editor()->property("hasCameraPositionning").toBool());
    QVERIFY(!item(QStringLiteral("armPositionDrawer"))->isVisible());
    QVERIFY(expand(QStringLiteral("cameraTolerancesDrawer")));
    QVERIFY(clickNamed(QStringLiteral("toleranceKind_") + kind));
    QTRY_COMPARE_WITH_TIMEOUT(currentAction()->getToleranceKind(), kind, StationTest::c_eventuallyMs);
    for (const QString &name : QStringList { "R", "R1", "R2", "H", "B" }) {
        QQuickItem *field = item(QStringLiteral("toleranceField_") + name);
        QVERIFY(field);
        QTRY_COMPARE_WITH_TIMEOUT(field->isVisible(), fields.contains(name), StationTest::c_eventuallyMs);
    }
    QQuickItem *image = item(QStringLiteral("toleranceVolumePicture"));
    QVERIFY(image->property("source").toUrl().toString().endsWith(QStringLiteral("pictures/") + picture));
    // 1: Image.Ready: the picture is in the program.
    QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1, StationTest::c_eventuallyMs);
}

// Unchecking the angle control writes 0; checking it again writes the
// angle the spin box kept.
void TestActionEditorScreens::angleControlWritesZeroWhenUnchecked()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } } }, c_camera);
    QVERIFY(open(node.get(), 0));
    currentAction()->setAngleControl(30);
    QVERIFY(expand(QStringLiteral("cameraTolerancesDrawer")));
    QQuickItem *check = item(QStringLiteral("angleControlCheckBox"));
    QQuickItem *angle = item(QStringLiteral("angleSpinBox"));
    QVERIFY(check && angle);
    QTRY_VERIFY_WITH_TIMEOUT(check->property("checked").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(angle->property("value").toInt(), 30);

    QVERIFY(click(check));
    QTRY_COMPARE_WITH_TIMEOUT(currentAction()->getAngleControl(), 0, StationTest::c_eventuallyMs);
    QVERIFY(!check->property("checked").toBool());
    QVERIFY(!angle->isEnabled());
    QVERIFY(click(check));
    QTRY_COMPARE_WITH_TIMEOUT(currentAction()->getAngleControl(), 30, StationTest::c_eventuallyMs);
}

// The arm's drawer listens to the trigger; the position button records the
// point through the arm, whose answer fills the fields.
void TestActionEditorScreens::armPositionButtonRecordsThePoint()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } } }, c_arm);
    QVERIFY(open(node.get(), 0));
    QVERIFY(editor()->property("hasPositioning").toBool());
    QVERIFY(!item(QStringLiteral("cameraPositionDrawer"))->isVisible());
    QVERIFY(expand(QStringLiteral("armPositionDrawer")));
    QQuickItem *button = item(QStringLiteral("armPositionButton"));
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_station->instructionNames(c_nutrunner).contains(QStringLiteral("listenTrigger")),
        StationTest::c_eventuallyMs);
    QCOMPARE(button->property("title").toString(), QStringLiteral("TighteningActionPopupPositionPage_Set_position"));

    QVERIFY(click(button));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_station->instructionNames(c_arm).contains(QStringLiteral("addPoint")), StationTest::c_eventuallyMs);
    const QVariantMap sent = m_station->instructions(c_arm).constFirst().value(QStringLiteral("parameters")).toMap();
    QCOMPARE(sent.value(QStringLiteral("pointId")).toInt(), 1);
    QVERIFY(sent.contains(QStringLiteral("tolerance1")));
    QTRY_VERIFY_WITH_TIMEOUT(currentAction()->isPositionSet(), StationTest::c_eventuallyMs);
    QCOMPARE(currentAction()->getDispCoordinates(), QStringList({ "11", "22", "33", "44" }));
    // A tolerance the arm did not give stands at 800.
    QCOMPARE(currentAction()->getDispTolerances(), QStringList({ "5", "6", "800", "8" }));
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("armCoordinateField_3"))->property("text").toString(),
        QStringLiteral("44"), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(button->property("title").toString(),
        QStringLiteral("TighteningActionPopupPositionPage_Delete_position"), StationTest::c_eventuallyMs);

    // The position is deleted through the arm as well.
    QVERIFY(click(button));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_station->instructionNames(c_arm).contains(QStringLiteral("deletePoint")), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(!currentAction()->isPositionSet(), StationTest::c_eventuallyMs);

    // Closing the drawer stops listening to the trigger.
    QVERIFY(expand(QStringLiteral("targetDrawer")));
    QTRY_VERIFY_WITH_TIMEOUT(m_station->stoppedInstructions(c_nutrunner).contains(QStringLiteral("listenTrigger")),
        StationTest::c_eventuallyMs);
}

// The arm's refusal is shown on the error line, and using the button again clears it.
void TestActionEditorScreens::armFailureIsShownOnTheErrorLine()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } } }, c_brokenArm);
    QVERIFY(open(node.get(), 0));
    QVERIFY(expand(QStringLiteral("armPositionDrawer")));
    QQuickItem *errorLine = item(QStringLiteral("actionErrorLine"));
    QVERIFY(!errorLine->isVisible());
    QVERIFY(clickNamed(QStringLiteral("armPositionButton")));
    QTRY_COMPARE_WITH_TIMEOUT(errorLine->property("text").toString(), c_brokenArmMessage, 10000);
    QVERIFY(errorLine->isVisible());
    QVERIFY(!currentAction()->isPositionSet());
    m_station->clearRecords();
    QVERIFY(clickNamed(QStringLiteral("armPositionButton")));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_station->instructionNames(c_brokenArm).contains(QStringLiteral("addPoint")), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(errorLine->property("text").toString(), c_brokenArmMessage, 10000);
}

// With the camera, the position button shows the camera's status and
// records the pose of the point: position and direction only.
void TestActionEditorScreens::cameraPositionButtonShowsTheStatusAndRecords()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } } }, c_camera);
    QVERIFY(open(node.get(), 0));
    currentAction()->setToleranceR(QStringLiteral("7"));
    QVERIFY(expand(QStringLiteral("cameraPositionDrawer")));
    QQuickItem *button = item(QStringLiteral("cameraPositionButton"));
    QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), StationTest::c_eventuallyMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_station->instructionNames(c_camera).contains(QStringLiteral("checkStatus")), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(
        button->property("title").toString(), QStringLiteral("Camera ready"), StationTest::c_eventuallyMs);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->property("backgroundColor").value<QColor>(), QColor(QStringLiteral("#2ecc71")));

    QVERIFY(click(button));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_station->instructionNames(c_camera).contains(QStringLiteral("addPoint")), StationTest::c_eventuallyMs);
    for (const QVariantMap &record : m_station->instructions(c_camera)) {
        if (record.value(QStringLiteral("name")).toString() == QLatin1String("addPoint"))
            QVERIFY(record.value(QStringLiteral("parameters")).toMap().isEmpty());
    }
    QTRY_VERIFY_WITH_TIMEOUT(currentAction()->isPositionSet(), StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(item(QStringLiteral("cameraCoordinateField_0"))->property("text").toString(),
        QStringLiteral("1.5"), StationTest::c_eventuallyMs);
    QCOMPARE(item(QStringLiteral("cameraCoordinateField_5"))->property("text").toString(), QStringLiteral("1"));
    // The tolerance volume is not the camera's to change.
    QCOMPARE(currentAction()->getToleranceR(), QStringLiteral("7"));
    QTRY_COMPARE_WITH_TIMEOUT(button->property("title").toString(),
        QStringLiteral("TighteningActionPopupPositionPage_Delete_position"), StationTest::c_eventuallyMs);
}

// A click on the current marker selects it; the target drawer's delete
// button, held until it confirms, clears the target.
void TestActionEditorScreens::selectedTargetIsRemovedAfterItsConfirmation()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") },
                                                  { QStringLiteral("x"), 50 },
                                                  { QStringLiteral("y"), 50 } } });
    QVERIFY(open(node.get(), 0));
    QVERIFY(waitForPicture());
    QVERIFY(expand(QStringLiteral("targetDrawer")));
    QVERIFY(!item(QStringLiteral("removeTargetButton"))->isVisible());
    QQuickItem *marker = item(QStringLiteral("targetPoint_0"));
    QVERIFY(marker);
    QTRY_VERIFY_WITH_TIMEOUT(marker->width() > 0, StationTest::c_eventuallyMs);
    QVERIFY(click(marker));
    QTRY_COMPARE_WITH_TIMEOUT(editor()->property("selectedTargetIndex").toInt(), 0, StationTest::c_eventuallyMs);
    QQuickItem *indicator = item(QStringLiteral("placementIndicator"));
    QTRY_VERIFY_WITH_TIMEOUT(indicator->isVisible(), StationTest::c_eventuallyMs);
    QCOMPARE(indicator->property("isSelected").toBool(), true);
    QCOMPARE(qRound(indicator->property("centerX").toReal()), qRound(marker->property("targetX").toReal()));

    QQuickItem *remove = item(QStringLiteral("removeTargetButton"));
    QTRY_VERIFY_WITH_TIMEOUT(remove->isVisible(), StationTest::c_eventuallyMs);
    QVERIFY(settle() && reveal(remove));
    QTest::mouseMove(m_window.get(), centreOf(remove));
    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(remove));
    QTRY_VERIFY_WITH_TIMEOUT(!currentAction()->isTargetSet(), StationTest::c_eventuallyMs);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(remove));
    QCOMPARE(editor()->property("selectedTargetIndex").toInt(), -1);
    QVERIFY(editor()->property("addTargetsAllowed").toBool());
}

// A right click on Duplicate asks how many copies to make.
void TestActionEditorScreens::duplicatePopupMakesSeveralCopies()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } },
                                                { { QStringLiteral("label"), QStringLiteral("B") } } });
    QVERIFY(open(node.get(), 1));
    QQuickItem *duplicate = item(QStringLiteral("duplicateActionButton"));
    QTest::mouseMove(m_window.get(), centreOf(duplicate));
    QTest::mouseClick(m_window.get(), Qt::RightButton, Qt::NoModifier, centreOf(duplicate));
    QObject *popup = m_panel->findChild<QObject *>(QStringLiteral("duplicateActionsPopup"));
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), StationTest::c_eventuallyMs);
    QVERIFY(popup->property("isDuplicateMode").toBool());
    QCOMPARE(popup->property("actionIndex").toInt(), 1);
    QQuickItem *number = item(QStringLiteral("duplicationNumberField"));
    QTRY_VERIFY_WITH_TIMEOUT(number->hasActiveFocus(), StationTest::c_eventuallyMs);
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), '3');
    QTRY_COMPARE_WITH_TIMEOUT(popup->property("number").toInt(), 3, StationTest::c_eventuallyMs);
    QVERIFY(clickNamed(QStringLiteral("addMultipleActionsOkButton")));
    QTRY_COMPARE_WITH_TIMEOUT(node->actionList().size(), 5, StationTest::c_eventuallyMs);
    for (int i = 2; i < 5; ++i)
        QVERIFY(node->actionList().at(i)->label().startsWith(QStringLiteral("B")));
    QCOMPARE(currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("opened").toBool(), StationTest::c_eventuallyMs);
}

// Export writes the step's actions where the destination popup says;
// import, with the file the browser gives, replaces them.
void TestActionEditorScreens::exportAndImportGoThroughTheirPopups()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") },
                                                  { QStringLiteral("prog"), QStringLiteral("2") } },
                                                { { QStringLiteral("label"), QStringLiteral("B") },
                                                  { QStringLiteral("prog"), QStringLiteral("5") } } });
    QVERIFY(open(node.get(), 0));
    QVERIFY(clickNamed(QStringLiteral("exportActionsButton")));
    QObject *destination = m_panel->findChild<QObject *>(QStringLiteral("exportActionsPopup"));
    QVERIFY(destination);
    QTRY_VERIFY_WITH_TIMEOUT(destination->property("opened").toBool(), StationTest::c_eventuallyMs);
    QCOMPARE(destination->property("extention").toString(), QStringLiteral("csv"));
    QCOMPARE(destination->property("targetUsage").toString(), QStringLiteral("actionsFile"));
    // The folder comes from the file browser; the name is typed.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    destination->setProperty("path", folder.path());
    destination->setProperty("fileName", QStringLiteral("points"));
    QVERIFY(clickNamed(QStringLiteral("destinationOkButton")));
    const QString file = folder.filePath(QStringLiteral("points.csv"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), StationTest::c_eventuallyMs);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("label;")));
    QVERIFY(lines.at(1).startsWith(QStringLiteral("A;")));
    written.close();

    // Changed outside: a third action.
    QVERIFY(written.open(QIODevice::Append | QIODevice::Text));
    written.write(QStringLiteral("C;\n").toUtf8());
    written.close();
    QObject *selector = m_panel->findChild<QObject *>(QStringLiteral("importActionsSelector"));
    QVERIFY(selector);
    QVariantMap chosen { { QStringLiteral("fFPth"), file }, { QStringLiteral("fPath"), folder.path() },
                         { QStringLiteral("name"), QStringLiteral("points.csv") } };
    QVERIFY(QMetaObject::invokeMethod(selector, "processBrowserSelection", Q_ARG(QVariant, chosen)));
    QTRY_COMPARE_WITH_TIMEOUT(node->actionList().size(), 3, StationTest::c_eventuallyMs);
    QCOMPARE(node->actionList().at(2)->label(), QStringLiteral("C"));
    QCOMPARE(currentIndex(), 0);
    QCOMPARE(currentAction()->getProgram(), QStringLiteral("2"));
}

// The sequence editor's step view loads this editor and opens it on the
// action chosen in its list.
void TestActionEditorScreens::stepViewOpensTheEditorOnTheChosenAction()
{
    std::unique_ptr<NodeInfo> node = makeStep({ { { QStringLiteral("label"), QStringLiteral("A") } },
                                                { { QStringLiteral("label"), QStringLiteral("B") } },
                                                { { QStringLiteral("label"), QStringLiteral("C") } } });
    QQmlComponent component(&m_station->engine(),
                            QUrl(QStringLiteral("qrc:/view-sequence-editor/StepEditionView.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    std::unique_ptr<QObject> view(component.beginCreate(m_context.get()));
    auto *viewItem = qobject_cast<QQuickItem *>(view.get());
    QVERIFY(viewItem);
    viewItem->setParentItem(m_host.get());
    viewItem->setSize(QSizeF(600, 800));
    component.completeCreate();
    viewItem->setProperty("currentNode", QVariant::fromValue<QObject *>(node.get()));
    QTRY_VERIFY_WITH_TIMEOUT(viewItem->property("useNewTighteningEditor").toBool(), StationTest::c_eventuallyMs);
    QObject *panel = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (panel = viewItem->property("tighteningEditor").value<QObject *>()) != nullptr, StationTest::c_eventuallyMs);
    QCOMPARE(panel->objectName(), QStringLiteral("EditAllTighteningActionsPanel"));
    QVERIFY(QMetaObject::invokeMethod(viewItem, "openTighteningEditor", Q_ARG(QVariant, 2)));
    QTRY_VERIFY_WITH_TIMEOUT(panel->property("opened").toBool(), StationTest::c_eventuallyMs);
    QObject *backEnd = panel->property("be").value<QObject *>();
    QCOMPARE(backEnd->property("currentNode").value<QObject *>(), node.get());
    QCOMPARE(backEnd->property("currentActionIndex").toInt(), 2);
    QMetaObject::invokeMethod(panel, "closeBrowser");
    QTRY_VERIFY_WITH_TIMEOUT(!panel->property("opened").toBool(), StationTest::c_eventuallyMs);
}

QTEST_MAIN(TestActionEditorScreens)
#include "tst_action_editor_screens.moc"
