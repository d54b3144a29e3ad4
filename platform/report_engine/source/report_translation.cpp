/*
 * Chooses a template's translation for a language code and applies it to a copy of the template.
 * translated() asks matchingLanguage() for the language, then passes each band through
 * translateBand(), which looks texts up whole.
 */
#include "report_translation.h"

#include "report_text_expander.h"

namespace ReportTranslation {

namespace {

// "fr_FR", "fr-CA" and "FR" all give "fr"; the lower case lets results be compared with ==.
QString languageOf(const QString &code)
{
    return code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
}

void translateBand(ReportBand &band, const QHash<QString, QString> &texts)
{
    // The text is its own default, so one without a translation stays as written.
    const auto translate = [&texts](const QString &text) { return texts.value(text, text); };
    for (ReportItem &item : band.items) {
        if (item.kind != ReportItem::Kind::Text)
            continue;
        item.content = translate(item.content);
        // Only the label is looked up; the JSON key and the divisor must survive, since formatting
        // still needs them.
        for (QString &key : item.jsonKeys)
            key = ReportTextExpander::relabelJsonKey(key, translate);
    }
}

void translateBand(std::optional<ReportBand> &band, const QHash<QString, QString> &texts)
{
    if (band)
        translateBand(*band, texts);
}

} // namespace

// Returns the spelling found in the list, not the one asked for, because translated() uses it as a
// lookup key. For "fr_FR" with "fr_CA" and "fr" available, the second loop gives "fr"; with
// "fr_CA" alone, the third gives "fr_CA".
QString matchingLanguage(const QStringList &available, const QString &languageCode)
{
    const QString wanted = languageCode.trimmed();
    if (wanted.isEmpty())
        return QString();
    for (const QString &language : available) {
        if (language.compare(wanted, Qt::CaseInsensitive) == 0)
            return language;
    }
    const QString base = languageOf(wanted);
    // The bare language before another country's form of it, whatever the order they are written in.
    for (const QString &language : available) {
        if (language.compare(base, Qt::CaseInsensitive) == 0)
            return language;
    }
    for (const QString &language : available) {
        if (languageOf(language) == base)
            return language;
    }
    return QString();
}

ReportTemplate translated(const ReportTemplate &report, const QString &languageCode)
{
    const QString language = matchingLanguage(report.translations.keys(), languageCode);
    if (language.isEmpty())
        return report;
    const QHash<QString, QString> texts = report.translations.value(language);
    ReportTemplate result = report;
    translateBand(result.pageHeader, texts);
    translateBand(result.reportHeader, texts);
    for (ReportDetail &detail : result.details) {
        translateBand(detail.header, texts);
        translateBand(detail.row, texts);
    }
    translateBand(result.reportFooter, texts);
    translateBand(result.pageFooter, texts);
    // Value texts are replaced as a whole, not merged with those the template held.
    result.valueTexts = report.valueTranslations.value(language);
    return result;
}

} // namespace ReportTranslation
