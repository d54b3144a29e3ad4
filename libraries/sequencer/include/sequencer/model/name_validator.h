#pragma once

#include <sequencer/sequencerlib_global.h>

#include <QString>

/*!
 * The rules for names that users give in the sequence editor (labels of
 * steps and actions).
 *
 * A valid name holds at most maxNameLength() 16-bit characters, each of
 * them printable: 0x20 to 0x7E or 0xA0 to 0xFFFF. Control characters
 * (0x00 to 0x1F) and delete with the C1 controls (0x7F to 0x9F) are not.
 *
 * A numbered name is a base, a hyphen and decimal digits up to its end
 * ("Screw-12"): the base is everything before the last hyphen that only
 * digits follow.
 *
 * Stateless; every function may be called from any thread.
 */
class SEQUENCERLIB_EXPORT NameValidator
{
public:
    NameValidator() = delete;

    //! The longest valid name, in 16-bit characters.
    static constexpr int maxNameLength() { return 64; }

    //! The valid characters as a JavaScript regular expression, for QML input fields.
    static QString getValidCharactersPattern();

    //! At most maxNameLength() characters, all valid. The empty name is valid.
    static bool isValidName(QString name);

    //! \a name without its invalid characters, the others in their order.
    static QString filterInvalidCharacters(QString name);

    //! \a name cut to \a maximumLength characters when it is longer; unchanged otherwise (also for a negative maximum).
    static QString truncateName(QString name, int maximumLength);

    /*!
     * \a baseName, "-" and \a number, shortened at the end of the base so
     * that it holds at most \a maximumLength characters. When the suffix
     * alone does not leave room for a base, the suffix cut to the maximum.
     * It does not look at other names: the caller picks a free number.
     */
    static QString generateUniqueNameWithSuffix(QString baseName, int number, int maximumLength);

    /*!
     * Splits a numbered name into \a baseName and \a suffix (0 when the
     * digits do not fit an int) and returns true. Any other name gives
     * itself as \a baseName, 0 as \a suffix, and false.
     */
    static bool extractBaseNameAndSuffix(QString name, QString &baseName, int &suffix);
};
