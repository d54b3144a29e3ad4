#include "screen_check.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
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

void readPlace(const QJsonObject &object, ScreenPlace &place)
{
    place.rect = rectOf(object.value(QStringLiteral("rect")));
    place.clip = rectOf(object.value(QStringLiteral("clip")));
    if (object.contains(QStringLiteral("scrollClip")))
        place.scrollClip = rectOf(object.value(QStringLiteral("scrollClip")));
    place.order = object.value(QStringLiteral("order")).toInt();
    place.path = object.value(QStringLiteral("path")).toString();
}

} // namespace

QRect ScreenText::visiblePart() const
{
    QRect part = rect.intersected(clip);
    if (scrollClip)
        part = part.intersected(*scrollClip);
    return part;
}

QRect ScreenPlace::visiblePart() const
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
        text.enabled = object.value(QStringLiteral("enabled")).toBool(true);
        text.glyph = object.value(QStringLiteral("glyph")).toString();
        survey.texts.append(text);
    }
    for (const QJsonValue &value : json.value(QStringLiteral("controls")).toArray()) {
        const QJsonObject object = value.toObject();
        ScreenControl control;
        readPlace(object, control);
        control.type = object.value(QStringLiteral("type")).toString();
        control.enabled = object.value(QStringLiteral("enabled")).toBool(true);
        control.hitPath = object.value(QStringLiteral("hitPath")).toString();
        control.hitRect = rectOf(object.value(QStringLiteral("hitRect")));
        control.hitLayer = object.value(QStringLiteral("hitLayer")).toBool();
        const QJsonObject over = object.value(QStringLiteral("coveredBy")).toObject();
        if (!over.isEmpty())
            control.coveredBy = { over.value(QStringLiteral("path")).toString(), rectOf(over.value(QStringLiteral("rect"))) };
        for (const QJsonValue &overlap : object.value(QStringLiteral("overlaps")).toArray())
            control.overlaps.append({ overlap.toObject().value(QStringLiteral("path")).toString(),
                rectOf(overlap.toObject().value(QStringLiteral("rect"))) });
        survey.controls.append(control);
    }
    for (const QJsonValue &value : json.value(QStringLiteral("lists")).toArray()) {
        const QJsonObject object = value.toObject();
        ScreenList list;
        readPlace(object, list);
        list.count = object.value(QStringLiteral("count")).toInt();
        list.header = rectOf(object.value(QStringLiteral("header")));
        survey.lists.append(list);
    }
    for (const QJsonValue &value : json.value(QStringLiteral("popups")).toArray()) {
        const QJsonObject object = value.toObject();
        survey.popups.append({ rectOf(object.value(QStringLiteral("rect"))), object.value(QStringLiteral("order")).toInt(),
            object.value(QStringLiteral("name")).toString(), object.value(QStringLiteral("modal")).toBool(),
            object.value(QStringLiteral("dim")).toBool(), object.value(QStringLiteral("path")).toString() });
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

bool ScreenSurvey::isDimmed(int order) const
{
    return std::any_of(popups.cbegin(), popups.cend(),
        [order](const ScreenPopup &popup) { return popup.modal && popup.dim && popup.order > order; });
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
    QStringList found = overlaps() + cuts() + spills() + elisions() + identifiers() + contrasts() + developerTexts()
        + controlPlaces() + emptyLists() + waysBack();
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

namespace {

double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

QString describeControl(const QString &path, const QRect &rect, const QString &type = QString())
{
    return QStringLiteral("%1(%2 at %3)")
        .arg(type.isEmpty() ? QString() : type + QLatin1Char(' '), path.isEmpty() ? QStringLiteral("unnamed") : path,
            where(rect));
}

} // namespace

double ScreenCheck::contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

double ScreenCheck::contrastIn(const QImage &image, const QRect &area, QRgb *ink, QRgb *background)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return 0;
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    }
    QRgb back = 0;
    int most = -1;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > most) {
            most = count.value();
            back = count.key();
        }
    }
    // The ink: the colours that stand out most, leaving aside a few
    // stray pixels (the edge of a frame passing by).
    QList<QPair<double, QRgb>> ratios;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        ratios.append({ contrastRatio(count.key(), back), count.key() });
    std::sort(ratios.begin(), ratios.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const int pixels = inside.width() * inside.height();
    const int stray = qMax(2, pixels / 500);
    int seen = 0;
    int index = 0;
    while (index + 1 < ratios.size() && (seen += counts.value(ratios.at(index).second)) < stray)
        ++index;
    if (ink)
        *ink = ratios.at(index).second;
    if (background)
        *background = back;
    return ratios.at(index).first;
}

QStringList ScreenCheck::contrasts() const
{
    QStringList found;
    for (const ScreenText &text : m_survey.seenTexts()) {
        // An icon fills its square, whatever the metrics of its font say
        // of its lines; as a drawing it needs less contrast than words.
        const bool icon = !text.glyph.isEmpty();
        QRect part = icon ? text.box.intersected(text.clip) : text.visiblePart();
        if (icon && text.scrollClip)
            part = part.intersected(*text.scrollClip);
        if (!text.enabled || m_survey.isDimmed(text.order) || part.height() < 6 || part.width() < 3)
            continue;
        QRgb ink = 0;
        QRgb background = 0;
        const double ratio = contrastIn(m_image, part, &ink, &background);
        if (ratio > 0 && ratio < (icon ? c_minimumIconContrast : c_minimumContrast))
            found.append(QStringLiteral("contrast: %1 %2:1, %3 on %4")
                             .arg(describe(text))
                             .arg(ratio, 0, 'f', 1)
                             .arg(QColor(ink).name(), QColor(background).name()));
    }
    return found;
}

QString ScreenCheck::developerFormat(const QString &text)
{
    static const QList<QRegularExpression> formats {
        // A class name as the prefix of a line: "DTracesManager: …".
        QRegularExpression(QStringLiteral("(?:^|\\s)[A-Z][a-z]*[A-Z][a-z]+[A-Za-z0-9]*\\s?:(?!\\S)")),
        // A log's decorations.
        QRegularExpression(QStringLiteral("\\[--|--\\]|<<\\s*\\w[^<>]*>>")),
        QRegularExpression(QStringLiteral("\\bQUuid\\(|\\b[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\b")),
        QRegularExpression(QStringLiteral("\\bQ[A-Z][A-Za-z]+\\(")),
        QRegularExpression(QStringLiteral("\\w::\\w")),
        // A register or property name: "currentPresetV2", "lockScreen".
        QRegularExpression(QStringLiteral("\\b[a-z]{2,}[A-Z][A-Za-z]*[0-9]*\\b")),
    };
    // An address or a path is written as the system names it: a URL, a
    // file's absolute path, an IPv6 address ("fd00::2", never a C++ scope).
    static const QList<QRegularExpression> addresses {
        QRegularExpression(QStringLiteral("\\S*://\\S*")),
        QRegularExpression(QStringLiteral("(?:^|(?<=\\s))/[^\\s/]+/\\S*")),
        QRegularExpression(QStringLiteral("\\b(?=[0-9a-fA-F:]*[0-9])[0-9a-fA-F]{0,4}(?::[0-9a-fA-F]{0,4}){2,7}\\b")),
    };
    QString words = text;
    for (const QRegularExpression &address : addresses)
        words.replace(address, QStringLiteral(" "));
    for (const QRegularExpression &format : formats) {
        const auto match = format.match(words);
        if (match.hasMatch())
            return match.captured().trimmed();
    }
    return QString();
}

QStringList ScreenCheck::developerTexts() const
{
    QStringList found;
    for (const ScreenText &text : m_survey.seenTexts()) {
        // A field holds what a person typed, whatever its form.
        if (!text.glyph.isEmpty() || text.kind != QLatin1String("text"))
            continue;
        const QString format = developerFormat(text.plainText());
        if (!format.isEmpty())
            found.append(QStringLiteral("developer: %1 shows \"%2\"").arg(describe(text), format));
    }
    return found;
}

QStringList ScreenCheck::controlPlaces() const
{
    QStringList found;
    for (const ScreenControl &control : m_survey.controls) {
        const QRect part = control.visiblePart();
        if (part.isEmpty() || m_survey.isDimmed(control.order) || m_survey.isCovered(part, control.order))
            continue;
        const QRect window(QPoint(0, 0), m_survey.size);
        const QRect scrolledIn = control.scrollClip ? control.rect.intersected(*control.scrollClip) : control.rect;
        if (!within(scrolledIn, control.clip.intersected(window), c_cutTolerance))
            found.append(QStringLiteral("outside: control %1 leaves %2")
                             .arg(describeControl(control.path, control.rect, control.type),
                                 where(control.clip.intersected(window))));
        // A layer (a popup, a scrolling area) over the whole page is no item over this one.
        if (!control.hitPath.isNull() && !control.hitLayer)
            found.append(QStringLiteral("covered: control %1 lies under %2")
                             .arg(describeControl(control.path, part, control.type),
                                 describeControl(control.hitPath, control.hitRect)));
        else if (control.coveredBy)
            found.append(QStringLiteral("covered: control %1 lies under %2")
                             .arg(describeControl(control.path, part, control.type),
                                 describeControl(control.coveredBy->path, control.coveredBy->rect)));
        for (const ScreenControl::Other &other : control.overlaps)
            found.append(QStringLiteral("stacked: control %1 and control %2 share their place")
                             .arg(describeControl(control.path, part, control.type), describeControl(other.path, other.rect)));
    }
    return found;
}

QStringList ScreenCheck::emptyLists() const
{
    QStringList found;
    const QList<ScreenText> seen = m_survey.seenTexts();
    for (const ScreenList &list : m_survey.lists) {
        const QRect part = list.visiblePart();
        if (list.count > 0 || part.height() < 8 || m_survey.isDimmed(list.order) || m_survey.isCovered(part, list.order))
            continue;
        const bool says = std::any_of(seen.cbegin(), seen.cend(), [&](const ScreenText &text) {
            const QPoint middle = text.visiblePart().center();
            return part.contains(middle) && !list.header.contains(middle);
        });
        if (!says)
            found.append(QStringLiteral("empty list: %1 has no row and says nothing").arg(describeControl(list.path, part)));
    }
    return found;
}

QStringList ScreenCheck::waysBack() const
{
    static const QRegularExpression backName(
        QStringLiteral("(close|cancel|back|exit|quit|home|return|dismiss|logout|continue|^ok|/ok)"), QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> backGlyphs { QStringLiteral("icon-cancel"), QStringLiteral("icon-cancel-circled"),
        QStringLiteral("icon-left-big"), QStringLiteral("icon-angle-left"), QStringLiteral("icon-logout"),
        QStringLiteral("icon-home"), QStringLiteral("icon-ok"), QStringLiteral("icon-ok-circled") };
    static const QSet<QString> backWords { QStringLiteral("close"), QStringLiteral("cancel"), QStringLiteral("back"),
        QStringLiteral("exit"), QStringLiteral("quit"), QStringLiteral("ok"), QStringLiteral("continue"),
        QStringLiteral("fermer"), QStringLiteral("annuler"), QStringLiteral("retour"), QStringLiteral("quitter"),
        QStringLiteral("continuer") };
    // Only the topmost modal popup can be answered.
    const ScreenPopup *top = nullptr;
    for (const ScreenPopup &popup : m_survey.popups) {
        if (popup.modal && popup.rect.width() > 40 && popup.rect.height() > 40 && (!top || popup.order > top->order))
            top = &popup;
    }
    if (!top)
        return {};
    const QList<ScreenText> seen = m_survey.seenTexts();
    for (const ScreenControl &control : m_survey.controls) {
        const QRect part = control.visiblePart();
        if (!control.enabled || control.order < top->order || !top->rect.contains(part.center()) || m_survey.isCovered(part, control.order))
            continue;
        const QString tail = control.path.mid(top->path.size());
        if (backName.match(tail).hasMatch())
            return {};
        for (const ScreenText &text : seen) {
            if (!part.contains(text.visiblePart().center()))
                continue;
            if (backGlyphs.contains(text.glyph) || backWords.contains(text.plainText().toLower()))
                return {};
        }
    }
    return { QStringLiteral("no way back: popup %1 shows nothing that leads back")
                 .arg(describeControl(top->path.isEmpty() ? top->name : top->path, top->rect)) };
}

} // namespace StationTest
