/*
 * Fits an image into the item: a new image or a new item size recomputes one cached rectangle,
 * which both the painting and the reported size read, so overlays and picture agree.
 */
#include <pdfdoclib/d_pdf_image.h>

#include <QPainter>

DPdfImage::DPdfImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
}

QImage DPdfImage::image() const
{
    return m_image;
}

void DPdfImage::setImage(const QImage &image)
{
    if (image == m_image)
        return;
    m_image = image;
    updatePaintedRect();
    emit imageChanged();
    update();
}

qreal DPdfImage::paintedWidth() const
{
    return m_paintedRect.width();
}

qreal DPdfImage::paintedHeight() const
{
    return m_paintedRect.height();
}

void DPdfImage::paint(QPainter *painter)
{
    if (m_image.isNull() || m_paintedRect.isEmpty())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth());
    painter->drawImage(m_paintedRect, m_image);
}

void DPdfImage::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    updatePaintedRect();
}

void DPdfImage::updatePaintedRect()
{
    QRectF rect;
    if (!m_image.isNull() && width() > 0 && height() > 0) {
        // A 620 × 874 image in a 400 × 400 item becomes about 283.8 wide and 400 high, placed at x
        // 58.1, y 0.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
        rect = QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
    }
    // A rectangle that only moves, its size unchanged, is not signalled.
    const bool sizeChanged = rect.size() != m_paintedRect.size();
    m_paintedRect = rect;
    if (sizeChanged)
        emit paintedGeometryChanged();
}
