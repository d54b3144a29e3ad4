#pragma once

#include <QList>
#include <QtGlobal>

namespace StationTest {

/*!
 * \a count different TCP ports free now on every IPv4 address, as the
 * station's servers listen, each held by a probe until all are found; empty
 * when they were not found.
 *
 * They are picked at random below the range the system hands out for port
 * 0 (ip_local_port_range): a port found free there is never given to a
 * server asking for any port, nor to the outgoing connection of some other
 * program, while the test hands it on; a port found free through port 0
 * can be, and then the server meant for it cannot listen.
 */
QList<quint16> freeStationPorts(int count);
//! One such port; 0 when none was found.
quint16 freeStationPort();

/*!
 * The TCP ports this process listens on now, on any address, without
 * repeats, read from the system's socket tables: what a test asks to know
 * whether its own server listens on a port, whatever other programs of the
 * machine do with that port.
 */
QList<quint16> listeningTcpPorts();

} // namespace StationTest
