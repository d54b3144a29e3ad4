#pragma once

#include <pdfdoclib/pdfdoclib_global.h>

#include <QImage>
#include <QQuickPaintedItem>

/*!
 * The QML item that paints a page picture, typically DPdfDocument's
 * \c page.
 *
 * The image is scaled to fit the item with its aspect ratio kept and is
 * centred; \c paintedWidth and \c paintedHeight give the size it takes,
 * so that overlays (target points, borders) can follow the page. The
 * item's own \c smooth property selects smooth scaling.
 */
class PDFDOCLIB_EXPORT DPdfImage : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(qreal paintedWidth READ paintedWidth NOTIFY paintedGeometryChanged)
    Q_PROPERTY(qreal paintedHeight READ paintedHeight NOTIFY paintedGeometryChanged)

public:
    explicit DPdfImage(QQuickItem *parent = nullptr);

    QImage image() const;
    void setImage(const QImage &image);

    qreal paintedWidth() const;
    qreal paintedHeight() const;

    void paint(QPainter *painter) override;

signals:
    void imageChanged();
    void paintedGeometryChanged();

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    //! Recomputes the painted rectangle and tells when its size changed.
    void updatePaintedRect();

    QImage m_image;
    QRectF m_paintedRect;
};
