#pragma once

#include <QByteArray>
#include <QList>
#include <QVariantMap>

#include <optional>

namespace StahlwilleDevice {

/*!
 * A tightening record as the wrench answers "GDS": one line of at least
 * fieldCount comma-separated fields; later fields are not read.
 *
 * Fields 1 to 8 are decimal numbers in tenths (blanks around them allowed;
 * anything else, "nan" and "inf" too, reads 0), field 10 the record's time stamp and key (a
 * 32-bit integer, else 0), fields 11 to 14 texts in UTF-8.
 */
class DWrenchRecord
{
public:
    //! A record has at least this many fields.
    static constexpr int fieldCount = 15;
    //! The field that tells one record from the next.
    static constexpr int keyField = 10;

    //! The fields of \a line when it is a record, else none.
    static std::optional<QList<QByteArray>> fieldsOf(const QByteArray &line);
    /*!
     * The "eventData" entries of a record's \a fields (at least fieldCount
     * of them): "convertedTorque", "setpointTorque", "torqueTolPos",
     * "torqueTolNeg", "snugTorqueAngle", "setpointAngle", "angleTolPos",
     * "angleTolNeg" (fields 1 to 8 divided by 10), "timestamp" (field 10),
     * "eventStatus" (field 11, in capitals), "mode", "method" (fields 12,
     * 13) and "torqueUnit" (field 14, in lower case).
     */
    static QVariantMap eventOf(const QList<QByteArray> &fields);
};

} // namespace StahlwilleDevice
