/*
 * Saves and opens sequences on real files in a temporary directory, then checks the archive bytes
 * and listing, the rebuilt graph and nodes, and the error reported. Save tests fill a Sequence and
 * an EditedSequence through prepareSavedSequence(), call save and read the result with
 * inspectArchive(). Open tests write a hand-made archive, hand its path to setProject() through
 * infosOf(), and look at the graph, the node map and the DErrorInfo. The sequences folder is
 * emptied before each test, so exact file listings hold. The rest of the temporary directory lasts
 * for the whole run.
 */
#include <utilities/kernel/d_error_registry.h>
#include <test_support/log_capture.h>
#include "sequence_fixture.h"
#include <sequencer/sequencer_errors.h>
#include "working_directory_sentinel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace SequenceFixture;

// sequence.json and the .seq archive: what saveFile() writes, read back with
// python3's zipfile, and what setProject() makes of real and crafted archives.
class TestSequenceArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by itself: initTestCase() runs once before the first test, init()
    // before each test function and each data row, cleanupTestCase() once at the end. A slot with
    // the suffix _data supplies the rows for the test of the same name.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void savePacksReferencedFilesStored();
    void generalObjectAndNodes();
    void messageStepGetsItsDefaultsOnSave();
    void roundTrip();
    void roundTripKeepsStepKeys();
    void readerToleratesOddDocuments();
    void reopeningReadsOnlyTheNewFilesGeneralData();
    void openErrors_data();
    void openErrors();
    void registeredTexts();
    void craftedUuidTouchesNothingOutside();
    void entriesThatClimbOutAreSkipped();
    void saveWithoutFolderFailsAndKeepsThePrevious();
    void failedSaveKeepsTheArchiveOfTheSameName();
    void identityThatDoesNotReadBackIsNotSaved();
    void saveWithoutZipWritesOnlyTheDefinition();
    void deleteSequenceStackComparesParts();

private:
    QString sequencesDirectory() const { return m_temp.filePath(QStringLiteral("sequences")); }
    //! The new project AB12 / my-seq-1 with the chain and the picture a.png in T1's media.
    void prepareSavedSequence(Sequence &sequence, EditedSequence &edited);
    QString fixture(const QString &name, const QJsonArray &entries);
    static QJsonArray validDocument(const QString &uuid, const QString &formatVersion);
    static SequenceFileInfos infosOf(const QString &path);

    // Deleted with its contents when the test object is destroyed. Besides the sequences folder it
    // holds a.png and, once failedSaveKeepsTheArchiveOfTheSameName() has run, a templates folder;
    // init() clears neither.
    QTemporaryDir m_temp;
    // Folder returned by keepWorkingDirectoriesIn(). craftedUuidTouchesNothingOutside() expects to
    // find its keep.txt still empty.
    QString m_sentinel;
};

void TestSequenceArchive::initTestCase()
{
    // Done before any test builds a Sequence. If the check on the result fails, Qt Test runs none
    // of the test functions.
    m_sentinel = keepWorkingDirectoriesIn(m_temp);
    QVERIFY(!m_sentinel.isEmpty());
    // One registration serves the whole run; registeredTexts() depends on it for the text of
    // SEQ_002.
    SequencerErrors::registerAll();
}

void TestSequenceArchive::cleanupTestCase()
{
    QDir(m_sentinel).removeRecursively();
}

void TestSequenceArchive::init()
{
    // On the first run there is no such folder yet, and removing it then does nothing. Several
    // tests compare the full file list of this folder, so an archive left by an earlier test would
    // break them.
    QDir(sequencesDirectory()).removeRecursively();
    QVERIFY(QDir().mkpath(sequencesDirectory()));
}

// Despite the name, nothing is saved here: the caller still has to call save. A failing QVERIFY or
// QCOMPARE returns from this helper alone, so the calling test is marked as failed but carries on
// with a half-prepared sequence.
void TestSequenceArchive::prepareSavedSequence(Sequence &sequence, EditedSequence &edited)
{
    edited.newChain(sequence, sequencesDirectory(), QStringLiteral("ab12"), QStringLiteral("My Seq 1"));
    // Brings the version to 1, which then shows up in the archive name, in the general object and
    // in loadedVersion.
    sequence.incrementMajorVersion();

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString source = m_temp.filePath(QStringLiteral("a.png"));
    QVERIFY(image.save(source));
    QCOMPARE(sequence.addMediaFile(source), QStringLiteral("a.png"));
    // Written straight into the media folder with no node naming it, so saving must leave it out
    // of the archive and log it as unwanted.
    QVERIFY(image.save(sequence.unpackedMediaDirectoryPath() + QStringLiteral("/b.png")));
    // This reference is what gets a.png packed: the files to pack are collected from the nodes,
    // not from the folder listing.
    edited.node(QStringLiteral("{t1}"))->setMediaDataFromJson(QJsonObject { { QStringLiteral("media"),
        QJsonObject { { QStringLiteral("type"), QStringLiteral("image") }, { QStringLiteral("source"), QStringLiteral("a.png") } } } });
}

void TestSequenceArchive::savePacksReferencedFilesStored()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);
    QSignalSpy saved(&sequence, &Sequence::sigSequenceSaved);

    QVERIFY(edited.save(sequence));
    QCOMPARE(saved.count(), 1);
    const QString archive = sequence.fileInfos().filePath;
    // The name joins id, version, label and status with underscores. The id "ab12" has become AB12
    // and the label "My Seq 1" has become my-seq-1.
    QCOMPARE(archive, QDir(sequencesDirectory()).filePath(QStringLiteral("AB12_1_my-seq-1_T.seq")));
    // A successful save also moves the previous file infos on to the new archive; the failure
    // tests below check that they stay put otherwise.
    QCOMPARE(sequence.previousFileInfos().filePath, archive);
    QCOMPARE(sequence.previousFileInfos().loadedVersion, 1);

    const QJsonObject contents = inspectArchive(archive);
    QVERIFY(contents.value(QStringLiteral("gapIsZero")).toBool());
    // The order counts: definition first, then the folder entry, then its file. b.png is missing
    // because no node refers to it.
    QCOMPARE(contents.value(QStringLiteral("entries")).toArray(),
        (QJsonArray { QJsonArray { "sequence.json", 0 }, QJsonArray { "media/", 0 }, QJsonArray { "media/a.png", 0 } }));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // the comparison.
    QCOMPARE(QDir(sequencesDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(archive).fileName() });
}

void TestSequenceArchive::generalObjectAndNodes()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);
    // Must exist before the save, because the message about b.png is logged while saving.
    StationTest::LogCapture log;
    QVERIFY(edited.save(sequence));
    QVERIFY(log.contains(QStringLiteral("contains unwanted files: b.png")));
    const QJsonObject contents = inspectArchive(sequence.fileInfos().filePath);
    // Every object of the text as written, nested ones too, has its keys in ascending order.
    QVERIFY(contents.value(QStringLiteral("keysSorted")).toBool());
    const QJsonArray document = contents.value(QStringLiteral("json")).toArray();
    // The general object plus the three chain nodes {in}, {t1} and {out}, in that order; the
    // indexes used below rely on it.
    QCOMPARE(document.size(), 4);

    const QJsonObject general = document.at(0).toObject();
    QCOMPARE(general.value(QStringLiteral("type")).toString(), QStringLiteral("tab"));
    QCOMPARE(general.value(QStringLiteral("formatVersion")).toString(), QStringLiteral("VelmarSequenceGeneralObjectV2"));
    QCOMPARE(general.value(QStringLiteral("disabled")), QJsonValue(false));
    QCOMPARE(general.value(QStringLiteral("id")).toString(), QStringLiteral("AB12"));
    QCOMPARE(general.value(QStringLiteral("label")).toString(), QStringLiteral("my-seq-1"));
    QCOMPARE(general.value(QStringLiteral("uuid")).toString(), sequence.uuid());
    QCOMPARE(general.value(QStringLiteral("version")).toInt(), 1);
    // Only the major version goes into the document, under the key "version".
    QVERIFY(!general.contains(QStringLiteral("minorVersion")));
    // Lists what the nodes refer to, with its type, so b.png is absent here as well.
    QCOMPARE(general.value(QStringLiteral("media")).toArray(),
        (QJsonArray { QJsonObject { { "source", "a.png" }, { "type", "image" } } }));
    QCOMPARE(general.value(QStringLiteral("stepsTable")).toArray().size(), 1);

    const QJsonObject linkIn = document.at(1).toObject();
    // Each wire holds the target's id and, as "w", the output index by which getNextVertex() finds
    // it after loading.
    QCOMPARE(linkIn.value(QStringLiteral("wires")).toArray(), (QJsonArray { QJsonObject { { "id", "{t1}" }, { "w", 0 } } }));
    // Link nodes leave these keys out altogether, whereas {t1} below writes its tools even when
    // all three are empty strings.
    for (const char *absent : { "tools", "actions", "mediaData" })
        QVERIFY2(!linkIn.contains(QLatin1String(absent)), absent);

    const QJsonObject t1 = document.at(2).toObject();
    QCOMPARE(t1.value(QStringLiteral("tools")).toObject(),
        (QJsonObject { { "bitSocket", "" }, { "positioning", "" }, { "tool", "" } }));
    QCOMPARE(t1.value(QStringLiteral("actions")).toArray().size(), 2);
    QVERIFY(t1.contains(QStringLiteral("mediaData")));
}

// Covers what saving changes in a message step. The value 5 set for the timeout is written as
// 5000, and a step without actions gets one labelled "OK". Reading reverses the factor of 1000, as
// roundTripKeepsStepKeys() shows.
void TestSequenceArchive::messageStepGetsItsDefaultsOnSave()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);
    QVERIFY(edited.save(sequence));

    NodeInfo *message = edited.add(sequence, QStringLiteral("{msg}"), QStringLiteral("message"), QStringLiteral("Hi"));
    message->setNodeData(QStringLiteral("timeout"), 5);
    edited.link(QStringLiteral("{t1}"), QStringLiteral("{msg}"), 1);
    // The identity is unchanged since the first save, so this one replaces the archive of the same
    // name.
    QVERIFY(edited.save(sequence));

    const QJsonArray document = inspectArchive(sequence.fileInfos().filePath).value(QStringLiteral("json")).toArray();
    // Index 4 is the fifth element: general object, {in}, {t1}, {out}, then the message added
    // last.
    const QJsonObject written = document.at(4).toObject();
    QCOMPARE(written.value(QStringLiteral("timeout")).toInt(), 5000);
    const QJsonArray actions = written.value(QStringLiteral("actions")).toArray();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.at(0).toObject().value(QStringLiteral("label")).toString(), QStringLiteral("OK"));
}

void TestSequenceArchive::roundTrip()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);
    sequence.setInfo(QStringLiteral("left door"));
    QVERIFY(edited.save(sequence));
    const QString archive = sequence.fileInfos().filePath;
    // Taken from the archive, not from memory, so the comparison at the end covers both the
    // writing and the reading side.
    const QJsonArray saved = inspectArchive(archive).value(QStringLiteral("json")).toArray();

    // A second Sequence with its own graph and node map, so nothing can be carried over from the
    // one that saved.
    Sequence opened;
    EditedSequence read;
    DErrorInfo error;
    QVERIFY(opened.setProject(sequencesDirectory(), infosOf(archive), read.graph, read.nodes, error));
    QVERIFY(!error.isValid());
    QCOMPARE(opened.uuid(), sequence.uuid());
    QCOMPARE(opened.info(), QStringLiteral("left door"));
    QCOMPARE(opened.fileInfos().loadedVersion, 1);
    // Both objects carry the same uuid and are alive together, yet each needs its own folder;
    // sharing one would let the second overwrite or remove the first one's files.
    QVERIFY(opened.unpackedSequenceDirectoryPath() != sequence.unpackedSequenceDirectoryPath());
    QVERIFY(QFileInfo::exists(opened.unpackedMediaDirectoryPath() + QStringLiteral("/a.png")));

    // QCOMPARE needs the same type on both sides, hence the cast. Three vertices for four document
    // entries, as the general object is not one of them.
    QCOMPARE(read.graph.size(), quint64(3));
    QCOMPARE(read.graph.vertices().at(0).id, QByteArray("{in}"));
    QCOMPARE(read.graph.vertices().at(2).id, QByteArray("{out}"));
    QCOMPARE(read.graph.getNextVertex("{in}", 0).id, QByteArray("{t1}"));
    NodeInfo *t1 = read.node(QStringLiteral("{t1}"));
    QVERIFY(t1);
    // Ownership has to be set explicitly: an object without a parent that is handed to a QML
    // engine otherwise passes to the engine, which may delete it while the node map still points
    // to it.
    QCOMPARE(QQmlEngine::objectOwnership(t1), QQmlEngine::CppOwnership);
    {
        // Handed to QML and let go there: the engine's collector must not take it.
        QQmlEngine engine;
        const QPointer<NodeInfo> guard(t1);
        engine.newQObject(t1);
        engine.collectGarbage();
        // Deferred deletions are flushed by hand because no event loop runs here. Without this, a
        // pending deletion would not show in the guard yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
    }
    QCOMPARE(t1->getJsonActions(), edited.node(QStringLiteral("{t1}"))->getJsonActions());
    // The general object is kept in the map, never as a vertex.
    QVERIFY(read.node(QStringLiteral("AB12")));

    QStringList referenced;
    // Strictest check of the round trip: writing the opened sequence again must give the saved
    // document, with the same order, keys and values. The call also fills referenced with the
    // media files it met.
    QCOMPARE(opened.generateJsonFile(read.graph, read.nodes, read.workspace, referenced), saved);
    QCOMPARE(referenced, QStringList { QStringLiteral("a.png") });
}

void TestSequenceArchive::roundTripKeepsStepKeys()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);

    // Steps whose actions live as text in the node data beside steps that keep
    // action objects: opened again, the sequence writes the same document.
    NodeInfo *picking = edited.add(sequence, QStringLiteral("{p1}"), QStringLiteral("picking"), QStringLiteral("P1"));
    picking->setNodeData(QStringLiteral("onDuration"), QStringLiteral("3"));
    picking->setNodeData(QStringLiteral("channel"), QStringLiteral("2"));
    // The actions are set as compact JSON text, not through createAction() as for the message step
    // below. After reopening, getActions() must still find the one action.
    picking->setNodeData(QStringLiteral("actions"),
        QJsonDocument(QJsonArray { QJsonObject { { "id", "{pa}" }, { "label", "box" }, { "canDelete", false } } })
            .toJson(QJsonDocument::Compact));
    NodeInfo *message = edited.add(sequence, QStringLiteral("{m1}"), QStringLiteral("message"), QStringLiteral("M1"));
    message->setNodeData(QStringLiteral("timeout"), 5);
    message->createAction(QVariantMap { { "id", "{ma}" }, { "label", "OK" }, { "canDuplicate", false } });
    NodeInfo *input = edited.add(sequence, QStringLiteral("{d1}"), QStringLiteral("digitalInput"), QStringLiteral("D1"));
    input->setNodeData(QStringLiteral("combination"), QStringLiteral("1,0"));
    input->setNodeData(QStringLiteral("nonBlocking"), true);
    // {t1} already has two actions from the chain, so this one becomes index 2, which is where it
    // is looked up after reopening.
    edited.node(QStringLiteral("{t1}"))->createAction(
        QVariantMap { { "id", "{ta}" }, { "label", "A-3" }, { "prog", 4 }, { "coord", "1,2,3,4" } });
    edited.link(QStringLiteral("{t1}"), QStringLiteral("{p1}"));
    edited.link(QStringLiteral("{p1}"), QStringLiteral("{m1}"));
    edited.link(QStringLiteral("{m1}"), QStringLiteral("{d1}"));
    QVERIFY(edited.save(sequence));
    const QJsonArray saved = inspectArchive(sequence.fileInfos().filePath).value(QStringLiteral("json")).toArray();

    Sequence opened;
    EditedSequence read;
    DErrorInfo error;
    QVERIFY(opened.setProject(sequencesDirectory(), infosOf(sequence.fileInfos().filePath), read.graph, read.nodes, error));
    QStringList referenced;
    const QJsonArray again = opened.generateJsonFile(read.graph, read.nodes, read.workspace, referenced);
    QCOMPARE(again, saved);
    QCOMPARE(read.node(QStringLiteral("{p1}"))->getActions()->length(), 1);
    // The file holds 5000; reading divides it back to 5. If only one direction converted, each
    // save and open would change the timeout.
    QCOMPARE(read.node(QStringLiteral("{m1}"))->getNodeValue(QStringLiteral("timeout"), QVariant()).toInt(), 5);
    QCOMPARE(read.node(QStringLiteral("{t1}"))->getActionAtIndex(2)->optionalData().value(QStringLiteral("prog")).toInt(), 4);
    QCOMPARE(again.size(), saved.size());
}

// The reader accepts nodes in any order and goes on after an element that is not an object. Only a
// "tab" entry with a uuid and a format version counts as the general object here; {b} has neither
// and becomes a vertex.
void TestSequenceArchive::readerToleratesOddDocuments()
{
    // The general object comes last, a number sits in between, a wire leads
    // to a later node and one to no node, and a "tab" without uuid is a step.
    const QJsonArray document {
        QJsonObject { { "id", "{a}" }, { "type", "link in" }, { "label", "a" },
            { "wires", QJsonArray { QJsonObject { { "id", "{b}" } }, QJsonObject { { "id", "{none}" }, { "w", 1 } } } } },
        2,
        QJsonObject { { "id", "{b}" }, { "type", "tab" }, { "label", "b" } },
        QJsonObject { { "id", "G1" }, { "type", "tab" }, { "label", "x" }, { "uuid", QUuid::createUuid().toString() },
            { "formatVersion", "VelmarSequenceGeneralObjectV1" } },
    };
    QJsonArray entries;
    entries.append(QJsonArray { "sequence.json", QString::fromUtf8(QJsonDocument(document).toJson()) });
    const QString path = fixture(QStringLiteral("G1_1_x_T.seq"), entries);
    Sequence sequence;
    EditedSequence read;
    DErrorInfo error;
    StationTest::LogCapture log;
    QVERIFY2(sequence.setProject(sequencesDirectory(), infosOf(path), read.graph, read.nodes, error),
        qPrintable(error.code()));
    // The stray 2 is logged and skipped; opening still succeeds.
    QVERIFY(log.contains(QStringLiteral("ERROR: Unmanaged sequence element type : 2")));
    QCOMPARE(read.graph.size(), quint64(2));
    // The wire to {b} has no "w" and is taken as output 0. Its target comes later in the array, so
    // wires can't be resolved in the same step that reads their node.
    QCOMPARE(read.graph.getNextVertex("{a}", 0).id, QByteArray("{b}"));
    // The wire to {none} names no node, so output 1 leads to an invalid vertex and not to an
    // error.
    QVERIFY(!read.graph.getNextVertex("{a}", 1).valid);

    QStringList referenced;
    const QJsonArray written = sequence.generateJsonFile(read.graph, read.nodes, read.workspace, referenced);
    // Writing puts the general object first although it was read last, and the stray number is
    // gone: {a} is at index 1 and {b} at 2.
    const QJsonObject tab = written.at(2).toObject();
    QCOMPARE(tab.value(QStringLiteral("type")).toString(), QStringLiteral("tab"));
    for (const char *absent : { "tools", "actions", "mediaData" })
        QVERIFY2(!tab.contains(QLatin1String(absent)), absent);
}

void TestSequenceArchive::reopeningReadsOnlyTheNewFilesGeneralData()
{
    // The sequencer opens every run's file into one Sequence object.
    const auto document = [](const QString &tool, const QStringList &stepTypes) {
        // The tool name serves both as a label in the tools table and as a parameter key, so a
        // value left over from the first file would be seen in either.
        QJsonArray nodes { QJsonObject { { "id", "G1" }, { "type", "tab" }, { "label", "x" },
            { "uuid", QUuid::createUuid().toString() }, { "formatVersion", "VelmarSequenceGeneralObjectV1" },
            { "toolsTable", QJsonArray { QJsonObject { { "label", tool } } } },
            { "parameters", QJsonObject { { tool, 1 } } } } };
        for (const QString &type : stepTypes)
            nodes.append(QJsonObject { { "id", type }, { "type", type }, { "label", type } });
        QJsonArray entries;
        entries.append(QJsonArray { "sequence.json", QString::fromUtf8(QJsonDocument(nodes).toJson()) });
        return entries;
    };
    const QString first = fixture(QStringLiteral("G1_1_x_T.seq"),
        document(QStringLiteral("T1"), { QStringLiteral("tightening"), QStringLiteral("message"), QStringLiteral("tightening") }));
    const QString second = fixture(QStringLiteral("G2_1_y_T.seq"), document(QStringLiteral("T2"), { QStringLiteral("photoInput") }));

    Sequence sequence;
    EditedSequence read;
    DErrorInfo error;
    QVERIFY(sequence.setProject(sequencesDirectory(), infosOf(first), read.graph, read.nodes, error));
    // Each type is listed once, in order of first appearance: tightening, message, tightening
    // gives two entries. jsonArray() still counts all three steps and the general object, which
    // makes 4.
    QCOMPARE(sequence.stepTypes(), (QStringList { QStringLiteral("tightening"), QStringLiteral("message") }));
    QCOMPARE(sequence.jsonArray().size(), 4);

    // Same Sequence, graph and node map as before, without clearing in between: setProject()
    // itself has to replace the data. Appending would leave T1 and the old step types in the
    // lists.
    QVERIFY(sequence.setProject(sequencesDirectory(), infosOf(second), read.graph, read.nodes, error));
    QCOMPARE(sequence.stepTypes(), QStringList { QStringLiteral("photoInput") });
    QCOMPARE(sequence.toolsTable(), (QList<QVariantMap> { QVariantMap { { QStringLiteral("label"), QStringLiteral("T2") } } }));
    QCOMPARE(sequence.parameters(), (QVariantMap { { QStringLiteral("T2"), 1 } }));

    sequence.clearSequenceData();
    QVERIFY(sequence.stepTypes().isEmpty());
    QVERIFY(sequence.toolsTable().isEmpty());
}

// Returns an empty string when the archive can't be written. craftedUuidTouchesNothingOutside()
// checks for that first, because it expects opening to fail anyway.
QString TestSequenceArchive::fixture(const QString &name, const QJsonArray &entries)
{
    const QString path = QDir(sequencesDirectory()).filePath(name);
    if (!writeArchive(path, entries))
        return QString();
    return path;
}

// Smallest document used here: a general object without id and one unconnected node, so a
// successful open gives a graph of size 1. The two parameters are the values the callers vary.
QJsonArray TestSequenceArchive::validDocument(const QString &uuid, const QString &formatVersion)
{
    return QJsonArray {
        QJsonObject { { "type", "tab" }, { "label", "x" }, { "uuid", uuid }, { "formatVersion", formatVersion } },
        QJsonObject { { "id", "{in}" }, { "type", "link in" }, { "label", "in" }, { "wires", QJsonArray {} } },
    };
}

// Only the path is handed over; the tests give setProject() nothing else about the file.
SequenceFileInfos TestSequenceArchive::infosOf(const QString &path)
{
    SequenceFileInfos infos;
    infos.setFilePath(path);
    return infos;
}

void TestSequenceArchive::openErrors_data()
{
    const auto json = [](const QJsonArray &document) {
        return QString::fromUtf8(QJsonDocument(document).toJson());
    };
    const QString uuid = QUuid::createUuid().toString();
    QTest::addColumn<QJsonArray>("entries");
    QTest::addColumn<QString>("code");
    // An empty entry list is the signal for openErrors() to write a plain text file in place of an
    // archive.
    QTest::newRow("not a zip") << QJsonArray() << SequencerErrors::SEQ_001;
    QTest::newRow("no definition") << QJsonArray { QJsonArray { "media/a.png", "x" } } << SequencerErrors::SEQ_002;
    QTest::newRow("invalid json") << QJsonArray { QJsonArray { "sequence.json", "[{" } } << SequencerErrors::SEQ_003;
    QTest::newRow("format too recent")
        << QJsonArray { QJsonArray { "sequence.json", json(validDocument(uuid, "VelmarSequenceGeneralObjectV3")) } }
        << SequencerErrors::SEQ_007;
    // "V2a" is not taken for a newer version, unlike "V3" above: the object is not recognised as a
    // general object at all, so the error is SEQ_005 and not SEQ_007.
    QTest::newRow("no general object")
        << QJsonArray { QJsonArray { "sequence.json", json(validDocument(uuid, "VelmarSequenceGeneralObjectV2a")) } }
        << SequencerErrors::SEQ_005;
    // Valid JSON, so it passes the parsing step behind SEQ_003 and fails only for lack of a
    // general object.
    QTest::newRow("empty array") << QJsonArray { QJsonArray { "sequence.json", "[]" } } << SequencerErrors::SEQ_005;
}

void TestSequenceArchive::openErrors()
{
    QFETCH(QJsonArray, entries);
    QFETCH(QString, code);
    QString path = QDir(sequencesDirectory()).filePath(QStringLiteral("CD34_2_door_T.seq"));
    if (entries.isEmpty()) {
        // Goes out of scope at the end of this branch, which closes and flushes the file before
        // setProject() opens it.
        QFile plain(path);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("this is no archive");
    } else {
        QVERIFY(writeArchive(path, entries));
    }

    Sequence sequence;
    EditedSequence read;
    DErrorInfo error;
    QVERIFY(!sequence.setProject(sequencesDirectory(), infosOf(path), read.graph, read.nodes, error));
    QCOMPARE(error.code(), code);
    // The error carries the file name without folder and extension as its only parameter.
    QCOMPARE(error.params(), QStringList { QStringLiteral("CD34_2_door_T") });
    // A failed open must leave no vertices behind, also where the definition was read far enough
    // to contain nodes.
    QVERIFY(read.graph.empty());
}

void TestSequenceArchive::registeredTexts()
{
    const DErrorInfo missing(SequencerErrors::SEQ_002, {}, __FILE__, __LINE__);
    QCOMPARE(missing.logText(), QStringLiteral("Sequence definition not found in the archive"));
    const DErrorInfo internal(SequencerErrors::SQR_010, {}, __FILE__, __LINE__);
    // With no parameters given, this error's message is just its code, and it is not meant to be
    // shown to the user.
    QCOMPARE(internal.message(), QStringLiteral("SQR-010"));
    QVERIFY(!internal.isUserVisible());
}

// The uuid in the document contains path steps, and the archive brings its own keep.txt. If the
// uuid were used as a folder name before being checked, unpacking could land outside the working
// folder. It has to be refused, which leaves the document without a general object: SEQ_005.
void TestSequenceArchive::craftedUuidTouchesNothingOutside()
{
    const QString path = fixture(QStringLiteral("CD34_2_door_T.seq"),
        { QJsonArray { "sequence.json",
            QString::fromUtf8(QJsonDocument(validDocument("{../../victim}", "VelmarSequenceGeneralObjectV2")).toJson()) },
            QJsonArray { "keep.txt", "overwritten" } });
    QVERIFY(!path.isEmpty());
    Sequence sequence;
    EditedSequence read;
    DErrorInfo error;
    QVERIFY(!sequence.setProject(sequencesDirectory(), infosOf(path), read.graph, read.nodes, error));
    QCOMPARE(error.code(), SequencerErrors::SEQ_005);
    QFile marker(m_sentinel + QStringLiteral("/keep.txt"));
    QVERIFY(marker.open(QIODevice::ReadOnly));
    // Opening the marker proves it still exists; the empty content proves that "overwritten" never
    // reached it.
    QCOMPARE(marker.readAll(), QByteArray());
}

// One entry with a path leading upwards does not fail the whole archive: it is left out, and the
// definition and media/ok.txt are unpacked as usual.
void TestSequenceArchive::entriesThatClimbOutAreSkipped()
{
    const QString document
        = QString::fromUtf8(QJsonDocument(validDocument(QUuid::createUuid().toString(), "VelmarSequenceGeneralObjectV1")).toJson());
    const QString path = fixture(QStringLiteral("CD34_2_door_T.seq"),
        { QJsonArray { "sequence.json", document }, QJsonArray { "../evil.txt", "x" }, QJsonArray { "media/ok.txt", "y" } });
    Sequence sequence;
    EditedSequence read;
    DErrorInfo error;
    QVERIFY(sequence.setProject(sequencesDirectory(), infosOf(path), read.graph, read.nodes, error));
    // The parent of the unpacked folder, which is where "../evil.txt" would end up if it were
    // written.
    const QDir opened(QFileInfo(sequence.unpackedSequenceDirectoryPath()).dir());
    QVERIFY(!opened.exists(QStringLiteral("evil.txt")));
    QVERIFY(QFileInfo::exists(sequence.unpackedMediaDirectoryPath() + QStringLiteral("/ok.txt")));
    QCOMPARE(read.graph.size(), quint64(1));
}

void TestSequenceArchive::saveWithoutFolderFailsAndKeepsThePrevious()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);
    sequence.newProject(m_temp.filePath(QStringLiteral("no/such/folder")));
    // Id, label and version are set after newProject(), so the save has an identity and what it
    // lacks is the target folder.
    sequence.setId(QStringLiteral("ab12"));
    sequence.setLabel(QStringLiteral("x"));
    sequence.incrementMajorVersion();
    // Read after newProject(), so the comparison covers the save alone.
    const SequenceFileInfos previous = sequence.previousFileInfos();
    QSignalSpy saved(&sequence, &Sequence::sigSequenceSaved);

    QVERIFY(!edited.save(sequence));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(sequence.previousFileInfos(), previous);
}

// Takes one sequence through two failing saves and a good one. A failing save must leave the old
// archive byte for byte, the previous file infos, the signal and the "unsaved" state as they were;
// the good one then brings the comparison back to no difference.
void TestSequenceArchive::failedSaveKeepsTheArchiveOfTheSameName()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);
    QVERIFY(edited.save(sequence));
    const QString archive = sequence.fileInfos().filePath;
    QFile file(archive);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const SequenceFileInfos previous = sequence.previousFileInfos();

    // A report template that is not there makes the packing fail.
    sequence.setReportTemplate(QStringLiteral("report.lrxml"));
    QSignalSpy saved(&sequence, &Sequence::sigSequenceSaved);
    QVERIFY(!sequence.saveFile(edited.graph, edited.nodes, edited.workspace, m_temp.filePath(QStringLiteral("templates")), true));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(sequence.previousFileInfos(), previous);
    // The archive does not hold the edit: the editor must still see it as unsaved.
    sequence.checkChanges(edited.graph, edited.nodes, edited.workspace);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdMajor);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // The failed attempt may not leave a partly written file next to the archive, hidden or not.
    QCOMPARE(QDir(sequencesDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList { QFileInfo(archive).fileName() });

    // A template outside the templates folder is never packed.
    QVERIFY(QDir().mkpath(m_temp.filePath(QStringLiteral("templates"))));
    // Seen from the templates folder this is the a.png that prepareSavedSequence() wrote, so the
    // file does exist. The refusal comes from where it lies, not from its absence.
    sequence.setReportTemplate(QStringLiteral("../a.png"));
    QVERIFY(!sequence.saveFile(edited.graph, edited.nodes, edited.workspace, m_temp.filePath(QStringLiteral("templates")), true));

    QFile report(m_temp.filePath(QStringLiteral("templates/report.lrxml")));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.close();
    sequence.setReportTemplate(QStringLiteral("report.lrxml"));
    QVERIFY(sequence.saveFile(edited.graph, edited.nodes, edited.workspace, m_temp.filePath(QStringLiteral("templates")), true));
    sequence.checkChanges(edited.graph, edited.nodes, edited.workspace);
    QCOMPARE(sequence.lastComparison(), JsonTools::CeCdNoDiff);
    const QJsonArray entries = inspectArchive(archive).value(QStringLiteral("entries")).toArray();
    // Indexes 0 to 2 are the definition, media/ and media/a.png as in
    // savePacksReferencedFilesStored(); the template's folder and file follow them.
    QCOMPARE(entries.at(3).toArray().at(0).toString(), QStringLiteral("templates/"));
    QCOMPARE(entries.at(4).toArray().at(0).toString(), QStringLiteral("templates/report.lrxml"));
}

// The status is the last part of the file name. "V_x" would give AB12_1_my-seq-1_V_x, where the
// extra underscore makes five parts out of four, so the name could not be split back into the same
// identity. Such a save, and one with "*", fails without leaving a file, and the same object can
// be saved once the status is valid.
void TestSequenceArchive::identityThatDoesNotReadBackIsNotSaved()
{
    Sequence sequence;
    EditedSequence edited;
    prepareSavedSequence(sequence, edited);
    sequence.setStatus(QStringLiteral("V_x"));
    QVERIFY(!edited.save(sequence));
    sequence.setStatus(QStringLiteral("*"));
    QVERIFY(!edited.save(sequence));
    QVERIFY(QDir(sequencesDirectory()).entryList(QDir::Files).isEmpty());
    sequence.setStatus(QStringLiteral("V"));
    QVERIFY(edited.save(sequence));
}

void TestSequenceArchive::saveWithoutZipWritesOnlyTheDefinition()
{
    Sequence sequence;
    EditedSequence edited;
    // No project has been created yet, so there is nothing to save and the call must fail.
    QVERIFY(!edited.save(sequence));
    prepareSavedSequence(sequence, edited);
    QSignalSpy saved(&sequence, &Sequence::sigSequenceSaved);
    // With false the definition is written to sequenceFileNamePath() only: no archive appears in
    // the sequences folder and sigSequenceSaved is not emitted.
    QVERIFY(edited.save(sequence, false));
    QCOMPARE(saved.count(), 0);
    QVERIFY(QFileInfo(sequence.sequenceFileNamePath()).size() > 0);
    QVERIFY(QDir(sequencesDirectory()).entryList(QDir::Files).isEmpty());
}

// Deleting a stack removes every version and status of one id and label. The parts are compared
// whole and literally, neither as prefixes nor as wildcards.
void TestSequenceArchive::deleteSequenceStackComparesParts()
{
    const QStringList names { "AB12_1_my-seq_T.seq", "AB12_2_my-seq_V.seq", "AB12_1_other_T.seq", "AB123_1_my-seq_T.seq" };
    for (const QString &name : names) {
        QFile file(QDir(sequencesDirectory()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    Sequence sequence;
    // Read as patterns, these would match all four files; as literal parts they match none.
    sequence.deleteSequenceStack(sequencesDirectory(), QStringLiteral("AB*"), QStringLiteral("*"));
    QCOMPARE(QDir(sequencesDirectory()).entryList(QDir::Files).size(), 4);
    sequence.deleteSequenceStack(sequencesDirectory(), QStringLiteral("AB12"), QStringLiteral("my-seq"));
    // Versions 1 and 2 of AB12 / my-seq are gone. AB123 stays although it begins with AB12, and
    // AB12 with another label stays too. AB123 is listed first because "3" sorts before "_".
    QCOMPARE(QDir(sequencesDirectory()).entryList(QDir::Files, QDir::Name),
        (QStringList { "AB123_1_my-seq_T.seq", "AB12_1_other_T.seq" }));
    // Deleting a file that is not there counts as success.
    QVERIFY(Sequence::deleteFile(QDir(sequencesDirectory()).filePath(QStringLiteral("none.seq"))));

    // The one-argument form takes the identity last opened or packed.
    Sequence saved;
    EditedSequence edited;
    prepareSavedSequence(saved, edited);
    QVERIFY(edited.save(saved));
    // Shares id and label with the archive just saved but differs in version and status, so it
    // belongs to the same stack and must go with it.
    QFile older(QDir(sequencesDirectory()).filePath(QStringLiteral("AB12_2_my-seq-1_V.seq")));
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.close();
    saved.deleteSequenceStack(sequencesDirectory());
    // The two survivors of the first half are still there: only the saved sequence's own stack was
    // removed.
    QCOMPARE(QDir(sequencesDirectory()).entryList(QDir::Files, QDir::Name),
        (QStringList { "AB123_1_my-seq_T.seq", "AB12_1_other_T.seq" }));
}

// Supplies main() with an application object, which the QML engine in roundTrip() needs. The moc
// output is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestSequenceArchive)
#include "tst_sequence_archive.moc"
