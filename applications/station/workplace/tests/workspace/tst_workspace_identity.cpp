// Hardware identity checks of the workspace: "getInfo" to the instances of
// a topology loaded by the real plug-in manager, the identity each test
// instance reports, and what the workspace makes of it.

#include <station/workplace/tests/workspace/instruction_records.h>
#include <station/workplace/tests/workspace/workspace_instruction_watch.h>

#include <test_support/wait_helpers.h>
#include <station/workplace/workspace/workspace.h>
#include <workspace_bench.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using StationTest::waitUntil;
using StationTest::WorkspaceBench;
using StationTest::WorkspaceInstructionWatch;

namespace {

const QString c_getInfo = QStringLiteral("getInfo");

// Nests the model name under "deviceInformation", the only place the workspace is expected to read
// it from. The "no device information" row bypasses this helper to put the name at the top level.
QVariantMap identity(const QString &modelName)
{
    return {{"deviceInformation", QVariantMap{{"modelName", modelName}}}};
}

} // namespace

// Each test builds a fresh workspace with loadStation(), sends a request with ask() and feeds the
// instance's reply back with answer(). The m_mismatches spy then shows whether the workspace found
// the reported model at odds with the configured reference. The bench and the watch live through
// the whole run, while the workspace and the spy belong to one test or data row.
class TestWorkspaceIdentity : public QObject
{
    Q_OBJECT

private:
    /*!
     * Loads driver, device (\a deviceReference) and tool; "getInfo" stays
     * open on every instance (recurrent on the device, so that it can
     * answer twice) until the test replies.
     */
    bool loadStation(const QString &deviceReference, const QJsonObject &deviceBehaviour = {})
    {
        // Fresh ids for each load keep the instructions recorded on the shared bench for earlier
        // instances out of this test's counts.
        m_driver = QUuid::createUuid();
        m_device = QUuid::createUuid();
        m_tool = QUuid::createUuid();
        m_end = QUuid::createUuid();
        // Used only when the caller passes no behaviour. A non-empty deviceBehaviour replaces this
        // object as a whole and is not merged with it.
        const QJsonObject recurrentInfo{{"commands", QJsonArray{c_getInfo}},
                                        {"recurrent", QJsonObject{{c_getInfo, "stopInfo"}}}};
        // The root links to the tool and the device, the tool to the device, the device to the
        // driver and the driver to the end element. The device can therefore be reached by two
        // paths.
        const QJsonObject elements{
            {Workspace::c_workspaceId.toString(),
             WorkspaceBench::element(Workspace::c_workspaceId, Workspace::c_rootPluginId, "Workplace", {},
                                     {WorkspaceBench::link(m_tool), WorkspaceBench::link(m_device)})},
            {m_tool.toString(), WorkspaceBench::element(m_tool, WorkspaceBench::c_toolPluginId, "Spindle", "SP 7",
                                                        {WorkspaceBench::link(m_device)})},
            {m_device.toString(),
             WorkspaceBench::element(m_device, WorkspaceBench::c_devicePluginId, "Controller", deviceReference,
                                     {WorkspaceBench::link(m_driver)},
                                     deviceBehaviour.isEmpty() ? recurrentInfo : deviceBehaviour)},
            {m_driver.toString(), WorkspaceBench::element(m_driver, WorkspaceBench::c_driverPluginId, "Link", {},
                                                          {WorkspaceBench::link(m_end)})},
            {m_end.toString(), WorkspaceBench::element(m_end, Workspace::c_endPluginId, {})},
        };

        m_workspace.reset(new Workspace(nullptr, m_bench.mainConfig()));
        // Attached before initialize(), so that a mismatch found during loading is recorded too.
        // connectedDeviceReportsItsModel() depends on this, because its device answers without
        // being asked by the test.
        m_mismatches.reset(new QSignalSpy(m_workspace.get(), &Workspace::sigHardwareMismatchDetected));
        QSignalSpy toolsDone(m_workspace.get(), &Workspace::sigInitToolsDone);
        if (!m_workspace->initialize(m_bench.writeElementsFile(elements)))
            return false;
        // The signal carries the success flag as its first argument. A time-out and a reported
        // failure both give false, and the short circuit keeps first() from being called on an
        // empty spy.
        return waitUntil([&] { return !toolsDone.isEmpty(); }) && toolsDone.first().first().toBool();
    }

    //! Asks \a objectId for its identity and waits until the instance runs the instruction.
    bool ask(const QUuid &objectId)
    {
        // Both figures are read before sending and compared relatively, because loading may
        // already have sent "getInfo" to this instance.
        const int before = WorkspaceTests::instructionsTo(m_bench, objectId, c_getInfo).size();
        const int seen = m_watch.count(c_getInfo, objectId);
        m_workspace->sendGetInfoForIdentityCheck(objectId);
        // Once the watch has seen the request, it has counted every earlier
        // acknowledgement too (the loading's replies), so that answer()
        // counts from the right figure.
        return WorkspaceTests::waitForInstructions(m_bench, objectId, c_getInfo, before + 1)
            && waitUntil([&] { return m_watch.count(c_getInfo, objectId) > seen; });
    }

    //! \a objectId answers \a reply; true once the workspace has taken it.
    bool answer(const QUuid &objectId, const QVariantMap &reply)
    {
        // Read before replying: if the acknowledgement came in first, the count would already
        // include it and the wait could not see it grow.
        const int before = m_watch.acknowledgedReplies(objectId);
        m_bench.reply(objectId, c_getInfo, reply);
        return waitUntil([&] { return m_watch.acknowledgedReplies(objectId) > before; });
    }

    WorkspaceBench m_bench;
    WorkspaceInstructionWatch m_watch;
    // Declared after the bench and before the spy, so that destruction in reverse order removes
    // the spy first, then the workspace, then the bench.
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<QSignalSpy> m_mismatches;
    QUuid m_driver;
    QUuid m_device;
    QUuid m_tool;
    QUuid m_end;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_bench.loadPlugins());
        QVERIFY(m_bench.configuration());
        QVERIFY(m_watch.start());
    }

    // Runs before each test function and each data row, so the watch's counts start from zero
    // there.
    void init() { m_watch.clear(); }

    // Runs after a failed check as well, so no workspace outlives its test. The spy goes before
    // the object it listens to.
    void cleanup()
    {
        m_mismatches.reset();
        m_workspace.reset();
    }

    // An empty "detected" means that no mismatch may be signalled. The rows fix the rule: the
    // trimmed model must equal the whole reference or its last word, with letter case respected.
    void reportedModel_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<QString>("detected");

        const QString reference = QStringLiteral("AA BB CC");
        QTest::newRow("last word") << reference << identity("CC") << QString();
        QTest::newRow("whole reference") << reference << identity("AA BB CC") << QString();
        QTest::newRow("last word with blanks around") << reference << identity("  CC ") << QString();
        // "BB CC" ends the reference but is neither its last word nor the whole of it, so a plain
        // suffix comparison would fail here.
        QTest::newRow("two last words") << reference << identity("BB CC") << "BB CC";
        QTest::newRow("other letter case") << reference << identity("cc") << "cc";
        QTest::newRow("mismatch reported trimmed") << reference << identity(" DD \t") << "DD";
        QTest::newRow("empty model") << reference << identity(QString()) << QString();
        QTest::newRow("blank model") << reference << identity("   ") << QString();
        QTest::newRow("no model name") << reference << QVariantMap{{"deviceInformation", QVariantMap()}}
                                       << QString();
        // "DD" would be a mismatch if it were read, so this row shows that a model name outside
        // "deviceInformation" is ignored.
        QTest::newRow("no device information") << reference << QVariantMap{{"modelName", "DD"}} << QString();
        QTest::newRow("empty reference") << QString() << identity("DD") << QString();
        // The last word and the whole reference are both "CC" here. "C" is only a part of it and
        // must still be reported.
        QTest::newRow("reference of one word") << "CC" << identity("C") << "C";
    }

    void reportedModel()
    {
        QFETCH(QString, reference);
        QFETCH(QVariantMap, reply);
        QFETCH(QString, detected);

        QVERIFY(loadStation(reference));
        QVERIFY(ask(m_device));
        QVERIFY(answer(m_device, reply));
        // answer() returned after the workspace had taken the reply, so the absence of a signal
        // can be checked without a further wait.
        if (detected.isEmpty()) {
            QCOMPARE(m_mismatches->size(), 0);
            return;
        }
        QCOMPARE(m_mismatches->size(), 1);
        const QList<QVariant> arguments = m_mismatches->first();
        QCOMPARE(arguments.at(0).toUuid(), m_device);
        QCOMPARE(arguments.at(1).toString(), QStringLiteral("Controller"));
        QCOMPARE(arguments.at(2).toString(), reference);
        QCOMPARE(arguments.at(3).toString(), detected);
    }

    // One request gets two replies. "EE" would be a mismatch by itself, so the unchanged count
    // shows that only the first reply is judged.
    void secondReplyFindsNothing()
    {
        QVERIFY(loadStation("AA BB CC"));
        QVERIFY(ask(m_device));
        QVERIFY(answer(m_device, identity("DD")));
        QCOMPARE(m_mismatches->size(), 1);
        QVERIFY(answer(m_device, identity("EE")));
        QCOMPARE(m_mismatches->size(), 1);
    }

    void connectionReportAsksAfterInit()
    {
        QVERIFY(loadStation("AA BB CC"));
        for (const QUuid &objectId : {m_device, m_tool}) {
            QVERIFY(waitUntil([&] { return m_watch.count(c_getInfo, objectId) > 0; }));
            QStringList names;
            for (const auto &instruction : m_watch.sent(QString(), objectId)) {
                if (instruction.name == QLatin1String("init") || instruction.name == c_getInfo)
                    names.append(instruction.name);
            }
            // value() gives an empty string when the list is too short, so a missing instruction
            // fails the comparison instead of asserting.
            QCOMPARE(names.value(0), QStringLiteral("init"));
            QCOMPARE(names.value(1), c_getInfo);
        }
    }

    void connectedDeviceReportsItsModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("reported");
        QTest::newRow("another model") << "ZZ 9" << true;
        QTest::newRow("the model of the reference") << "CC" << false;
    }

    void connectedDeviceReportsItsModel()
    {
        QFETCH(QString, model);
        QFETCH(bool, reported);
        // The device answers "getInfo" at once, as real hardware does once connected.
        QVERIFY(loadStation("AA BB CC", QJsonObject{{"getInfo", model}}));
        // Each connection report sends "init" and "getInfo"; with the reply
        // to "connect", every reply of the device has then been taken.
        QVERIFY(waitUntil([this] {
            // One request needs 1 + 2 * 1 = 3 acknowledged replies, two requests need 5. The count
            // is read again at each poll, so a further connection report raises the threshold.
            const int asked = m_watch.count(c_getInfo, m_device);
            return asked > 0 && m_watch.acknowledgedReplies(m_device) >= 1 + 2 * asked;
        }));
        if (!reported) {
            QCOMPARE(m_mismatches->size(), 0);
            return;
        }
        QVERIFY(waitUntil([this] { return !m_mismatches->isEmpty(); }));
        QCOMPARE(m_mismatches->first(),
                 (QList<QVariant>{QVariant::fromValue(m_device), "Controller", "AA BB CC", model}));
    }

    void recheckAsksEveryElementInIdOrder()
    {
        QVERIFY(loadStation("AA BB CC"));
        const QList<QUuid> ids{Workspace::c_workspaceId, m_tool, m_device, m_driver, m_end};
        QCOMPARE(m_workspace->elementIds().size(), ids.size());
        QStringList expected;
        for (const QUuid &id : ids)
            expected.append(id.toString());
        // The expected order is that of the ids' text form, so the strings are sorted and not the
        // QUuid values.
        std::sort(expected.begin(), expected.end());

        // Drops the requests sent during loading. The wait below is for exactly five, which
        // leftovers would upset.
        m_watch.clear();
        m_workspace->recheckAllHardwareIdentities();
        QVERIFY(waitUntil([&] { return m_watch.count(c_getInfo) == ids.size(); }));
        QList<WorkspaceInstructionWatch::Sent> sent = m_watch.sent(c_getInfo);
        // Message ids stand for the order of sending, so the check does not depend on the order in
        // which the watch returns its records.
        std::sort(sent.begin(), sent.end(),
                  [](const auto &a, const auto &b) { return a.messageId < b.messageId; });
        QStringList asked;
        for (const auto &instruction : sent)
            asked.append(instruction.destination.toString());
        QCOMPARE(asked, expected);
    }
};

QTEST_GUILESS_MAIN(TestWorkspaceIdentity)
#include "tst_workspace_identity.moc"
