/*
 * Checks a reply from its shape to its size and returns at the first failure, so results is filled
 * only once every check has passed. Callers tell the outcomes apart by handled and error.
 */
#include "d_point_state_reading.h"

#include <QStringList>
#include <QVariantList>

namespace PositioningTool {

namespace {

constexpr int c_allPointsSize = 2;
constexpr int c_singlePointSize = 19;

} // namespace

PointStateReading PointStateReading::read(const QVariantMap &reply, bool singlePoint, const char *singlePointSizeError)
{
    PointStateReading reading;
    const auto entry = reply.constFind(QStringLiteral("values"));
    if (entry == reply.constEnd()) {
        // The only outcome that clears handled; error is set as well, so a filled error alone does
        // not mean the reply was taken.
        reading.handled = false;
        reading.error = QStringLiteral("ERROR: Invalid reply format");
        return reading;
    }
    // Only a true list: a map (a reading of the wrong size) is not one.
    if (entry->userType() != QMetaType::QVariantList) {
        reading.error = QStringLiteral("ERROR: Reply data format not managed");
        return reading;
    }
    const QVariantList values = entry->toList();
    if (!singlePoint && values.size() != c_allPointsSize) {
        QStringList texts;
        for (const QVariant &value : values)
            texts.append(value.toString());
        // The values are listed in the message: 5, 1 and 7 end it with "[5,1,7]", an empty list
        // with "[]".
        reading.error = QStringLiteral("ERROR: Return data is not in the correct type [%1]").arg(texts.join(QLatin1Char(',')));
        return reading;
    }
    if (singlePoint && values.size() != c_singlePointSize) {
        reading.error = QString::fromLatin1(singlePointSizeError);
        return reading;
    }
    // The size checks make first() and last() valid here: entries 0 and 1 of two, or 0 and 18 of
    // nineteen, the 17 between being dropped.
    reading.results = { { QStringLiteral("pointId"), values.first() }, { QStringLiteral("pointState"), values.last() } };
    return reading;
}

} // namespace PositioningTool
