#pragma once

#include <graph_kit/graph_kit_global.h>

#include <QColor>
#include <QObject>

namespace qan {

/*!
 * How a node item is painted by the kit's default delegates. Node delegates
 * of the editors paint themselves and only keep the style as a reference.
 */
class GRAPH_KIT_EXPORT NodeStyle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor NOTIFY styleModified)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY styleModified)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY styleModified)
    Q_PROPERTY(qreal backRadius READ backRadius WRITE setBackRadius NOTIFY styleModified)

public:
    explicit NodeStyle(QObject *parent = nullptr);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal width);
    qreal backRadius() const { return m_backRadius; }
    void setBackRadius(qreal radius);

signals:
    void styleModified();

private:
    QColor m_backColor = Qt::white;
    QColor m_borderColor = Qt::black;
    qreal m_borderWidth = 1.0;
    qreal m_backRadius = 4.0;
};

/*!
 * How edges are drawn: line type, width, colour and the shapes at their
 * ends. One style is shared by every edge that uses it, so a change of the
 * style repaints all of them at once; the graph keeps a default style that
 * new edges take (Graph::defaultEdgeStyle).
 */
class GRAPH_KIT_EXPORT EdgeStyle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LineType lineType READ lineType WRITE setLineType NOTIFY styleModified)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY styleModified)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY styleModified)
    Q_PROPERTY(ArrowShape srcShape READ srcShape WRITE setSrcShape NOTIFY styleModified)
    Q_PROPERTY(ArrowShape dstShape READ dstShape WRITE setDstShape NOTIFY styleModified)
    Q_PROPERTY(bool dashed READ dashed WRITE setDashed NOTIFY styleModified)

public:
    //! The values are those the station's settings store (curved is 2).
    enum class LineType { Undefined = 0, Straight = 1, Curved = 2, Ortho = 3 };
    Q_ENUM(LineType)

    //! The shape drawn at an end of an edge; None is the station's default.
    enum class ArrowShape { None = 0, Arrow = 1, ArrowOpen = 2, Circle = 3, CircleOpen = 4, Rect = 5, RectOpen = 6 };
    Q_ENUM(ArrowShape)

    explicit EdgeStyle(QObject *parent = nullptr);

    LineType lineType() const { return m_lineType; }
    void setLineType(LineType type);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);
    ArrowShape srcShape() const { return m_srcShape; }
    void setSrcShape(ArrowShape shape);
    ArrowShape dstShape() const { return m_dstShape; }
    void setDstShape(ArrowShape shape);
    bool dashed() const { return m_dashed; }
    void setDashed(bool dashed);

signals:
    void styleModified();

private:
    LineType m_lineType = LineType::Straight;
    qreal m_lineWidth = 2.0;
    QColor m_lineColor = Qt::black;
    ArrowShape m_srcShape = ArrowShape::None;
    ArrowShape m_dstShape = ArrowShape::Arrow;
    bool m_dashed = false;
};

} // namespace qan
