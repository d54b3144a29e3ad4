#include <station/shell/ui_screen_survey.h>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

QJsonArray rectangle(const QRectF &rect)
{
    return QJsonArray { qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()) };
}

QRectF sceneRect(const QQuickItem *item, const QRectF &local)
{
    return item->mapRectToScene(local);
}

QRectF ownRect(const QQuickItem *item)
{
    return QRectF(0, 0, item->width(), item->height());
}

//! What the walk down the tree carries from an item to its children.
struct Context
{
    qreal opacity = 1;
    QRectF clip;
    std::optional<QRectF> scrollClip;
    QStringList path;
};

enum class TextKind { None, Text, Input, Edit };

TextKind textKind(const QQuickItem *item)
{
    // The private classes of Qt Quick, and the controls built on them.
    if (item->inherits("QQuickText"))
        return TextKind::Text;
    if (item->inherits("QQuickTextInput"))
        return TextKind::Input;
    if (item->inherits("QQuickTextEdit"))
        return TextKind::Edit;
    return TextKind::None;
}

qreal number(const QQuickItem *item, const char *name)
{
    return item->property(name).toReal();
}

/*!
 * Where the glyphs of a text item are drawn, in its own coordinates:
 * its content size placed by its padding and alignment.
 */
QRectF glyphRect(const QQuickItem *item, TextKind kind)
{
    const qreal left = number(item, "leftPadding");
    const qreal right = number(item, "rightPadding");
    const qreal top = number(item, "topPadding");
    const qreal bottom = number(item, "bottomPadding");
    const qreal width = number(item, "contentWidth");
    const qreal height = number(item, "contentHeight");
    const qreal roomWidth = item->width() - left - right;
    const qreal roomHeight = item->height() - top - bottom;
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();

    qreal x = left;
    if (horizontal & Qt::AlignRight)
        x = left + roomWidth - width;
    else if (horizontal & Qt::AlignHCenter)
        x = left + (roomWidth - width) / 2;
    qreal y = top;
    if (vertical & Qt::AlignBottom)
        y = top + roomHeight - height;
    else if (vertical & Qt::AlignVCenter)
        y = top + (roomHeight - height) / 2;
    QRectF glyphs(x, y, width, height);
    // A line's box holds room above the capitals and accents and, with a
    // line spacing, below the descenders, where nothing is drawn: what a
    // person sees runs from the top of an accented capital to the bottom
    // of a descender.
    const QFontMetricsF metrics(item->property("font").value<QFont>());
    const int lines = qMax(1, item->property("lineCount").toInt());
    const qreal ink = 1.25 * metrics.capHeight();
    glyphs.setTop(glyphs.top() + qMax<qreal>(0, metrics.ascent() - ink));
    glyphs.setBottom(glyphs.bottom() - qMax<qreal>(0, height / lines - metrics.ascent() - metrics.descent()));
    // A field scrolls its text within itself rather than spilling over.
    if (kind == TextKind::Input)
        glyphs = glyphs.intersected(QRectF(0, y, item->width(), height));
    return glyphs;
}

QString shownText(const QQuickItem *item, TextKind kind)
{
    if (kind == TextKind::Input)
        return item->property("displayText").toString();
    return item->property("text").toString();
}

//! A flickable whose content is larger than itself: what it cuts off, a person scrolls to.
bool scrolls(const QQuickItem *item)
{
    if (!item->inherits("QQuickFlickable"))
        return false;
    return number(item, "contentWidth") > item->width() + 1 || number(item, "contentHeight") > item->height() + 1;
}

//! The popup object a popup's item stands for (its QObject parent), or null for any other item.
QObject *popupOf(const QQuickItem *item)
{
    return item->inherits("QQuickPopupItem") ? item->parent() : nullptr;
}

//! The item of the popup \a item is shown in; null on the page itself.
const QQuickItem *popupItemOf(const QQuickItem *item)
{
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem"))
            return up;
    }
    return nullptr;
}

// Less than this in width or height is two things touching, not one over the other.
constexpr qreal c_coverMinimum = 8;
constexpr qreal c_overlapMinimum = 4;

//! Whether \a outer holds \a inner, give or take a pixel.
bool contains(const QRectF &outer, const QRectF &inner)
{
    return outer.adjusted(-1, -1, 1, 1).contains(inner);
}

//! Items that take the pointer without being something a person aims at: layers and scrolling areas.
bool isLayer(const QQuickItem *item)
{
    return item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay") || item->inherits("QQuickFlickable");
}

/*!
 * Whether \a item is something a person clicks (or would, were it
 * enabled): it takes the left button and is no layer. A label takes the button only to follow a link it may
 * hold: it is read, not clicked.
 */
bool isControl(const QQuickItem *item)
{
    return (item->acceptedMouseButtons() & Qt::LeftButton) && !isLayer(item) && !item->inherits("QQuickText")
        && item->width() > 0 && item->height() > 0;
}

/*!
 * The item a press at \a scenePoint reaches, searched as the window
 * delivers the pointer: the children of an item from the topmost one down,
 * before the item itself; an item that clips is left when the point is
 * outside it. The overlay of the popups takes the press only while a modal
 * popup is open (otherwise it lets it through).
 */
QQuickItem *receiverAt(QQuickItem *item, const QPointF &scenePoint, bool modalOpen)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    if (item->clip() && !item->contains(local))
        return nullptr;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
        [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem *hit = receiverAt(*child, scenePoint, modalOpen))
            return hit;
    }
    // A label lets a press through unless it lands on a link.
    if (!item->contains(local) || !(item->acceptedMouseButtons() & Qt::LeftButton) || item->inherits("QQuickText"))
        return nullptr;
    if (item->inherits("QQuickOverlay") && !modalOpen)
        return nullptr;
    return item;
}

QString pathOf(const QQuickItem *item)
{
    QStringList names;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (QObject *popup = popupOf(up); popup && !popup->objectName().isEmpty())
            names.prepend(popup->objectName());
        if (!up->objectName().isEmpty())
            names.prepend(up->objectName());
    }
    return names.join(QLatin1Char('/'));
}

//! The name of the icon a glyph's face draws ("icon-cancel"): its item's "name", when the face is a glyph's.
QString glyphName(const QQuickItem *text)
{
    const QQuickItem *glyph = text->parentItem();
    const QString name = glyph ? glyph->property("name").toString() : QString();
    return name.startsWith(QLatin1String("icon-")) ? name : QString();
}

class Walk
{
public:
    void visit(QQuickItem *item, Context context)
    {
        if (!item->isVisible())
            return;
        context.opacity *= item->opacity();
        if (context.opacity < 0.05)
            return;
        if (!item->objectName().isEmpty())
            context.path.append(item->objectName());
        // A popup's item is named after its popup, whose object name the screens set.
        if (QObject *popup = popupOf(item); popup && !popup->objectName().isEmpty())
            context.path.append(popup->objectName());

        QList<QQuickItem *> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
            [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        // Children below their parent come first, as the scene graph draws them.
        auto child = children.begin();
        Context inner = context;
        if (item->clip()) {
            const QRectF own = sceneRect(item, ownRect(item));
            if (scrolls(item))
                inner.scrollClip = inner.scrollClip ? inner.scrollClip->intersected(own) : own;
            else
                inner.clip = inner.clip.intersected(own);
        }
        for (; child != children.end() && (*child)->z() < 0; ++child)
            visit(*child, inner);
        record(item, context, inner);
        for (; child != children.end(); ++child)
            visit(*child, inner);
    }

    QJsonArray texts;
    QJsonArray covers;
    QJsonArray lists;
    QJsonArray popups;

    //! The clickable items seen on the walk, with what they were seen with.
    struct Control
    {
        QQuickItem *item;
        QRectF box;
        Context context;
        int order;
    };
    QList<Control> controls;
    //! What is drawn opaque over what lies below it: filled rectangles and pictures.
    struct Drawn
    {
        QQuickItem *item;
        QRectF rect;
        int order;
    };
    QList<Drawn> drawn;
    bool modalOpen = false;

private:
    void record(QQuickItem *item, const Context &outer, const Context &inner)
    {
        const int order = m_order++;
        if (isControl(item))
            controls.append({ item, sceneRect(item, ownRect(item)), outer, order });
        if (item->inherits("QQuickItemView"))
            recordList(item, outer, order);
        if (QObject *popup = popupOf(item))
            recordPopup(item, popup, outer, order);
        const TextKind kind = textKind(item);
        if (kind == TextKind::None) {
            recordCover(item, outer, order);
            return;
        }
        const QString text = shownText(item, kind);
        const QColor colour = item->property("color").value<QColor>();
        if (text.trimmed().isEmpty() || colour.alpha() == 0)
            return;
        // An item's own clip cuts its own glyphs too.
        QJsonObject entry {
            { QStringLiteral("text"), text },
            { QStringLiteral("kind"),
                kind == TextKind::Text ? QStringLiteral("text")
                                       : kind == TextKind::Input ? QStringLiteral("input") : QStringLiteral("edit") },
            { QStringLiteral("rect"), rectangle(sceneRect(item, glyphRect(item, kind))) },
            { QStringLiteral("box"), rectangle(sceneRect(item, ownRect(item))) },
            { QStringLiteral("clip"), rectangle(inner.clip) },
            { QStringLiteral("truncated"), kind == TextKind::Text && item->property("truncated").toBool() },
            { QStringLiteral("naturalWidth"), qRound(item->implicitWidth()) },
            { QStringLiteral("order"), order },
            { QStringLiteral("path"), outer.path.join(QLatin1Char('/')) },
            { QStringLiteral("enabled"), item->isEnabled() },
        };
        if (inner.scrollClip)
            entry.insert(QStringLiteral("scrollClip"), rectangle(*inner.scrollClip));
        const QString glyph = glyphName(item);
        if (!glyph.isEmpty())
            entry.insert(QStringLiteral("glyph"), glyph);
        texts.append(entry);
    }

    void recordList(QQuickItem *view, const Context &context, int order)
    {
        QJsonObject entry { { QStringLiteral("rect"), rectangle(sceneRect(view, ownRect(view))) },
            { QStringLiteral("clip"), rectangle(context.clip) }, { QStringLiteral("order"), order },
            { QStringLiteral("count"), view->property("count").toInt() },
            { QStringLiteral("path"), context.path.join(QLatin1Char('/')) } };
        if (context.scrollClip)
            entry.insert(QStringLiteral("scrollClip"), rectangle(*context.scrollClip));
        // A header names the columns: it is no row, nor says why there is none.
        if (const auto *header = view->property("headerItem").value<QQuickItem *>(); header && header->isVisible())
            entry.insert(QStringLiteral("header"), rectangle(sceneRect(header, ownRect(header))));
        lists.append(entry);
    }

    void recordPopup(QQuickItem *item, QObject *popup, const Context &context, int order)
    {
        const bool modal = popup->property("modal").toBool();
        modalOpen = modalOpen || modal;
        popups.append(QJsonObject { { QStringLiteral("rect"), rectangle(sceneRect(item, ownRect(item))) },
            { QStringLiteral("order"), order }, { QStringLiteral("name"), popup->objectName() },
            { QStringLiteral("modal"), modal }, { QStringLiteral("dim"), popup->property("dim").toBool() },
            { QStringLiteral("path"), context.path.join(QLatin1Char('/')) } });
    }

    void recordCover(QQuickItem *item, const Context &context, int order)
    {
        if (item->inherits("QQuickImage") && context.opacity > 0.5 && item->property("status").toInt() == 1) {
            QRectF rect = sceneRect(item, ownRect(item)).intersected(context.clip);
            if (context.scrollClip)
                rect = rect.intersected(*context.scrollClip);
            if (!rect.isEmpty())
                drawn.append({ item, rect, order });
            return;
        }
        if (!item->inherits("QQuickRectangle") || context.opacity < 0.99 || item->width() <= 0 || item->height() <= 0)
            return;
        if (item->property("color").value<QColor>().alpha() < 255)
            return;
        QRectF rect = sceneRect(item, ownRect(item)).intersected(context.clip);
        if (context.scrollClip)
            rect = rect.intersected(*context.scrollClip);
        if (rect.isEmpty())
            return;
        drawn.append({ item, rect, order });
        covers.append(QJsonObject { { QStringLiteral("rect"), rectangle(rect) }, { QStringLiteral("order"), order },
            { QStringLiteral("color"), item->property("color").value<QColor>().name() } });
    }

    int m_order = 0;
};

//! The part of a control inside its clips.
QRectF seenPart(const Walk::Control &control)
{
    QRectF seen = control.box.intersected(control.context.clip);
    if (control.context.scrollClip)
        seen = seen.intersected(*control.context.scrollClip);
    return seen;
}

} // namespace

QJsonObject UiScreenSurvey::survey() const
{
    Walk walk;
    Context root;
    root.clip = QRectF(0, 0, m_window->width(), m_window->height());
    walk.visit(m_window->contentItem(), root);
    QJsonArray controls;
    for (const Walk::Control &control : qAsConst(walk.controls)) {
        const QRectF seen = seenPart(control);
        if (seen.isEmpty())
            continue;
        QJsonObject entry { { QStringLiteral("rect"), rectangle(control.box) },
            { QStringLiteral("clip"), rectangle(control.context.clip) }, { QStringLiteral("order"), control.order },
            { QStringLiteral("path"), pathOf(control.item) },
            { QStringLiteral("type"), QString::fromLatin1(control.item->metaObject()->className()) } };
        if (control.context.scrollClip)
            entry.insert(QStringLiteral("scrollClip"), rectangle(*control.context.scrollClip));
        entry.insert(QStringLiteral("enabled"), control.item->isEnabled());
        // A disabled control takes no press: only its place counts.
        if (!control.item->isEnabled()) {
            controls.append(entry);
            continue;
        }
        const QQuickItem *layer = popupItemOf(control.item);
        // What a press in the middle of its seen part reaches. A popup
        // other than its own stands over the page as a whole: it is no item
        // over the control.
        QQuickItem *hit = receiverAt(m_window->contentItem(), seen.center(), walk.modalOpen);
        const QQuickItem *own = control.item->parentItem() ? control.item->parentItem() : control.item;
        // A press taken by another part of the same thing (the glyph of a
        // button, a field's guard), or by an area around the whole control
        // (a graph's canvas, a drag area), is the control's own.
        if (hit && hit != control.item && !control.item->isAncestorOf(hit) && !hit->isAncestorOf(control.item)
            && !own->isAncestorOf(hit) && !contains(sceneRect(hit, ownRect(hit)), seen)) {
            entry.insert(QStringLiteral("hitPath"), pathOf(hit));
            entry.insert(QStringLiteral("hitRect"), rectangle(sceneRect(hit, ownRect(hit))));
            entry.insert(QStringLiteral("hitLayer"), isLayer(hit) || popupItemOf(hit) != layer);
        }
        // The topmost thing drawn over a good part of it that is none of its own.
        for (auto over = walk.drawn.crbegin(); over != walk.drawn.crend() && over->order > control.order; ++over) {
            const QRectF common = over->rect.intersected(seen);
            if (common.width() < c_coverMinimum || common.height() < c_coverMinimum || own->isAncestorOf(over->item)
                || over->item->isAncestorOf(control.item) || popupItemOf(over->item) != layer)
                continue;
            entry.insert(QStringLiteral("coveredBy"),
                QJsonObject { { QStringLiteral("path"), pathOf(over->item) }, { QStringLiteral("rect"), rectangle(over->rect) },
                    { QStringLiteral("type"), QString::fromLatin1(over->item->metaObject()->className()) } });
            break;
        }
        // Controls drawn after it that share part of its place without one holding the other.
        QJsonArray overlaps;
        for (const Walk::Control &other : qAsConst(walk.controls)) {
            const QQuickItem *otherOwn = other.item->parentItem() ? other.item->parentItem() : other.item;
            if (other.order <= control.order || !other.item->isEnabled() || own->isAncestorOf(other.item)
                || otherOwn->isAncestorOf(control.item) || popupItemOf(other.item) != layer)
                continue;
            const QRectF otherSeen = seenPart(other);
            const QRectF common = otherSeen.intersected(seen);
            if (common.width() < c_overlapMinimum || common.height() < c_overlapMinimum
                || contains(otherSeen, seen) || contains(seen, otherSeen))
                continue;
            overlaps.append(QJsonObject { { QStringLiteral("path"), pathOf(other.item) },
                { QStringLiteral("rect"), rectangle(otherSeen) } });
        }
        if (!overlaps.isEmpty())
            entry.insert(QStringLiteral("overlaps"), overlaps);
        controls.append(entry);
    }
    return QJsonObject {
        { QStringLiteral("size"), QJsonArray { m_window->width(), m_window->height() } },
        { QStringLiteral("texts"), walk.texts },
        { QStringLiteral("covers"), walk.covers },
        { QStringLiteral("controls"), controls },
        { QStringLiteral("lists"), walk.lists },
        { QStringLiteral("popups"), walk.popups },
    };
}

QByteArray UiScreenSurvey::png() const
{
    const QImage image = m_window->grabWindow();
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}
