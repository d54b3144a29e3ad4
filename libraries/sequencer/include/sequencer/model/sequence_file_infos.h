#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QString>
#include <QVariantMap>

/*!
 * \file
 * The names of sequence files: "<sequenceId>_<version>_<sequenceName>_<status>.seq",
 * for example "S12_3_leftdoor_V.seq". The id and the name hold neither "_"
 * nor "."; the status is one character.
 */

/*!
 * The name made of the parts "sequenceId", "version", "sequenceName" and
 * "status" of \a parts, joined by "_", then "." and "extension" when that
 * part is not empty. Missing parts leave their underscores.
 */
SEQUENCERLIB_EXPORT QString composeSequenceFileName(const QVariantMap &parts);

/*!
 * The parts of \a fileName under "sequenceId", "version" (the digits as
 * written), "sequenceName", "status", "extension", and the input under
 * "fileName"; absent optional parts are empty strings. A name that does not
 * match is logged; it gives an empty map, as an empty name does.
 *
 * The name part is tried before the status part: in "S12_3_V" the letter
 * is the sequence name.
 */
SEQUENCERLIB_EXPORT QVariantMap decomposeSequenceFileName(const QString &fileName);

//! One sequence file's name split into its parts, with its place on disk.
struct SEQUENCERLIB_EXPORT SequenceFileInfos
{
    //! The file name without directory and last extension.
    QString baseName;
    //! The absolute path of the folder that holds the file.
    QString dirPath;
    QString filePath;
    QString sequenceId;
    QString sequenceName;
    //! The version as last opened or saved; 0 in records of a files model.
    int loadedVersion = 0;
    int version = 0;
    QString status;
    //! "<sequenceId>_<sequenceName>_<status>": one value for every version of a sequence.
    QString sortingValue;

    /*!
     * Fills the record from \a path (loadedVersion stays) and tells whether
     * the file name is a complete sequence file name: id, name and status
     * present and a version above 0.
     */
    bool setFilePath(const QString &path);
    //! baseName from the parts, the version in plain decimal.
    void composeBaseName();
    //! filePath from dirPath and baseName + ".seq"; the bare name without dirPath.
    void composeFilePath();
    void composeSortingValue();
    //! Takes every field of \a other, and other's version as the loaded version.
    void assignOpened(const SequenceFileInfos &other);

    bool operator==(const SequenceFileInfos &other) const;
    bool operator!=(const SequenceFileInfos &other) const { return !(*this == other); }
};
