#pragma once

#include <configuration/d_be_configuration.h>
#include <sequencer/controller/lib_sequencer.h>
#include <sequencer_bench.h>
#include <test_support/wait_helpers.h>
#include <utilities/io/zip_archive.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

namespace ApplicationTest {

//! Writes the sequence archive "<baseName>.seq" holding \a nodes into \a folder, as the editor saves it.
inline bool writeSequence(const QString &folder, const QString &baseName, const QJsonArray &nodes)
{
    QTemporaryDir scratch;
    const QString entry = scratch.filePath(QStringLiteral("sequence.json"));
    QFile file(entry);
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(nodes).toJson()) <= 0)
        return false;
    file.close();
    Zip zip;
    const QString archive = QDir(folder).filePath(baseName + QStringLiteral(".seq"));
    if (!zip.CreateInMemory(archive.toStdString()))
        return false;
    const bool added = zip.AddFile(entry.toStdString(), "sequence.json");
    zip.Close();
    return added && QFileInfo::exists(archive);
}

//! The base name of the sequence listDoorSequence() writes.
inline const QString c_doorSequence = QStringLiteral("J1_1_door_V");

/*!
 * Writes the sequence c_doorSequence (identifier J1, "door", one step of
 * the sequence test step plug-in with no tool) into the station's
 * sequences folder and waits until \a sequencer lists it.
 */
inline bool listDoorSequence(Sequencer *sequencer)
{
    const QString sequences = DBeConfiguration::getInstance()->sequencesDirectoryPath();
    if (!QDir().mkpath(sequences)
        || !writeSequence(sequences, c_doorSequence,
            StationTest::SequencerBench::linearSequence(QStringLiteral("J1"), QStringLiteral("door"),
                { QVariantMap { { "tools", QVariantMap() } } }, {})))
        return false;
    sequencer->loadSequencesDirectory();
    // A listing the application started before the file was written may end
    // first: the one that counts names the file.
    return StationTest::waitUntil([sequencer] { return sequencer->getSequenceIndexFromBaseName(c_doorSequence) >= 0; },
        StationTest::c_eventuallyMs);
}

/*!
 * The nodes of a sequence \a sequenceId named \a label whose one step
 * \a stepId (of the sequence test step plug-in) starts its action a1 and
 * then waits, with no tool to connect: a run that stays open.
 */
inline QJsonArray sequenceWithAnActionUnderWay(const QString &sequenceId, const QString &label, const QString &stepId)
{
    const QVariantMap started { { "eventType", "stepStarted" }, { "returns", QVariantMap { { "actionsNumber", 1 } } } };
    const QVariantMap actionStarted { { "eventType", "actionStarted" },
        { "returns", QVariantMap { { "actionId", "a1" }, { "toolsData", QVariantMap() } } } };
    return StationTest::SequencerBench::linearSequence(sequenceId, label,
        { QVariantMap { { "id", stepId }, { "tools", QVariantMap() },
            { "actions", QVariantList { QVariantMap { { "id", "a1" }, { "label", "Torque" } } } },
            { "script", QVariantList { started, actionStarted } } } },
        {});
}

} // namespace ApplicationTest
