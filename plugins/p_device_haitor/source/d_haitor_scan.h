#pragma once

#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace HaitorDevice {

/*!
 * The radio modules heard during a scan, from the module's "RESP" lines
 * ("RESP <mac> <x> <sn> <rssi>", words split at single spaces).
 *
 * Each address is kept once, with its latest entry; entries() lists them
 * in ascending order of the address text.
 */
class DHaitorScan
{
public:
    //! One module entry {"mac", "sn", "rssi"}.
    using Entry = QVariantMap;

    //! The entry a "RESP" line gives, empty for another line or one of fewer than five words.
    static Entry entryOf(const QString &line);
    //! Stores the entry of \a line; the entry, empty when the line gave none.
    Entry take(const QString &line);
    QVariantList entries() const;
    void clear() { m_modules.clear(); }

private:
    QMap<QString, Entry> m_modules;
};

} // namespace HaitorDevice
