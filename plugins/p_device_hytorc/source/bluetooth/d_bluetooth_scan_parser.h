#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace HytorcDevice {

/*!
 * Collects the HYTORC tools named in `bluetoothctl` output.
 *
 * A line names a tool when it holds a 17-character address (hexadecimal
 * digits in either case and colons) and the word HYTORC in any letter case.
 * The first sighting of an address wins; later lines never rename it. The
 * name is what follows the upper-cased address on the line (up to a second
 * occurrence of it), trimmed, or "HYTORC Tool" when nothing follows. The
 * search for the upper-cased address is case-sensitive, so a line that
 * gives the address in lower case gets the default name.
 *
 * Feed it whole lines: a line cut in two would lose its address.
 *
 * \code
 * DBluetoothScanParser parser;
 * if (parser.addOutput(listing.standardOutput))
 *     publish(parser.results());
 * \endcode
 */
class DBluetoothScanParser
{
public:
    //! The name of a tool whose line carries none.
    static QString defaultName();

    //! Parses one line of output; true when it added a tool.
    bool addLine(const QByteArray &line);
    //! Parses a whole output, line by line; true when it added at least one tool.
    bool addOutput(const QByteArray &output);
    //! Forgets every tool found.
    void clear() { m_devices.clear(); }

    /*!
     * The tools found, in ascending order of their address: each a map
     * {"sn": the address in upper case, "mac": the name}.
     */
    QVariantList results() const;
    int count() const { return m_devices.size(); }

private:
    bool addText(const QString &line);

    // One entry per address (upper case), ordered by it.
    QMap<QString, QVariantMap> m_devices;
};

} // namespace HytorcDevice
