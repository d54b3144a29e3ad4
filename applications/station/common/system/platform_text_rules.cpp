/*
 * Checks and converts network settings held as text, and splits colon-separated lines with
 * backslash escapes. Each check matches the whole text, so an empty or blank-padded one is
 * refused. prefixLengthOfMask() and maskOfPrefixLength() are inverses for the lengths 0 to 32.
 */
#include <station/common/system/platform_text_rules.h>

#include <QRegularExpression>

namespace PlatformTextRules {

namespace {

// Compiled once, shared by every check.
const QRegularExpression &hostnameExpression()
{
    // One label of 1 to 63 characters, without dots; a hyphen may stand only inside, so "a-b"
    // matches and "a-" does not.
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9]([a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?")));
    return expression;
}

const QRegularExpression &ipv4Expression()
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(
        QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])"
                       "\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])")));
    return expression;
}

// The regional page's expression; anchored at the very end of the text, so
// that "$" cannot match before a final line break.
const QRegularExpression &ntpServerExpression()
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:(?:(?:[a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,63})|(?:\\b(?:\\d{1,3}\\.){3}\\d{1,3}\\b)"
                       "|(?:\\[(?:[A-Fa-f0-9:]+)\\]))")));
    return expression;
}

quint32 ipv4Value(const QString &address)
{
    quint32 value = 0;
    const QStringList parts = address.split(QLatin1Char('.'));
    for (const QString &part : parts)
        value = (value << 8) | part.toUInt();
    return value;
}

} // namespace

bool isValidHostname(const QString &hostname) { return hostnameExpression().match(hostname).hasMatch(); }

bool isIPv4Address(const QString &address) { return ipv4Expression().match(address).hasMatch(); }

bool isValidNtpServer(const QString &server) { return ntpServerExpression().match(server).hasMatch(); }

int prefixLengthOfMask(const QString &mask)
{
    if (!isIPv4Address(mask))
        return -1;
    const quint32 value = ipv4Value(mask);
    int length = 0;
    // Counts the leading one bits; the test of length comes first, as at 32 the shift amount would
    // be negative.
    while (length < 32 && (value & (quint32(1) << (31 - length))))
        ++length;
    const quint32 contiguous = length == 0 ? 0 : ~quint32(0) << (32 - length);
    return value == contiguous ? length : -1;
}

QString maskOfPrefixLength(int prefixLength)
{
    if (prefixLength < 0 || prefixLength > 32)
        return {};
    const quint32 value = prefixLength == 0 ? 0 : ~quint32(0) << (32 - prefixLength);
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 0xff)
        .arg((value >> 16) & 0xff)
        .arg((value >> 8) & 0xff)
        .arg(value & 0xff);
}

QStringList terseFields(const QString &line)
{
    QStringList fields;
    QString field;
    for (int index = 0; index < line.size(); ++index) {
        const QChar character = line.at(index);
        // The character after a backslash is taken literally, so "a\:b:c" gives "a:b" and "c"; a
        // backslash that ends the line is kept.
        if (character == QLatin1Char('\\') && index + 1 < line.size()) {
            field += line.at(++index);
        } else if (character == QLatin1Char(':')) {
            fields.append(field);
            field.clear();
        } else {
            field += character;
        }
    }
    // The last field has no colon after it: "a:" gives "a" and an empty field, an empty line one
    // empty field.
    fields.append(field);
    return fields;
}

} // namespace PlatformTextRules
