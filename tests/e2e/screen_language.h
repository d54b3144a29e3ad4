#pragma once

#include "screen_check.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace StationTest {

/*!
 * What a screen in one of the station's languages may say, and the texts
 * it shows in the other one.
 *
 * The station's words come from its catalogue (`stationapp_fr_FR.ts`: the
 * English text and the French one of every identifier), the glossary
 * beside it (each term's French word, and the words both languages write
 * alike) and the help pages of each language. A word is English when the
 * English texts use it and no French one does, and French the other way
 * round; a name, a number or a word both languages share belongs to
 * neither.
 *
 * On a screen in \a language, faults() tells:
 *
 * - "language": a seen text holding a word of the other language, unless
 *   it is one of the language's own catalogue texts (its arguments filled
 *   in with data, with another of its texts, or with no word of the other
 *   language) or data a person typed or the walk made (addData()). The
 *   fault names the catalogue identifier whose English text it is, or says
 *   that no catalogue entry has it;
 * - "decimal": a number written with the other language's decimal mark
 *   ("4.50" in French, "4,50" in English); versions, addresses and dates,
 *   whose dots are no decimal mark, are not numbers.
 */
class ScreenLanguage
{
public:
    /*!
     * Reads the catalogue \a tsFile, the glossary \a glossaryFile and the
     * help pages under \a helpFolder (one folder per language) for screens
     * in \a language ("en_GB" or "fr_FR"); false when the catalogue cannot
     * be read.
     */
    bool load(const QString &language, const QString &tsFile, const QString &glossaryFile, const QString &helpFolder);

    //! Texts that are data, in no language: names, serial numbers, comments typed.
    void addData(const QStringList &texts);
    //! A text of another catalogue the station shows (its products'), in English and in French.
    void addTexts(const QString &english, const QString &french);

    QString language() const { return m_language; }
    bool isFrench() const { return m_language.startsWith(QLatin1String("fr")); }

    QStringList faults(const ScreenSurvey &survey) const;

    //! "language" when \a text holds a word of the other language (see above); empty otherwise.
    QString languageFault(const QString &text) const;
    //! "decimal" when \a text holds a number with the other language's decimal mark; empty otherwise.
    QString decimalFault(const QString &text) const;

    //! The words of \a text, in lower case.
    static QStringList wordsOf(const QString &text);
    //! \a text without its addresses, paths and names in capitals.
    static QString withoutNames(const QString &text);

private:
    /*!
     * Whether \a text is one of the screen language's catalogue texts, its
     * arguments filled in with data, with another of its texts or with
     * words of no other language.
     */
    bool isCatalogueText(const QString &text) const;
    //! The words of \a text, data aside, that the other language has and the screen's has not.
    QStringList foreignWords(const QString &text) const;
    //! \a text without the data it holds.
    QString withoutData(const QString &text) const;

    QString m_language;
    QSet<QString> m_englishWords;
    QSet<QString> m_frenchWords;
    QSet<QString> m_sharedWords;
    //! The screen language's texts, and those with arguments as patterns.
    QSet<QString> m_ownTexts;
    QList<QRegularExpression> m_ownPatterns;
    //! The English texts the catalogue translates otherwise.
    QSet<QString> m_translatedSources;
    //! The identifiers of each English text.
    QHash<QString, QStringList> m_identifiers;
    QStringList m_data;
};

} // namespace StationTest
