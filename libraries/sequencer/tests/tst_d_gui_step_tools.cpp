/*
 * Checks how DGuiStep resolves its table of roles to the tools of the sequence, and how field data
 * then moves through those tools. Definitions come in through declareTools() or the start
 * confirmation, values through updateTools(), and changes go out as sigToolsChanged. The tools
 * have to be set first, since field data names a role and not a tool. Fields live on the tool
 * objects, so tests that define fields take new tools, while tests that just look tools up share
 * those of the bench.
 */
#include "step_bench.h"

#include <sequencer/run/d_gui_field.h>
#include <sequencer/run/d_gui_step.h>
#include <test_support/log_capture.h>

#include <QSignalSpy>
#include <QTest>

using StationTest::LogCapture;
using StationTest::StepBench;

namespace {

// The smallest definition the tests use; a caller may insert further keys before passing it on.
QVariantMap fieldDefinition(const QString &fieldId, const QString &label)
{
    return { { QStringLiteral("fieldId"), fieldId }, { QStringLiteral("label"), label } };
}

// Builds one element of the list that declareTools() and the "toolsData" of a start confirmation
// take: a role with the fields to define on its tool.
QVariantMap toolData(const QString &role, const QVariantList &fields)
{
    return { { QStringLiteral("role"), role }, { QStringLiteral("data"), fields } };
}

} // namespace

class TstDGuiStepTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rolesPickTheSequenceToolsInRoleOrder();
    void noSequenceToolsKeepThePreviousTools();
    void toolOfARole_data();
    void toolOfARole();
    void fieldDefinitions_data();
    void fieldDefinitions();
    void startConfirmationDefinesTheFields_data();
    void startConfirmationDefinesTheFields();
    void fieldUpdates_data();
    void fieldUpdates();
    void aFieldChangeIsAToolsChange();

private:
    QSharedPointer<DGuiStep> makeStep(const QVariantMap &tools);

    StepBench m_bench;
    // Every entry is a case of its own. "_x" is ignored although T1 exists, "tool" has an empty
    // name, "bitSocket" and "positioning" resolve to T1 and T2, and "zz" names T9, which the
    // sequence does not have. QVariantMap sorts by key, so the tools come out in the order T1, T2.
    const QVariantMap m_tableTools { { QStringLiteral("_x"), QStringLiteral("T1") },
                                     { QStringLiteral("tool"), QString() },
                                     { QStringLiteral("bitSocket"), QStringLiteral("T1") },
                                     { QStringLiteral("positioning"), QStringLiteral("T2") },
                                     { QStringLiteral("zz"), QStringLiteral("T9") } };
};

void TstDGuiStepTools::initTestCase()
{
    QVERIFY(m_bench.start());
}

// Leaves the tools unset, so that a test can install its spies first and choose between shared and
// new tools.
QSharedPointer<DGuiStep> TstDGuiStepTools::makeStep(const QVariantMap &tools)
{
    const QSharedPointer<DGuiStep> step(new DGuiStep(
        StepBench::stepMap(QUuid::createUuid(), { { QStringLiteral("tools"), tools } }), 0, nullptr,
        QSharedPointer<Sequencer>()));
    return step;
}

void TstDGuiStepTools::rolesPickTheSequenceToolsInRoleOrder()
{
    const QSharedPointer<DGuiStep> step = makeStep(m_tableTools);
    QSignalSpy initialized(step.data(), &DGuiStep::sigStepInitialized);
    QSignalSpy started(step.data(), &DGuiStep::sigStepStarted);
    LogCapture log;

    // Five roles go in and two tools come out. The step still reports success, and the one error
    // line belongs to T9: neither the ignored role nor the empty name is logged.
    step->sltSetSeqTools(m_bench.tools());

    QCOMPARE(initialized.count(), 1);
    QCOMPARE(initialized.first().at(0).toString(), step->getId());
    QCOMPARE(initialized.first().at(1).toBool(), true);
    QCOMPARE(log.count(QStringLiteral("ERROR: Failure to get tool")), 1);
    QVERIFY(log.linesContaining(QStringLiteral("ERROR: Failure to get tool")).first().message().contains(
        QStringLiteral("T9")));
    QCOMPARE(step->getTools()->length(), 2);
    QCOMPARE(step->getTools()->m_items.at(0)->name(), QStringLiteral("T1"));
    QCOMPARE(step->getTools()->m_items.at(1)->name(), QStringLiteral("T2"));
    QCOMPARE(step->getToolFromRole(QStringLiteral("bitSocket"))->name(), QStringLiteral("T1"));
    QCOMPARE(step->getToolFromRole(QStringLiteral("positioning"))->name(), QStringLiteral("T2"));

    // The names go with the start confirmation; a missing tool is still named.
    QVERIFY(step->runCmdStart(step->getId(), QVariantMap()));
    QCOMPARE(started.first().at(1).toStringList(),
             (QStringList { QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T9") }));

    // Only the roles with a tool become lowers of the instance.
    const QUuid id(step->getId());
    // The direct start above has already been confirmed, so the step is put back to waiting before
    // the bench starts it with an instance.
    step->setStatus(DAbstractGui::CeGsWaiting);
    QVERIFY(m_bench.startStep(step.data()));
    // The instance receives element ids by role, not tool names, and "zz" has no entry because T9
    // could not be resolved.
    QCOMPARE(m_bench.plugins().last(id, QStringLiteral("Initialization")).data.value(QStringLiteral("lowers")).toMap(),
             (QVariantMap { { QStringLiteral("bitSocket"), StepBench::toolElementId(QStringLiteral("T1")) },
                            { QStringLiteral("positioning"), StepBench::toolElementId(QStringLiteral("T2")) } }));
}

void TstDGuiStepTools::noSequenceToolsKeepThePreviousTools()
{
    const QSharedPointer<DGuiStep> step = makeStep({ { QStringLiteral("tool"), QStringLiteral("T2") } });
    step->sltSetSeqTools(m_bench.tools());
    // Installed after the first call, so the single signal counted below comes from the call
    // without tools.
    QSignalSpy initialized(step.data(), &DGuiStep::sigStepInitialized);

    // A null tool list must report failure through the signal and leave the role "tool" bound to
    // T2.
    step->sltSetSeqTools({});

    QCOMPARE(initialized.count(), 1);
    QCOMPARE(initialized.first().at(1).toBool(), false);
    QCOMPARE(step->getTools()->length(), 1);
    QCOMPARE(step->getToolFromRole(QStringLiteral("tool"))->name(), QStringLiteral("T2"));
}

// An empty expected name stands for "no tool". The last two rows use roles that are in the table:
// "zz" has no matching tool, and "_x" is ignored although its name would match.
void TstDGuiStepTools::toolOfARole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("tool");
    QTest::newRow("known") << QStringLiteral("positioning") << QStringLiteral("T2");
    QTest::newRow("empty role") << QString() << QString();
    QTest::newRow("unknown role") << QStringLiteral("caliper") << QString();
    QTest::newRow("role without tool") << QStringLiteral("zz") << QString();
    QTest::newRow("ignored role") << QStringLiteral("_x") << QString();
}

void TstDGuiStepTools::toolOfARole()
{
    QFETCH(QString, role);
    QFETCH(QString, tool);
    const QSharedPointer<DGuiStep> step = makeStep(m_tableTools);
    step->sltSetSeqTools(m_bench.tools());
    const pDGuiTool found = step->getToolFromRole(role);
    QCOMPARE(found ? found->name() : QString(), tool);
}

// The last column counts the fields present after the call, also when the call fails. Elements are
// applied one by one, so with a bad second element the result is false but the two fields of the
// first remain.
void TstDGuiStepTools::fieldDefinitions_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("bitSocketFields");

    const QVariantList fields { fieldDefinition(QStringLiteral("f1"), QStringLiteral("Torque")),
                                fieldDefinition(QStringLiteral("f3"), QStringLiteral("Angle")) };
    QTest::newRow("one tool") << QVariant(QVariantList { toolData(QStringLiteral("bitSocket"), fields) }) << true
                              << QString() << 2;
    QTest::newRow("empty list") << QVariant(QVariantList()) << true << QString() << 0;
    QTest::newRow("not a list") << QVariant(QStringLiteral("nope")) << false
                                << QStringLiteral("ERROR: Tools data is not a list") << 0;
    // The index in the message starts at 0: the number 7 is the second element and is reported as
    // 1.
    QTest::newRow("last element not a map")
        << QVariant(QVariantList { toolData(QStringLiteral("bitSocket"), fields), 7 }) << false
        << QStringLiteral("ERROR: Tool data 1 is not a map") << 2;
    QTest::newRow("last role without tool")
        << QVariant(QVariantList { toolData(QStringLiteral("bitSocket"), fields),
                                   toolData(QStringLiteral("zz"), fields) })
        << false << QString() << 2;
}

// An empty "logged" cell means that the log is not checked, not that it must be empty. An empty
// list is valid data and still announces a change; the string "nope" does not.
void TstDGuiStepTools::fieldDefinitions()
{
    QFETCH(QVariant, data);
    QFETCH(bool, result);
    QFETCH(QString, logged);
    QFETCH(int, bitSocketFields);

    // New tools each time: the fields are defined on the sequence's tool objects.
    const QSharedPointer<DGuiStep> step = makeStep(m_tableTools);
    step->sltSetSeqTools(StepBench::newTools());
    QSignalSpy toolsChanged(step.data(), &DGuiStep::sigToolsChanged);
    LogCapture log;

    QCOMPARE(step->declareTools(data), result);

    if (!logged.isEmpty())
        QCOMPARE(log.count(logged), 1);
    // Data that is no list is refused before anything is announced.
    QCOMPARE(toolsChanged.isEmpty(), !data.canConvert<QVariantList>());
    QCOMPARE(step->getToolFromRole(QStringLiteral("bitSocket"))->fields()->length(), bitSocketFields);
}

// A bad field does not end the loop over the fields: with 7 between f1 and f3 both are defined,
// yet the start counts as failed. Data that is no list defines nothing.
void TstDGuiStepTools::startConfirmationDefinesTheFields_data()
{
    QTest::addColumn<QVariant>("toolsData");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("fieldIds");
    QTest::addColumn<QString>("logged");

    QVariantMap torque = fieldDefinition(QStringLiteral("f1"), QStringLiteral("Torque"));
    // Keys beyond id and label; a field that has them must be defined like the plain one.
    torque.insert(QStringLiteral("target"), QStringLiteral("12"));
    torque.insert(QStringLiteral("proximity"), QStringLiteral("near"));
    const QVariantMap angle = fieldDefinition(QStringLiteral("f3"), QStringLiteral("Angle"));
    const QStringList both { QStringLiteral("f1"), QStringLiteral("f3") };

    QTest::newRow("fields") << QVariant(QVariantList { toolData(QStringLiteral("bitSocket"), { torque, angle }) })
                            << true << both << QString();
    QTest::newRow("a field that is no map")
        << QVariant(QVariantList { toolData(QStringLiteral("bitSocket"), { torque, 7, angle }) }) << false << both
        << QStringLiteral("ERROR: Field data");
    QTest::newRow("not a list") << QVariant(QStringLiteral("nope")) << false << QStringList()
                                << QStringLiteral("ERROR: Tools data is not a list");
}

// Hands the confirmation straight to the step, with no instance running. Return value, signal and
// status have to agree: a refused confirmation gives false, no sigStepStarted and a step that is
// still waiting.
void TstDGuiStepTools::startConfirmationDefinesTheFields()
{
    QFETCH(QVariant, toolsData);
    QFETCH(bool, started);
    QFETCH(QStringList, fieldIds);
    QFETCH(QString, logged);

    const QSharedPointer<DGuiStep> step = makeStep(m_tableTools);
    step->sltSetSeqTools(StepBench::newTools());
    QSignalSpy startedSpy(step.data(), &DGuiStep::sigStepStarted);
    LogCapture log;

    QCOMPARE(step->rcvResStepStarted({ { QStringLiteral("stepId"), step->getId() },
                                       { QStringLiteral("actionsNumber"), 0 },
                                       { QStringLiteral("toolsData"), toolsData } }),
             started);

    QCOMPARE(startedSpy.count(), started ? 1 : 0);
    QCOMPARE(step->getStatus(), started ? DAbstractGui::CeGsRunning : DAbstractGui::CeGsWaiting);
    if (!logged.isEmpty())
        QVERIFY(!log.linesContaining(logged).isEmpty());
    QStringList defined;
    for (const auto &field : step->getToolFromRole(QStringLiteral("bitSocket"))->fields()->m_items)
        defined.append(field->fieldId());
    // Compares the order as well as the ids, so the fields must keep the order of the
    // confirmation.
    QCOMPARE(defined, fieldIds);
}

// A key has three parts joined by dots: "bitSocket.f3.current" sets the property "current" of
// field f3 on the tool of role "bitSocket".
void TstDGuiStepTools::fieldUpdates_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("logged");

    const QString key = QStringLiteral("bitSocket.f3.current");
    QTest::newRow("field of a role") << QVariant(QVariantMap { { key, QStringLiteral("11.9") } }) << true
                                     << QStringLiteral("11.9") << QString();
    // A key with too few parts is logged and skipped, but the update as a whole still returns
    // true. A role without a tool, in the next row, makes it return false.
    QTest::newRow("one dot") << QVariant(QVariantMap { { QStringLiteral("bitSocket.f3"), QStringLiteral("1") } })
                             << true << QString() << QStringLiteral("ERROR: Invalid data key format :");
    QTest::newRow("role without tool")
        << QVariant(QVariantMap { { QStringLiteral("zz.f3.current"), QStringLiteral("1") } }) << false << QString()
        << QString();
    QTest::newRow("not a map") << QVariant(QStringLiteral("nope")) << false << QString() << QString();
}

void TstDGuiStepTools::fieldUpdates()
{
    QFETCH(QVariant, data);
    QFETCH(bool, result);
    QFETCH(QString, current);
    QFETCH(QString, logged);

    const QSharedPointer<DGuiStep> step = makeStep(m_tableTools);
    step->sltSetSeqTools(StepBench::newTools());
    // The field has to exist before it can take a value. The log capture starts after this call,
    // so the counted lines come from the update alone.
    QVERIFY(step->declareTools(QVariantList {
        toolData(QStringLiteral("bitSocket"), { fieldDefinition(QStringLiteral("f3"), QStringLiteral("Angle")) }) }));
    LogCapture log;

    QCOMPARE(step->updateTools(data), result);

    if (!logged.isEmpty())
        QCOMPARE(log.count(logged), 1);
    const pDGuiTool tool = step->getToolFromRole(QStringLiteral("bitSocket"));
    // f3 is the sole field of the tool, so first() finds it. In the rows whose update does not
    // reach it, "current" has to read as an empty string.
    QCOMPARE(tool->fields()->m_items.first()->property("current").toString(), current);
}

// The signal is raised by hand on the tool to show that the step passes it on. The spy comes after
// declareTools(), which announces a change of its own and would spoil the count.
void TstDGuiStepTools::aFieldChangeIsAToolsChange()
{
    const QSharedPointer<DGuiStep> step = makeStep({ { QStringLiteral("tool"), QStringLiteral("T1") } });
    step->sltSetSeqTools(StepBench::newTools());
    QVERIFY(step->declareTools(QVariantList {
        toolData(QStringLiteral("tool"), { fieldDefinition(QStringLiteral("f1"), QStringLiteral("Torque")) }) }));
    QSignalSpy toolsChanged(step.data(), &DGuiStep::sigToolsChanged);

    emit step->getToolFromRole(QStringLiteral("tool"))->fieldsChanged();

    QCOMPARE(toolsChanged.count(), 1);
}

// Runs on a QCoreApplication, so a test added here cannot use windows or other GUI classes.
QTEST_GUILESS_MAIN(TstDGuiStepTools)
#include "tst_d_gui_step_tools.moc"
