#pragma once

#include "wrench_simulator.h"

#include <device_bench.h>
#include <test_support/pseudo_terminal.h>

#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariantMap>

#include <memory>

class DUsbService;

namespace StahlwilleTest {

/*!
 * A Stahlwille device on the real serial driver, whose link is a
 * pseudo-terminal pair with a WrenchSimulator on its master side. The
 * real USB device service finds the pty through a register file naming it,
 * as the driver's "usbPath" asks; the real plug-in manager loads both
 * plug-in files. The test plays the tool with station().send() and ask().
 */
class SerialWrenchBench
{
public:
    //! The serial ID of the simulated wrench.
    explicit SerialWrenchBench(const QByteArray &serialId = QByteArrayLiteral("W7"));
    ~SerialWrenchBench();

    //! Loads the plug-ins, starts the USB device service and places a connected device \a deviceId.
    bool start(const QUuid &deviceId, const QVariantMap &deviceParameters = QVariantMap());

    StationTest::DeviceBench &station() { return m_station; }
    StationTest::PseudoTerminal &line() { return m_line; }
    WrenchSimulator &wrench() { return *m_wrench; }

    //! A tightening record of the wrench whose fields 1, 4, 10, 11 and 14 are 125, -3, \a key, ok and NM.
    static QByteArray record(const QByteArray &key);
    //! The distinct "eventData" maps that a tool's \a listening received, in order.
    static QList<QVariantMap> events(const StationTest::DeviceBench::Exchange &listening);

private:
    QByteArray m_serialId;
    QTemporaryDir m_root;
    StationTest::PseudoTerminal m_line;
    QObject m_serviceOwner;
    QPointer<DUsbService> m_service;
    StationTest::DeviceBench m_station;
    std::unique_ptr<WrenchSimulator> m_wrench;
};

} // namespace StahlwilleTest
