/*
 * Launches a sequence with a single external-results step and checks what that step brings in from
 * another run. The set-up lays out the other run's two files in a temporary folder, then writes a
 * sequence whose step settings point at them. The test launches that sequence, waits for it to
 * end, and looks for the status among the recorded commands and for the report on disk. The id,
 * version and name used to write the sequence are used again to launch it.
 */
#include "headless_station.h"

#include <sequencer/run/d_gui_sequence.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/wait_helpers.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using StationTest::HeadlessStation;
using StationTest::SequencerBench;

namespace {

const QString c_sequenceId = QStringLiteral("EXR1");
const QString c_sequenceName = QStringLiteral("import");
// The copied report is recognised by these exact bytes, not by its file name.
const QByteArray c_report = QByteArrayLiteral("%PDF-1.4\nthe door's report\n%%EOF\n");

// With the default empty content, write returns 0, which equals the size, so creating an empty
// file counts as success.
bool writeFile(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

/*
 * A production run of a headless station through the external-results step
 * loaded from the build, run by the real sequence engine over the real bus:
 * the step reads the status of a run of another sequence from the name of
 * its results database, and places that run's report in the current run's
 * report folder, under the names the sequence engine gives the run.
 */
class TestExternalResultsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void otherRunsStatusAndReportComeIntoTheRun();

private:
    QScopedPointer<HeadlessStation> m_station;
    // Outlives the station, which cleanupTestCase releases before this object's members are
    // destroyed.
    QTemporaryDir m_other;
};

void TestExternalResultsRun::initTestCase()
{
    QVERIFY(m_other.isValid());
    QVERIFY(QDir(m_other.path()).mkpath(QStringLiteral("results")));
    QVERIFY(QDir(m_other.path()).mkpath(QStringLiteral("reports")));
    // The database is empty, so the status can only come from its name: the trailing K is what the
    // test later expects as NOK. The report's name has the same beginning but no status letter.
    QVERIFY(writeFile(m_other.filePath(QStringLiteral("results/SN9_DOOR1_2_door_K.sqlite"))));
    QVERIFY(writeFile(m_other.filePath(QStringLiteral("reports/SN9_DOOR1_2_door.pdf")), c_report));

    m_station.reset(new HeadlessStation);
    QVERIFY(m_station->loadPlugins({ QStringLiteral("plgn_step_external_results") }));
    // Serial number, sequence id and name must match the file names above: SN9, DOOR1 and door.
    // The 2 between them is given by no key. "saveIn" names the value under which the test looks
    // up the status.
    const QVariantMap keys { { "tools", QVariantMap() },
                             { "saveIn", "doorStatus" },
                             { "resultLocationType", "folder" },
                             { "importAndMerge", true },
                             { "sequenceId", "DOOR1" },
                             { "sequenceName", "door" },
                             { "serialNumber", "SN9" },
                             { "resultLocation", m_other.filePath(QStringLiteral("reports")) },
                             { "rawResultLocation", m_other.filePath(QStringLiteral("results")) },
                             { "actions", QVariantList { QVariantMap { { "id", "e1" }, { "label", "Door" } } } } };
    const QJsonArray sequence { SequencerBench::generalNode(c_sequenceId, c_sequenceName, {}),
                                SequencerBench::linkInNode(QStringLiteral("in"), QStringLiteral("E")),
                                SequencerBench::stepNode(QStringLiteral("E"), QStringLiteral("externalResults"),
                                                         QStringLiteral("Door"), { QStringLiteral("out") }, keys),
                                SequencerBench::linkOutNode(QStringLiteral("out")) };
    QVERIFY(!m_station->bench().writeSequence(c_sequenceId, 1, c_sequenceName, sequence).isEmpty());
}

void TestExternalResultsRun::cleanupTestCase()
{
    m_station.reset();
}

void TestExternalResultsRun::otherRunsStatusAndReportComeIntoTheRun()
{
    QSharedPointer<Sequencer> sequencer = m_station->createSequencer();
    QVERIFY(sequencer);
    QVERIFY(m_station->launch(*sequencer, c_sequenceId, 1, c_sequenceName, QStringLiteral("SN0200")));
    auto &commands = m_station->bench().resultsManagerCommands();
    QVERIFY(commands.waitFor(QStringLiteral("SequenceEnded"), 1, StationTest::c_eventuallyMs));
    QCOMPARE(commands.last(QStringLiteral("SequenceEnded")).value(QStringLiteral("doneOk")), QVariant(true));

    QVariantMap stored;
    // Updates are replayed in order, so a later value for the same name replaces an earlier one.
    for (const QVariantMap &data : commands.data(QStringLiteral("UpdateSequenceData")))
        stored.insert(data.value(QStringLiteral("name")).toString(), data.value(QStringLiteral("value")));
    QCOMPARE(stored.value(QStringLiteral("doorStatus")).toString(), QStringLiteral("NOK"));

    // The report lies in the run's own report folder, named by the step's order.
    QStringList placed;
    QDirIterator it(m_station->bench().reportsSavePath(), { QStringLiteral("*.pdf") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Comparing the content leaves out any other PDF under the reports folder.
        if (file.open(QIODevice::ReadOnly) && file.readAll() == c_report)
            placed << path;
    }
    // Zero would mean the report never arrived, two that it was placed twice; passing also makes
    // first() below valid.
    QCOMPARE(placed.size(), 1);
    QCOMPARE(QFileInfo(placed.first()).suffix(), QStringLiteral("pdf"));

    m_station->destroySequencer(sequencer);
}

QTEST_MAIN(TestExternalResultsRun)
#include "tst_external_results_run.moc"
