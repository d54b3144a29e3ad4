#include <wrench_tool/d_wrench_values.h>

namespace WrenchTool {

QVariantMap lockingData(const QVariant &locking)
{
    const bool locked = locking.toUInt() == 1;
    return { { QStringLiteral("lockStatus"), locked ? QStringLiteral("locked") : QStringLiteral("unlocked") },
        { QStringLiteral("fasteningLocked"), locked }, { QStringLiteral("looseningLocked"), locked } };
}

QString fillPlaceMarkers(const QString &text, const QStringList &values)
{
    // QString::arg() would warn about every marker the text lacks.
    QString filled;
    filled.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const int number = text.at(i + 1).digitValue();
            if (number >= 1 && number <= values.size()) {
                filled += values.at(number - 1);
                ++i;
                continue;
            }
        }
        filled += c;
    }
    return filled;
}

QString resultSummary(const QString &program, const QString &torque, const QString &angle)
{
    //% "Prog %1 - C %2 Nm - A %3°"
    QString format = qtTrId("DCmdStart_Prog___1__C___2Nm__A___3_");
    // Without a language file the id comes back as it is, with nowhere to put the values.
    if (!format.contains(QLatin1String("%1")) || !format.contains(QLatin1String("%2"))
        || !format.contains(QLatin1String("%3")))
        format = QStringLiteral("Prog %1 - C %2Nm - A %3°");
    return fillPlaceMarkers(format, { program, torque, angle });
}

} // namespace WrenchTool
