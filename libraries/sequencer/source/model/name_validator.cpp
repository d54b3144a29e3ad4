/*
 * Checks and repairs names, and builds and splits numbered names of the form base-number.
 * generateUniqueNameWithSuffix() and extractBaseNameAndSuffix() are counterparts: a caller splits
 * a name, picks a free number and joins the two again.
 */
#include <sequencer/model/name_validator.h>

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

bool isValidCharacter(QChar character)
{
    const ushort code = character.unicode();
    // Leaves out the control characters below 0x20 and from 0x7F to 0x9F. The test sees single
    // UTF-16 units, so both halves of a surrogate pair pass.
    return (code >= 0x20 && code <= 0x7E) || code >= 0xA0;
}

const QRegularExpression &numberedNamePattern()
{
    // Built once, then only read: safe to share between threads. The digits
    // are spelt out so that the suffix stays one toInt() reads, whatever
    // options the pattern may get (with Unicode properties \d takes any digit).
    static const QRegularExpression pattern(QStringLiteral("^(.*)-([0-9]+)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

} // namespace

QString NameValidator::getValidCharactersPattern()
{
    // Must name the same ranges as isValidCharacter(). It sets no length limit, which
    // isValidName() checks in addition; an empty name passes both.
    return QStringLiteral("^[\\x20-\\x7E\\u00A0-\\uFFFF]*$");
}

bool NameValidator::isValidName(QString name)
{
    return name.size() <= maxNameLength() && std::all_of(name.cbegin(), name.cend(), isValidCharacter);
}

QString NameValidator::filterInvalidCharacters(QString name)
{
    QString filtered;
    filtered.reserve(name.size());
    std::copy_if(name.cbegin(), name.cend(), std::back_inserter(filtered), isValidCharacter);
    return filtered;
}

QString NameValidator::truncateName(QString name, int maximumLength)
{
    // A negative maximum means no limit.
    if (maximumLength >= 0 && maximumLength < name.size())
        name.truncate(maximumLength);
    return name;
}

QString NameValidator::generateUniqueNameWithSuffix(QString baseName, int number, int maximumLength)
{
    const QString suffix = QLatin1Char('-') + QString::number(number);
    if (baseName.size() + suffix.size() <= maximumLength)
        return baseName + suffix;
    // The base is shortened, never the number, as long as there is room: "Screw" with 12 and a
    // maximum of 6 gives "Scr-12".
    const int room = maximumLength - suffix.size();
    // Without room for the base the suffix itself is cut. The maximum is raised to 0 because
    // truncateName() would take a negative one as no limit.
    if (room <= 0)
        return truncateName(suffix, std::max(maximumLength, 0));
    return baseName.left(room) + suffix;
}

bool NameValidator::extractBaseNameAndSuffix(QString name, QString &baseName, int &suffix)
{
    // The first group is greedy, so only the last number is split off: "A-1-2" gives "A-1" and 2.
    const QRegularExpressionMatch match = numberedNamePattern().match(name);
    if (!match.hasMatch()) {
        baseName = name;
        suffix = 0;
        return false;
    }
    baseName = match.captured(1);
    bool fits = false;
    suffix = match.captured(2).toInt(&fits);
    // A number too large for an int still counts as a suffix: the base is split off, the suffix is
    // 0 and the result is true.
    if (!fits)
        suffix = 0;
    return true;
}
