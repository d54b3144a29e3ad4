#include "screen_language.h"

#include <QDir>
#include <QFile>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

namespace StationTest {

namespace {

QString plain(const QString &text)
{
    QString result = text;
    if (result.contains(QLatin1Char('<')))
        result = QTextDocumentFragment::fromHtml(result).toPlainText();
    return result.simplified();
}

// "%1", "%L2", "%n" and the screens' own "@1".
const QRegularExpression &argument()
{
    static const QRegularExpression pattern(QStringLiteral("%L?[0-9n]|@[1-9]"));
    return pattern;
}

//! A catalogue text with its arguments, each captured, for what fills them to be read too.
QRegularExpression patternOf(const QString &text)
{
    QString pattern;
    int from = 0;
    for (auto match = argument().globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        pattern += QRegularExpression::escape(text.mid(from, found.capturedStart() - from)) + QStringLiteral("(.*)");
        from = found.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(from));
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
        QRegularExpression::DotMatchesEverythingOption);
}

void addWords(QSet<QString> &words, const QString &text)
{
    for (const QString &word : ScreenLanguage::wordsOf(text))
        words.insert(word);
}

QString describe(const ScreenText &text)
{
    return QStringLiteral("\"%1\" (%2 at %3,%4 %5x%6)")
        .arg(text.plainText().left(80), text.path.isEmpty() ? QStringLiteral("unnamed") : text.path)
        .arg(text.rect.x())
        .arg(text.rect.y())
        .arg(text.rect.width())
        .arg(text.rect.height());
}

} // namespace

QStringList ScreenLanguage::wordsOf(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    QStringList words;
    for (auto match = word.globalMatch(argument().match(text).hasMatch() ? QString(text).remove(argument()) : text);
         match.hasNext();)
        words.append(match.next().captured().toLower());
    return words;
}

bool ScreenLanguage::load(const QString &language, const QString &tsFile, const QString &glossaryFile,
    const QString &helpFolder)
{
    m_language = language;
    QFile ts(tsFile);
    if (!ts.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&ts);
    QString id;
    QString source;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        if (xml.name() == QLatin1String("message")) {
            id = xml.attributes().value(QStringLiteral("id")).toString();
        } else if (xml.name() == QLatin1String("source")) {
            source = plain(xml.readElementText());
            addWords(m_englishWords, source);
            m_identifiers[source].append(id);
            if (!isFrench())
                m_ownTexts.insert(source);
        } else if (xml.name() == QLatin1String("translation")) {
            const bool finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
            const QString translation = plain(xml.readElementText());
            if (translation.isEmpty() || !finished)
                continue;
            if (translation != source)
                m_translatedSources.insert(source);
            addWords(m_frenchWords, translation);
            if (isFrench())
                m_ownTexts.insert(translation);
        }
    }
    // A text of arguments alone ("%1 %2") says nothing of its language.
    for (const QString &text : qAsConst(m_ownTexts)) {
        if (argument().match(text).hasMatch() && !wordsOf(text).isEmpty())
            m_ownPatterns.append(patternOf(text));
    }

    // The glossary: "| English | French | notes |" rows, and the list of
    // words both languages write alike.
    QFile glossary(glossaryFile);
    if (glossary.open(QIODevice::ReadOnly | QIODevice::Text)) {
        bool shared = false;
        for (const QString &line : QString::fromUtf8(glossary.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("## ")))
                shared = line.contains(QLatin1String("Same in both"));
            if (shared && line.startsWith(QLatin1String("- "))) {
                addWords(m_sharedWords, line);
            } else if (line.startsWith(QLatin1String("| ")) && !line.startsWith(QLatin1String("| English"))) {
                const QStringList cells = line.split(QLatin1Char('|'));
                if (cells.size() > 3) {
                    addWords(m_englishWords, cells.at(1));
                    addWords(m_frenchWords, cells.at(2));
                }
            }
        }
    }

    // The help pages, each language in its folder.
    for (const auto &[folder, words] :
        { std::pair<QString, QSet<QString> *> { QStringLiteral("en_GB"), &m_englishWords },
            std::pair<QString, QSet<QString> *> { QStringLiteral("fr_FR"), &m_frenchWords } }) {
        const QDir pages(QDir(helpFolder).filePath(folder));
        for (const QString &name : pages.entryList(QDir::Files)) {
            QFile page(pages.filePath(name));
            if (page.open(QIODevice::ReadOnly))
                addWords(*words, plain(QString::fromUtf8(page.readAll())));
        }
    }
    return !m_ownTexts.isEmpty();
}

void ScreenLanguage::addData(const QStringList &texts)
{
    for (const QString &text : texts) {
        const QString data = text.simplified();
        if (!data.isEmpty() && !m_data.contains(data))
            m_data.append(data);
    }
}

void ScreenLanguage::addTexts(const QString &english, const QString &french)
{
    addWords(m_englishWords, english);
    addWords(m_frenchWords, french);
    m_ownTexts.insert(plain(isFrench() ? french : english));
}

bool ScreenLanguage::isCatalogueText(const QString &text) const
{
    if (m_ownTexts.contains(text))
        return true;
    // Filled in, a catalogue text is the language's as far as what fills
    // it is: data, another of its texts, or words of no other language.
    for (const QRegularExpression &pattern : m_ownPatterns) {
        const auto match = pattern.match(text);
        if (!match.hasMatch())
            continue;
        bool filledInTheLanguage = true;
        for (int argument = 1; argument <= match.lastCapturedIndex() && filledInTheLanguage; ++argument) {
            const QString filling = match.captured(argument).simplified();
            filledInTheLanguage = filling.isEmpty() || filling.size() >= text.simplified().size()
                || foreignWords(filling).isEmpty() || isCatalogueText(filling);
        }
        if (filledInTheLanguage)
            return true;
    }
    return false;
}

QStringList ScreenLanguage::foreignWords(const QString &text) const
{
    const QSet<QString> &other = isFrench() ? m_englishWords : m_frenchWords;
    const QSet<QString> &own = isFrench() ? m_frenchWords : m_englishWords;
    QStringList foreign;
    for (const QString &word : wordsOf(withoutData(text))) {
        // A letter alone is a unit or a symbol.
        if (word.size() < 2)
            continue;
        if (other.contains(word) && !own.contains(word) && !m_sharedWords.contains(word) && !foreign.contains(word))
            foreign.append(word);
    }
    return foreign;
}

QString ScreenLanguage::withoutData(const QString &text) const
{
    // Each name blanks every place it stands as whole words, even where
    // another name overlaps it ("HYTORC tool" and "Tool link" in
    // "HYTORC Tool link").
    QString rest = text;
    const auto isWordCharacter = [&text](int index) {
        return index >= 0 && index < text.size() && text.at(index).isLetterOrNumber();
    };
    for (const QString &data : m_data) {
        for (int from = text.indexOf(data, 0, Qt::CaseInsensitive); from >= 0;
             from = text.indexOf(data, from + 1, Qt::CaseInsensitive)) {
            if (!isWordCharacter(from - 1) && !isWordCharacter(from + data.size()))
                rest.replace(from, data.size(), QString(data.size(), QLatin1Char(' ')));
        }
    }
    return withoutNames(rest);
}

QString ScreenLanguage::withoutNames(const QString &text)
{
    // Addresses and paths ("int://media", "https://www.qt.io", a topic
    // "A/{{B}}"), and names in capitals (a folder's alias, a step's title
    // as the graph writes it), are names, in no language.
    // A fingerprint's or an address's hexadecimal groups ("1e:da:fe") hold no words either.
    static const QRegularExpression names(QStringLiteral(
        "\\S*(?:://|/)\\S*|\\b[A-Z][A-Z0-9_]{2,}\\b|\\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\b"
        "|\\b[0-9a-fA-F]{2}(?::[0-9a-fA-F]{2}){3,}\\b"));
    return QString(text).replace(names, QStringLiteral(" "));
}

QString ScreenLanguage::languageFault(const QString &text) const
{
    const QStringList foreign = foreignWords(text);
    if (foreign.isEmpty() || isCatalogueText(text))
        return QString();
    const QStringList identifiers = m_identifiers.value(text);
    return QStringLiteral("%1 (%2), %3")
        .arg(isFrench() ? QStringLiteral("English") : QStringLiteral("French"), foreign.join(QStringLiteral(", ")),
            identifiers.isEmpty() ? QStringLiteral("in no catalogue entry")
                                  : QStringLiteral("catalogue entry %1").arg(identifiers.join(QStringLiteral(", "))));
}

QString ScreenLanguage::decimalFault(const QString &text) const
{
    // A number alone: no digit, mark or letter glued on either side (a
    // version "1.0.2", an address "127.0.0.1", a date "05.01.2024" are no
    // numbers). In English a comma before three digits groups thousands.
    static const QRegularExpression point(QStringLiteral("(?<![\\w.,])\\d+\\.\\d+(?![\\w]|[.,]\\d)"));
    static const QRegularExpression comma(QStringLiteral("(?<![\\w.,])\\d+,(?:\\d{1,2}|\\d{4,})(?![\\w]|[.,]\\d)"));
    const auto found = (isFrench() ? point : comma).match(withoutData(text));
    if (!found.hasMatch())
        return QString();
    return QStringLiteral("\"%1\" has the %2 decimal mark")
        .arg(found.captured(), isFrench() ? QStringLiteral("English") : QStringLiteral("French"));
}

QStringList ScreenLanguage::faults(const ScreenSurvey &survey) const
{
    QStringList found;
    for (const ScreenText &text : survey.seenTexts()) {
        if (!text.glyph.isEmpty())
            continue;
        const QString shown = text.plainText();
        // An English catalogue text the French screen should show translated is "untranslated" already.
        const QString language = isFrench() && m_translatedSources.contains(shown) ? QString() : languageFault(shown);
        if (!language.isEmpty())
            found.append(QStringLiteral("language: %1 %2").arg(describe(text), language));
        const QString decimal = decimalFault(shown);
        if (!decimal.isEmpty())
            found.append(QStringLiteral("decimal: %1 %2").arg(describe(text), decimal));
    }
    return found;
}

} // namespace StationTest
