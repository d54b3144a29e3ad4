/*
 * Translates a mask into a regular expression in one pass, swapping wildcards for their patterns
 * and escaping the text between them. Matching and the anchored form both build on that
 * translation, and the QML singleton forwards to it, holding no state of its own.
 */
#include <station/common/text_mask.h>

#include <QQmlEngine>
#include <QRegularExpression>

namespace {

// What each wildcard of a mask stands for.
QString wildcardPattern(QChar character)
{
    switch (character.unicode()) {
    case 'A':
        return QStringLiteral("[a-zA-Z]");
    case '0':
        return QStringLiteral("\\d");
    case '?':
        return QStringLiteral(".");
    case '*':
        return QStringLiteral(".*");
    default:
        return QString();
    }
}

} // namespace

TextMask::TextMask(const QString &mask)
    : m_mask(mask)
{
}

QString TextMask::pattern() const
{
    QString result;
    QString literal;
    for (const QChar character : m_mask) {
        const QString wildcard = wildcardPattern(character);
        // An empty result marks a literal character, so no wildcard may have an empty pattern.
        if (wildcard.isEmpty()) {
            literal.append(character);
            continue;
        }
        // Escaped as runs, so that a character beyond the basic plane keeps its two halves together.
        result += QRegularExpression::escape(literal) + wildcard;
        literal.clear();
    }
    // Literals after the last wildcard are still waiting here: for "A-0.1" the loop leaves ".1".
    return result + QRegularExpression::escape(literal);
}

QString TextMask::anchoredPattern() const
{
    return isEmpty() ? QString() : QLatin1Char('^') + pattern() + QLatin1Char('$');
}

bool TextMask::matches(const QString &text) const
{
    if (isEmpty())
        return false;
    // Qt's static function, not the member of the same name: it also ties the end to the very last
    // character, where "$" would allow a final newline.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern()));
    return expression.match(text).hasMatch();
}

void TextMaskPatterns::registerQmlSingleton()
{
    // The static's initializer runs on the first call only, so repeated calls register nothing
    // more.
    static const bool registered = [] {
        qmlRegisterSingletonType<TextMaskPatterns>("App", 1, 0, "TextMask", &TextMaskPatterns::create);
        return true;
    }();
    Q_UNUSED(registered)
}

QObject *TextMaskPatterns::create(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    // The QML engine takes ownership of the object returned to it.
    Q_UNUSED(engine)
    Q_UNUSED(scriptEngine)
    return new TextMaskPatterns;
}
