/*
 * Expands template placeholders and turns recorded JSON into readable text. expand() finds the
 * placeholders, resolve() picks the source by the letter after the dollar sign, and resolveData()
 * finds the cell, calling itself once when a key is a reference. formatJsonValues() is independent
 * of that path: it parses the text and passes objects to objectPairs(), which reads each key
 * through ShownKey::parse(). relabelJsonKey() uses the same parse, so translating and formatting
 * agree on what counts as a divisor.
 */
#include "report_text_expander.h"
#include <json_guard/json_guard.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

//! How the report's language writes numbers and joins a label to its value.
struct NumberStyle
{
    explicit NumberStyle(const QLocale &language)
        : locale(language)
        // French typography puts a space, one that never breaks the line, before the colon.
        , labelSeparator(language.language() == QLocale::French ? QStringLiteral("\u00a0: ") : QStringLiteral(": "))
    {
        // Without this option a locale such as English would write 12345.5 as "12,345.5".
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    }

    QLocale locale;
    QString labelSeparator;
};

// Null and undefined give an empty text. A nested array or object stays compact JSON, so the
// language's decimal mark does not reach the numbers inside it.
QString jsonValueText(const QJsonValue &value, const NumberStyle &style)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Six significant digits: 0.1234567 gives "0.123457", and 1234567 turns to exponent form,
        // "1.23457e+06".
        return style.locale.toString(value.toDouble(), 'g', 6);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

//! One key a template asks for: "key", "key=Label" or "key=Label/100".
struct ShownKey
{
    QString key;
    QString label;
    double divisor = 1;
    // Doubles as the sign that a divisor was accepted: it stays -1 without one, and text() and
    // relabelJsonKey() both test for that.
    int decimals = -1;

    // "convertedTorque=Torque/100" gives the key "convertedTorque", the label "Torque", the
    // divisor 100 and 2 decimals. Without "=", indexOf() returns -1, left(-1) returns the whole
    // text, and the key is its own label.
    static ShownKey parse(const QString &spec)
    {
        ShownKey shown;
        const int equal = spec.indexOf(QLatin1Char('='));
        shown.key = spec.left(equal).trimmed();
        if (equal < 0) {
            shown.label = shown.key;
            return shown;
        }
        QString label = spec.mid(equal + 1);
        // The last slash is taken so that a label may hold others: "Speed km/h/10" is the label
        // "Speed km/h" with the divisor 10.
        const int slash = label.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0) {
            bool number = false;
            const double divisor = label.mid(slash + 1).trimmed().toDouble(&number);
            // What follows the slash must be a positive number, as the logarithm needs. Otherwise
            // the slash belongs to the label: "Speed km/h" stays whole.
            if (number && divisor > 0) {
                shown.divisor = divisor;
                // A value kept in hundredths shows its two decimals: 450 is "4.50".
                shown.decimals = std::max(0, int(std::ceil(std::log10(divisor) - 1e-9)));
                label = label.left(slash);
            }
        }
        // An empty label falls back to the key: "torque=/100" prints as "torque".
        shown.label = label.trimmed().isEmpty() ? shown.key : label.trimmed();
        return shown;
    }

    QString text(const QJsonValue &value, const NumberStyle &style) const
    {
        // A divisor applies to numbers only; a text or a flag under the same key prints as it
        // would without one.
        if (decimals < 0 || !value.isDouble())
            return jsonValueText(value, style);
        return style.locale.toString(value.toDouble() / divisor, 'f', decimals);
    }
};

// Zero and false count as something and are shown; only a missing key, null and an empty text are
// skipped.
bool holdsSomething(const QJsonValue &value)
{
    return !(value.isUndefined() || value.isNull() || (value.isString() && value.toString().isEmpty()));
}

// Nothing is filtered here: a key holding null or an empty text still prints its label. Pairs
// follow the sorted key order of QJsonObject, not the order of the recorded text.
QString allPairs(const QJsonObject &object, const NumberStyle &style)
{
    QStringList pairs;
    for (auto it = object.begin(); it != object.end(); ++it)
        pairs.append(it.key() + style.labelSeparator + jsonValueText(it.value(), style));
    return pairs.join(QStringLiteral(", "));
}

QString objectPairs(const QJsonObject &object, const QStringList &keys, const NumberStyle &style)
{
    if (keys.isEmpty())
        return allPairs(object, style);
    QStringList pairs;
    // "*" is only remembered here, so its place in the list does not matter. It takes effect after
    // the loop, and only if no named key gave a pair.
    bool everyKeyOtherwise = false;
    for (const QString &spec : keys) {
        if (spec.trimmed() == QLatin1String("*")) {
            everyKeyOtherwise = true;
            continue;
        }
        const ShownKey shown = ShownKey::parse(spec);
        const QJsonValue value = object.value(shown.key);
        if (!holdsSomething(value))
            continue;
        pairs.append(shown.label + style.labelSeparator + shown.text(value, style));
    }
    // A record of a kind the template does not name still shows what it holds.
    if (pairs.isEmpty() && everyKeyOtherwise)
        return allPairs(object, style);
    return pairs.join(QStringLiteral(", "));
}

} // namespace

ReportTextExpander::ReportTextExpander(const QHash<QString, ReportTable> &tables, const QVariantHash &variables,
                                       const UnknownHandler &unknown, const ReportValueTexts &valueTexts)
    : m_tables(tables), m_variables(variables), m_unknown(unknown), m_valueTexts(valueTexts)
{
}

// Copies the text between matches and puts a value in place of each match. In "A $P{page} B" the
// match spans 2 to 10, so "A " is copied, then the page number, then " B". Matches come from the
// original text, which is why inserted values are never scanned.
QString ReportTextExpander::expand(const QString &text, const ReportContext &context) const
{
    static const QRegularExpression placeholder(QStringLiteral("\\$([DVP])\\{([^{}]*)\\}"));
    if (!text.contains(QLatin1Char('$')))
        return text;

    QString result;
    int copiedUpTo = 0;
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.midRef(copiedUpTo, match.capturedStart() - copiedUpTo);
        QString value;
        // The lookup key is the whole placeholder as written, so spaces inside the braces count
        // here even where resolve() trims them.
        if (resolve(match.captured(1).at(0), match.captured(2), context, value)) {
            // A code the station records ("DONE") printed in the report's language.
            const auto texts = m_valueTexts.constFind(match.captured(0));
            if (texts != m_valueTexts.constEnd())
                value = texts->value(value, value);
        } else if (m_unknown) {
            m_unknown(match.captured(0));
        }
        // An unknown placeholder reaches this point with an empty value, so it vanishes from the
        // text.
        result += value;
        copiedUpTo = match.capturedEnd();
    }
    result += text.midRef(copiedUpTo);
    return result;
}

// Returns false only for a name that is not known; a known name with an empty value returns true
// and is not reported.
bool ReportTextExpander::resolve(QChar kind, const QString &body, const ReportContext &context, QString &value) const
{
    if (kind == QLatin1Char('D'))
        return resolveData(body, context, value);
    if (kind == QLatin1Char('V')) {
        const auto it = m_variables.constFind(body.trimmed());
        if (it == m_variables.constEnd())
            return false;
        value = it->toString();
        return true;
    }
    if (body == QLatin1String("page")) {
        value = QString::number(context.page);
        return true;
    }
    if (body == QLatin1String("pageCount")) {
        value = QString::number(context.pageCount);
        return true;
    }
    return false;
}

bool ReportTextExpander::resolveData(const QString &body, const ReportContext &context, QString &value) const
{
    // source.column, or source(key).column for the row whose first column is
    // key, or source(@other.column).column keyed on a cell of the row printed.
    static const QRegularExpression form(QStringLiteral("^\\s*([^.()\\s]+)\\s*(?:\\(([^)]*)\\))?\\.(.+)$"));
    const QRegularExpressionMatch match = form.match(body);
    if (!match.hasMatch())
        return false;
    const QString source = match.captured(1);
    const auto table = m_tables.constFind(source);
    if (table == m_tables.constEnd())
        return false;
    const int column = table->columnIndex(match.captured(3).trimmed());
    if (column < 0)
        return false;

    // Without a key, a source other than the one being printed gives its first row.
    int row = 0;
    // The start is -1 when there are no parentheses, which tells "source.column" apart from
    // "source().column" with its empty key.
    if (match.capturedStart(2) >= 0) {
        QString key = match.captured(2);
        // "@source.column" keys on that cell of the row being printed: a
        // record that refers to another by its id (an event to its comment).
        if (key.trimmed().startsWith(QLatin1Char('@'))) {
            // For "comments(@events.comment_id).text" this reads comment_id from the events row
            // being printed, and the result replaces the key. A key cannot contain a closing
            // parenthesis, so a reference cannot itself be keyed.
            if (!resolveData(key.trimmed().mid(1), context, key))
                return false;
            // No reference, nothing to show: not an unknown field.
            if (key.isEmpty()) {
                value.clear();
                return true;
            }
        }
        // A key that matches no row makes the placeholder unknown, unlike an empty reference.
        row = table->findRow(key);
        if (row < 0)
            return false;
    } else if (context.source == source) {
        row = context.row;
    }
    // A known column of a source without rows is merely empty.
    value = table->value(row, column);
    return true;
}

QString ReportTextExpander::formatJsonValues(const QString &text, const QStringList &keys, const QLocale &language)
{
    QJsonParseError error;
    const QJsonDocument document = JsonGuard::parseDocument(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return text;
    const NumberStyle style(language);
    if (document.isObject())
        return objectPairs(document.object(), keys, style);
    if (!document.isArray())
        return text;
    QStringList elements;
    // Keys apply to elements that are objects; others print by value. With the key "a",
    // [{"a":1,"b":2},7] gives "a: 1; 7".
    for (const QJsonValue &element : document.array())
        elements.append(element.isObject() ? objectPairs(element.toObject(), keys, style) : jsonValueText(element, style));
    return elements.join(QStringLiteral("; "));
}

QString ReportTextExpander::relabelJsonKey(const QString &spec, const std::function<QString(const QString &)> &translate)
{
    const int equal = spec.indexOf(QLatin1Char('='));
    if (equal < 0)
        return spec;
    QString label = spec.mid(equal + 1);
    QString divisor;
    // The divisor stays behind the translated label.
    if (ShownKey::parse(spec).decimals >= 0) {
        // parse() accepted the divisor after this same last slash, so "Torque/100" splits into
        // "Torque" and "/100", and only "Torque" is translated.
        const int slash = label.lastIndexOf(QLatin1Char('/'));
        divisor = label.mid(slash);
        label = label.left(slash);
    }
    return spec.left(equal + 1) + translate(label.trimmed()) + divisor;
}
