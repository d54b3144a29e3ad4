/*
 * Setters for the looks of nodes and edges. Each passes its member and the new value to one helper
 * and emits styleModified() only if the helper reports a change. The signal carries no argument,
 * so a listener cannot tell from it which property changed.
 */
#include <graph_kit/qan_style.h>

namespace qan {

namespace {

// Stores before it returns true, so the signal that follows finds the new value in place. A width
// of 2.0 set over 2.0 gives false and no signal.
template<class T>
bool assign(T &member, const T &value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

NodeStyle::NodeStyle(QObject *parent)
    : QObject(parent)
{
}

void NodeStyle::setBackColor(const QColor &color)
{
    if (assign(m_backColor, color))
        emit styleModified();
}

void NodeStyle::setBorderColor(const QColor &color)
{
    if (assign(m_borderColor, color))
        emit styleModified();
}

void NodeStyle::setBorderWidth(qreal width)
{
    if (assign(m_borderWidth, width))
        emit styleModified();
}

void NodeStyle::setBackRadius(qreal radius)
{
    if (assign(m_backRadius, radius))
        emit styleModified();
}

EdgeStyle::EdgeStyle(QObject *parent)
    : QObject(parent)
{
}

void EdgeStyle::setLineType(LineType type)
{
    if (assign(m_lineType, type))
        emit styleModified();
}

void EdgeStyle::setLineWidth(qreal width)
{
    if (assign(m_lineWidth, width))
        emit styleModified();
}

void EdgeStyle::setLineColor(const QColor &color)
{
    if (assign(m_lineColor, color))
        emit styleModified();
}

void EdgeStyle::setSrcShape(ArrowShape shape)
{
    if (assign(m_srcShape, shape))
        emit styleModified();
}

void EdgeStyle::setDstShape(ArrowShape shape)
{
    if (assign(m_dstShape, shape))
        emit styleModified();
}

void EdgeStyle::setDashed(bool dashed)
{
    if (assign(m_dashed, dashed))
        emit styleModified();
}

} // namespace qan
