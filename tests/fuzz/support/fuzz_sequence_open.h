#pragma once

// Opening a sequence archive as the sequencer does when it loads a
// sequence: Sequence::setProject() unpacks it into the sequence's working
// directory and reads its sequence.json, then loadExternalMediaFiles() fetches
// what its external links name from their share. For the targets that link
// sequencerlib.

#include "fuzz_files.h"

#include <utilities/kernel/d_error_info.h>
#include <sequencer/model/graph.h>
#include <sequencer/model/node_info.h>
#include <sequencer/model/sequence.h>
#include <sequencer/model/sequence_file_infos.h>
#include <sequencer/sequencer_errors.h>
#include <sequencer/model/workspace_properties.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QMap>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace StationFuzz {

// The folders of one opening below the scratch folder.
struct SequenceFolders
{
    explicit SequenceFolders(const QString &scratch)
        : sequences(scratch + QStringLiteral("/sequences"))
        , temporary(scratch + QStringLiteral("/tmp"))
        , share(scratch + QStringLiteral("/share"))
        , outside(scratch + QStringLiteral("/outside"))
    {
    }

    //! Where the archive waits, under a complete sequence file name.
    QString archive() const { return sequences + QStringLiteral("/S1_1_seq_T.seq"); }

    QString sequences;
    //! The temporary location, below which the working directories are made.
    QString temporary;
    //! What the external links' share holds: one picture.
    QString share;
    //! Never to be reached: holds a file that no link may fetch.
    QString outside;
};

// What the sequence targets do first. The working directories are made below
// the temporary location: it moves into the scratch folder, before the first
// Sequence is made.
inline void initializeSequenceTarget()
{
    initializeFileTarget();
    qputenv("TMPDIR", QFile::encodeName(SequenceFolders(scratchFolder()).temporary));
    SequencerErrors::registerAll();
}

inline const QByteArray &secretBytes()
{
    static const QByteArray secret("not for any sequence");
    return secret;
}

// A small picture as the share holds it.
inline const QByteArray &sharedPicture()
{
    static const QByteArray picture = [] {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return picture;
}

// Lays out the share and the outside folder; the caller writes the archive.
inline void prepareSequenceFolders(const SequenceFolders &folders)
{
    QDir().mkpath(folders.sequences);
    QDir().mkpath(folders.temporary);
    writeInput(folders.share + QStringLiteral("/docs/a.png"), sharedPicture());
    writeInput(folders.outside + QStringLiteral("/secret.png"), secretBytes());
}

// Opens the archive of \a folders as the sequencer loads it, and as the
// editor then compares it, and checks that nothing landed outside the
// sequence's folders and that no file of the outside folder was fetched.
inline void openSequence(const SequenceFolders &folders)
{
    {
        Sequence sequence;
        const QString share = folders.share;
        sequence.setShareResolver([share](const QString &address, bool &ok) {
            ok = !address.isEmpty();
            return ok ? share + QLatin1Char('/') : QString();
        });
        // The sequencer's capacity.
        Graph graph(1000);
        QMap<std::string, NodeInfo *> nodes;
        SequenceFileInfos infos;
        infos.setFilePath(folders.archive());
        DErrorInfo error;
        if (sequence.setProject(folders.sequences, infos, graph, nodes, error)) {
            DErrorInfo mediaError;
            sequence.loadExternalMediaFiles(mediaError, true);
            sequence.checkChanges(graph, nodes, WorkspaceProperties());
        }
        qDeleteAll(nodes);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString scratch = QFileInfo(folders.sequences).absolutePath();
    requireConfined(scratch, { folders.sequences, folders.temporary, folders.share, folders.outside });
    for (const QString &entry : entriesBelow(folders.temporary)) {
        QFile file(entry);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == secretBytes()) {
            std::fprintf(stderr, "a file from outside the share was fetched: %s\n", qPrintable(entry));
            std::abort();
        }
    }
}

} // namespace StationFuzz
