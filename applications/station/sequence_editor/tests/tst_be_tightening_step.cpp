// The tightening step screens' options over a real application and its
// plug-in manager: the workspace test tool plug-in is configured three
// times, its instances describing the features "hide_bit_socket_tray"
// (as a riveter does), "allow_loosening" (as the Quendo screwdriver does)
// and none; the options read those descriptions from the manager.
#include <station/sequence_editor/tests/tightening_tools_station.h>

#include <station/production/be_tightening_step.h>
#include <sequencer/model/node_info.h>

#include <QQmlComponent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using SequenceEditorTest::c_nutrunner;
using SequenceEditorTest::c_riveter;
using SequenceEditorTest::c_screwdriver;

namespace {

const QString c_tray = QStringLiteral("Tray 1");

// A tightening step with \a toolName, \a tray and \a actionType, as a sequence file holds it.
std::unique_ptr<NodeInfo> step(const QString &toolName, const QString &tray, const QString &actionType)
{
    auto node = std::make_unique<NodeInfo>(QUuid::createUuid().toString(), QStringLiteral("tightening"),
                                           QStringLiteral("TIGHTENING 1"), nullptr);
    if (!toolName.isEmpty())
        node->setToolUsed(NodeInfo::C_ToolFieldName(), toolName);
    if (!tray.isEmpty())
        node->setToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), tray);
    node->setActionType(actionType);
    return node;
}

QString trayOf(const NodeInfo &node)
{
    return node.getToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), QStringLiteral("<none>")).toString();
}

} // namespace

class TestBeTighteningStep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersFollowTheToolsFeatures_data();
    void answersFollowTheToolsFeatures();
    void toolIsResolvedWhenThePiecesArrive();
    void newStepGetsItsOwnToolsAnswers();
    void applicationWrites();
    void goneStepAnswersAsNoStep();
    void createdFromQml();

private:
    std::unique_ptr<SequenceEditorTest::TighteningToolsStation> m_station;
    Application *m_application = nullptr;
};

void TestBeTighteningStep::initTestCase()
{
    m_station = std::make_unique<SequenceEditorTest::TighteningToolsStation>();
    QVERIFY(m_station->start());
    m_application = m_station->application();
}

void TestBeTighteningStep::cleanupTestCase()
{
    m_station.reset();
}

void TestBeTighteningStep::answersFollowTheToolsFeatures_data()
{
    QTest::addColumn<QString>("toolName");
    QTest::addColumn<QString>("actionType");
    QTest::addColumn<bool>("toolSelected");
    QTest::addColumn<bool>("bitSocketVisible");
    QTest::addColumn<bool>("allowLoosening");
    QTest::addColumn<QString>("trayAfter");
    QTest::addColumn<QString>("actionTypeAfter");
    QTest::addColumn<int>("dataChanges");
    QTest::addColumn<int>("toolChanges");

    // No tool: the tray may be chosen, loosening may not, and the step stays as it is.
    QTest::newRow("no tool") << QString() << "loosening" << false << true << false << c_tray << "loosening" << 0 << 0;
    QTest::newRow("tool no element bears")
        << "Gone tool" << "loosening" << false << true << false << c_tray << "loosening" << 0 << 0;
    // A riveter has no tray: the one chosen goes.
    QTest::newRow("riveter") << c_riveter << "fastening" << true << false << false << QString() << "fastening" << 0
                             << 1;
    QTest::newRow("riveter on a loosening step")
        << c_riveter << "loosening" << true << false << false << QString() << "fastening" << 1 << 1;
    // A tool without "allow_loosening" turns a loosening step back into fastening.
    QTest::newRow("nutrunner on a loosening step")
        << c_nutrunner << "loosening" << true << true << false << c_tray << "fastening" << 1 << 0;
    QTest::newRow("nutrunner on a fastening step")
        << c_nutrunner << "fastening" << true << true << false << c_tray << "fastening" << 0 << 0;
    QTest::newRow("screwdriver on a loosening step")
        << c_screwdriver << "loosening" << true << true << true << c_tray << "loosening" << 0 << 0;
}

void TestBeTighteningStep::answersFollowTheToolsFeatures()
{
    QFETCH(QString, toolName);
    QFETCH(QString, actionType);
    QFETCH(bool, toolSelected);
    QFETCH(bool, bitSocketVisible);
    QFETCH(bool, allowLoosening);
    QFETCH(QString, trayAfter);
    QFETCH(QString, actionTypeAfter);
    QFETCH(int, dataChanges);
    QFETCH(int, toolChanges);

    const auto node = step(toolName, c_tray, actionType);
    BeTighteningStep options;
    options.setApplicationObject(m_application);
    options.setCurrentNode(node.get());
    QVERIFY(options.hasBitSocket());
    QCOMPARE(options.tighteningToolSelected(), toolSelected);
    QCOMPARE(options.tighteningToolUuid(), toolSelected ? m_application->getToolObjectIdFromName(toolName) : QUuid());

    QSignalSpy dataChanged(node.get(), &NodeInfo::sigNodeDataChanged);
    QSignalSpy toolsChanged(node.get(), &NodeInfo::sigToolsUsedChanged);
    // Read as bindings do, more than once: the step is put in line once.
    for (int read = 0; read < 3; ++read) {
        QCOMPARE(options.bitSocketVisible(), bitSocketVisible);
        QCOMPARE(options.allowLoosening(), allowLoosening);
    }
    QCOMPARE(trayOf(*node), trayAfter);
    QCOMPARE(node->getActionType(), actionTypeAfter);
    QCOMPARE(dataChanged.count(), dataChanges);
    QCOMPARE(toolsChanged.count(), toolChanges);
    QCOMPARE(options.hasBitSocket(), !trayAfter.isEmpty());
}

void TestBeTighteningStep::toolIsResolvedWhenThePiecesArrive()
{
    const auto node = step(c_riveter, c_tray, QStringLiteral("loosening"));
    BeTighteningStep options;
    QSignalSpy mainTool(&options, &BeTighteningStep::mainToolChanged);
    QSignalSpy applicationChanged(&options, &BeTighteningStep::applicationObjectChanged);

    // Without application nothing is asked, and the step is left alone.
    options.setCurrentNode(node.get());
    QVERIFY(!options.tighteningToolSelected());
    QVERIFY(options.bitSocketVisible());
    QVERIFY(!options.allowLoosening());
    QCOMPARE(trayOf(*node), c_tray);
    QCOMPARE(node->getActionType(), QStringLiteral("loosening"));

    const int before = mainTool.count();
    options.setApplicationObject(m_application);
    QCOMPARE(applicationChanged.count(), 1);
    QCOMPARE(mainTool.count(), before + 1);
    QVERIFY(options.tighteningToolSelected());
    QVERIFY(!options.bitSocketVisible());
    QCOMPARE(trayOf(*node), QString());

    // The user picks another tool: the step's data follow its features once asked again.
    node->setToolUsed(NodeInfo::C_ToolFieldName(), c_screwdriver);
    node->setToolUsed(NodeInfo::C_ToolsBitSocketFieldName(), c_tray);
    options.setTighteningToolUuid();
    QCOMPARE(mainTool.count(), before + 2);
    QVERIFY(options.bitSocketVisible());
    QVERIFY(options.allowLoosening());
    QCOMPARE(trayOf(*node), c_tray);

    // The tool is cleared: every call still tells the screen.
    node->setToolUsed(NodeInfo::C_ToolFieldName(), QString());
    options.setTighteningToolUuid();
    options.setTighteningToolUuid();
    QCOMPARE(mainTool.count(), before + 4);
    QVERIFY(!options.tighteningToolSelected());
    QVERIFY(options.bitSocketVisible());
    QVERIFY(!options.allowLoosening());
}

void TestBeTighteningStep::newStepGetsItsOwnToolsAnswers()
{
    const auto riveted = step(c_riveter, QString(), QStringLiteral("fastening"));
    const auto loosening = step(c_screwdriver, c_tray, QStringLiteral("loosening"));
    BeTighteningStep options;
    options.setApplicationObject(m_application);
    options.setCurrentNode(riveted.get());
    QVERIFY(!options.bitSocketVisible());
    QVERIFY(!options.allowLoosening());

    // The next step is answered for its own tool: the riveter's answers
    // would empty its tray and make it fasten.
    QSignalSpy mainTool(&options, &BeTighteningStep::mainToolChanged);
    QSignalSpy nodeChanged(&options, &BeTighteningStep::currentNodeChanged);
    options.setCurrentNode(loosening.get());
    QCOMPARE(nodeChanged.count(), 1);
    QCOMPARE(mainTool.count(), 1);
    QVERIFY(options.bitSocketVisible());
    QVERIFY(options.allowLoosening());
    QCOMPARE(trayOf(*loosening), c_tray);
    QCOMPARE(loosening->getActionType(), QStringLiteral("loosening"));

    // The same step again changes nothing.
    options.setCurrentNode(loosening.get());
    QCOMPARE(nodeChanged.count(), 1);
    QCOMPARE(mainTool.count(), 1);
}

void TestBeTighteningStep::applicationWrites()
{
    BeTighteningStep options;
    QSignalSpy applicationChanged(&options, &BeTighteningStep::applicationObjectChanged);
    QSignalSpy mainTool(&options, &BeTighteningStep::mainToolChanged);
    options.setApplicationObject(nullptr);
    QCOMPARE(applicationChanged.count(), 0);
    QCOMPARE(mainTool.count(), 0);

    // An object that is no application is stored, and counts as none.
    QObject notAnApplication;
    const auto node = step(c_screwdriver, QString(), QStringLiteral("loosening"));
    options.setCurrentNode(node.get());
    options.setApplicationObject(&notAnApplication);
    QCOMPARE(options.applicationObject(), &notAnApplication);
    QCOMPARE(applicationChanged.count(), 1);
    QVERIFY(!options.tighteningToolSelected());
    QVERIFY(!options.allowLoosening());
    QCOMPARE(node->getActionType(), QStringLiteral("loosening"));

    options.setApplicationObject(m_application);
    QVERIFY(options.allowLoosening());
    QCOMPARE(applicationChanged.count(), 2);
}

void TestBeTighteningStep::goneStepAnswersAsNoStep()
{
    BeTighteningStep options;
    options.setApplicationObject(m_application);
    {
        const auto node = step(c_riveter, c_tray, QStringLiteral("loosening"));
        options.setCurrentNode(node.get());
        QVERIFY(options.tighteningToolSelected());
    }
    // The editor deleted the step the screen still names.
    QCOMPARE(options.currentNode(), nullptr);
    QVERIFY(!options.hasBitSocket());
    QVERIFY(!options.tighteningToolSelected());
    QVERIFY(options.bitSocketVisible());
    QVERIFY(!options.allowLoosening());
}

void TestBeTighteningStep::createdFromQml()
{
    const auto node = step(c_riveter, c_tray, QStringLiteral("loosening"));
    QQmlComponent component(&m_station->engine());
    component.setData(R"(import QtQuick 2.15
import App 1.0
BeTighteningStep {
    property bool trayShown: bitSocketVisible
    property bool looseningShown: allowLoosening
})",
                      QUrl());
    QScopedPointer<QObject> created(component.beginCreate(m_station->engine().rootContext()));
    QVERIFY2(created, qPrintable(component.errorString()));
    created->setProperty("applicationObject", QVariant::fromValue<QObject *>(m_application));
    created->setProperty("currentNode", QVariant::fromValue(node.get()));
    component.completeCreate();
    QCOMPARE(created->property("trayShown").toBool(), false);
    QCOMPARE(created->property("looseningShown").toBool(), false);
    QCOMPARE(trayOf(*node), QString());
    QCOMPARE(node->getActionType(), QStringLiteral("fastening"));
}

QTEST_MAIN(TestBeTighteningStep)
#include "tst_be_tightening_step.moc"
