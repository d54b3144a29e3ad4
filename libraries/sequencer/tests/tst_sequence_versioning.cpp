/*
 * Follows an edited sequence from its comparison to the archive on disk. checkChanges() grades the
 * difference from the reference, detectFileChanges() tells whether id, label or status moved, and
 * computeSaveDecision() turns both into a set of flags. applyVersionChanges() then carries the
 * flags out, and only after that is the archive saved, because the version is part of its file
 * name. Questions to the user are flags too, which the tests answer by changing the decision.
 * Deleting older archives is left to the caller.
 */
#include <access_management/access_control_manager.h>
#include <sequencer/model/sequence_files_model.h>
#include "sequence_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace SequenceFixture;

// How far an edited sequence is from its reference, what a save does to its
// version, and which archives a save writes, on real archives in a folder.
class TestSequenceVersioning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void newSequence();
    void minorPath();
    void majorPath();
    void statusOnly();
    void ignoredChanges();
    void identityChange();
    void applyCornerCases();
    void renameOntoAnExistingIdentity();
    void newSequenceUnderAnExistingIdentity();

private:
    QString directory() const { return m_temp.filePath(QStringLiteral("sequences")); }
    QString archive(const QString &name) const { return QDir(directory()).filePath(name); }
    //! Writes AB12_<version>_my-seq_T.seq through a new sequence, with \a minor written into it.
    void archiveAtVersion(int version, int minor = 0);
    //! Opens \a name into \a sequence and \a edited.
    void open(Sequence &sequence, EditedSequence &edited, const QString &name);
    // The result is not returned: tests read it from lastComparison(), so this must run after each
    // change and before a decision is computed.
    static void edit(Sequence &sequence, EditedSequence &edited) { sequence.checkChanges(edited.graph, edited.nodes, edited.workspace); }
    //! Applies \a decision and saves as the editor does, taking the previous archive's path first.
    static bool saveWith(Sequence &sequence, EditedSequence &edited, const SaveDecision &decision, QString *previous = nullptr);
    static QJsonObject generalObjectOf(const QString &path)
    {
        // The first entry of the "json" array is the object that holds id, version and
        // minorVersion.
        return inspectArchive(path).value(QStringLiteral("json")).toArray().at(0).toObject();
    }
    static void touch(const QString &path)
    {
        QFile file(path);
        // An empty file is enough where only archive names count. A failed QVERIFY in a helper
        // leaves only the helper by default; the calling test goes on, though it is marked as
        // failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Compares the eight flags one by one, so that an unexpected flag fails a test as much as a
    // missing one. A flag added to SaveDecision has to be added here too, or a difference in it
    // passes unnoticed.
    static bool equal(const SaveDecision &a, const SaveDecision &b)
    {
        return a.incrementMajor == b.incrementMajor && a.resetToOne == b.resetToOne && a.resetMinor == b.resetMinor
            && a.incrementMinor == b.incrementMinor && a.removePreviousFile == b.removePreviousFile
            && a.removeStack == b.removeStack && a.askMajorOrMinor == b.askMajorOrMinor
            && a.askRemoveStack == b.askRemoveStack;
    }

    QTemporaryDir m_temp;
};

void TestSequenceVersioning::initTestCase()
{
    QVERIFY(m_temp.isValid());
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    AccessControlManager::getInstance(QString())->loadEditorUser(QStringLiteral("alice"));
    QCOMPARE(AccessControlManager::getInstance(QString())->getUserName(), QStringLiteral("alice"));
}

void TestSequenceVersioning::init()
{
    // All tests use the same folder and check its full listing or the next free version, so
    // archives of an earlier test would change their results.
    QDir(directory()).removeRecursively();
    QVERIFY(QDir().mkpath(directory()));
    // Needed before each test because ignoredChanges() leaves another user loaded.
    AccessControlManager::getInstance(QString())->loadEditorUser(QStringLiteral("alice"));
}

// Saves in a staging folder and then moves the archive to the wanted name. With version 3, the
// file becomes AB12_3_my-seq_T.seq although the sequence was saved under a lower number; opening
// takes the version from the name. The id is given in lower case and the label with a space, and
// the name shows them as AB12 and my-seq.
void TestSequenceVersioning::archiveAtVersion(int version, int minor)
{
    Sequence sequence;
    EditedSequence edited;
    QDir().mkpath(m_temp.filePath(QStringLiteral("staging")));
    edited.newChain(sequence, m_temp.filePath(QStringLiteral("staging")), QStringLiteral("ab12"), QStringLiteral("My Seq"));
    sequence.incrementMajorVersion();
    QVERIFY(edited.save(sequence));
    const QString target = archive(QStringLiteral("AB12_%1_my-seq_T.seq").arg(version));
    // QFile::rename() does not replace an existing file, so a version can be created once per
    // test.
    QVERIFY(QFile::rename(sequence.fileInfos().filePath, target));
    if (minor > 0)
        QVERIFY(setArchivedMinorVersion(target, minor));
}

void TestSequenceVersioning::open(Sequence &sequence, EditedSequence &edited, const QString &name)
{
    SequenceFileInfos infos;
    QVERIFY(infos.setFilePath(archive(name)));
    DErrorInfo error;
    QVERIFY(sequence.setProject(directory(), infos, edited.graph, edited.nodes, error));
}

bool TestSequenceVersioning::saveWith(
    Sequence &sequence, EditedSequence &edited, const SaveDecision &decision, QString *previous)
{
    // Has to be read before the decision is applied and the save run, since those move the
    // sequence on to its new file name.
    if (previous)
        *previous = sequence.previousFileInfos().filePath;
    sequence.applyVersionChanges(decision);
    return edited.save(sequence);
}

void TestSequenceVersioning::newSequence()
{
    Sequence sequence;
    EditedSequence edited;
    edited.newChain(sequence, directory(), QStringLiteral("ab12"), QStringLiteral("My Seq"));
    QSignalSpy changes(&sequence, &Sequence::sigChangesOccurred);
    QSignalSpy version(&sequence, &Sequence::sigVersionChanged);

    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMajor);
    QCOMPARE(changes.count(), 1);
    QVERIFY(sequence.hasChangedSinceLoad());
    const FileChanges files = sequence.detectFileChanges();
    // A sequence never saved has no former name to differ from, so none of the three counts as
    // changed although id and label were just given.
    QVERIFY(!files.idChanged && !files.labelChanged && !files.statusChanged);

    const SaveDecision decision = sequence.computeSaveDecision(JsonTools::CeCdMajor, files, false);
    SaveDecision expected;
    // The first save raises the version to 1 by the major path; no separate flag exists for new
    // sequences.
    expected.incrementMajor = expected.resetMinor = true;
    QVERIFY(equal(decision, expected));
    sequence.applyVersionChanges(decision);
    QCOMPARE(sequence.fileInfos().version, 1);
    QCOMPARE(sequence.minorVersion(), 0);
    QVERIFY(sequence.versionAlreadyChanged());
    QCOMPARE(sequence.fileInfos().baseName, QStringLiteral("AB12_1_my-seq_T"));
    // One signal for the raised version and one for the reset minor version.
    QCOMPARE(version.count(), 2);

    QVERIFY(edited.save(sequence));
    const QJsonObject general = generalObjectOf(archive(QStringLiteral("AB12_1_my-seq_T.seq")));
    QCOMPARE(general.value(QStringLiteral("version")).toInt(), 1);
    // A minor version of 0 is left out of the archive instead of being written as 0.
    QVERIFY(!general.contains(QStringLiteral("minorVersion")));

    edited.node(QStringLiteral("{t1}"))->setNodeData(QStringLiteral("repeatAction"), true);
    // The comparison still runs against the state at the start, not against the last save, so it
    // stays major. The decision is empty all the same, since this session has already raised the
    // version.
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMajor);
    QVERIFY(equal(sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false), SaveDecision()));
}

void TestSequenceVersioning::minorPath()
{
    archiveAtVersion(3);
    Sequence sequence;
    EditedSequence edited;
    open(sequence, edited, QStringLiteral("AB12_3_my-seq_T.seq"));
    edited.node(QStringLiteral("{t1}"))->setNodeData(QStringLiteral("info"), QStringLiteral("check the seal"));
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMinor);
    // A minor difference is not decided by the code: the only flag set is the question, and the
    // answer goes into the same decision.
    SaveDecision ask;
    ask.askMajorOrMinor = true;
    SaveDecision decision = sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false);
    QVERIFY(equal(decision, ask));

    // The answer "minor".
    decision.askMajorOrMinor = false;
    decision.incrementMinor = true;
    QVERIFY(saveWith(sequence, edited, decision));
    QCOMPARE(sequence.getFullVersion(), QStringLiteral("3.1"));
    // The minor version does not appear in the file name, so 3.1 replaces the archive of 3. It is
    // found only inside, in minorVersion.
    QCOMPARE(sequence.fileInfos().baseName, QStringLiteral("AB12_3_my-seq_T"));
    QCOMPARE(generalObjectOf(archive(QStringLiteral("AB12_3_my-seq_T.seq"))).value(QStringLiteral("minorVersion")).toInt(), 1);

    edited.node(QStringLiteral("{t1}"))->setNodeData(QStringLiteral("info"), QStringLiteral("check it twice"));
    edit(sequence, edited);
    SaveDecision minor;
    minor.incrementMinor = true;
    // Once "minor" was answered, the next save raises it without asking. With the last argument
    // true the question is put again.
    QVERIFY(equal(sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false), minor));
    QVERIFY(equal(sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), true), ask));
    // Applied but not saved: the archive on disk still says 3.1 when it is opened again further
    // down.
    sequence.applyVersionChanges(minor);
    QCOMPARE(sequence.getFullVersion(), QStringLiteral("3.2"));

    // As it stands: once the minor version went up, a later major change raises nothing.
    edited.add(sequence, QStringLiteral("{extra}"), QStringLiteral("message"), QStringLiteral("late"));
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMajor);
    QVERIFY(equal(sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false), SaveDecision()));

    Sequence described;
    EditedSequence other;
    open(described, other, QStringLiteral("AB12_3_my-seq_T.seq"));
    described.setInfo(QStringLiteral("x"));
    edit(described, other);
    // The description of the sequence itself weighs as much as the info text of a node: both are
    // minor.
    QCOMPARE(described.lastComparison(), JsonTools::CeCdMinor);
}

void TestSequenceVersioning::majorPath()
{
    archiveAtVersion(3);
    Sequence sequence;
    EditedSequence edited;
    open(sequence, edited, QStringLiteral("AB12_3_my-seq_T.seq"));
    edited.add(sequence, QStringLiteral("{msg}"), QStringLiteral("message"), QStringLiteral("Hi"));
    edited.link(QStringLiteral("{t1}"), QStringLiteral("{msg}"), 1);
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMajor);
    // An added and linked node needs no question: the decision is used as computed, and the
    // version goes from 3 to 4.
    QVERIFY(saveWith(sequence, edited,
        sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false)));
    QCOMPARE(sequence.fileInfos().version, 4);
    QCOMPARE(sequence.minorVersion(), 0);
    QVERIFY(QFileInfo::exists(archive(QStringLiteral("AB12_4_my-seq_T.seq"))));
    // A major change writes a new archive beside the old one, which stays as it was opened.
    QVERIFY(QFileInfo::exists(archive(QStringLiteral("AB12_3_my-seq_T.seq"))));

    ActionData *action = edited.node(QStringLiteral("{t1}"))->getActionAtIndex(0);
    action->setData(QStringLiteral("tolerances"), QStringLiteral("1,2,3,4"));
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMajor);
    const SaveDecision none = sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false);
    // Another major change in the same session adds nothing, so the save below overwrites version
    // 4 and the folder keeps its two files.
    QVERIFY(equal(none, SaveDecision()));
    QVERIFY(saveWith(sequence, edited, none));
    QCOMPARE(QDir(directory()).entryList(QDir::Files, QDir::Name),
        (QStringList { "AB12_3_my-seq_T.seq", "AB12_4_my-seq_T.seq" }));

    // Asked again while closing and answered "major": the archive this opening
    // wrote is its own to replace, so the version stays one above the opened one.
    SaveDecision major = sequence.computeSaveDecision(JsonTools::CeCdMinor, sequence.detectFileChanges(), true);
    QVERIFY(major.askMajorOrMinor);
    major.askMajorOrMinor = false;
    major.incrementMajor = major.resetMinor = true;
    QVERIFY(saveWith(sequence, edited, major));
    // Still 4 and not 5, although incrementMajor was applied twice since opening version 3.
    QCOMPARE(sequence.fileInfos().version, 4);
    QCOMPARE(QDir(directory()).entryList(QDir::Files, QDir::Name),
        (QStringList { "AB12_3_my-seq_T.seq", "AB12_4_my-seq_T.seq" }));
}

void TestSequenceVersioning::statusOnly()
{
    archiveAtVersion(3);
    Sequence sequence;
    EditedSequence edited;
    open(sequence, edited, QStringLiteral("AB12_3_my-seq_T.seq"));
    // The status is the last part of the file name, so T to V means another file even though the
    // version does not move.
    sequence.setStatus(QStringLiteral("V"));
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMicro);
    const FileChanges files = sequence.detectFileChanges();
    QVERIFY(!files.idChanged && !files.labelChanged && files.statusChanged);
    SaveDecision expected;
    // Without this flag both AB12_3_my-seq_T.seq and AB12_3_my-seq_V.seq would remain, two
    // archives of one version.
    expected.removePreviousFile = true;
    const SaveDecision decision = sequence.computeSaveDecision(sequence.lastComparison(), files, false);
    QVERIFY(equal(decision, expected));

    QString previous;
    QVERIFY(saveWith(sequence, edited, decision, &previous));
    QVERIFY(!previous.isEmpty());
    // The flag is only advice to the caller: saving does not delete anything, so the test does it
    // with the path taken beforehand, after the new archive exists.
    QVERIFY(Sequence::deleteFile(previous));
    QCOMPARE(QDir(directory()).entryList(QDir::Files), QStringList { QStringLiteral("AB12_3_my-seq_V.seq") });
    // A full version without a minor part is written as "3", not "3.0".
    QCOMPARE(sequence.getFullVersion(), QStringLiteral("3"));
}

void TestSequenceVersioning::ignoredChanges()
{
    archiveAtVersion(3);
    // The archive was written while alice was loaded. Opening it as bob and changing nothing must
    // not count as a change.
    AccessControlManager::getInstance(QString())->loadEditorUser(QStringLiteral("bob"));
    Sequence sequence;
    EditedSequence edited;
    open(sequence, edited, QStringLiteral("AB12_3_my-seq_T.seq"));
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdIgnored);
    QVERIFY(!sequence.hasChangedSinceLoad());
    QVERIFY(equal(sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false), SaveDecision()));

    // The version number itself is no content either: 3 against 4 still compares as ignored,
    // otherwise each raise would cause the next one.
    sequence.incrementMajorVersion();
    edit(sequence, edited);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdIgnored);
}

void TestSequenceVersioning::identityChange()
{
    archiveAtVersion(5, 2);
    // The order of the two passes matters: the first keeps the archive of version 5, which the
    // second opens again and then removes.
    for (const bool removeStack : { false, true }) {
        Sequence sequence;
        EditedSequence edited;
        open(sequence, edited, QStringLiteral("AB12_5_my-seq_T.seq"));
        QCOMPARE(sequence.getFullVersion(), QStringLiteral("5.2"));
        sequence.setLabel(QStringLiteral("Other"));
        // The status changes together with the label. The new identity takes precedence, so
        // removePreviousFile is not set and the whole stack is asked about instead.
        sequence.setStatus(QStringLiteral("V"));
        edit(sequence, edited);
        const FileChanges files = sequence.detectFileChanges();
        QVERIFY(!files.idChanged && files.labelChanged);
        SaveDecision expected;
        expected.resetToOne = expected.resetMinor = expected.askRemoveStack = true;
        SaveDecision decision = sequence.computeSaveDecision(sequence.lastComparison(), files, false);
        QVERIFY(equal(decision, expected));

        QSignalSpy version(&sequence, &Sequence::sigVersionChanged);
        decision.removeStack = removeStack;
        QVERIFY(saveWith(sequence, edited, decision));
        QCOMPARE(version.count(), 2);
        QCOMPARE(sequence.fileInfos().version, 1);
        // The loaded version follows to 1, so the sequence counts as a new line and not as a step
        // back from 5.
        QCOMPARE(sequence.fileInfos().loadedVersion, 1);
        QCOMPARE(sequence.getFullVersion(), QStringLiteral("1"));
        // removeStack, too, is carried out by the caller. The id and label are passed in the form
        // they have in file names, and those of the former identity are meant.
        if (removeStack)
            sequence.deleteSequenceStack(directory(), QStringLiteral("AB12"), QStringLiteral("my-seq"));
        QCOMPARE(QFileInfo::exists(archive(QStringLiteral("AB12_5_my-seq_T.seq"))), !removeStack);
        QVERIFY(QFileInfo::exists(archive(QStringLiteral("AB12_1_other_V.seq"))));
        // Left in place, this archive would make the second pass start above 1, as
        // renameOntoAnExistingIdentity() shows.
        QVERIFY(Sequence::deleteFile(archive(QStringLiteral("AB12_1_other_V.seq"))));
    }
}

void TestSequenceVersioning::applyCornerCases()
{
    archiveAtVersion(3, 2);
    Sequence sequence;
    EditedSequence edited;
    open(sequence, edited, QStringLiteral("AB12_3_my-seq_T.seq"));
    QSignalSpy version(&sequence, &Sequence::sigVersionChanged);

    SaveDecision both;
    // The increment comes first and the reset last: 2 goes to 3 and then to 0. The other way round
    // would end at 1. Each of the two steps emits its own signal.
    both.incrementMinor = both.resetMinor = true;
    sequence.applyVersionChanges(both);
    QCOMPARE(sequence.minorVersion(), 0);
    QCOMPARE(version.count(), 2);

    Sequence other;
    EditedSequence otherEdited;
    open(other, otherEdited, QStringLiteral("AB12_3_my-seq_T.seq"));
    QSignalSpy otherVersion(&other, &Sequence::sigVersionChanged);
    SaveDecision reset;
    reset.resetMinor = true;
    other.applyVersionChanges(reset);
    QCOMPARE(other.minorVersion(), 0);
    // Resetting the minor version alone does not count as a raised version, so a later major
    // change can still raise it.
    QVERIFY(!other.versionAlreadyChanged());
    QCOMPARE(otherVersion.count(), 1);

    other.incrementMajorVersion();
    other.incrementMajorVersion();
    // Two raises have the effect of one: the result is tied to the loaded version, 3 + 1 = 4, and
    // not to the current one.
    QCOMPARE(other.fileInfos().version, other.fileInfos().loadedVersion + 1);
    // Read by name through the meta-object, which fails if the property is renamed or no longer
    // declared.
    QCOMPARE(other.property("versionAlreadyChanged").toBool(), true);
    Sequence fresh;
    fresh.newProject(m_temp.filePath(QStringLiteral("empty")));
    fresh.setId(QStringLiteral("zz"));
    fresh.setLabel(QStringLiteral("z"));
    // The project folder holds no archives of this identity, so the reset really gives 1.
    fresh.resetVersionToOne();
    QCOMPARE(fresh.fileInfos().version, 1);
    QCOMPARE(fresh.fileInfos().loadedVersion, 1);
}

void TestSequenceVersioning::renameOntoAnExistingIdentity()
{
    archiveAtVersion(3);
    // Three versions of the other identity, present by name only.
    for (const char *name : { "CD34_3_x_T.seq", "CD34_4_x_T.seq", "CD34_5_x_T.seq" })
        touch(archive(QLatin1String(name)));
    Sequence sequence;
    EditedSequence edited;
    open(sequence, edited, QStringLiteral("AB12_3_my-seq_T.seq"));
    sequence.setId(QStringLiteral("cd34"));
    sequence.setLabel(QStringLiteral("x"));
    edit(sequence, edited);
    SaveDecision decision = sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false);
    // The flag says reset to one, but how far it goes is settled when it is applied: the archives
    // in the folder are looked at then.
    QVERIFY(decision.resetToOne);
    QVERIFY(saveWith(sequence, edited, decision));
    // The highest existing version is 5, so the renamed sequence becomes 6 and does not overwrite
    // a foreign archive. Starting at 1 would also place it below versions 3 to 5.
    QCOMPARE(sequence.fileInfos().version, 6);
    QCOMPARE(sequence.fileInfos().loadedVersion, 6);
    QVERIFY(!QFileInfo::exists(archive(QStringLiteral("CD34_1_x_T.seq"))));

    // The limit of 3 counts per identity: CD34 has 3, 4, 5 and 6 and loses 3, while AB12 with its
    // single archive loses nothing.
    SequenceFilesModel::removeOldestSequenceVersions(directory(), 3);
    QCOMPARE(QDir(directory()).entryList(QDir::Files, QDir::Name),
        (QStringList { "AB12_3_my-seq_T.seq", "CD34_4_x_T.seq", "CD34_5_x_T.seq", "CD34_6_x_T.seq" }));
    QCOMPARE(generalObjectOf(archive(QStringLiteral("CD34_6_x_T.seq"))).value(QStringLiteral("id")).toString(),
        QStringLiteral("CD34"));

    // Without archives of the new identity, a rename still starts at 1.
    sequence.setLabel(QStringLiteral("fresh"));
    sequence.resetVersionToOne();
    QCOMPARE(sequence.fileInfos().version, 1);
}

void TestSequenceVersioning::newSequenceUnderAnExistingIdentity()
{
    for (int version = 1; version <= 3; ++version)
        touch(archive(QStringLiteral("AB12_%1_my-seq_T.seq").arg(version)));
    Sequence sequence;
    EditedSequence edited;
    edited.newChain(sequence, directory(), QStringLiteral("AB12"), QStringLiteral("My Seq"));
    edit(sequence, edited);
    QVERIFY(saveWith(sequence, edited,
        sequence.computeSaveDecision(sequence.lastComparison(), sequence.detectFileChanges(), false)));
    // A new sequence goes by the same rule as a rename: with versions 1 to 3 in the folder, the
    // first save becomes 4.
    QCOMPARE(sequence.fileInfos().baseName, QStringLiteral("AB12_4_my-seq_T"));
    // The prepared file was empty. A size of 0 shows that the save did not write over version 1.
    QCOMPARE(QFileInfo(archive(QStringLiteral("AB12_1_my-seq_T.seq"))).size(), 0);
}

QTEST_MAIN(TestSequenceVersioning)
#include "tst_sequence_versioning.moc"
