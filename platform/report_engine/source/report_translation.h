#pragma once

#include "report_template.h"

#include <QString>
#include <QStringList>

namespace ReportTranslation {

/*!
 * Which of the template's translation languages \a available serves the
 * station's language \a languageCode ("fr_FR", "fr"): the same code first,
 * then the same language of another country ("fr" for "fr_FR", or "fr_FR"
 * for "fr"). Empty when none does: the template's own texts are printed.
 */
QString matchingLanguage(const QStringList &available, const QString &languageCode);

/*!
 * \a report with its texts in \a languageCode: each text item whose
 * content, and each json key whose label, the matching translation names
 * is given that translation; the rest stays as written. Its valueTexts
 * are the values that translation names. \a report itself when the
 * template has no translation into that language.
 */
ReportTemplate translated(const ReportTemplate &report, const QString &languageCode);

} // namespace ReportTranslation
