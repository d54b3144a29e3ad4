/*
 * Cuts scan lines into entries with entryOf(), which keeps no state; take() files them in the map
 * that entries() copies into a list.
 */
#include "d_haitor_scan.h"

#include <QStringList>

namespace HaitorDevice {

DHaitorScan::Entry DHaitorScan::entryOf(const QString &line)
{
    if (!line.startsWith(QLatin1String("RESP")))
        return Entry();
    // Empty parts are skipped, so a doubled space does not shift the word positions.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 5)
        return Entry();
    // "RESP A1 x S7 -60" gives mac A1, sn S7 and rssi -60, all as text; words after the fifth are
    // ignored.
    return { { QStringLiteral("mac"), words.at(1) }, { QStringLiteral("sn"), words.at(3) },
        { QStringLiteral("rssi"), words.at(4) } };
}

DHaitorScan::Entry DHaitorScan::take(const QString &line)
{
    const Entry entry = entryOf(line);
    if (!entry.isEmpty())
        m_modules.insert(entry.value(QStringLiteral("mac")).toString(), entry);
    return entry;
}

QVariantList DHaitorScan::entries() const
{
    QVariantList list;
    for (const Entry &entry : m_modules)
        list.append(entry);
    return list;
}

} // namespace HaitorDevice
