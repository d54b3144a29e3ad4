#pragma once

#include <utilities/utilslib_global.h>

#include <QBitArray>
#include <QByteArray>
#include <QJsonValue>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

/*!
 * \file
 * Small conversions between numbers, booleans, texts, byte arrays, bit arrays
 * and variants, and the readable text forms that log lines use for variants.
 *
 * None of these functions keeps state, logs or throws; all may be called from
 * any thread. Where a function takes \c{bool *ok}, the pointer may be null and
 * receives the success of the reading as Qt reports it.
 */

//! A pointer to a variant map carried by a variant; convToString() prints the map it points to.
Q_DECLARE_METATYPE(QVariantMap *)

// Numbers and booleans ------------------------------------------------------

/*!
 * Whether \a a and \a b agree to \a precision decimal places: both scaled by
 * 10^precision and rounded to the nearest whole number (halves of negative
 * numbers towards zero, as qRound() does) give the same number.
 */
UTILSLIB_EXPORT bool isDoubleEqual(const double &a, const double &b, int precision);

/*!
 * The bytes at \a index and \a index + 1 as a big-endian unsigned value.
 * Returns 0 when either byte lies outside \a bytes.
 */
UTILSLIB_EXPORT quint16 convByteArrayToUInt16(const QByteArray &bytes, int index);

//! The byte at \a index, unsigned; 0 when \a index lies outside \a bytes.
UTILSLIB_EXPORT quint8 convByteArrayToUInt08(const QByteArray &bytes, int index);

//! The text read as a decimal 32-bit integer, kept in its low 16 bits ("70000" gives 4464, "-1" 65535).
UTILSLIB_EXPORT quint16 convStringToUInt16(const QString &text, bool *ok = nullptr);

//! The text read as a decimal 32-bit integer, kept in its low 8 bits.
UTILSLIB_EXPORT quint8 convStringToUInt08(const QString &text, bool *ok = nullptr);

//! 1 for true, 0 for false.
UTILSLIB_EXPORT quint16 convBoolToUInt16(bool value);

//! Whether \a value is not 0.
UTILSLIB_EXPORT bool convIntToBool(int value);

//! Whether \a value is not 0.
UTILSLIB_EXPORT bool convUInt16ToBool(quint16 value);

/*!
 * "true" and "false" in any letter case; any other text (also one with
 * spaces around the word) gives false and sets \a ok to false.
 */
UTILSLIB_EXPORT bool convStringToBool(const QString &text, bool *ok = nullptr);

//! "true" or "false".
UTILSLIB_EXPORT QString convBoolToString(bool value);

//! The text read as a decimal integer.
UTILSLIB_EXPORT int convStringToInt(const QString &text, bool *ok = nullptr);

//! The decimal text of \a value.
UTILSLIB_EXPORT QString convIntToString(int value);

//! The text read as a floating-point number.
UTILSLIB_EXPORT double convStringToDbl(const QString &text, bool *ok = nullptr);

//! \a value with at most six significant digits (1234567.0 gives "1.23457e+06").
UTILSLIB_EXPORT QString convDblToString(double value);

/*!
 * The decimal number \a text (blanks around it allowed) in hundredths,
 * truncated toward zero: "12.34" gives 1234, "10.129" 1012, "-0.5" -50.
 * Plain decimal notation is read from its digits, never through a double,
 * so no binary rounding takes a hundredth away (10.12 * 100.0 is
 * 1011.9999…). A number in exponent notation is read as a double with a
 * guard against that shortfall. A text that is no finite number, or whose
 * hundredths do not fit in an int, gives 0 and sets \a ok to false.
 */
UTILSLIB_EXPORT int convDecimalToHundredths(const QString &text, bool *ok = nullptr);

//! The text read as an unsigned decimal 32-bit number.
UTILSLIB_EXPORT quint32 convStringToUInt32(const QString &text, bool *ok = nullptr);

//! The decimal digits of \a value, without padding.
UTILSLIB_EXPORT QString convUInt32ToString(quint32 value);

//! The text read as an unsigned decimal 64-bit number.
UTILSLIB_EXPORT quint64 convStringToUInt64(const QString &text, bool *ok = nullptr);

//! The decimal digits of \a value, without padding.
UTILSLIB_EXPORT QString convUInt64ToString(quint64 value);

/*!
 * Reads the first two characters of \a text (all of it when shorter) as a
 * hexadecimal byte into \a out. On failure \a out is left untouched.
 * Returns whether the reading succeeded.
 */
UTILSLIB_EXPORT bool convHexQStringToUint8(QString text, uchar *out);

//! Two lower-case hexadecimal digits, zero-padded ("0a", "ff").
UTILSLIB_EXPORT QString convUint8ToHexQString(uchar value);

/*!
 * The number of a spreadsheet column: "A" is 1, "Z" 26, "AA" 27; letters in
 * any case; the empty text gives 0.
 */
UTILSLIB_EXPORT int convColumnAToN(const QString &letters);

//! The letters of spreadsheet column \a number; 0 or less gives the empty text.
UTILSLIB_EXPORT QString convColumnNToA(int number);

/*!
 * Turns a wildcard text into an anchored regular-expression pattern: "*" is
 * any text, "?" any character, "#" a digit ("AB*C?#" gives "^AB.*C.\d$").
 * A text that already begins with "^" or ends with "$" is completed at the
 * open end only, and its wildcards are left as they are.
 */
UTILSLIB_EXPORT QString convStringToRegExpPattern(const QString &wildcard);

/*!
 * A UUID text ("{xxxxxxxx-…}", lower case) for \a id: a UUID text stays that
 * UUID; a shorter hexadecimal id becomes the last digits of a zero UUID
 * ("123" gives "{00000000-0000-0000-0000-000000000123}"); any other id gives
 * the null UUID's text.
 */
UTILSLIB_EXPORT QString convIdToUuid(const QString &id);

//! The 16 bits of \a value; bit 0 of the array is the least significant bit.
UTILSLIB_EXPORT QBitArray convQUint16ToQBitArray(quint16 value);

//! The first 16 bits of \a bits as a number; missing bits count as 0.
UTILSLIB_EXPORT quint16 convQBitArrayToQUint16(const QBitArray &bits);

/*!
 * \a value as a bool, int, unsigned int, double or text, or unchanged for
 * QMetaType::UnknownType; \a ok is then true even when the value does not
 * read as that type (a text that is no number gives 0). Any other \a type
 * gives an invalid variant and sets \a ok to false.
 */
UTILSLIB_EXPORT QVariant convert(const QVariant &value, QMetaType::Type type, bool &ok);

// Readable forms for log lines ----------------------------------------------

/*!
 * The readable form of any variant: maps as "MAP(…)", lists as "LIST(…)",
 * texts as they stand, an invalid variant as "_", plain values as
 * "[managed: int(5)]", geometry as "RECT(…)", "SIZE(…)", "LINE(…)" or
 * "POINT(…)", JSON values as "JSON(…)", and types without a readable form as
 * "[unmanaged: <type>]" or "[userType: <type>]".
 */
UTILSLIB_EXPORT QString convToString(const QVariant &value);

//! The same as convJsonValueToString().
UTILSLIB_EXPORT QString convToString(const QJsonValue &value);

//! "LIST(" then the elements' readable forms separated by ", ", then ")".
UTILSLIB_EXPORT QString convVariantListToString(const QVariantList &list);

/*!
 * "MAP(" then "{key = value}" for each entry in key order, separated by
 * ", ", then ")"; the values are written by convToString().
 */
UTILSLIB_EXPORT QString convVariantMapToString(const QVariantMap &map);

//! "JSON(" then the value's readable form, then ")": {"a": 1} gives "JSON(MAP({a = [managed: double(1)]}))".
UTILSLIB_EXPORT QString convJsonValueToString(const QJsonValue &value);

/*!
 * Reads a map from its brace-list form, \c{{{"key1", value1}, {"key2", value2}}}.
 * Values are kept as texts, with their trailing spaces. Reading stops at the
 * first entry that cannot be read; a text that is no brace list gives the
 * empty map.
 */
UTILSLIB_EXPORT QVariantMap convStringToVariantMap(const QString &text);

/*!
 * The 16-bit big-endian registers held in \a bytes, as int variants. A lone
 * byte reads as its own value; the odd last byte of a longer array gives an
 * invalid variant.
 */
UTILSLIB_EXPORT QVariantList convUInt16BigEndianByteArrayToVariantList(const QByteArray &bytes);
