/*
 * Fills the places %1 to %9 of a translated text in a single pass, so a "%1" inside a value is
 * copied as it stands and not filled again.
 */
#include <utilities/ui/user_text.h>

#include <QVector>

namespace UserText {

QString filled(const char *id, const QStringList &values)
{
    const QString text = qtTrId(id);
    QString result;
    result.reserve(text.size());
    QVector<bool> placed(values.size(), false);
    for (int i = 0; i < text.size(); ++i) {
        const bool place = text.at(i) == QLatin1Char('%') && i + 1 < text.size();
        // "%2" gives position 1. "%0" gives -1 and "%a" gives -2, so their percent sign is copied
        // as text.
        const int position = place ? text.at(i + 1).digitValue() - 1 : -1;
        if (position >= 0 && position < values.size()) {
            result += values.at(position);
            placed[position] = true;
            ++i;
        } else {
            result += text.at(i);
        }
    }
    // A value for which the translation has no place is added at the end, not lost.
    for (int i = 0; i < values.size(); ++i) {
        if (!placed.at(i))
            result += QLatin1Char(' ') + values.at(i);
    }
    return result;
}

} // namespace UserText
