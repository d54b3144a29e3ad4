/*
 * Converts between text, numbers, raw bytes, bit arrays and Qt variants, and renders variants and
 * JSON as readable text. The renderers call each other: convToString() takes maps, lists and
 * strings itself and hands other types to typedText(), while containers come back to it for their
 * elements. JSON arrays and objects are first turned into variants by jsonToVariant(), so they
 * take the same path. A separate pair of helpers scans brace lists for convStringToVariantMap().
 * The functions keep no state between calls; parsers report failure through an optional ok
 * pointer, an ok reference or a neutral result such as 0 or an empty map.
 */
#include <utilities/tools/d_utilities_conversions.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <limits>

namespace {

// Qt's rounding of a double to an int (halves of negative numbers towards
// zero), kept in a double so that large values cannot overflow.
double roundedLikeQt(double value)
{
    // 2.5 gives floor(3.0) = 3, while -2.5 gives floor(-2.0) = -2.
    return std::floor(value + 0.5);
}

// Shows the type name together with the value. Both go into one arg() call, so a "%1" inside the
// value's text is not taken for a placeholder.
QString managedText(const QVariant &value)
{
    return QStringLiteral("[managed: %1(%2)]").arg(QLatin1String(value.typeName()), value.toString());
}

// Shows the type name alone, for types whose content is left out of the text.
QString unmanagedText(const QVariant &value)
{
    return QStringLiteral("[unmanaged: %1]").arg(QLatin1String(value.typeName()));
}

QString rectText(const QRectF &rect)
{
    return QStringLiteral("RECT(%1, %2 ; %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString sizeText(const QSizeF &size)
{
    return QStringLiteral("SIZE(%1 x %2)").arg(size.width()).arg(size.height());
}

QString lineText(const QLineF &line)
{
    return QStringLiteral("LINE(%1, %2 ; %3, %4)").arg(line.x1()).arg(line.y1()).arg(line.x2()).arg(line.y2());
}

QString pointText(const QPointF &point)
{
    return QStringLiteral("POINT(%1, %2)").arg(point.x()).arg(point.y());
}

// The text of the types that have no readable form of their own; the empty
// text means that the type is not known here at all.
QString typedText(const QVariant &value)
{
    // userType() rather than type(), so that custom types keep their own ids and can be told apart
    // in the default branch.
    switch (value.userType()) {
    // An invalid variant prints as "_", the same mark convJsonValueToString() uses for an
    // undefined value.
    case QMetaType::UnknownType:
        return QStringLiteral("_");

    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUuid:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::SChar:
    case QMetaType::QVariant:
    case QMetaType::QFont:
    case QMetaType::QColor:
    case QMetaType::QKeySequence:
        return managedText(value);

    // Joined without the "LIST(...)" frame that a QVariantList gets.
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1String(", "));

    case QMetaType::QBitArray:
    case QMetaType::QUrl:
    case QMetaType::QLocale:
    case QMetaType::QRegExp:
    case QMetaType::QVariantHash:
    case QMetaType::QEasingCurve:
    case QMetaType::VoidStar:
    case QMetaType::QObjectStar:
    case QMetaType::QModelIndex:
    case QMetaType::Void:
    case QMetaType::QRegularExpression:
    case QMetaType::QByteArrayList:
    case QMetaType::QPersistentModelIndex:
    case QMetaType::Nullptr:
    case QMetaType::QCborSimpleType:
    case QMetaType::QCborValue:
    case QMetaType::QCborArray:
    case QMetaType::QCborMap:
    case QMetaType::QPixmap:
    case QMetaType::QBrush:
    case QMetaType::QPalette:
    case QMetaType::QIcon:
    case QMetaType::QImage:
    case QMetaType::QPolygon:
    case QMetaType::QRegion:
    case QMetaType::QBitmap:
    case QMetaType::QCursor:
    case QMetaType::QPen:
    case QMetaType::QTextLength:
    case QMetaType::QTextFormat:
    case QMetaType::QMatrix:
    case QMetaType::QTransform:
    case QMetaType::QMatrix4x4:
    case QMetaType::QVector2D:
    case QMetaType::QVector3D:
    case QMetaType::QVector4D:
    case QMetaType::QQuaternion:
    case QMetaType::QPolygonF:
    case QMetaType::QColorSpace:
    case QMetaType::QSizePolicy:
        return unmanagedText(value);

    case QMetaType::QRect:
    case QMetaType::QRectF:
        return rectText(value.toRectF());
    case QMetaType::QSize:
    case QMetaType::QSizeF:
        return sizeText(value.toSizeF());
    case QMetaType::QLine:
    case QMetaType::QLineF:
        return lineText(value.toLineF());
    case QMetaType::QPoint:
    case QMetaType::QPointF:
        return pointText(value.toPointF());

    case QMetaType::QJsonValue:
    case QMetaType::QJsonDocument:
        return convJsonValueToString(value.toJsonValue());
    case QMetaType::QJsonObject:
        return convJsonValueToString(QJsonValue(value.toJsonObject()));
    case QMetaType::QJsonArray:
        return convJsonValueToString(QJsonValue(value.toJsonArray()));

    // Strings, variant maps and variant lists do not arrive here, because convToString() handles
    // them before calling this function.
    default:
        if (value.userType() >= QMetaType::User)
            return QStringLiteral("[userType: %1]").arg(QLatin1String(value.typeName()));
        return QString();
    }
}

// The variant form of a JSON value with every number as a double. Qt's own
// toVariant() turns whole numbers into qlonglong, which would show the same
// JSON number as "double(1.5)" or "qlonglong(1)" depending on its value.
QVariant jsonToVariant(const QJsonValue &value)
{
    // Recurses through arrays and objects, so numbers at any depth become doubles; the other kinds
    // keep Qt's own conversion.
    switch (value.type()) {
    case QJsonValue::Double:
        return QVariant(value.toDouble());
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const QJsonValue &element : array)
            list.append(jsonToVariant(element));
        return QVariant(list);
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto member = object.constBegin(); member != object.constEnd(); ++member)
            map.insert(member.key(), jsonToVariant(member.value()));
        return QVariant(map);
    }
    default:
        return value.toVariant();
    }
}

// Reads one "{"key", value}" entry of a brace list starting at \a position
// (the entry's "{"), up to \a end (the list's final "}"). Returns the
// position of the entry's closing "}", or -1 when the entry cannot be read.
int readBraceEntry(const QString &text, int position, int end, QVariantMap &map)
{
    // Trace for {{"a", 1}, {"b", 2}}: the entry opens at 1, the key is at 3, its closing quote at
    // 4, the comma at 5 and the value at 7. The "}" at 8 is returned, and nextBraceEntry() then
    // moves on to 11.
    const QChar quote(QLatin1Char('"'));
    if (position + 1 >= end || text.at(position) != QLatin1Char('{') || text.at(position + 1) != quote)
        return -1;

    const int keyStart = position + 2;
    int keyEnd = text.indexOf(quote, keyStart);
    // With no closing quote the key would run to the end of the list; the cursor then starts
    // beyond the end and the comma test below rejects the entry, so nothing is inserted.
    if (keyEnd < 0 || keyEnd > end)
        keyEnd = end;
    const QString key = text.mid(keyStart, keyEnd - keyStart);

    int cursor = keyEnd + 1;
    while (cursor < end && text.at(cursor) == QLatin1Char(' '))
        ++cursor;
    if (cursor >= end || text.at(cursor) != QLatin1Char(','))
        return -1;
    ++cursor;
    while (cursor < end && text.at(cursor) == QLatin1Char(' '))
        ++cursor;

    // The final "}" of the list always follows, so the search cannot fail.
    const int valueEnd = cursor >= end ? end : text.indexOf(QLatin1Char('}'), cursor);
    // The value is stored as raw text up to the first "}", so it cannot contain that character,
    // and quotes or trailing spaces around it are kept. A repeated key replaces the earlier value.
    map.insert(key, QVariant(text.mid(cursor, valueEnd - cursor)));
    return valueEnd;
}

// The start of the entry that follows the entry closed at \a closing: entries
// may be separated by spaces and at most one comma.
int nextBraceEntry(const QString &text, int closing, int end)
{
    int cursor = closing + 1;
    const auto skipSpaces = [&] {
        while (cursor < end && text.at(cursor) == QLatin1Char(' '))
            ++cursor;
    };
    skipSpaces();
    // A second comma is left where it is; readBraceEntry() then finds no "{" there and the reading
    // stops.
    if (cursor < end && text.at(cursor) == QLatin1Char(',')) {
        ++cursor;
        skipSpaces();
    }
    return cursor;
}

} // namespace

bool isDoubleEqual(const double &a, const double &b, int precision)
{
    const double scale = std::pow(10.0, precision);
    return roundedLikeQt(a * scale) == roundedLikeQt(b * scale);
}

// Reads two bytes with the high one first: 0x01 0x02 gives 1 * 256 + 2 = 258.
quint16 convByteArrayToUInt16(const QByteArray &bytes, int index)
{
    // Device frames come from outside: an index past the end reads as 0
    // rather than past the buffer.
    if (index < 0 || index >= bytes.size() - 1)
        return 0;
    // The quint8 casts matter because char may be signed: 0xFF would otherwise enter the sum as
    // -1.
    return quint16(quint8(bytes.at(index)) * 256 + quint8(bytes.at(index + 1)));
}

quint8 convByteArrayToUInt08(const QByteArray &bytes, int index)
{
    if (index < 0 || index >= bytes.size())
        return 0;
    return quint8(bytes.at(index));
}

quint16 convStringToUInt16(const QString &text, bool *ok)
{
    // A failed parse also yields 0, so only ok tells unreadable text from a real "0".
    return quint16(text.toInt(ok, 10));
}

quint8 convStringToUInt08(const QString &text, bool *ok)
{
    return quint8(text.toInt(ok, 10));
}

quint16 convBoolToUInt16(bool value)
{
    return value ? 1 : 0;
}

bool convIntToBool(int value)
{
    return value != 0;
}

bool convUInt16ToBool(quint16 value)
{
    return value != 0;
}

// Ignores case but does not trim. Anything other than "true" returns false, and ok tells a genuine
// "false" from unknown text.
bool convStringToBool(const QString &text, bool *ok)
{
    const QString lower = text.toLower();
    const bool isTrue = lower == QLatin1String("true");
    if (ok)
        *ok = isTrue || lower == QLatin1String("false");
    return isTrue;
}

QString convBoolToString(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

int convStringToInt(const QString &text, bool *ok)
{
    return text.toInt(ok, 10);
}

QString convIntToString(int value)
{
    return QString::number(value, 10);
}

double convStringToDbl(const QString &text, bool *ok)
{
    return text.toDouble(ok);
}

QString convDblToString(double value)
{
    // Six significant digits, with an exponent where that is shorter: 1234567 becomes
    // "1.23457e+06", so the text does not always read back as the same number.
    return QString::number(value, 'g', 6);
}

namespace {

//! Whether \a c is one of the ASCII digits, the only ones plain decimal notation is read from.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

// Returns the number times 100, with further decimals cut off towards zero: "1.239" gives 123 and
// "-1.239" gives -123. On failure the result is 0 and ok is false.
int convDecimalToHundredths(const QString &text, bool *ok)
{
    if (ok)
        *ok = false;
    // Surrounding whitespace is dropped first, since the plain notation counts only if the scan
    // reaches the very end of the text.
    const QString trimmed = text.trimmed();
    // Plain decimal notation, [+-]digits[.digits] with digits on at least
    // one side of the point, read by hand: this runs for every torque a
    // wrench sends, and a regular expression's match allocates.
    const int size = trimmed.size();
    int at = 0;
    const bool negative = at < size && trimmed.at(at) == QLatin1Char('-');
    if (at < size && (trimmed.at(at) == QLatin1Char('-') || trimmed.at(at) == QLatin1Char('+')))
        ++at;
    const int wholeFrom = at;
    while (at < size && isAsciiDigit(trimmed.at(at)))
        ++at;
    const int wholeTo = at;
    int fractionFrom = at;
    int fractionTo = at;
    if (at < size && trimmed.at(at) == QLatin1Char('.')) {
        // Both ends start just past the point, so "5." has an empty fraction and is still accepted
        // thanks to its whole digits.
        fractionFrom = fractionTo = ++at;
        while (fractionTo < size && isAsciiDigit(trimmed.at(fractionTo)))
            ++fractionTo;
        at = fractionTo;
    }
    qint64 value = 0;
    // Leftover characters, or no digit at all, lead to the general parser below, which also reads
    // exponents such as "1e2".
    if (at == size && (wholeTo > wholeFrom || fractionTo > fractionFrom)) {
        for (int i = wholeFrom; i < wholeTo; ++i) {
            value = value * 10 + trimmed.at(i).unicode() - '0';
            // Stopping here keeps the accumulator small: two more decimals are appended later, and
            // an unbounded run of digits could overflow even 64 bits.
            if (value > std::numeric_limits<int>::max())
                return 0;
        }
        // Only the first two decimals count; missing ones are zeros.
        for (int i = 0; i < 2; ++i) {
            // For "12.5" the value goes from 12 to 125 and then, with a zero for the missing
            // decimal, to 1250.
            const int digit = fractionFrom + i < fractionTo ? trimmed.at(fractionFrom + i).unicode() - '0' : 0;
            value = value * 10 + digit;
        }
        if (negative)
            value = -value;
    } else {
        bool parsed = false;
        const double number = trimmed.toDouble(&parsed);
        if (!parsed || !std::isfinite(number))
            return 0;
        const double product = number * 100.0;
        // The cast below truncates, so a product just under a whole number would lose one:
        // "1.15e0" times 100 is 114.99999999999999 and must give 115. The nudge points away from
        // zero for either sign.
        const double guarded = product < 0 ? product - 1e-9 : product + 1e-9;
        // The range is tested before the cast, because converting a double that does not fit the
        // integer type is undefined.
        if (guarded > std::numeric_limits<int>::max() || guarded < std::numeric_limits<int>::min())
            return 0;
        value = static_cast<qint64>(guarded);
    }
    // The digit loop limited only the whole part, before the factor of 100. The largest accepted
    // text is "21474836.47"; "-21474836.48" still fits as the smallest int.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    if (ok)
        *ok = true;
    return static_cast<int>(value);
}

quint32 convStringToUInt32(const QString &text, bool *ok)
{
    return text.toUInt(ok, 10);
}

QString convUInt32ToString(quint32 value)
{
    return QString::number(value);
}

quint64 convStringToUInt64(const QString &text, bool *ok)
{
    return text.toULongLong(ok, 10);
}

QString convUInt64ToString(quint64 value)
{
    return QString::number(value);
}

// Reads at most the first two characters, so "1F3" gives 0x1F and the result fits a byte. On
// failure the target is left untouched; a null out merely tests the text.
bool convHexQStringToUint8(QString text, uchar *out)
{
    bool ok = false;
    const uint value = text.left(2).toUInt(&ok, 16);
    if (ok && out)
        *out = uchar(value);
    return ok;
}

QString convUint8ToHexQString(uchar value)
{
    // Padded to two lower-case digits: 10 becomes "0a".
    return QStringLiteral("%1").arg(uint(value), 2, 16, QLatin1Char('0'));
}

// Column letters are a base 26 notation without a zero, A being 1 and Z 26: "AB" gives 1 * 26 + 2
// = 28. Lower case is accepted, and an empty text gives 0.
int convColumnAToN(const QString &letters)
{
    // Unsigned arithmetic so that an absurdly long text wraps instead of
    // overflowing.
    uint number = 0;
    for (const QChar character : letters.toUpper())
        number = number * 26 + uint(character.unicode() - 64);
    return int(number);
}

// Inverse of convColumnAToN() for positive numbers; zero and negative ones give an empty text.
QString convColumnNToA(int number)
{
    QString letters;
    while (number > 0) {
        // Subtracting 1 first makes up for the missing zero digit. For 28, 27 % 26 = 1 gives "B"
        // and 27 / 26 = 1 leaves "A"; for 26, 25 gives "Z" and nothing is left.
        letters.prepend(QChar(QLatin1Char('A').unicode() + (number - 1) % 26));
        number = (number - 1) / 26;
    }
    return letters;
}

QString convStringToRegExpPattern(const QString &wildcard)
{
    if (wildcard.isEmpty())
        return wildcard;

    // A text with an anchor at either end is taken as a regular expression already: its wildcards
    // are not translated, and only the open end is completed, so "^AB" becomes "^AB.*$".
    const bool anchoredStart = wildcard.startsWith(QLatin1Char('^'));
    const bool anchoredEnd = wildcard.endsWith(QLatin1Char('$'));
    if (anchoredStart && anchoredEnd)
        return wildcard;
    if (anchoredEnd)
        return QLatin1String("^.*") + wildcard;
    if (anchoredStart)
        return wildcard + QLatin1String(".*$");

    // Without anchors the whole text has to match: "AB*#" becomes "^AB.*\d$", where "#" stands for
    // one digit.
    QString pattern = QLatin1Char('^') + wildcard + QLatin1Char('$');
    pattern.replace(QLatin1Char('*'), QLatin1String(".*"));
    pattern.replace(QLatin1Char('?'), QLatin1String("."));
    pattern.replace(QLatin1Char('#'), QLatin1String("\\d"));
    return pattern;
}

QString convIdToUuid(const QString &id)
{
    // An id that already is a UUID is only normalised to Qt's braced form.
    const QUuid direct(id);
    if (!direct.isNull())
        return direct.toString();

    // Shorter ids are filled with zeros on the left, so "42" ends up in the last group as
    // 000000000042. If the assembled text is not valid hexadecimal, the result is the text of the
    // null UUID.
    const QString digits = id.rightJustified(32, QLatin1Char('0'));
    const QString text = QLatin1Char('{') + digits.mid(0, 8) + QLatin1Char('-') + digits.mid(8, 4)
                         + QLatin1Char('-') + digits.mid(12, 4) + QLatin1Char('-') + digits.mid(16, 4)
                         + QLatin1Char('-') + digits.mid(20, 12) + QLatin1Char('}');
    return QUuid(text).toString();
}

// Index 0 holds the least significant bit: 5 sets the bits 0 and 2. convQBitArrayToQUint16()
// relies on the same order.
QBitArray convQUint16ToQBitArray(quint16 value)
{
    QBitArray bits(16);
    for (int i = 0; i < 16; ++i)
        bits.setBit(i, (value >> i) & 1);
    return bits;
}

quint16 convQBitArrayToQUint16(const QBitArray &bits)
{
    quint16 value = 0;
    // Missing bits of a short array count as 0, and bits from index 16 on are ignored.
    for (int i = 0; i < 16 && i < bits.size(); ++i) {
        if (bits.testBit(i))
            value |= quint16(1u << i);
    }
    return value;
}

// ok tells whether the target type is supported, not whether the content could be converted: "abc"
// to Int gives 0 with ok true. UnknownType asks for no conversion and returns the value as it is.
QVariant convert(const QVariant &value, QMetaType::Type type, bool &ok)
{
    ok = true;
    switch (type) {
    case QMetaType::UnknownType:
        return value;
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
        return QVariant(value.toInt());
    case QMetaType::UInt:
        return QVariant(value.toUInt());
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return QVariant(value.toString());
    default:
        ok = false;
        return QVariant();
    }
}

QString convToString(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap:
        return convVariantMapToString(value.toMap());
    case QMetaType::QVariantList:
        return convVariantListToString(value.toList());
    case QMetaType::QString:
        return value.toString();
    default:
        break;
    }

    // A variant may also hold a pointer to a map; a null pointer prints like an empty map instead
    // of being dereferenced.
    if (value.canConvert(qMetaTypeId<QVariantMap *>())) {
        const QVariantMap *map = value.value<QVariantMap *>();
        return convVariantMapToString(map ? *map : QVariantMap());
    }
    return typedText(value);
}

QString convToString(const QJsonValue &value)
{
    return convJsonValueToString(value);
}

QString convVariantListToString(const QVariantList &list)
{
    QStringList items;
    items.reserve(list.size());
    for (const QVariant &element : list) {
        // A variant stored inside a variant is unwrapped first, so that the element's own type is
        // shown and not that of its wrapper.
        const bool wrapped = element.userType() == QMetaType::QVariant;
        items.append(convToString(wrapped ? element.value<QVariant>() : element));
    }
    return QLatin1String("LIST(") + items.join(QLatin1String(", ")) + QLatin1Char(')');
}

// Entries appear in key order, for example MAP({a = [managed: int(1)]}, {b = x}).
// convStringToVariantMap() reads a different notation and cannot take this text back.
QString convVariantMapToString(const QVariantMap &map)
{
    QStringList items;
    items.reserve(map.size());
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        items.append(QLatin1Char('{') + entry.key() + QLatin1String(" = ") + convToString(entry.value())
                     + QLatin1Char('}'));
    return QLatin1String("MAP(") + items.join(QLatin1String(", ")) + QLatin1Char(')');
}

QString convJsonValueToString(const QJsonValue &value)
{
    QString text;
    switch (value.type()) {
    case QJsonValue::Null:
        text = QStringLiteral("null");
        break;
    case QJsonValue::Bool:
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Double:
        // Going through QVariant avoids the type label, so a bare 1.5 prints as JSON(1.5).
        text = QVariant(value.toDouble()).toString();
        break;
    case QJsonValue::String:
        text = value.toString();
        break;
    case QJsonValue::Array:
    case QJsonValue::Object:
        // Only the outermost value gets the JSON frame. Elements are printed as variants, so the
        // array [1.5] becomes JSON(LIST([managed: double(1.5)])).
        text = convToString(jsonToVariant(value));
        break;
    case QJsonValue::Undefined:
        text = QStringLiteral("_");
        break;
    }
    return QLatin1String("JSON(") + text + QLatin1Char(')');
}

// Reads {{"key", value}, ...} into a map of strings. Text of any other shape gives an empty map,
// and a malformed entry ends the reading while the entries before it are kept.
QVariantMap convStringToVariantMap(const QString &text)
{
    QVariantMap map;
    if (text.isEmpty() || !text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return map;
    // An end of at least 2 also guarantees that the characters at 1 and 2 exist; "{}" has its end
    // at 1 and stops here.
    const int end = text.size() - 1;
    if (end <= 1 || text.at(1) != QLatin1Char('{') || text.at(2) != QLatin1Char('"'))
        return map;

    int position = 1;
    while (position < end) {
        const int closing = readBraceEntry(text, position, end, map);
        // A closing position equal to end means that the list's final brace also closed this
        // entry, so nothing can follow. Otherwise the next position lies beyond closing, which
        // guarantees that the loop ends.
        if (closing < 0 || closing >= end)
            break;
        position = nextBraceEntry(text, closing, end);
    }
    return map;
}

// Joins bytes in pairs, high byte first, and stores each number as an int. A lone single byte is
// taken as the value itself, but an odd byte after complete pairs gives an invalid variant: 01 02
// 03 yields 258 and an invalid entry.
QVariantList convUInt16BigEndianByteArrayToVariantList(const QByteArray &bytes)
{
    QVariantList registers;
    // Rounded up, because an odd last byte also takes an entry.
    registers.reserve((bytes.size() + 1) / 2);
    for (int i = 0; i < bytes.size(); i += 2) {
        if (i + 1 < bytes.size())
            registers.append(QVariant(int(convByteArrayToUInt16(bytes, i))));
        else if (bytes.size() == 1)
            registers.append(QVariant(int(quint8(bytes.at(i)))));
        else
            registers.append(QVariant());
    }
    return registers;
}
