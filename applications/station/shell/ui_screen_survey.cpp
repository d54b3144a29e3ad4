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

private:
    void record(QQuickItem *item, const Context &outer, const Context &inner)
    {
        const int order = m_order++;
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
        };
        if (inner.scrollClip)
            entry.insert(QStringLiteral("scrollClip"), rectangle(*inner.scrollClip));
        texts.append(entry);
    }

    void recordCover(QQuickItem *item, const Context &context, int order)
    {
        if (!item->inherits("QQuickRectangle") || context.opacity < 0.99 || item->width() <= 0 || item->height() <= 0)
            return;
        if (item->property("color").value<QColor>().alpha() < 255)
            return;
        QRectF rect = sceneRect(item, ownRect(item)).intersected(context.clip);
        if (context.scrollClip)
            rect = rect.intersected(*context.scrollClip);
        if (rect.isEmpty())
            return;
        covers.append(QJsonObject { { QStringLiteral("rect"), rectangle(rect) }, { QStringLiteral("order"), order },
            { QStringLiteral("color"), item->property("color").value<QColor>().name() } });
    }

    int m_order = 0;
};

} // namespace

QJsonObject UiScreenSurvey::survey() const
{
    Walk walk;
    Context root;
    root.clip = QRectF(0, 0, m_window->width(), m_window->height());
    walk.visit(m_window->contentItem(), root);
    return QJsonObject {
        { QStringLiteral("size"), QJsonArray { m_window->width(), m_window->height() } },
        { QStringLiteral("texts"), walk.texts },
        { QStringLiteral("covers"), walk.covers },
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
