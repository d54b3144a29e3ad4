/*
 * Builds value and limit texts, and the field maps that toolFieldList() wraps into a single group
 * with the role "tool".
 */
#include <tool_steps/tool_step_texts.h>

#include <QChar>
#include <QVariantList>

namespace ToolStep {

namespace {

const QChar c_infinity(0x221E);

} // namespace

QString valueText(double value, const QString &unit)
{
    // Six significant digits, not six decimals: 1234567 with the unit mm gives "1.23457e+06 mm".
    return QString::number(value, 'g', 6) + QLatin1Char(' ') + unit;
}

QString noLowerLimitText()
{
    return QStringLiteral("-") + c_infinity;
}

QString noUpperLimitText()
{
    return QString(c_infinity);
}

QVariantMap fieldDefinition(const QString &fieldId, const char *labelId, const QVariantMap &extra)
{
    QVariantMap field { { QStringLiteral("fieldId"), fieldId },
        { QStringLiteral("label"), qtTrId(labelId) },
        { QStringLiteral("target"), QVariant() },
        { QStringLiteral("current"), QVariant() },
        { QStringLiteral("grouped"), true } };
    // The extra entries come last and replace defaults of the same key, so a "grouped" of false
    // there wins over the true above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        field.insert(it.key(), it.value());
    return field;
}

QVariantList toolFieldList(const QVariantList &fields)
{
    return { QVariantMap { { QStringLiteral("role"), QStringLiteral("tool") },
        { QStringLiteral("data"), fields } } };
}

} // namespace ToolStep
