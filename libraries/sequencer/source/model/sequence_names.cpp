/*
 * Checks text that may come from a sequence file: one function accepts only a bare file name, the
 * other turns a format string into its number or -1.
 */
#include "sequence_names.h"

#include <QRegularExpression>

namespace SequenceNames {

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

int formatVersionNumber(const QString &formatVersion)
{
    if (!formatVersion.startsWith(c_formatVersionPrefix))
        return -1;
    // Only plain decimal digits: toInt() would also take blanks and a sign.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString rest = formatVersion.mid(c_formatVersionPrefix.size());
    if (!digits.match(rest).hasMatch())
        return -1;
    // A run of digits too large for int clears ok and also gives -1.
    bool ok = false;
    const int number = rest.toInt(&ok, 10);
    return ok ? number : -1;
}

} // namespace SequenceNames
