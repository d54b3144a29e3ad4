#pragma once

#include <QString>
#include <QVariantList>
#include <QVector>

namespace QuendoDevice {

/*!
 * The controller's identity as the device's own "getInfo" reports it in
 * its "deviceInformation" list, and the register backup configuration it
 * selects. The backup and the restore of register files share it, so that
 * both always read the same configuration for one controller.
 */
struct DQuendoDeviceInformation
{
    QString controllerModel;
    //! The firmware, written major.minor.patch.
    QString firmwareVersion;
    QString screwdriverSerial;
    //! The controller generation; 0 while unknown.
    quint16 softwareVersion = 0;

    /*!
     * Takes the "id"/"value" items of \a items: "controllerModel",
     * "version", "screwdriverSN" and "softwareVersion" (low 16 bits of its
     * number); a later item replaces an earlier one of the same id. Returns
     * false when an item is no map; the maps are taken all the same.
     */
    bool read(const QVariantList &items);

    //! The number before the first "." of the firmware; 0 when it is none.
    int firmwareMajor() const;

    /*!
     * The name of the element parameter "<name>_config" that holds the
     * register ranges of this controller: "QNgen1V1" for a generation-1
     * controller on a 1.x firmware, the controller model for another
     * generation-1 one, "QNgen" and the generation from generation 2 on,
     * and empty for generation 0.
     */
    QString configurationName() const;
};

/*!
 * One entry of a register range configuration text, such as
 * "preset1": [21-40], [5-5];  — a quoted name, a colon and a blank, an
 * interval, an optional second one after a comma and a blank, and an
 * optional semicolon. Text between entries is skipped.
 */
struct DQuendoRangeEntry
{
    struct Interval
    {
        //! False when a bound is too large for an int.
        bool numeric = false;
        qint32 first = 0;
        qint32 last = 0;
    };

    QString name;
    //! The first interval, then the second one when the entry has it.
    QVector<Interval> intervals;

    /*!
     * Whether this is a "backup_range" entry whose first interval is a
     * usable range of registers: from 1 on, ending after its start and not
     * beyond register 65535. Its second interval plays no part.
     */
    bool isBackupRange() const;

    //! Every entry of \a text, left to right.
    static QVector<DQuendoRangeEntry> parse(const QString &text);
};

} // namespace QuendoDevice
