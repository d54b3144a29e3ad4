/*
 * Reads a QML item's objectName, geometry, opacity, visibility and optional colour through its
 * public interface and joins them with the caller's values into one returned line.
 */
#include <station/shell/application/item_trace.h>

#include <utilities/logging/d_utilities_log.h>

#include <QQuickItem>

namespace StationApplication {

QString formatItemTrace(const QQuickItem *item, const QVariantList &values)
{
    if (!item) {
        D_STATIC_LOG(critical) << "formatItemTrace: item is null";
        return QString();
    }
    const auto decimal = [](qreal value, int precision) { return QString::number(value, 'f', precision); };
    QString text = QStringLiteral("[-- ITEM --] : ") % item->objectName() % QStringLiteral(" {") % decimal(item->x(), 1)
        % QStringLiteral(", ") % decimal(item->y(), 1) % QStringLiteral(" - ") % decimal(item->width(), 1)
        % QStringLiteral(" x ") % decimal(item->height(), 1) % QStringLiteral(" - ") % decimal(item->opacity(), 3)
        % QStringLiteral(" - ") % (item->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden"));
    // QObject::property() gives an invalid QVariant when the item has no such property, so a plain
    // Item gets no colour part.
    const QVariant color = item->property("color");
    if (color.isValid())
        text += QStringLiteral(", color = ") % color.toString();
    text += QStringLiteral("} :");
    // Each value brings its own leading space, so an empty list leaves the line ending at the
    // colon.
    for (const QVariant &value : values)
        text += QLatin1Char(' ') % value.toString();
    return text;
}

} // namespace StationApplication
