/*
 * Drives a Sequencer through its list filters, row queries and report requests, and compares what
 * its proxy models and signals give back. One bench serves the whole program: initTestCase fills
 * it with two sequences and five results files, while init and cleanup give each data row its own
 * sequencer. Requests are answered through the event loop, so the tests attach a spy first, then
 * call, then wait or poll. QtTest runs the slots in declaration order, and pdfOfAFinishedRun adds
 * a third sequence to the shared bench, so the tests that count two sequences have to come before
 * it.
 */
#include <sequence_plugin_records.h>
#include <sequencer_bench.h>

#include <utilities/models/d_sort_filter_proxy_model.h>
#include <sequencer/controller/lib_sequencer.h>
#include <test_support/log_capture.h>
#include <test_support/wait_helpers.h>
#include <test_support/tree_paths.h>

#include <QDir>
#include <QGlobalStatic>
#include <QSignalSpy>
#include <QtTest>

using StationTest::SequencePluginRecords;
using StationTest::SequencerBench;

// Built on first use, which is in initTestCase, so the application object made by QTEST_MAIN
// already exists by then.
Q_GLOBAL_STATIC(SequencerBench, bench)

namespace {

// Reads column 0 of each row the model shows and sorts the texts, so a comparison does not depend
// on the order of the rows. Expected lists have to be written in sorted order for the same reason,
// with "A(1..." before "SN1...".
QStringList visibleTexts(const QAbstractItemModel *model, int role)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data(role).toString();
    texts.sort();
    return texts;
}

} // namespace

/*!
 * The sequence and results lists that QML filters with the operator's
 * input, and the report requests made outside a run, on real files and the
 * real results manager.
 */
class TestSequencerLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sequencesFilter_data();
    void sequencesFilter();
    void resultsFilter_data();
    void resultsFilter();
    void serialFilterIsPlainText();
    void sourceAndProxyQueries();
    void pdfAnswerNamesTheFileOnly();
    void pdfOfAFinishedRun();
    void templateRequestIsAnswered();

private:
    // Runs the request, then polls until the results proxy has a source and shows the expected
    // number of rows. A failed check returns from this helper only; the calling test goes on with
    // its next line.
    void listResults(const std::function<void()> &request, int expectedRows);

    QSharedPointer<Sequencer> m_sequencer;
};

void TestSequencerLists::initTestCase()
{
    QVERIFY(bench->isValid());
    // Both sequences have an empty list of steps, as they are only listed here and not run. Their
    // base names come out as SEQ7_1_door_V and SEQ8_1_hood_V, which the filter rows below rely on.
    QVERIFY(!bench->writeSequence("SEQ7", 1, "door", SequencerBench::linearSequence("SEQ7", "Door", {})).isEmpty());
    QVERIFY(!bench->writeSequence("SEQ8", 1, "hood", SequencerBench::linearSequence("SEQ8", "Hood", {})).isEmpty());

    const QString load = bench->resultsLoadPath();
    // The arguments become the file name: SN1, SEQ7, 1, door and P give SN1_SEQ7_1_door_P.sqlite.
    // The set is chosen so that each filter has something to leave out: SN2 differs in the status
    // letter, SN3 in the version and SN4 in the sequence.
    QVERIFY(!bench->writeResultsFile(load, "SN1", "SEQ7", 1, "door", "P").isEmpty());
    QVERIFY(!bench->writeResultsFile(load, "SN2", "SEQ7", 1, "door", "O").isEmpty());
    QVERIFY(!bench->writeResultsFile(load, "SN3", "SEQ7", 2, "door", "K").isEmpty());
    QVERIFY(!bench->writeResultsFile(load, "SN4", "SEQ8", 1, "hood", "P").isEmpty());
    // The open parenthesis makes this serial number an invalid regular expression, so a search
    // that took it for a pattern could not find it.
    QVERIFY(!bench->writeResultsFile(load, "A(1", "SEQ7", 1, "door", "P").isEmpty());
    // Not a results database: never listed.
    QFile csvExport(QDir(load).filePath("SN5_SEQ7_1_door_P.csv"));
    // Opening for writing is enough to create the file. Were it listed, the row "all, no text"
    // would show six names instead of five.
    QVERIFY(csvExport.open(QIODevice::WriteOnly));
}

void TestSequencerLists::init()
{
    m_sequencer = bench->createSequencer();
    QVERIFY(m_sequencer);
}

void TestSequencerLists::cleanup()
{
    bench->destroySequencer(m_sequencer);
}

void TestSequencerLists::sequencesFilter_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("shown");

    const QString door = "SEQ7_1_door_V";
    const QString hood = "SEQ8_1_hood_V";
    // The pattern finds "SEQ7" in the scan, and that text is part of SEQ7_1_door_V but not of
    // SEQ8_1_hood_V.
    QTest::newRow("the code the validator finds in a scan") << "XX-SEQ7-YY" << "SEQ\\d+" << QStringList { door };
    QTest::newRow("no code found: every sequence") << "XX-SEQ7-YY" << "ABC" << QStringList { door, hood };
    // Here "XX-SEQ7-YY" is searched for as it stands, and neither base name contains it, so the
    // list ends up empty.
    QTest::newRow("no validator: the whole input") << "XX-SEQ7-YY" << "" << QStringList();
    QTest::newRow("no validator, a part of a name") << "hood" << "" << QStringList { hood };
}

void TestSequencerLists::sequencesFilter()
{
    QFETCH(QString, input);
    QFETCH(QString, validator);
    QFETCH(QStringList, shown);

    // The spy is attached before the load, so the signal is caught however early it is sent.
    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));
    QCOMPARE(m_sequencer->sequencesList()->rowCount(), 2);

    m_sequencer->setSequencesFilter(input, validator);
    // Applied from the event loop, after the caller returned.
    QCOMPARE(m_sequencer->sequencesList()->rowCount(), 2);
    // Polling runs the event loop, which is what lets the deferred filter take effect.
    QTRY_COMPARE_WITH_TIMEOUT(visibleTexts(m_sequencer->sequencesList(), SequenceFilesModel::BaseNameRole), shown,
        StationTest::c_eventuallyMs);
}

void TestSequencerLists::listResults(const std::function<void()> &request, int expectedRows)
{
    request();
    // The proxy is without a source while a listing runs, so its row count says nothing until a
    // source is attached again.
    QTRY_VERIFY_WITH_TIMEOUT(m_sequencer->resultList()->sourceModel() != nullptr, StationTest::c_eventuallyMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_sequencer->resultList()->rowCount(), expectedRows, StationTest::c_eventuallyMs);
}

void TestSequencerLists::resultsFilter_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("shown");

    // The values 0, 1 and 2 are the cases of the switch in resultsFilter, which cannot see this
    // local enum; Pending falls under its default. A further kind has to be added in both places.
    enum { All, Reworkable, Pending };
    QTest::newRow("all, no text") << int(All) << "" << ""
                                  << QStringList { "A(1_SEQ7_1_door_P", "SN1_SEQ7_1_door_P", "SN2_SEQ7_1_door_O",
                                         "SN3_SEQ7_2_door_K", "SN4_SEQ8_1_hood_P" };
    QTest::newRow("all, a serial number") << int(All) << "SN4" << "" << QStringList { "SN4_SEQ8_1_hood_P" };
    QTest::newRow("all, any letter case") << int(All) << "sn4" << "" << QStringList { "SN4_SEQ8_1_hood_P" };
    // SN3 drops out because its version is 2, and SN4 because it belongs to SEQ8. Both P and O
    // runs count as reworkable.
    QTest::newRow("reworkable runs of one version")
        << int(Reworkable) << "" << "SEQ7_1_door"
        << QStringList { "A(1_SEQ7_1_door_P", "SN1_SEQ7_1_door_P", "SN2_SEQ7_1_door_O" };
    QTest::newRow("the pending run of a serial number")
        << int(Pending) << "SN1" << "SEQ7_1_door" << QStringList { "SN1_SEQ7_1_door_P" };
    // Compared with the reworkable row above, SN2 drops out too: its status is O, and only P
    // counts as pending.
    QTest::newRow("the pending runs of a sequence")
        << int(Pending) << "" << "SEQ7_1_door" << QStringList { "A(1_SEQ7_1_door_P", "SN1_SEQ7_1_door_P" };
}

void TestSequencerLists::resultsFilter()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(QString, reference);
    QFETCH(QStringList, shown);

    QSignalSpy changed(m_sequencer.data(), &Sequencer::sigResultsChanged);
    listResults(
        [&] {
            switch (kind) {
            case 0:
                m_sequencer->setAllResultsFilter(filter);
                break;
            case 1:
                m_sequencer->setReworkableFilter(filter, reference);
                break;
            default:
                m_sequencer->setResultFilter(filter, reference);
            }
        },
        shown.size());
    // The row count alone could match with the wrong files, so the names are compared as well.
    // This role gives the name without ".sqlite".
    QCOMPARE(visibleTexts(m_sequencer->resultList(), DResultsFilesModel::FileNameRole), shown);
    // At least one signal is required, but the number is left open.
    QVERIFY(!changed.isEmpty());
}

void TestSequencerLists::serialFilterIsPlainText()
{
    // A serial number is searched for as typed, not as a pattern.
    listResults([&] { m_sequencer->setResultFilter("A(1", "SEQ7_1_door"); }, 1);
    QCOMPARE(m_sequencer->getResultsFilesModelFileNameAt(0), QString("A(1_SEQ7_1_door_P"));
    QCOMPARE(m_sequencer->getResultsFilesModelFullFileNameAt(0), QString("A(1_SEQ7_1_door_P.sqlite"));
    // Row 1 lies just past the single row shown; the query answers with an empty text for it.
    QCOMPARE(m_sequencer->getResultsFilesModelFileNameAt(1), QString());
}

void TestSequencerLists::sourceAndProxyQueries()
{
    // Nothing has been listed yet, so the proxy and its source both count as empty and neither
    // sequences nor results are available.
    QVERIFY(m_sequencer->isSequenceFilesProxyModelEmpty());
    QVERIFY(m_sequencer->isSequenceFilesSourceModelEmpty());
    QVERIFY(!m_sequencer->isSequenceAvailable());
    QVERIFY(!m_sequencer->isResultsAvailable());

    QSignalSpy listed(m_sequencer.data(), &Sequencer::sigSequencesChanged);
    m_sequencer->loadSequencesDirectory();
    QVERIFY(listed.wait(StationTest::c_eventuallyMs));
    QVERIFY(!m_sequencer->isSequenceFilesSourceModelEmpty());
    // Index 0 is the first row of the proxy, where SEQ7 comes before SEQ8.
    QCOMPARE(m_sequencer->getSequenceFilesModelBaseNameAt(0), QString("SEQ7_1_door_V"));

    m_sequencer->setSequencesFilter("nothing like it", "");
    QTRY_VERIFY_WITH_TIMEOUT(m_sequencer->isSequenceFilesProxyModelEmpty(), StationTest::c_eventuallyMs);
    // The filter hides rows in the proxy only; the two sequences stay in the source. That
    // difference lets a caller tell "nothing matches" from "nothing there".
    QVERIFY(!m_sequencer->isSequenceFilesSourceModelEmpty());

    // While a listing runs the proxy has no source: the source counts as empty.
    m_sequencer->loadAllResults();
    // This has to follow the request directly, before the event loop runs again, as a finished
    // listing would attach the source.
    QVERIFY(m_sequencer->isResultsFilesSourceModelEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->isResultsFilesSourceModelEmpty(), StationTest::c_eventuallyMs);
    QVERIFY(!m_sequencer->isResultsFilesProxyModelEmpty());
}

void TestSequencerLists::pdfAnswerNamesTheFileOnly()
{
    const QString out = QDir(bench->rootPath()).filePath("pdf out");
    QVERIFY(QDir().mkpath(out));
    QSignalSpy answered(m_sequencer.data(), &Sequencer::sigPdfGeneratedFromResultFile);

    // A results file that is not there: the manager answers with a failure.
    m_sequencer->generatePdfFromResultFile("SN9_SEQ7_1_door_O.sqlite", "none.lrxml", out, bench->resultsLoadPath(),
        bench->resultsSavePath());
    QVERIFY(answered.wait(StationTest::c_eventuallyMs));
    const QList<QVariant> answer = answered.takeFirst();
    QCOMPARE(answer.at(0).toBool(), false);
    // Argument 2 carries the file name. Even a failed request must not give a folder in it, so no
    // slash may appear.
    QVERIFY(!answer.at(2).toString().contains('/'));
}

void TestSequencerLists::pdfOfAFinishedRun()
{
    // One step that ends at once: the run leaves its results file done.
    QVERIFY(bench->loadPlugins({ SequencePluginRecords::stepPluginFile() }));
    // The step reports zero actions when it starts and then finishes with doneOk true, so the run
    // ends by itself, without input from an operator.
    const QVariantList script { QVariantMap { { "eventType", "stepStarted" }, { "returns", QVariantMap { { "actionsNumber", 0 } } } },
        QVariantMap { { "eventType", "stepFinished" }, { "returns", QVariantMap { { "doneOk", true } } } } };
    const QString baseName = bench->writeSequence("SEQ9", 1, "short",
        SequencerBench::linearSequence("SEQ9", "Short", { { { "id", "A" }, { "tools", QVariantMap() }, { "script", script } } }, {}));
    QVERIFY(!baseName.isEmpty());
    // The sequence was written after init made the sequencer, so it has to be listed before it can
    // be loaded by its base name.
    QVERIFY(bench->listSequences(*m_sequencer));
    bool found = false;
    QVERIFY(m_sequencer->loadSequence(baseName, "SN9", -1, {}, false, false, found));
    // The current sequence becomes null when the run is over. The folder is searched only after
    // that, when the file carries its final status letter.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sequencer->currentSequence(), StationTest::c_eventuallyMs);
    // The wildcard stands for version and name, so SN9_SEQ9_1_short_O.sqlite matches. Exactly one
    // such file is expected.
    const QStringList done = QDir(bench->resultsSavePath()).entryList({ "SN9_SEQ9_*_O.sqlite" }, QDir::Files);
    QCOMPARE(done.size(), 1);

    const QString out = QDir(bench->rootPath()).filePath("pdf of a run");
    const QString csv = QDir(bench->rootPath()).filePath("csv of a run");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(csv));
    QSignalSpy answered(m_sequencer.data(), &Sequencer::sigPdfGeneratedFromResultFile);

    m_sequencer->generatePdfFromResultFile(done.first(),
        StationTest::sourcePath(
            QStringLiteral(STATION_TEST_SOURCE_FOLDER "/../../results_management/tests/data/run_report.lrxml")),
        out, bench->resultsSavePath(), csv);

    QVERIFY(answered.wait(StationTest::c_eventuallyMs));
    const QList<QVariant> answer = answered.first();
    QCOMPARE(answer.at(0).toBool(), true);
    QVERIFY(!answer.at(1).toString().isEmpty());
    // The answer names the report written, without its folder.
    QCOMPARE(QDir(out).entryList({ "*.pdf" }, QDir::Files), QStringList { answer.at(2).toString() });
}

void TestSequencerLists::templateRequestIsAnswered()
{
    QSignalSpy retrieved(m_sequencer.data(), &Sequencer::sigReportTemplateRetrieved);
    // No file of this name was written to the bench. The request is answered all the same, and the
    // answer repeats the name asked for, so a caller can match it to its request.
    m_sequencer->getTemplateFromResultFile("SN9_SEQ7_1_door_O.sqlite");
    QVERIFY(retrieved.wait(StationTest::c_eventuallyMs));
    QCOMPARE(retrieved.first().at(0).toString(), QString("SN9_SEQ7_1_door_O.sqlite"));
}

QTEST_MAIN(TestSequencerLists)
#include "tst_sequencer_lists.moc"
