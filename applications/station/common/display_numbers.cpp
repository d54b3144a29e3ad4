/*
 * Formats numbers and rewrites decimal points in finished texts for the current language, and
 * hands the same functions to QML through a singleton. Everything goes through locale(), which is
 * built anew at each call, so nothing here caches a language.
 */
#include <station/common/display_numbers.h>

#include <utilities/ui/languages_management.h>

#include <QQmlEngine>
#include <QRegularExpression>

namespace DisplayNumbers {

QLocale locale()
{
    QLocale language(LanguagesManagement::getCurrentLanguageCode());
    language.setNumberOptions(QLocale::OmitGroupSeparator);
    return language;
}

QString number(double value, int decimals)
{
    // In French, 4.5 gives "4,5" with negative decimals and "4,50" with 2.
    return decimals < 0 ? locale().toString(value, 'g', QLocale::FloatingPointShortest)
                        : locale().toString(value, 'f', decimals);
}

QString text(const QString &text)
{
    const QChar mark = locale().decimalPoint();
    if (mark == QLatin1Char('.') || !text.contains(QLatin1Char('.')))
        return text;
    // The digit in the last lookahead stops backtracking: in "1.23.4" the match could otherwise
    // shrink to "1.2".
    static const QRegularExpression decimal(QStringLiteral("(?<![\\w.])(\\d+)\\.(\\d+)(?![\\d.])"));
    QString written = text;
    written.replace(decimal, QStringLiteral("\\1") + mark + QStringLiteral("\\2"));
    return written;
}

} // namespace DisplayNumbers

QString DisplayNumbersQml::decimalPoint() const
{
    return DisplayNumbers::locale().decimalPoint();
}

QString DisplayNumbersQml::localeName() const
{
    return DisplayNumbers::locale().name();
}

void DisplayNumbersQml::registerQmlSingleton()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<DisplayNumbersQml>("App", 1, 0, "Numbers", &DisplayNumbersQml::create);
        return true;
    }();
    Q_UNUSED(registered)
}

QObject *DisplayNumbersQml::create(QQmlEngine *engine, QJSEngine *scriptEngine)
{
    // Needs no parent, as the QML engine takes ownership of the singleton.
    Q_UNUSED(engine)
    Q_UNUSED(scriptEngine)
    return new DisplayNumbersQml;
}
