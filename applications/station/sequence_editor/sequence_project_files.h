#pragma once

#include <utilities/kernel/d_error_info.h>

#include <QString>

struct SequenceFileInfos;

/*!
 * The sequence editor's work on the files of the sequences directory that
 * is not the sequence model's: the name of a copy, the copy itself, and the
 * rule for the identifiers and labels that become parts of file names.
 *
 * Identifiers and labels are typed by the user and end up in file names
 * and in the patterns that find every version of a sequence. Only the
 * characters of the editor's input fields are accepted: letters, digits
 * and "$", "%", "#", "+", "-"; an identifier holds 1 to 20 of them, a
 * label 1 to 25. Separators, "..", "_", "*", "?" or "[" never pass.
 *
 * Stateless; main thread.
 */
class SequenceProjectFiles
{
public:
    SequenceProjectFiles() = delete;

    static constexpr int c_maxIdentifierLength = 20;
    static constexpr int c_maxLabelLength = 25;

    //! The characters of identifiers and labels, as a regular expression class.
    static QString acceptedCharacters();
    //! Whether \a identifier may name a sequence file (1 to 20 accepted characters).
    static bool isAcceptedIdentifier(const QString &identifier);
    //! Whether \a label may name a sequence file (1 to 25 accepted characters).
    static bool isAcceptedLabel(const QString &label);

    /*!
     * The path of the first free copy of \a source in its own folder: the
     * identifier followed by "#" and n (n = 2, 3, …) with the source's
     * version, label and status. Numbers freed by deleted copies are
     * taken again. Empty when the source's name gives no parts.
     */
    static QString copyFilePath(const SequenceFileInfos &source);

    /*!
     * Writes the bytes of \a sourcePath to \a targetPath, which must not
     * exist yet; the target appears whole or not at all. False, logged,
     * on any failure.
     */
    static bool copySequenceFile(const QString &sourcePath, const QString &targetPath);

    /*!
     * What the screens are told when the file \a baseName does not open:
     * the sequence model's own error, or SEQ-006 ("Cannot load sequence
     * file", with the base name) when the model named none.
     */
    static DErrorInfo openingError(const DErrorInfo &modelError, const QString &baseName);
};
