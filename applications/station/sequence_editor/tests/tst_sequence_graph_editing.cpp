/*
 * Drives a SequenceGraph without its drawn view and checks the links, step records, labels,
 * signals and log lines its edits leave behind. Before each test row, init() builds an editor and
 * startNewSequence() gives it a start and an end joined on port 0. A test then picks a step with
 * select(), calls an editor method and reads the result back through chain(), links() and
 * records(). The graph model and the record map are separate stores keyed by the same ids, so
 * structural tests look at both. Selection state sits in m_selected and m_graphKnown, which the
 * editor reads through its selection source.
 */
#include <core/d_app_data.h>
#include <test_support/environment_guard.h>
#include <test_support/log_capture.h>
#include <sequencer/model/node_info.h>
#include <station/sequence_editor/sequence_graph.h>
#include <station/sequence_editor/sequence_graph_p.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Link = QPair<int, QString>;

// These two strings serve as vertex ids in the graph and as keys in the record map, and the start
// and end records also carry them as their type. Ordinary steps have UUID ids in braces, so the
// two kinds cannot collide.
const QString c_in = QStringLiteral("link in");
const QString c_out = QStringLiteral("link out");

} // namespace

/*
 * Every case works on a real editor holding a new, empty sequence of a
 * temporary sequences directory. The selection, which the drawn graph
 * gives in the program, is set by the case itself through the editor's
 * selection source.
 */
class TestSequenceGraphEditing : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, then init() and cleanup() around every test function and
    // around every data row, so no row sees the steps or selection of the one before.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data is not a test of its own: it fills the table from which the slot of
    // the same name fetches its values, one run per row.
    void insertionPlacesTheStepAfterItsSource_data();
    void insertionPlacesTheStepAfterItsSource();
    void insertionInASubSequenceJoinsIt();
    void newStepLabels_data();
    void newStepLabels();
    void failedInsertionLeavesNoRecord_data();
    void failedInsertionLeavesNoRecord();
    void addStepNeedsTheDrawnGraph();
    void structuralEditsAreChanges_data();
    void structuralEditsAreChanges();

    void newSwitchGetsTwoBranches();
    void deletingASwitchJoinsItsNeighbours();
    void switchBranchesFollowTheActions();
    void clearedSwitchGetsItsDefaultsBack();
    void deletingABranchRemovesItsLink();
    void exitLinkFollowsItsDestination_data();
    void exitLinkFollowsItsDestination();

    void deletionJoinsNeighbours_data();
    void deletionJoinsNeighbours();
    void deletingASubSequenceRemovesEveryLinkIntoIt_data();
    void deletingASubSequenceRemovesEveryLinkIntoIt();
    void exitIsDeletedOnlyWithItsSubSequence();
    void subSequenceDeletionKeepsTheStartAndEnd();

    void moves_data();
    void moves();
    void movesKeepBranchLinks();
    void theStartStaysFirst();
    void theExitStaysLast();
    void subSequenceEntryMovesItsColumn();
    void subSequencesTakeTheNextLevel();
    void fullGraphTakesNoSubSequence_data();
    void fullGraphTakesNoSubSequence();

    void cloneCopiesTheStep();
    void cloneIsRefused_data();
    void cloneIsRefused();
    void toolbarFlags_data();
    void toolbarFlags();

    void selectedStepIsReadAtEachCall();
    void selectedStepWrites_data();
    void selectedStepWrites();
    void writesWithoutSelectionChangeNothing();
    void stepLists_data();
    void stepLists();
    void lastActionValuesAreKept();
    void resetLeavesTheStartAndEndRecords();
    void externalLinksNameTheSelectedStep();
    void externalLinkNeedsASelectedStep_data();
    void externalLinkNeedsASelectedStep();

private:
    // Reaches the editor's internals through its d pointer, so tests can inspect the graph and the
    // records directly instead of relying on the public methods under test.
    static SequenceGraphPrivate &priv(SequenceGraph &editor) { return *editor.d; }
    // Looked up through m_editor at each call, so it follows the editor when a test replaces it. A
    // reference kept from an earlier call would belong to the former editor.
    Graph &graph() { return priv(*m_editor).m_graphModel; }
    QMap<std::string, NodeInfo *> &records() { return priv(*m_editor).m_nodes; }
    // Gives null for an id without a record, so tests can use it to check that a record is gone.
    // The QString id has to be converted because the map is keyed by std::string.
    NodeInfo *record(const QString &id) { return records().value(id.toStdString(), nullptr); }

    //! An editor whose selection is the case's own.
    std::unique_ptr<SequenceGraph> newEditor();
    //! What a new sequence holds: the start and the end joined on port 0.
    void startNewSequence();
    // Only stores the id. The editor is not notified and the id is not checked, so a test can also
    // select an unknown or already deleted step.
    void select(const QString &id) { m_selected = id; }
    QString insert(const QString &afterId, const QString &type);
    // Adds a step through addStep(), the path that needs the drawn graph, and finds the new id by
    // comparing the records. insertNode() below goes straight to the insertion and returns the id
    // the editor reports, which is empty on failure.
    QString insertNode(const QString &afterId, const QString &type) { return m_editor->insertNode(afterId, type); }
    //! The ids of the main chain, along port 0 from the start.
    QStringList chain(const QString &from = c_in);
    // Returns the links in the order the graph stores them, duplicates included. Comparisons with
    // a QList therefore check the order of the links as well as their ports and targets.
    QList<Link> links(const QString &id);
    //! Every link of the graph, as "source -port-> target", that leads to one of \a ids.
    QStringList linksInto(const QStringList &ids);
    //! A sub-sequence with \a steps plain steps between its entry and exit: entry, steps…, exit.
    QStringList addSubSequenceWith(int steps);

    std::unique_ptr<StationTest::EnvironmentGuard> m_tmpdir;
    // Both temporary directories are created when the test object is constructed, before
    // initTestCase() redirects TMPDIR, and are removed when it is destroyed.
    QTemporaryDir m_tmp;
    QTemporaryDir m_sequences;
    std::unique_ptr<SequenceGraph> m_editor;
    QString m_selected;
    // When false, the selection source reports that there is no drawn graph, whatever m_selected
    // holds. The two are separate because "no graph" and "graph without a selection" lead to
    // different log lines.
    bool m_graphKnown = true;
};

void TestSequenceGraphEditing::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(m_sequences.isValid());
    // On Unix, Qt takes its temporary path from TMPDIR, so temporary files made from here on land
    // in a directory that belongs to this test.
    m_tmpdir = std::make_unique<StationTest::EnvironmentGuard>("TMPDIR", m_tmp.path().toUtf8());
}

void TestSequenceGraphEditing::init()
{
    // The selection is reset before the editor is built, as a previous row may have left an id or
    // an unknown graph behind.
    m_selected.clear();
    m_graphKnown = true;
    m_editor = newEditor();
    startNewSequence();
}

void TestSequenceGraphEditing::cleanup()
{
    m_editor.reset();
}

std::unique_ptr<SequenceGraph> TestSequenceGraphEditing::newEditor()
{
    auto editor = std::make_unique<SequenceGraph>();
    // The lambda captures the test object and reads both members when it is called, so a later
    // select() or a change of m_graphKnown takes effect without setting the source again. The
    // editor must not be used after the test object is gone.
    priv(*editor).m_stepEditing.setSelectionSource([this] {
        return SequenceStepEditing::Selection { m_graphKnown, m_selected };
    });
    return editor;
}

void TestSequenceGraphEditing::startNewSequence()
{
    SequenceGraphPrivate &d = priv(*m_editor);
    // The sequence, the graph, the step counter and the records are reset one by one because no
    // single call covers them all. In particular resetNodeProperties() rebuilds only the start and
    // end records and leaves the graph alone, so the two vertices and their link are made here,
    // vertices first.
    d.m_sequence.newProject(m_sequences.path());
    d.m_graphModel.clear();
    d.m_graphModel.addVertex(c_in.toUtf8());
    d.m_graphModel.addVertex(c_out.toUtf8());
    d.m_graphModel.insertEdge(c_in.toUtf8(), c_out.toUtf8(), 0);
    // With the counter at 0 the first step added gets number 1, which the label checks count on.
    d.m_stepEditing.setStepCounter(0);
    m_editor->resetNodeProperties();
}

// Compares the record keys before and after addStep(), since the new id is not taken from that
// call. When nothing was added the result is empty, which callers can test for. It is meant for
// edits that add one record: with several new ones, only the first in key order would be returned.
QString TestSequenceGraphEditing::insert(const QString &afterId, const QString &type)
{
    const QList<std::string> known = records().keys();
    m_editor->addStep(afterId, type);
    for (const std::string &key : records().keys()) {
        if (!known.contains(key))
            return QString::fromStdString(key);
    }
    return QString();
}

// Follows port 0 only, so switch branches and exit links, which sit on port 1, are never walked.
// An unknown starting id gives an empty list.
QStringList TestSequenceGraphEditing::chain(const QString &from)
{
    QStringList ids;
    Graph::Vertex vertex = graph().getVertex(from.toUtf8());
    // The size limit ends the walk if port 0 links ever form a loop: at most capacity + 1 ids are
    // collected, so a broken chain shows up as a failed comparison rather than a hang.
    while (vertex.valid && ids.size() <= graph().capacity()) {
        ids << QString::fromUtf8(vertex.id);
        vertex = graph().getNextVertex(vertex.id, 0);
    }
    return ids;
}

QList<Link> TestSequenceGraphEditing::links(const QString &id)
{
    QList<Link> result;
    for (const auto &edge : graph().getVertex(id.toUtf8()).edges)
        result << Link(edge.first, QString::fromUtf8(edge.second.id));
    return result;
}

QStringList TestSequenceGraphEditing::linksInto(const QStringList &ids)
{
    QStringList result;
    // Scans every vertex because a link is stored with its source and not with its target.
    // Parallel links are listed separately, so the size of the result counts links and not
    // neighbours.
    for (const Graph::Vertex &vertex : graph().vertices()) {
        for (const auto &edge : vertex.edges) {
            const QString target = QString::fromUtf8(edge.second.id);
            if (ids.contains(target))
                result << QStringLiteral("%1 -%2-> %3").arg(QString::fromUtf8(vertex.id)).arg(edge.first).arg(target);
        }
    }
    return result;
}

QStringList TestSequenceGraphEditing::addSubSequenceWith(int steps)
{
    // addSubSequence() creates two records, an entry and an exit. The entry is the new record of
    // type "subIn"; checking against the known keys keeps entries of earlier sub-sequences out.
    const QList<std::string> known = records().keys();
    m_editor->addSubSequence();
    QString entry;
    for (const std::string &key : records().keys()) {
        const QString id = QString::fromStdString(key);
        if (!known.contains(key) && record(id)->type == QLatin1String("subIn"))
            entry = id;
    }
    if (entry.isEmpty())
        return {};
    // Each step is inserted after the previous one, so chain order equals creation order. With
    // steps = 2 the result is entry, first, second, exit, four ids in all; with 0 it is just entry
    // and exit.
    QString last = entry;
    for (int i = 0; i < steps; ++i)
        last = insert(last, QStringLiteral("message"));
    return chain(entry);
}

// ---- insertion ----------------------------------------------------------------

void TestSequenceGraphEditing::insertionPlacesTheStepAfterItsSource_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("tightening") << QStringLiteral("tightening");
    QTest::newRow("user input") << QStringLiteral("userInput");
    QTest::newRow("message") << QStringLiteral("message");
}

void TestSequenceGraphEditing::insertionPlacesTheStepAfterItsSource()
{
    QFETCH(QString, type);
    // The expected label is built from the program's own step name, so the check does not depend
    // on how that name is worded or translated.
    const QString name = DAppData::getStepName(type).toUpper();
    QVERIFY(!name.isEmpty());

    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    const QString first = insert(c_in, type);
    QVERIFY(!first.isEmpty());
    QVERIFY(!updated.isEmpty());
    QCOMPARE(chain(), QStringList({ c_in, first, c_out }));
    QCOMPARE(links(c_in), QList<Link>({ Link(0, first) }));
    QCOMPARE(links(first), QList<Link>({ Link(0, c_out) }));
    QCOMPARE(record(first)->type, type);
    QCOMPARE(record(first)->label, name + QStringLiteral(" 1"));
    QCOMPARE(record(first)->id, first);
    // QUuid::fromString() gives a null QUuid for text it cannot parse, and it also accepts ids
    // without braces. The next check is therefore needed to pin the braced form.
    QVERIFY(QUuid::fromString(first) != QUuid());
    QVERIFY(first.startsWith(QLatin1Char('{')));

    // Dropped on the edge from the start again: before the first one, numbered by the counter.
    const QString second = insert(c_in, type);
    QCOMPARE(chain(), QStringList({ c_in, second, first, c_out }));
    QCOMPARE(record(second)->label, name + QStringLiteral(" 2"));
    // Start, end and the two new steps.
    QCOMPARE(records().size(), 4);
}

void TestSequenceGraphEditing::insertionInASubSequenceJoinsIt()
{
    // The step between entry and exit takes the level of its sub-sequence, 1 for the first one. No
    // port 0 link joins the sub-sequence to the main chain, so the main chain still holds only
    // start and end.
    const QStringList sub = addSubSequenceWith(1);
    QCOMPARE(sub.size(), 3);
    QCOMPARE(record(sub.at(1))->level, 1);
    QCOMPARE(record(sub.at(0))->level, 1);
    // The main sequence stays apart.
    QCOMPARE(chain(), QStringList({ c_in, c_out }));
}

void TestSequenceGraphEditing::newStepLabels_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    const QString tightening = DAppData::getStepName(QStringLiteral("tightening")).toUpper();
    // The rows fix three rules: a given label replaces the step name, the text is put in upper
    // case, and the number is appended only when it is above 0. So "Sub in" with 12 gives "SUB IN
    // 12", while 0 and -1 leave the text without a number.
    QTest::newRow("step name and number") << "tightening" << 3 << QString() << tightening + QStringLiteral(" 3");
    QTest::newRow("number 0") << "tightening" << 0 << QString() << tightening;
    QTest::newRow("given label") << "subIn" << 12 << QStringLiteral("Sub in") << QStringLiteral("SUB IN 12");
    QTest::newRow("negative number") << "subOut" << -1 << QStringLiteral("end of sub") << QStringLiteral("END OF SUB");
}

void TestSequenceGraphEditing::newStepLabels()
{
    QFETCH(QString, type);
    QFETCH(int, number);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QVERIFY(!expected.trimmed().isEmpty());
    QCOMPARE(m_editor->getNewStepLabel(type, number, label), expected);
}

void TestSequenceGraphEditing::failedInsertionLeavesNoRecord_data()
{
    QTest::addColumn<QString>("afterId");
    QTest::addColumn<bool>("fillGraph");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("unknown step") << QStringLiteral("{00000000-0000-0000-0000-00000000abcd}") << false
                                  << QStringLiteral("ERROR: Vertex not found");
    QTest::newRow("after the end") << c_out << false << QStringLiteral("ERROR: Cannot append node after last one");
    QTest::newRow("graph full") << c_in << true << QStringLiteral("ERROR: Graph is full");
}

void TestSequenceGraphEditing::failedInsertionLeavesNoRecord()
{
    QFETCH(QString, afterId);
    QFETCH(bool, fillGraph);
    QFETCH(QString, logLine);

    if (fillGraph) {
        // A failed insertion makes QVERIFY return from the test, so the loop cannot spin forever
        // if the graph refuses a step before it reports being full.
        while (!graph().full())
            QVERIFY(!insertNode(c_in, QStringLiteral("message")).isEmpty());
    }
    const QStringList chainBefore = chain();
    // The state is taken after the filling, so the comparisons below cover just the refused
    // insertion.
    const QList<std::string> recordsBefore = records().keys();
    const quint64 verticesBefore = graph().size();

    StationTest::LogCapture log;
    // The refused step is a switch while the filling steps are messages, so a record left over
    // from the failure can be recognised by its type at the end. The empty return value is how
    // insertNode() reports a refusal.
    QCOMPARE(insertNode(afterId, QStringLiteral("switch")), QString());
    QVERIFY2(log.contains(logLine), qPrintable(logLine));

    // Nothing of the step is left to be drawn or saved.
    QCOMPARE(records().keys(), recordsBefore);
    QCOMPARE(graph().size(), verticesBefore);
    QCOMPARE(chain(), chainBefore);
    for (NodeInfo *kept : qAsConst(records()))
        QVERIFY(kept->type != QLatin1String("switch"));
}

void TestSequenceGraphEditing::addStepNeedsTheDrawnGraph()
{
    // The target c_in exists and has room after it, so the missing drawn graph is the only thing
    // that can stop this edit.
    m_graphKnown = false;
    StationTest::LogCapture log;
    m_editor->addStep(c_in, QStringLiteral("tightening"));
    QVERIFY(log.contains(QStringLiteral("ERROR: Failure to get sequence graph")));
    QCOMPARE(chain(), QStringList({ c_in, c_out }));
    QCOMPARE(records().size(), 2);
}

void TestSequenceGraphEditing::structuralEditsAreChanges_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("step dropped") << QStringLiteral("addStep");
    QTest::newRow("sub-sequence added") << QStringLiteral("addSubSequence");
}

void TestSequenceGraphEditing::structuralEditsAreChanges()
{
    QFETCH(QString, edit);
    Sequence &sequence = priv(*m_editor).m_sequence;
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdNoDiff);

    // The change state is up to date when the screens hear of the edit.
    QList<JsonTools::EnComparisonDifference> heard;
    // The lambda stores the comparison result at the moment of each signal. Reading it after the
    // edit would also pass if the signal went out before the result was updated.
    const QMetaObject::Connection listening = connect(m_editor.get(), &SequenceGraph::sigSequenceUpdated, this,
                                                      [&] { heard << sequence.lastComparison(); });
    if (edit == QLatin1String("addStep"))
        m_editor->addStep(c_in, QStringLiteral("message"));
    else
        m_editor->addSubSequence();
    // The lambda holds references to local variables, so the connection has to end before this
    // function does.
    disconnect(listening);
    QVERIFY(!heard.isEmpty());
    // This relies on the order of the enum: values above CeCdIgnored count as real changes. Only
    // the first signal is judged, since a correct later one would not help a listener that had
    // already read a stale state.
    QVERIFY(heard.first() > JsonTools::CeCdIgnored);
}

// ---- switches -------------------------------------------------------------------

void TestSequenceGraphEditing::newSwitchGetsTwoBranches()
{
    const QString s = insert(c_in, QStringLiteral("tightening"));
    const QString t = insert(s, QStringLiteral("message"));
    // Inserting after s again puts the switch between s and t, so at creation its successor is t.
    // That is where the output of the first default action comes from.
    const QString sw = insert(s, QStringLiteral("switch"));
    QCOMPARE(chain(), QStringList({ c_in, s, sw, t, c_out }));

    const QList<QSharedPointer<ActionData>> &actions = record(sw)->actionList();
    QCOMPARE(actions.size(), 2);
    const ActionData &first = *actions.at(0);
    QCOMPARE(first.label(), QStringLiteral("= AAA"));
    QCOMPARE(first.optionalData().value("condition").toString(), QStringLiteral("EQU"));
    QCOMPARE(first.optionalData().value("dispCondition").toString(), QStringLiteral("="));
    QCOMPARE(first.optionalData().value("output").toString(), t);
    QCOMPARE(first.optionalData().value("val").toString(), QStringLiteral("AAA"));
    QCOMPARE(first.optionalData().value("val2").toString(), QString());
    QVERIFY(first.canDelete());
    QVERIFY(first.canDuplicate());
    const ActionData &fallback = *actions.at(1);
    QCOMPARE(fallback.label(), QStringLiteral("ELSE"));
    QCOMPARE(fallback.optionalData().value("condition").toString(), QStringLiteral("ELSE"));
    QCOMPARE(fallback.optionalData().value("dispCondition").toString(), QStringLiteral("ELSE"));
    QCOMPARE(fallback.optionalData().value("output").toString(), c_out);
    QCOMPARE(fallback.optionalData().value("val").toString(), QStringLiteral("-"));
    // The ELSE action is the branch taken when no other matches, and it is locked against deletion
    // and duplication, unlike the comparison action before it.
    QVERIFY(!fallback.canDelete());
    QVERIFY(!fallback.canDuplicate());

    // Port 0 carries the chain, port 1 the branches in action order. The switch therefore has two
    // links to t: one as its neighbour in the chain and one as the output of its first action.
    // Both ELSE and the first action share port 1, so a port number alone does not identify a
    // branch.
    QCOMPARE(links(sw), QList<Link>({ Link(0, t), Link(1, t), Link(1, c_out) }));
}

void TestSequenceGraphEditing::deletingASwitchJoinsItsNeighbours()
{
    const QString s = insert(c_in, QStringLiteral("tightening"));
    const QString t = insert(s, QStringLiteral("message"));
    const QString sw = insert(s, QStringLiteral("switch"));

    select(sw);
    m_editor->deleteStep();
    QCOMPARE(chain(), QStringList({ c_in, s, t, c_out }));
    // Only the chain link is restored between the neighbours. The loop further down checks that no
    // port 1 link survives anywhere, which in this graph could only have come from the switch.
    QCOMPARE(links(s), QList<Link>({ Link(0, t) }));
    QVERIFY(!graph().getVertex(sw.toUtf8()).valid);
    QVERIFY(!record(sw));
    for (const Graph::Vertex &vertex : graph().vertices()) {
        for (const auto &edge : vertex.edges)
            QCOMPARE(edge.first, 0);
    }
}

void TestSequenceGraphEditing::switchBranchesFollowTheActions()
{
    const QString s = insert(c_in, QStringLiteral("tightening"));
    const QString sw = insert(s, QStringLiteral("switch"));
    const QString x = insert(sw, QStringLiteral("message"));
    // The switch's first branch still leads to the old successor.
    QCOMPARE(links(sw), QList<Link>({ Link(1, c_out), Link(1, c_out), Link(0, x) }));

    // Changing the action's output does not touch the graph by itself; updateSwitch() carries it
    // over. It drops the port 1 links and adds one per action, so the surviving chain link moves
    // to the front.
    record(sw)->actionList().at(0)->setData(QStringLiteral("output"), x);
    m_editor->updateSwitch(sw);
    QCOMPARE(links(sw), QList<Link>({ Link(0, x), Link(1, x), Link(1, c_out) }));

    // addSwitch() adds a link on port 1 without an action behind it. That is why the rebuild after
    // deleteSwitch() ends with the same three links as before.
    m_editor->addSwitch(sw, s);
    QVERIFY(links(sw).contains(Link(1, s)));

    // Removing a branch rebuilds the selected switch's branches from its actions.
    select(sw);
    m_editor->deleteSwitch(sw, s);
    QCOMPARE(links(sw), QList<Link>({ Link(0, x), Link(1, x), Link(1, c_out) }));
}

void TestSequenceGraphEditing::clearedSwitchGetsItsDefaultsBack()
{
    const QString s = insert(c_in, QStringLiteral("tightening"));
    const QString t = insert(s, QStringLiteral("message"));
    const QString sw = insert(s, QStringLiteral("switch"));
    m_editor->addSwitch(sw, s);

    // The actions are emptied first so that clearSwitches() starts from a record without any. It
    // then fills in the two defaults from the current chain: the successor t and the end. The
    // extra branch to s has no action and disappears.
    record(sw)->clearActions();
    m_editor->clearSwitches(sw);
    const QList<QSharedPointer<ActionData>> &actions = record(sw)->actionList();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0)->optionalData().value("output").toString(), t);
    QCOMPARE(actions.at(1)->optionalData().value("output").toString(), c_out);
    QCOMPARE(links(sw), QList<Link>({ Link(0, t), Link(1, t), Link(1, c_out) }));
}

void TestSequenceGraphEditing::deletingABranchRemovesItsLink()
{
    const QString s = insert(c_in, QStringLiteral("tightening"));
    const QString sw = insert(s, QStringLiteral("switch"));
    m_editor->addSwitch(sw, s);
    QVERIFY(links(sw).contains(Link(1, s)));

    // The branch goes even when the switch is not the selected step; the
    // branches of its actions and its chain link stay.
    select(s);
    m_editor->deleteSwitch(sw, s);
    // The switch is followed directly by the end, so its chain link and both default branches lead
    // to c_out and differ only in port. The link from s to the switch runs the other way from the
    // deleted branch and must not be mistaken for it.
    QCOMPARE(links(sw), QList<Link>({ Link(0, c_out), Link(1, c_out), Link(1, c_out) }));
    QCOMPARE(links(s), QList<Link>({ Link(0, sw) }));
}

void TestSequenceGraphEditing::exitLinkFollowsItsDestination_data()
{
    QTest::addColumn<bool>("setDestination");
    QTest::newRow("default destination") << false;
    QTest::newRow("destination in the main sequence") << true;
}

void TestSequenceGraphEditing::exitLinkFollowsItsDestination()
{
    QFETCH(bool, setDestination);
    const QString s = insert(c_in, QStringLiteral("tightening"));
    const QStringList sub = addSubSequenceWith(0);
    const QString exit = sub.last();
    QCOMPARE(record(exit)->type, QStringLiteral("subOut"));
    // Without a destination the exit leads to the end of the main sequence. With one, it leads to
    // the step whose id is stored there.
    if (setDestination)
        record(exit)->setNodeData(QStringLiteral("destination"), s);

    // Called twice on purpose: the second call must replace the exit's link and not add another
    // beside it.
    m_editor->updateLinkout(exit);
    m_editor->updateLinkout(exit);
    // The exit's one link takes the first free port: 1 for a step without links.
    QCOMPARE(links(exit), QList<Link>({ Link(1, setDestination ? s : c_out) }));
}

// ---- deletion -------------------------------------------------------------------

void TestSequenceGraphEditing::deletionJoinsNeighbours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("branchIntoIt");
    QTest::newRow("first") << 0 << false;
    QTest::newRow("middle") << 1 << false;
    QTest::newRow("last") << 2 << false;
    QTest::newRow("middle, target of a branch") << 1 << true;
}

void TestSequenceGraphEditing::deletionJoinsNeighbours()
{
    QFETCH(int, index);
    QFETCH(bool, branchIntoIt);
    const QString a = insert(c_in, QStringLiteral("tightening"));
    const QString b = insert(a, QStringLiteral("message"));
    const QString c = insert(b, QStringLiteral("userInput"));
    QStringList steps { a, b, c };
    const QString doomed = steps.at(index);
    // addSwitch() is used here just to make a port 1 link from a to the doomed step, although a is
    // not a switch. In that row b is reached twice from a, on ports 0 and 1, and both links must
    // go.
    if (branchIntoIt)
        m_editor->addSwitch(a, doomed);

    select(doomed);
    m_editor->deleteStep();
    steps.removeAt(index);
    QCOMPARE(chain(), QStringList({ c_in }) + steps + QStringList({ c_out }));
    QVERIFY(!record(doomed));
    QCOMPARE(linksInto({ doomed }), QStringList());
    // Start, end and the two remaining steps.
    QCOMPARE(records().size(), 4);
}

void TestSequenceGraphEditing::deletingASubSequenceRemovesEveryLinkIntoIt_data()
{
    QTest::addColumn<int>("branchTarget");
    // The number is an index into the four ids of the sub-sequence: 0 is the entry, 1 and 2 are
    // the steps, 3 is the exit.
    QTest::newRow("branch into the entry") << 0;
    QTest::newRow("branch into a step") << 1;
    QTest::newRow("branch into the last step") << 2;
    QTest::newRow("branch into the exit") << 3;
}

void TestSequenceGraphEditing::deletingASubSequenceRemovesEveryLinkIntoIt()
{
    QFETCH(int, branchTarget);
    const QString sw = insert(c_in, QStringLiteral("switch"));
    const QStringList sub = addSubSequenceWith(2);
    QCOMPARE(sub.size(), 4);
    const QStringList other = addSubSequenceWith(1);
    QCOMPARE(other.size(), 3);

    // A switch branch of the main sequence leads into the sub-sequence, and
    // the exit of another sub-sequence returns into it.
    record(sw)->actionList().at(0)->setData(QStringLiteral("output"), sub.at(branchTarget));
    m_editor->updateSwitch(sw);
    record(other.last())->setNodeData(QStringLiteral("destination"), sub.at(branchTarget));
    m_editor->updateLinkout(other.last());
    // The exit of the sub-sequence gets its link to the end as well, so its deletion also has to
    // deal with a link that leaves it. That one does not count among the links into it.
    m_editor->updateLinkout(sub.last());
    // Three chain links join the four steps, and two more come from outside: the switch branch and
    // the exit of the other sub-sequence.
    QCOMPARE(linksInto(sub).size(), 3 + 2);

    // Selecting the entry makes deleteStep() take the whole sub-sequence. The spy is created only
    // now, so it does not pick up signals from the setup.
    select(sub.first());
    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    m_editor->deleteStep();
    QVERIFY(!updated.isEmpty());

    for (const QString &id : sub) {
        QVERIFY2(!graph().getVertex(id.toUtf8()).valid, qPrintable(id));
        QVERIFY2(!record(id), qPrintable(id));
    }
    QCOMPARE(linksInto(sub), QStringList());
    // Everything else stays.
    QCOMPARE(chain(), QStringList({ c_in, sw, c_out }));
    QCOMPARE(chain(other.first()), other);
    // Start, end and the switch, plus the three records of the other sub-sequence: six in all.
    QCOMPARE(records().size(), 3 + other.size());
    // The ELSE branch leads to the end and not into the deleted steps, so it has to survive.
    QVERIFY(links(sw).contains(Link(1, c_out)));
}

void TestSequenceGraphEditing::exitIsDeletedOnlyWithItsSubSequence()
{
    const QStringList sub = addSubSequenceWith(1);
    // With the exit selected, deleteStep() changes nothing, as a sub-sequence without its exit
    // would have no defined end.
    select(sub.last());
    m_editor->deleteStep();
    QCOMPARE(chain(sub.first()), sub);
    QVERIFY(record(sub.last()));
}

void TestSequenceGraphEditing::subSequenceDeletionKeepsTheStartAndEnd()
{
    // A sub-sequence whose chain lost its exit and runs into the end.
    const QStringList sub = addSubSequenceWith(1);
    QCOMPARE(sub.size(), 3);
    // The port 0 link into the exit is swapped for one into c_out, so a walk from the entry
    // reaches the end of the main sequence. Deletion that follows the chain must stop there, or it
    // would remove the end together with the sub-sequence.
    graph().removeEdge(sub.at(1).toUtf8(), sub.at(2).toUtf8(), 0);
    graph().insertEdge(sub.at(1).toUtf8(), c_out.toUtf8(), 0);
    QCOMPARE(chain(sub.first()), QStringList({ sub.at(0), sub.at(1), c_out }));

    select(sub.first());
    m_editor->deleteStep();
    QVERIFY(!graph().getVertex(sub.at(0).toUtf8()).valid);
    QVERIFY(!graph().getVertex(sub.at(1).toUtf8()).valid);
    QCOMPARE(chain(), QStringList({ c_in, c_out }));
    QVERIFY(record(c_out));
    QCOMPARE(record(c_out)->type, c_out);
}

// ---- moves ----------------------------------------------------------------------

void TestSequenceGraphEditing::moves_data()
{
    QTest::addColumn<bool>("inSubSequence");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("up");
    // order lists, for each new position, the former index of the step standing there. For "middle
    // up" { 1, 0, 2 } means the middle step comes first, then the former first, then the last.
    // Rows with { 0, 1, 2 } are moves that would pass the head or the tail and are refused.
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("first up") << false << 0 << true << QList<int>({ 0, 1, 2 });
    QTest::newRow("last down") << false << 2 << false << QList<int>({ 0, 1, 2 });
    QTest::newRow("middle up") << false << 1 << true << QList<int>({ 1, 0, 2 });
    QTest::newRow("middle down") << false << 1 << false << QList<int>({ 0, 2, 1 });
    QTest::newRow("first down") << false << 0 << false << QList<int>({ 1, 0, 2 });
    QTest::newRow("last up") << false << 2 << true << QList<int>({ 0, 2, 1 });
    QTest::newRow("after the entry up") << true << 0 << true << QList<int>({ 0, 1, 2 });
    QTest::newRow("before the exit down") << true << 2 << false << QList<int>({ 0, 1, 2 });
    QTest::newRow("sub-sequence middle up") << true << 1 << true << QList<int>({ 1, 0, 2 });
}

void TestSequenceGraphEditing::moves()
{
    QFETCH(bool, inSubSequence);
    QFETCH(int, index);
    QFETCH(bool, up);
    QFETCH(QList<int>, order);

    QStringList steps;
    QString head = c_in;
    QString tail = c_out;
    if (inSubSequence) {
        const QStringList sub = addSubSequenceWith(3);
        head = sub.first();
        tail = sub.last();
        // Drops the entry and the exit, so that index means the same in both kinds of chain.
        steps = sub.mid(1, 3);
    } else {
        QString last = c_in;
        for (int i = 0; i < 3; ++i)
            steps << (last = insert(last, QStringLiteral("message")));
    }

    select(steps.at(index));
    if (up)
        m_editor->upStep();
    else
        m_editor->downStep();

    QStringList expected { head };
    for (int i : order)
        expected << steps.at(i);
    expected << tail;
    // Comparing from head to tail also catches a step that was lost, doubled or moved past either
    // end.
    QCOMPARE(chain(head), expected);
    for (const QString &id : steps)
        QCOMPARE(graph().getPreviousVertex(id.toUtf8(), 0).valid, true);
}

void TestSequenceGraphEditing::movesKeepBranchLinks()
{
    const QString a = insert(c_in, QStringLiteral("message"));
    const QString sw = insert(a, QStringLiteral("switch"));
    const QString b = insert(sw, QStringLiteral("message"));
    // The switch was created right before the end, so both default actions lead to c_out.
    // Inserting b afterwards changed only its port 0 link.
    const QList<Link> branches { Link(1, c_out), Link(1, c_out) };
    QCOMPARE(links(sw).mid(0, 2), branches);

    select(sw);
    m_editor->upStep();
    QCOMPARE(chain(), QStringList({ c_in, sw, a, b, c_out }));
    m_editor->downStep();
    m_editor->downStep();
    QCOMPARE(chain(), QStringList({ c_in, a, b, sw, c_out }));
    QList<Link> swLinks = links(sw);
    // After the last move the switch precedes the end, so its chain link has the same target as
    // its branches. A Link compares port and target together, so this removes the port 0 link
    // alone and leaves both branches on port 1.
    swLinks.removeAll(Link(0, c_out));
    QCOMPARE(swLinks, branches);
}

void TestSequenceGraphEditing::theStartStaysFirst()
{
    const QString a = insert(c_in, QStringLiteral("message"));
    const QString b = insert(a, QStringLiteral("message"));
    select(c_in);
    m_editor->downStep();
    m_editor->upStep();
    QCOMPARE(chain(), QStringList({ c_in, a, b, c_out }));
    // Nothing may lead into the start on port 0, which would happen if it had changed places with
    // a.
    QVERIFY(!graph().getPreviousVertex(c_in.toUtf8(), 0).valid);
}

void TestSequenceGraphEditing::theExitStaysLast()
{
    const QStringList sub = addSubSequenceWith(2);
    select(sub.last());
    m_editor->upStep();
    QCOMPARE(chain(sub.first()), sub);
    m_editor->downStep();
    QCOMPARE(chain(sub.first()), sub);
}

void TestSequenceGraphEditing::subSequenceEntryMovesItsColumn()
{
    const QStringList sub = addSubSequenceWith(1);
    NodeInfo *entry = record(sub.first());
    // Moving an entry changes the y of its record instead of its place in the chain. One step up
    // subtracts 1 and one step down adds 1, so two moves up and one down give 0, -2 and then -1.
    QCOMPARE(entry->y, 0.0);
    select(sub.first());

    QSignalSpy updated(m_editor.get(), &SequenceGraph::sigSequenceUpdated);
    m_editor->upStep();
    m_editor->upStep();
    QCOMPARE(entry->y, -2.0);
    // One signal per move; the count is read before downStep() adds its own.
    QCOMPARE(updated.count(), 2);
    m_editor->downStep();
    QCOMPARE(entry->y, -1.0);
    // The column moves as a whole: the chain is as it was.
    QCOMPARE(chain(sub.first()), sub);
    QCOMPARE(record(sub.last())->y, 0.0);
}

void TestSequenceGraphEditing::subSequencesTakeTheNextLevel()
{
    insert(c_in, QStringLiteral("tightening"));
    const QStringList first = addSubSequenceWith(0);
    const QStringList second = addSubSequenceWith(0);
    QCOMPARE(first.size(), 2);
    QCOMPARE(second.size(), 2);
    QCOMPARE(record(first.first())->level, 1);
    QCOMPARE(record(first.last())->level, 1);
    QCOMPARE(record(second.first())->level, 2);
    QCOMPARE(record(second.last())->level, 2);
    QCOMPARE(record(first.last())->type, QStringLiteral("subOut"));

    // One number for both ends, after the step inserted before.
    const QString entryName = qtTrId("Sequence_Sub_in").toUpper();
    // The tightening step took number 1, so the first sub-sequence shares 2 between its entry and
    // exit, and the second shares 3. Neither number is used twice by different sub-sequences.
    QCOMPARE(record(first.first())->label, entryName + QStringLiteral(" 2"));
    QCOMPARE(record(first.last())->label, qtTrId("Sequence_Sub_out").toUpper() + QStringLiteral(" 2"));
    QCOMPARE(record(second.first())->label, entryName + QStringLiteral(" 3"));
    QCOMPARE(chain().size(), 3);
}

void TestSequenceGraphEditing::fullGraphTakesNoSubSequence_data()
{
    QTest::addColumn<int>("placesLeft");
    QTest::newRow("graph full") << 0;
    QTest::newRow("room for the entry only") << 1;
}

void TestSequenceGraphEditing::fullGraphTakesNoSubSequence()
{
    QFETCH(int, placesLeft);
    // Stops placesLeft short of the capacity. With 1 the entry would still fit but the exit would
    // not, which is the case where a half-built sub-sequence could stay behind. The cast keeps the
    // comparison unsigned, like the graph's size.
    while (graph().size() < quint64(graph().capacity() - placesLeft))
        QVERIFY(!insertNode(c_in, QStringLiteral("message")).isEmpty());
    const QList<std::string> recordsBefore = records().keys();
    const int counterBefore = priv(*m_editor).m_stepEditing.stepCounter();

    StationTest::LogCapture log;
    m_editor->addSubSequence();
    QVERIFY(log.contains(QStringLiteral("ERROR: Graph is full")));
    // No half sub-sequence is left to be drawn or saved, and no number is used up.
    QCOMPARE(graph().size(), quint64(graph().capacity() - placesLeft));
    QCOMPARE(records().keys(), recordsBefore);
    // The counter must be unchanged, or the next successful step would skip a number.
    QCOMPARE(priv(*m_editor).m_stepEditing.stepCounter(), counterBefore);
}

// ---- duplication ----------------------------------------------------------------

void TestSequenceGraphEditing::cloneCopiesTheStep()
{
    const QString a = insert(c_in, QStringLiteral("tightening"));
    const QString b = insert(a, QStringLiteral("message"));
    NodeInfo *original = record(a);
    // Parameters, tools and actions are each given a value, as each has to be carried over to the
    // copy separately.
    original->setNodeData(QStringLiteral("sequenceType"), QStringLiteral("sequential"));
    original->setToolUsed(QStringLiteral("tools/tool"), QStringLiteral("Nutrunner 1"));
    original->createMultipleActions(QStringLiteral("Screw"), 2);

    select(a);
    m_editor->cloneStep();
    const QStringList ids = chain();
    QCOMPARE(ids.size(), 5);
    QCOMPARE(ids.at(1), a);
    QCOMPARE(ids.at(3), b);
    // The copy stands right after its original, so the chain reads start, a, copy, b, end.
    const QString copyId = ids.at(2);
    NodeInfo *copy = record(copyId);
    QVERIFY(copy);
    QCOMPARE(copy->id, copyId);
    QCOMPARE(copy->type, QStringLiteral("tightening"));
    // Steps a and b used numbers 1 and 2. The copy takes the next number and not that of its
    // original.
    QCOMPARE(copy->label, DAppData::getStepName("tightening").toUpper() + QStringLiteral(" 3"));
    QCOMPARE(copy->getNodeData().value("sequenceType").toString(), QStringLiteral("sequential"));
    QCOMPARE(copy->getToolsUsed().value("tools/tool").toString(), QStringLiteral("Nutrunner 1"));
    QCOMPARE(copy->actionList().size(), 2);
    QCOMPARE(copy->actionList().at(1)->label(), QStringLiteral("Screw-2"));
    // Copied actions need ids of their own, otherwise original and copy could not be told apart by
    // action id. The size check on the original shows that its actions were copied and not handed
    // over.
    QVERIFY(copy->actionList().at(0)->id() != original->actionList().at(0)->id());
    QCOMPARE(original->actionList().size(), 2);
}

void TestSequenceGraphEditing::cloneIsRefused_data()
{
    QTest::addColumn<QString>("selected");
    QTest::newRow("nothing selected") << QString();
    QTest::newRow("start") << c_in;
    QTest::newRow("end") << c_out;
    QTest::newRow("step not in the graph") << QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    // The last three rows hold a type name instead of an id. The test replaces it with the id of a
    // step it creates, since such ids are not known before the test runs.
    QTest::newRow("switch") << QStringLiteral("switch");
    QTest::newRow("sub-sequence entry") << QStringLiteral("subIn");
    QTest::newRow("sub-sequence exit") << QStringLiteral("subOut");
}

void TestSequenceGraphEditing::cloneIsRefused()
{
    QFETCH(QString, selected);
    const QString step = insert(c_in, QStringLiteral("tightening"));
    if (selected == QLatin1String("switch")) {
        selected = insert(step, QStringLiteral("switch"));
    } else if (selected.startsWith(QLatin1String("sub"))) {
        const QStringList sub = addSubSequenceWith(1);
        selected = selected == QLatin1String("subIn") ? sub.first() : sub.last();
    }
    const QList<std::string> recordsBefore = records().keys();
    const quint64 verticesBefore = graph().size();
    const QStringList before = chain();
    select(selected);
    m_editor->cloneStep();
    QCOMPARE(chain(), before);
    QCOMPARE(records().keys(), recordsBefore);
    QCOMPARE(graph().size(), verticesBefore);
}

void TestSequenceGraphEditing::toolbarFlags_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("movable");
    QTest::addColumn<bool>("clonable");
    QTest::newRow("no id") << QString() << false << false;
    QTest::newRow("start without record") << QStringLiteral("start") << false << false;
    QTest::newRow("end without record") << QStringLiteral("end") << false << false;
    // An id without a record is treated as movable and clonable, except for the start and the end,
    // which are recognised by their id alone.
    QTest::newRow("unknown id") << QStringLiteral("unknown") << true << true;
    QTest::newRow("sub-sequence exit") << QStringLiteral("subOut") << false << false;
    QTest::newRow("sub-sequence entry") << QStringLiteral("subIn") << true << false;
    QTest::newRow("switch") << QStringLiteral("switch") << true << false;
    QTest::newRow("tightening") << QStringLiteral("tightening") << true << true;
}

void TestSequenceGraphEditing::toolbarFlags()
{
    QFETCH(QString, kind);
    QFETCH(bool, movable);
    QFETCH(bool, clonable);

    QString id;
    if (kind == QLatin1String("start") || kind == QLatin1String("end")) {
        id = kind == QLatin1String("start") ? c_in : c_out;
        // take() removes the entry from the map before the record is destroyed, so no dangling
        // pointer stays behind for the editor to find.
        delete records().take(id.toStdString());
    } else if (kind == QLatin1String("unknown")) {
        id = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
    } else if (kind == QLatin1String("subIn") || kind == QLatin1String("subOut")) {
        const QStringList sub = addSubSequenceWith(0);
        id = kind == QLatin1String("subIn") ? sub.first() : sub.last();
    } else if (!kind.isEmpty()) {
        id = insert(c_in, kind);
    }
    // Capturing starts after the setup, so the counts below cover just the two calls that follow.
    StationTest::LogCapture log;
    QCOMPARE(m_editor->isMovable(id), movable);
    QCOMPARE(m_editor->isClonable(id), clonable);
    // A step without a record is named in the log; a step with one is not.
    const bool hasRecord = !id.isEmpty() && record(id);
    // Exactly one line is expected from each method for a missing record, and none for an empty
    // id, which is answered without a lookup being reported.
    QCOMPARE(log.count(QStringLiteral("isMovable - NodeInfo not found for UUID:")), !id.isEmpty() && !hasRecord ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("isClonable - NodeInfo not found for UUID:")), !id.isEmpty() && !hasRecord ? 1 : 0);
}

void TestSequenceGraphEditing::resetLeavesTheStartAndEndRecords()
{
    const QString a = insert(c_in, QStringLiteral("tightening"));
    // A QPointer turns null when its object is destroyed, so the end of the former records can be
    // observed without touching freed memory.
    QPointer<NodeInfo> old = record(a);
    QPointer<NodeInfo> oldStart = record(c_in);

    m_editor->resetNodeProperties();
    QCOMPARE(records().keys(), QList<std::string>({ c_in.toStdString(), c_out.toStdString() }));
    for (const QString &id : { c_in, c_out }) {
        QCOMPARE(record(id)->id, id);
        QCOMPARE(record(id)->type, id);
        QCOMPARE(record(id)->parent(), m_editor.get());
        QCOMPARE(record(id)->getSequence(), &priv(*m_editor).m_sequence);
    }
    QCOMPARE(record(c_in)->label, qtTrId("Sequence_Start"));
    QCOMPARE(record(c_out)->label, qtTrId("Sequence_End"));
    QVERIFY(record(c_in) != oldStart);
    // The step graph is not the reset's.
    QCOMPARE(chain(), QStringList({ c_in, a, c_out }));
    // The former records are released.
    QTRY_VERIFY(old.isNull());
    QTRY_VERIFY(oldStart.isNull());
}

// ---- the selected step ------------------------------------------------------------

void TestSequenceGraphEditing::selectedStepIsReadAtEachCall()
{
    const QString a = insert(c_in, QStringLiteral("tightening"));
    QCOMPARE(m_editor->getSelectedNodeUid(), QString());
    QVERIFY(!m_editor->getSelectedStepInfo());

    select(a);
    QCOMPARE(m_editor->getSelectedNodeUid(), a);
    QCOMPARE(m_editor->getSelectedStepInfo(), record(a));

    // The id of a is still stored here; without a drawn graph it must not be reported.
    m_graphKnown = false;
    QCOMPARE(m_editor->getSelectedNodeUid(), QString());
    QVERIFY(!m_editor->getSelectedStepInfo());

    // A selection that outlived its step gives no record, and says so.
    m_graphKnown = true;
    // deleteStep() removes the step but m_selected keeps its id, which gives exactly the stale
    // selection wanted here.
    m_editor->deleteStep();
    StationTest::LogCapture log;
    QVERIFY(!m_editor->getSelectedStepInfo());
    QVERIFY(log.contains(QStringLiteral("getSelectedStepInfo - NodeInfo not found for UUID:")));
}

void TestSequenceGraphEditing::selectedStepWrites_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("parameter") << QStringLiteral("data") << QStringLiteral("info") << QVariant(QStringLiteral("Check"));
    QTest::newRow("boolean parameter") << QStringLiteral("data") << QStringLiteral("continueOnNok") << QVariant(true);
    QTest::newRow("tool") << QStringLiteral("tool") << QStringLiteral("tools/tool") << QVariant(QStringLiteral("T1"));
    QTest::newRow("removal") << QStringLiteral("remove") << QStringLiteral("info") << QVariant();
}

void TestSequenceGraphEditing::selectedStepWrites()
{
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    const QString a = insert(c_in, QStringLiteral("tightening"));
    const QString b = insert(a, QStringLiteral("message"));
    // Written straight to the record, so that the removal row has a key to remove and the "info"
    // row a value to overwrite.
    record(a)->setNodeData(QStringLiteral("info"), QStringLiteral("Before"));
    select(a);

    Sequence &sequence = priv(*m_editor).m_sequence;
    if (operation == QLatin1String("data")) {
        m_editor->setSelectedStepInfoData(key, value);
        QCOMPARE(record(a)->getNodeData().value(key), value);
    } else if (operation == QLatin1String("tool")) {
        m_editor->setSelectedUsedTool(key, value);
        QCOMPARE(record(a)->getToolsUsed().value(key), value);
    } else {
        m_editor->removeSelectedStepInfoData(key);
        QVERIFY(!record(a)->getNodeData().contains(key));
    }
    // The removal row checks only the record, not the change state of the sequence.
    if (operation != QLatin1String("remove")) {
        // The write was measured against the sequence as it was opened.
        QVERIFY(sequence.lastComparison() > JsonTools::CeCdIgnored);
        QVERIFY(sequence.hasChangedSinceLoad());
    }
    // Only the selected step is written.
    QCOMPARE(record(b)->getNodeData().value(QStringLiteral("info")), QVariant());
    QVERIFY(record(b)->getToolsUsed().isEmpty());
}

void TestSequenceGraphEditing::writesWithoutSelectionChangeNothing()
{
    const QString a = insert(c_in, QStringLiteral("tightening"));
    record(a)->setNodeData(QStringLiteral("info"), QStringLiteral("Before"));
    // Two ways of having no selected step: a drawn graph with nothing selected, then a stored
    // selection without a drawn graph. In both, all three writes must leave the record alone.
    for (bool graphKnown : { true, false }) {
        m_graphKnown = graphKnown;
        select(graphKnown ? QString() : a);
        m_editor->setSelectedStepInfoData(QStringLiteral("info"), QStringLiteral("After"));
        m_editor->setSelectedUsedTool(QStringLiteral("tools/tool"), QStringLiteral("T1"));
        m_editor->removeSelectedStepInfoData(QStringLiteral("info"));
        QCOMPARE(record(a)->getNodeData().value(QStringLiteral("info")).toString(), QStringLiteral("Before"));
        QVERIFY(record(a)->getToolsUsed().isEmpty());
    }
}

void TestSequenceGraphEditing::stepLists_data()
{
    QTest::addColumn<QString>("stepType");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("graphKnown");
    // The short names stand for ids that exist only once the test has inserted its steps; the map
    // in stepLists() translates them.
    QTest::newRow("all") << QStringLiteral("all") << QStringList({ "in", "a", "b", "c", "out" }) << true;
    QTest::newRow("tightening") << QStringLiteral("tightening") << QStringList({ "a", "c" }) << true;
    QTest::newRow("message") << QStringLiteral("message") << QStringList({ "b" }) << true;
    QTest::newRow("no input polling") << QStringLiteral("inputPolling") << QStringList() << true;
    QTest::newRow("without the drawn graph") << QStringLiteral("all") << QStringList() << false;
}

void TestSequenceGraphEditing::stepLists()
{
    QFETCH(QString, stepType);
    QFETCH(QStringList, expected);
    QFETCH(bool, graphKnown);
    QMap<QString, QString> ids { { "in", c_in }, { "out", c_out } };
    ids["a"] = insert(c_in, QStringLiteral("tightening"));
    ids["b"] = insert(ids["a"], QStringLiteral("message"));
    ids["c"] = insert(ids["b"], QStringLiteral("tightening"));

    m_graphKnown = graphKnown;
    // The expected result maps each step id to its label. As it is a map, the order of the steps
    // in the chain plays no part in the comparison.
    QVariantMap wanted;
    for (const QString &name : expected)
        wanted.insert(ids[name], record(ids[name])->label);
    QCOMPARE(m_editor->getAllSteps(stepType), wanted);
    if (stepType == QLatin1String("all"))
        QCOMPARE(m_editor->getAllSteps(), wanted);
}

void TestSequenceGraphEditing::lastActionValuesAreKept()
{
    QCOMPARE(m_editor->getLastActionValues(), QVariantMap());
    m_editor->saveLastActionValues({ { "prog", 3 }, { "retries", 2 } });
    // Saving replaces the whole map and does not merge into it, so "retries" is gone afterwards
    // although the second call does not mention it.
    m_editor->saveLastActionValues({ { "prog", 4 } });
    QCOMPARE(m_editor->getLastActionValues(), QVariantMap({ { "prog", 4 } }));
}

void TestSequenceGraphEditing::externalLinksNameTheSelectedStep()
{
    const QString a = insert(c_in, QStringLiteral("message"));
    const QString b = insert(a, QStringLiteral("message"));
    const QVariantMap link { { "name", "manual.pdf" }, { "adress", "//srv/share" }, { "path", "docs" },
        { "type", "pdf" } };
    Sequence &sequence = priv(*m_editor).m_sequence;

    select(a);
    m_editor->addExternalLink(link);
    select(b);
    m_editor->addExternalLink(link);
    // The same link added from two steps is stored once, with both step ids listed in the order
    // they were added.
    QCOMPARE(sequence.getExertnalLinksMap().size(), 1);
    QCOMPARE(sequence.getExertnalLinksMap().first().value("stepIds").toStringList(), QStringList({ a, b }));

    // Deleting acts for the selected step, here b. The entry stays as long as another step still
    // uses it and disappears with the last one.
    m_editor->deleteExternalLink(QStringLiteral("manual.pdf"));
    QCOMPARE(sequence.getExertnalLinksMap().first().value("stepIds").toStringList(), QStringList({ a }));
    select(a);
    m_editor->deleteExternalLink(QStringLiteral("manual.pdf"));
    QVERIFY(sequence.getExertnalLinksMap().isEmpty());
}

void TestSequenceGraphEditing::externalLinkNeedsASelectedStep_data()
{
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("graphKnown");
    QTest::addColumn<QStringList>("logLines");
    QTest::newRow("no step selected") << true << true
        << QStringList({ "ERROR: no step is currently selected", "ERROR: selected step does not have an id" });
    QTest::newRow("no drawn graph") << true << false
        << QStringList({ "ERROR: CustomGraph object is invalid", "ERROR: selected step does not have an id" });
    QTest::newRow("no opened sequence") << false << true << QStringList({ "ERROR: no sequence is currently opened" });
}

void TestSequenceGraphEditing::externalLinkNeedsASelectedStep()
{
    QFETCH(bool, opened);
    QFETCH(bool, graphKnown);
    QFETCH(QStringList, logLines);
    const QString a = insert(c_in, QStringLiteral("message"));
    m_graphKnown = graphKnown;
    // Only the first row has an empty selection. The other two select a valid id, so the logged
    // error must come from the missing graph or the missing sequence.
    select(graphKnown && opened ? QString() : a);
    if (!opened) {
        // An editor that has not started or opened a sequence yet.
        m_editor = newEditor();
    }

    StationTest::LogCapture log;
    m_editor->addExternalLink({ { "name", "manual.pdf" }, { "path", "docs" } });
    for (const QString &line : logLines)
        QVERIFY2(log.contains(line), qPrintable(line));
    QVERIFY(priv(*m_editor).m_sequence.getExertnalLinksMap().isEmpty());
}

// Runs with a core application and no GUI, which is enough because the selection source stands in
// for the drawn graph. The moc file is included below because a class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestSequenceGraphEditing)
#include "tst_sequence_graph_editing.moc"
