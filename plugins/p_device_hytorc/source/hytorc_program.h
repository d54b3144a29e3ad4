#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace HytorcDevice {

/*!
 * The tool's job profiles as the device keeps them: one entry per
 * profile line of the tool, numbered from 1 in the tool's order.
 *
 * Entry: "name", "type", "unit", "torque" (texts as the tool wrote them,
 * trimmed), "angle", "release", "fastener" (only when the line has that
 * many fields) and "progId".
 */
class HytorcProgram
{
public:
    //! The run-time properties of the device instance that hold the listing.
    static QString listProperty() { return QStringLiteral("programList"); }
    static QString countProperty() { return QStringLiteral("programListCount"); }
    static QString currentProperty() { return QStringLiteral("currentProgId"); }

    /*!
     * The entry of the profile \a line ("name,type,unit,torque[,angle
     * [,release[,fastener]]]", fields after the seventh ignored, empty
     * ones kept in place) numbered \a progId; an empty map for a line of
     * fewer than four fields.
     */
    static QVariantMap parseProgramLine(const QString &line, int progId);

    /*!
     * The preset of \a entry that "getPresetData" answers: "name", "type",
     * "unit" (upper case, "NM" as "N.m", "FTLB" as "ft.lb"), "torque" in
     * hundredths, "targetAngle" (the angle as a whole number, 0 when it is
     * none; only with an angle), "release", "fastener" (when present) and
     * "progId".
     */
    static QVariantMap buildPresetData(const QVariantMap &entry);

    //! The profile text that activates \a entry: "SET JOBS PROFILE\r\n" and its seven fields.
    static QString profileText(const QVariantMap &entry);

    //! The preset "setProgram" answers for \a entry: "targetAngle" (the angle text, "0" when none) and "torque" in hundredths.
    static QVariantMap selectionPreset(const QVariantMap &entry);
};

} // namespace HytorcDevice
