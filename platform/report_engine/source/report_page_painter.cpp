/*
 * Draws laid-out pages onto a paged device, one page per paint() call. Placed bands are walked in
 * order, their items' millimetre boxes are converted to device units, and text and image contents
 * go through the expander before they are drawn. The painter's state is saved and restored around
 * an item, while the image cache lives as long as the object, so one object should serve a whole
 * report. The painter must already be active, and starting a new device page is left to the
 * caller.
 */
#include "report_page_painter.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

namespace {

constexpr qreal c_millimetresPerInch = 25.4;
// The room kept between a framed or filled text and its border.
constexpr qreal c_textPadding = 0.6;
// Wider than any page a template may describe, in millimetres.
constexpr qreal c_unboundedWidth = 100000;

} // namespace

// The painter and the expander are held by reference and must outlive this object; the device is
// read here and not kept. A device of 254 dots per inch gives 254 / 25.4 = 10 units per
// millimetre.
ReportPagePainter::ReportPagePainter(QPainter &painter, const QPaintDevice &device,
                                     const ReportTextExpander &expander, const QString &baseDirectory,
                                     const UnreadableImageHandler &unreadableImage, const QLocale &language)
    : m_painter(painter),
      m_expander(expander),
      m_baseDirectory(baseDirectory),
      m_unreadableImage(unreadableImage),
      m_language(language),
      m_unitsPerMmX(device.logicalDpiX() / c_millimetresPerInch),
      m_unitsPerMmY(device.logicalDpiY() / c_millimetresPerInch)
{
}

void ReportPagePainter::paint(const ReportPageContent &page, int pageNumber, int pageCount)
{
    for (const PlacedBand &placed : page) {
        const ReportContext context { placed.source, placed.row, pageNumber, pageCount };
        // Only the bottom of a cut band is bounded: items may reach into the side margins.
        std::optional<QRectF> cut;
        // A band at 250 mm, 60 mm high with 30 mm visible, is clipped at 280 mm. A negative
        // visible height counts as 0.
        if (placed.visibleHeight < placed.band->height)
            cut = toDevice(QRectF(-c_unboundedWidth / 2, placed.top, c_unboundedWidth, qMax<qreal>(placed.visibleHeight, 0)));
        for (const ReportItem &item : placed.band->items)
            paintItem(item, placed.top, context, cut);
    }
}

void ReportPagePainter::paintItem(const ReportItem &item, qreal bandTop, const ReportContext &context,
                                  const std::optional<QRectF> &cut)
{
    const QRectF box = toDevice(item.geometry.translated(0, bandTop));
    // Clip, pen, font and render hint set for this item end at restore(), which is also reached
    // when a paint method returns early.
    m_painter.save();
    if (cut)
        m_painter.setClipRect(*cut);
    switch (item.kind) {
    case ReportItem::Kind::Text:
        paintText(item, box, context);
        break;
    case ReportItem::Kind::Image:
        paintImage(item, box, context);
        break;
    case ReportItem::Kind::Line:
        // The box may have a negative width or height, which lets a line run leftwards or upwards.
        m_painter.setPen(pen(item));
        m_painter.drawLine(box.topLeft(), box.bottomRight());
        break;
    case ReportItem::Kind::Rectangle:
        paintFrame(item, box);
        break;
    }
    m_painter.restore();
}

void ReportPagePainter::paintFrame(const ReportItem &item, const QRectF &box)
{
    // The fill comes first so that it does not cover the inner half of the border, which is
    // centred on the box edge.
    if (item.fill.isValid())
        m_painter.fillRect(box, item.fill);
    if (item.lineWidth > 0) {
        m_painter.setPen(pen(item));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(box);
    }
}

void ReportPagePainter::paintText(const ReportItem &item, const QRectF &box, const ReportContext &context)
{
    // Drawn before the text is clipped to the box, which would cut off the border's outer half,
    // and drawn even when the text is empty.
    paintFrame(item, box);

    QString text = m_expander.expand(item.content, context);
    if (item.jsonValues)
        text = ReportTextExpander::formatJsonValues(text, item.jsonKeys, m_language);
    if (text.isEmpty())
        return;

    QFont font(item.fontFamily);
    font.setPointSizeF(item.fontSize);
    font.setBold(item.bold);
    font.setItalic(item.italic);
    // Ligatures would turn "fi" into one glyph, and searching a report's text for a name would miss it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    m_painter.setFont(font);
    m_painter.setPen(item.color);

    const bool framed = item.fill.isValid() || item.lineWidth > 0;
    // A 0.3 mm border gives 0.9 mm of padding on each side, a fill without border 0.6 mm.
    const qreal padding = framed ? c_textPadding + item.lineWidth : 0;
    const QRectF inner = box.adjusted(padding * m_unitsPerMmX, padding * m_unitsPerMmY, -padding * m_unitsPerMmX,
                                      -padding * m_unitsPerMmY);
    QTextOption option(item.alignment);
    option.setWrapMode(item.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Intersecting keeps the clip of a cut band; replacing it would let text run into the page
    // footer.
    m_painter.setClipRect(box, Qt::IntersectClip);
    m_painter.drawText(inner, text, option);
}

void ReportPagePainter::paintImage(const ReportItem &item, const QRectF &box, const ReportContext &context)
{
    const QString path = m_expander.expand(item.content, context).trimmed();
    if (path.isEmpty())
        return;
    const QImage picture = image(path);
    if (picture.isNull())
        return;
    QRectF target = box;
    // A 400 x 200 picture in a square box of 100 units becomes 100 x 50, centred, with 25 units
    // free above and below.
    if (item.keepAspectRatio) {
        const QSizeF fitted = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), fitted);
        target.moveCenter(box.center());
    }
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(target, picture);
}

QPen ReportPagePainter::pen(const ReportItem &item) const
{
    QPen pen(item.color);
    pen.setWidthF(item.lineWidth * m_unitsPerMmX);
    return pen;
}

QRectF ReportPagePainter::toDevice(const QRectF &millimetres) const
{
    return QRectF(millimetres.x() * m_unitsPerMmX, millimetres.y() * m_unitsPerMmY,
                  millimetres.width() * m_unitsPerMmX, millimetres.height() * m_unitsPerMmY);
}

QImage ReportPagePainter::image(const QString &path)
{
    const QString resolved = QFileInfo(path).isRelative() && !m_baseDirectory.isEmpty()
                                 ? QDir(m_baseDirectory).filePath(path)
                                 : path;
    const auto cached = m_images.constFind(resolved);
    if (cached != m_images.constEnd())
        return *cached;

    QImageReader reader(resolved);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull() && m_unreadableImage)
        m_unreadableImage(resolved);
    // A failed read is cached as a null image too, so an unreadable file is reported once and not
    // once per row or page.
    m_images.insert(resolved, picture);
    return picture;
}
