#include "screen_check.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>

namespace StationTest {

namespace {

// Glyph boxes hold the line's whole height: neighbouring lines may touch
// by a pixel or two without any glyph being drawn over another.
constexpr int c_overlapTolerance = 4;
constexpr int c_cutTolerance = 2;

QRect rectOf(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    return array.size() == 4 ? QRect(array.at(0).toInt(), array.at(1).toInt(), array.at(2).toInt(), array.at(3).toInt())
                             : QRect();
}

QString where(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString describe(const ScreenText &text)
{
    return QStringLiteral("\"%1\" (%2 at %3)")
        .arg(text.plainText().left(80), text.path.isEmpty() ? QStringLiteral("unnamed") : text.path, where(text.rect));
}

//! Whether \a inner lies within \a outer, give or take \a tolerance pixels.
bool within(const QRect &inner, const QRect &outer, int tolerance)
{
    return inner.left() >= outer.left() - tolerance && inner.top() >= outer.top() - tolerance
        && inner.right() <= outer.right() + tolerance && inner.bottom() <= outer.bottom() + tolerance;
}

} // namespace

QRect ScreenText::visiblePart() const
{
    QRect part = rect.intersected(clip);
    if (scrollClip)
        part = part.intersected(*scrollClip);
    return part;
}

QString ScreenText::plainText() const
{
    QString plain = text;
    if (plain.contains(QLatin1Char('<')))
        plain = QTextDocumentFragment::fromHtml(plain).toPlainText();
    return plain.simplified();
}

ScreenSurvey ScreenSurvey::fromJson(const QJsonObject &json)
{
    ScreenSurvey survey;
    const QJsonArray size = json.value(QStringLiteral("size")).toArray();
    survey.size = QSize(size.at(0).toInt(), size.at(1).toInt());
    for (const QJsonValue &value : json.value(QStringLiteral("texts")).toArray()) {
        const QJsonObject object = value.toObject();
        ScreenText text;
        text.text = object.value(QStringLiteral("text")).toString();
        text.kind = object.value(QStringLiteral("kind")).toString();
        text.rect = rectOf(object.value(QStringLiteral("rect")));
        text.box = rectOf(object.value(QStringLiteral("box")));
        text.clip = rectOf(object.value(QStringLiteral("clip")));
        if (object.contains(QStringLiteral("scrollClip")))
            text.scrollClip = rectOf(object.value(QStringLiteral("scrollClip")));
        text.truncated = object.value(QStringLiteral("truncated")).toBool();
        text.naturalWidth = object.value(QStringLiteral("naturalWidth")).toInt();
        text.order = object.value(QStringLiteral("order")).toInt();
        text.path = object.value(QStringLiteral("path")).toString();
        survey.texts.append(text);
    }
    for (const QJsonValue &value : json.value(QStringLiteral("covers")).toArray()) {
        const QJsonObject object = value.toObject();
        survey.covers.append({ rectOf(object.value(QStringLiteral("rect"))), object.value(QStringLiteral("order")).toInt(),
            object.value(QStringLiteral("color")).toString() });
    }
    return survey;
}

bool ScreenSurvey::isCovered(const QRect &area, int order) const
{
    for (const ScreenCover &cover : covers) {
        if (cover.order > order && cover.rect.contains(area))
            return true;
    }
    return false;
}

bool ScreenSurvey::isSeen(const ScreenText &text) const
{
    const QRect part = text.visiblePart();
    return !part.isEmpty() && !isCovered(part, text.order);
}

QList<ScreenText> ScreenSurvey::seenTexts() const
{
    QList<ScreenText> seen;
    for (const ScreenText &text : texts) {
        if (isSeen(text))
            seen.append(text);
    }
    return seen;
}

QStringList ScreenCheck::faults(const QRect &contentArea) const
{
    QStringList found = overlaps() + cuts() + spills() + elisions() + identifiers();
    found += emptiness(contentArea.isEmpty() ? QRect(QPoint(0, 0), m_survey.size) : contentArea);
    return found;
}

QStringList ScreenCheck::overlaps() const
{
    QStringList found;
    const QList<ScreenText> seen = m_survey.seenTexts();
    for (int i = 0; i < seen.size(); ++i) {
        for (int j = i + 1; j < seen.size(); ++j) {
            const ScreenText &a = seen.at(i);
            const ScreenText &b = seen.at(j);
            const QRect common = a.visiblePart().intersected(b.visiblePart());
            if (common.width() < c_overlapTolerance || common.height() < c_overlapTolerance)
                continue;
            // Something opaque drawn between the two hides the lower one there.
            if (m_survey.isCovered(common, qMin(a.order, b.order)))
                continue;
            found.append(QStringLiteral("overlap: %1 and %2").arg(describe(a), describe(b)));
        }
    }
    return found;
}

QStringList ScreenCheck::cuts() const
{
    QStringList found;
    for (const ScreenText &text : m_survey.seenTexts()) {
        // What a list scrolls away is not cut: only its part in the list's view must fit.
        const QRect scrolledIn = text.scrollClip ? text.rect.intersected(*text.scrollClip) : text.rect;
        if (!within(scrolledIn, text.clip, c_cutTolerance))
            found.append(QStringLiteral("cut: %1 drawn beyond %2").arg(describe(text), where(text.clip)));
    }
    return found;
}

QStringList ScreenCheck::spills() const
{
    QStringList found;
    for (const ScreenText &text : m_survey.seenTexts()) {
        const QRect part = text.visiblePart();
        // The panel the text is drawn on: the last opaque area drawn before it under its middle.
        const ScreenCover *backdrop = nullptr;
        for (const ScreenCover &cover : m_survey.covers) {
            if (cover.order < text.order && cover.rect.contains(part.center())
                && (!backdrop || cover.order > backdrop->order))
                backdrop = &cover;
        }
        if (!backdrop)
            continue;
        // A panel may be drawn in pieces of one colour (a rounded header
        // squared off below): the panel is all of them that touch.
        QRect panel = backdrop->rect;
        for (bool grown = true; grown;) {
            grown = false;
            for (const ScreenCover &cover : m_survey.covers) {
                if (cover.order < text.order && cover.color == backdrop->color && !panel.contains(cover.rect)
                    && panel.adjusted(-1, -1, 1, 1).intersects(cover.rect)) {
                    panel |= cover.rect;
                    grown = true;
                }
            }
        }
        if (!within(part, panel, c_cutTolerance))
            found.append(QStringLiteral("spill: %1 runs over the edge of %2").arg(describe(text), where(panel)));
    }
    return found;
}

QStringList ScreenCheck::elisions() const
{
    QStringList found;
    for (const ScreenText &text : m_survey.seenTexts()) {
        if (text.truncated)
            found.append(QStringLiteral("elided: %1 in %2 px, %3 px wanted")
                             .arg(describe(text))
                             .arg(text.box.width())
                             .arg(text.naturalWidth));
    }
    return found;
}

bool ScreenCheck::isIdentifier(const QString &text)
{
    // Words joined by underscores, as translation identifiers are written:
    // "SelectSequencePanel_Continue", "_Cancel".
    static const QRegularExpression identifier(QStringLiteral("^_?[A-Za-z][A-Za-z0-9]*(_+[A-Za-z0-9]+)*_*$"));
    static const QRegularExpression leftover(
        QStringLiteral("\\bundefined\\b|\\bNaN\\b|\\[object Object\\]|%[1-9]|@[1-9]|\\bqsTrId\\b"));
    const QString plain = text.simplified();
    if (leftover.match(plain).hasMatch())
        return true;
    if (!identifier.match(plain).hasMatch())
        return false;
    // A name in capitals is a name the station gives, as folder aliases
    // ("PDF_RESULTS", "TOOL_BACKUPS") are: translation identifiers name
    // their context and words in mixed case, or begin with "_" ("_OK").
    if (!plain.startsWith(QLatin1Char('_')) && plain.toUpper() == plain)
        return false;
    return plain.contains(QLatin1Char('_'));
}

QStringList ScreenCheck::identifiers() const
{
    QStringList found;
    for (const ScreenText &text : m_survey.seenTexts()) {
        if (isIdentifier(text.plainText()))
            found.append(QStringLiteral("identifier: %1").arg(describe(text)));
    }
    return found;
}

QStringList ScreenCheck::untranslated(const QSet<QString> &english) const
{
    QStringList found;
    for (const ScreenText &text : m_survey.seenTexts()) {
        if (english.contains(text.plainText().trimmed()))
            found.append(QStringLiteral("untranslated: %1").arg(describe(text)));
    }
    return found;
}

QStringList ScreenCheck::emptiness(const QRect &area) const
{
    for (const ScreenText &text : m_survey.seenTexts()) {
        if (text.visiblePart().intersects(area))
            return {};
    }
    // No text: pictures and drawings count, a plain or framed surface does not.
    QSet<QRgb> colours;
    const QRect inside = area.intersected(m_image.rect());
    constexpr int columns = 48;
    constexpr int rows = 27;
    for (int row = 0; row < rows && !inside.isEmpty(); ++row) {
        for (int column = 0; column < columns; ++column) {
            const int x = inside.left() + (2 * column + 1) * inside.width() / (2 * columns);
            const int y = inside.top() + (2 * row + 1) * inside.height() / (2 * rows);
            colours.insert(m_image.pixel(x, y));
        }
    }
    if (colours.size() > 6)
        return {};
    return { QStringLiteral("empty: nothing to read and %1 colour(s) in %2").arg(colours.size()).arg(where(area)) };
}

} // namespace StationTest
